// The viewer's windows as the program draws them without a display: "profiler screenshots
// --result" writes a picture of every page and satellite window, "profiler report --pdf" a
// printed report that pdftotext reads back (headers, method names, page numbers).
#include "result_files.h"
#include "support/picture_check.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>

using namespace viewer_test;

namespace {

using tempograf_test::BinDir;
using tempograf_test::Exists;

// Each test gets a new fixture object, and with it its own directory, result set and registry
// file. The program under test runs as a separate process, so a test sees only its exit code, its
// output and the files it leaves.
class ViewerPictures : public testing::Test {
protected:
    // The variables must be set before the first Profiler call, because the child process inherits
    // them. They keep the program's settings and runtime files inside the test's directory.
    void SetUp() override
    {
        ::setenv("XDG_RUNTIME_DIR", dir_.Path().c_str(), 1);
        ::setenv("TEMPOGRAF_REGISTRY", dir_.File("registry.reg").c_str(), 1);
        std::vector<std::string> lines;
        for (const Method& m : SortersCallGraph())
            lines.push_back(ResultLine(m, 1000));
        // One record of a method that was never called, so the never-called picture has an entry
        // to show.
        const std::vector<std::string> nev = {"Gone;TOld;Unused"};
        txt_ = WriteResultSet(dir_.File("sort"), {"1;1000;MINMAXOFF;CALLGRON;"}, lines, &nev);
        // The calling contexts share the base name "sort" with the result set; the flame graph
        // needs them.
        WriteFile(dir_.File("sort.cct"), SortersContexts());
    }
    // Returns the exit code, or -1 when the shell could not be started or did not exit normally.
    // The arguments go to the shell as they stand, so callers put quotes around paths.
    int Profiler(const std::string& args, std::string* out = nullptr)
    {
        // Every call overwrites the same log, so out holds the output of this call alone.
        const std::string log = dir_.File("out.txt");
        const int status = std::system(("'" + BinDir() + "/profiler' " + args + " > '" + log + "' 2>&1").c_str());
        if (out)
            *out = ReadFile(log);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    TempDir dir_;
    std::string txt_;
};

TEST_F(ViewerPictures, ScreenshotsShowEveryViewerWindow)
{
    std::string out;
    ASSERT_EQ(Profiler("screenshots '" + dir_.File("shots") + "' --result '" + txt_ + "'", &out), 0) << out;
    for (const char* name :
         {"viewer-details",     "viewer-max-rt-t",    "viewer-max-rt-g",   "viewer-max-calls-t", "viewer-max-calls-g",
          "viewer-max-child-t", "viewer-max-child-g", "viewer-rt-classes", "viewer-rt-units",    "viewer-start-points",
          "call-graph",         "critical-path",      "flame-graph",       "flame-graph-search", "browser",
          "never-called",       "history-popup",      "report-details",    "report-max-rt-g",    "report-flame-graph",
          "main-view"}) {
        // The printed pages are A4 landscape at 110 dots per inch.
        const bool page = std::string(name).compare(0, 7, "report-") == 0;
        // A4 is 297 by 210 mm: 297 / 25.4 * 110 gives 1286 pixels and 210 / 25.4 * 110 gives 909.
        // Windows pass 0 for both.
        EXPECT_EQ(tempograf_test::PictureProblem(dir_.File("shots/") + name + ".png", page ? 1286 : 0, page ? 909 : 0), "")
            << "in:\n"
            << out;
    }
}

// German pictures start with "de-", in "profiler screenshots" as in "profiler view --screenshots":
// both languages can go into one directory, each picture once.
TEST_F(ViewerPictures, GermanPicturesShareTheDirectoryWithTheEnglishOnes)
{
    const std::string shots = dir_.File("shots");
    std::string out;
    ASSERT_EQ(Profiler("screenshots '" + shots + "' --result '" + txt_ + "'", &out), 0) << out;
    // Runs second into the same directory, so German pictures written without the prefix would
    // replace the English ones and leave the "de-" names missing.
    ASSERT_EQ(Profiler("screenshots '" + shots + "' --language DEUTSCH --result '" + txt_ + "'", &out), 0) << out;
    ASSERT_EQ(Profiler("view '" + txt_ + "' --language DEUTSCH --screenshots '" + dir_.File("view") + "'", &out), 0)
        << out;
    for (const char* name : {"main-profiling", "notice-ide-start", "viewer-details", "call-graph", "report-details"}) {
        EXPECT_TRUE(Exists(shots + "/" + name + ".png")) << name;
        EXPECT_EQ(tempograf_test::PictureProblem(shots + "/de-" + name + ".png", 0, 0), "") << name;
    }
    // This directory had only the German run, so a picture without the prefix can't stem from an
    // earlier call.
    EXPECT_TRUE(Exists(dir_.File("view/de-viewer-details.png")));
    EXPECT_FALSE(Exists(dir_.File("view/viewer-details.png")));
}

TEST_F(ViewerPictures, PdfReportReadsBackWithItsPagesAndNames)
{
    struct Case {
        const char* args;
        std::vector<const char*> wanted;
    };
    const Case cases[] = {
        {"", {"Page 1", "Unit", "Class", "Calls", "RT-Sum *", "BubbleSort", "Less", "Swap", "Sorters"}},
        {"--table rt-g --color", {"Page 1", "BubbleSort", "Sorters"}},
    };
    for (const Case& c : cases) {
        const std::string pdf = dir_.File("report.pdf");
        // Both cases write the same file name; without the removal, the second could pass on the
        // first one's PDF.
        std::remove(pdf.c_str());
        std::string out;
        ASSERT_EQ(Profiler("report '" + txt_ + "' --pdf '" + pdf + "' " + c.args, &out), 0) << out;
        const std::string textFile = dir_.File("report.txt");
        // A missing pdftotext also gives a status other than 0 and ends the test here, before the
        // text is searched.
        ASSERT_EQ(std::system(("pdftotext -layout '" + pdf + "' '" + textFile + "'").c_str()), 0) << c.args;
        const std::string text = ReadFile(textFile);
        for (const char* w : c.wanted)
            EXPECT_NE(text.find(w), std::string::npos) << c.args << ": " << w << " missing in:\n" << text;
    }
    // No PDF of a result set that does not load.
    EXPECT_NE(Profiler("report '" + dir_.File("none.txt") + "' --pdf '" + dir_.File("none.pdf") + "'"), 0);
    EXPECT_FALSE(tempograf_test::Exists(dir_.File("none.pdf")));
}

} // namespace
