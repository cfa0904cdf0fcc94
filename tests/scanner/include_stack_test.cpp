// The file stack: include files found and rewritten level by level, with their log lines.
#include "instrumenter/include_stack.h"
#include "instrumenter/scanner.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <vector>

using namespace instrumenter;
using scanner_test::Exists;
using scanner_test::ReadFile;
using scanner_test::TempDir;
using scanner_test::WriteFile;

namespace {

// Runs an IncludeStack over small source trees in a temporary directory and then checks the files
// on disk, the log lines and the nesting level. A Fixture holds the directory and a RunLog that
// feeds a vector, and the filer is built on that log. A test opens a source, reads and writes
// lines or searches for names, and settles the source with CloseSource, whose outcome decides
// whether the rewritten text replaces it. CopyFollowingIncludes plays the part of a whole run,
// with a Scanner finding the include directives.
struct Fixture {
    TempDir dir;
    std::vector<std::string> log;
    RunLog runLog;

    Fixture()
    {
        // The callback holds the address of this object, so a Fixture has to stay where it was
        // built: a copy's callback would still add to the log of the original.
        runLog.add = [this](const std::string& l) { log.push_back(l); };
    }
};

// Copies the open source through the filer, opening every include directive it meets and
// writing a marker line after each line of an include file, like an instrumenting run.
void CopyFollowingIncludes(IncludeStack& filer, int& opened)
{
    // One scanner serves all levels, so a comment or condition left open in one file is still open
    // when the copying moves into an include file or back out of it.
    Scanner sc;
    ConditionalCompilation::SwitchStates sw;
    sw.fill(2);
    sc.ResetForFile("", sw);
    std::string line, scanned;
    // AtEnd also steps out of a finished include file, so the loop goes on with the line after the
    // directive and ends only when the source at level 0 is used up.
    while (!filer.AtEnd()) {
        filer.ReadLine(line);
        // The directive line must be written before Open is called: after that the include file is
        // on top, and the line would land there.
        filer.WriteLine(line);
        if (filer.Level() > 0)
            filer.WriteLine("// in " + filer.Top().unitName);
        const std::size_t at = sc.ScanLine(line, scanned);
        if (at != kNoInclude) {
            // The name is taken from the original line, because the directive is blanked in the
            // scanned copy.
            const std::string name = IncludeFileName(line, at);
            if (!name.empty() && filer.Open(name) == 0)
                ++opened;
        }
    }
}

} // namespace

TEST(IncludeStack, ThreeDeepNestingWritesEveryLevelAndItsLogLines)
{
    Fixture f;
    const std::string src = f.dir.File("proj/Unit1.pas");
    WriteFile(src, "unit Unit1;\r\n{$I one.inc}\r\nend.\r\n");
    WriteFile(f.dir.File("proj/one.inc"), "// one\n{$I inc/two.inc}\n");
    // This file has no break after its last line, and it names its neighbour in the parent
    // directory with a backslash and in another case than on disk.
    WriteFile(f.dir.File("proj/inc/two.inc"), "// two\r\n{$I ..\\Three.INC}");
    WriteFile(f.dir.File("proj/three.inc"), "// three\r\n");

    IncludeStack filer(f.runLog);
    filer.settings.currentSourceDir = f.dir.File("proj");
    filer.settings.projectDir = f.dir.File("proj");
    ASSERT_EQ(filer.OpenSource(src, "Unit1"), 0);
    // Opening the source sets the request, and the first call uses it up, so a caller acts on a
    // file start once.
    EXPECT_TRUE(filer.TakeFileStartRequest());
    EXPECT_FALSE(filer.TakeFileStartRequest());
    int opened = 0;
    CopyFollowingIncludes(filer, opened);
    EXPECT_EQ(opened, 3);
    EXPECT_EQ(filer.Level(), 0);
    ASSERT_TRUE(filer.CloseSource(RewriteOutcome::Done));

    // Markers are written above level 0 only, so the source comes out with the bytes it had.
    EXPECT_EQ(ReadFile(src), "unit Unit1;\r\n{$I one.inc}\r\nend.\r\n");
    // Each include file keeps its own line ends; "..\Three.INC" is found by "/" and case.
    EXPECT_EQ(ReadFile(f.dir.File("proj/one.inc")), "// one\n// in one.inc\n{$I inc/two.inc}\n// in one.inc\n");
    // The directive was the last line and had no break. The marker after it forces one in, in the
    // file's own style, and the new last line ends without a break again.
    EXPECT_EQ(ReadFile(f.dir.File("proj/inc/two.inc")),
              "// two\r\n// in inc/two.inc\r\n{$I ..\\Three.INC}\r\n// in inc/two.inc");
    // The marker shows that unitName is the name as written in the directive, not the name of the
    // file found.
    EXPECT_EQ(ReadFile(f.dir.File("proj/three.inc")), "// three\r\n// in ..\\Three.INC\r\n");
    for (const char* name : {"proj/Unit1.pas_SAV", "proj/one.inc_SAV", "proj/inc/two.inc_SAV", "proj/three.inc_SAV"})
        EXPECT_FALSE(Exists(f.dir.File(name))) << name;

    // The indent grows by one "---" a level: two for level 1, four for level 3. The last entry
    // shows the path that was found instead of the written name.
    const std::vector<std::string> expected = {
        "   --- --- one.inc",
        "   --- --- --- inc/two.inc",
        "   --- --- --- --- " + f.dir.File("proj/three.inc"),
    };
    EXPECT_EQ(f.log, expected);
}

TEST(IncludeStack, MissingExcludedAndWriteProtectedIncludes)
{
    Fixture f;
    const std::string src = f.dir.File("p/U.pas");
    WriteFile(src, "unit U;\n");
    WriteFile(f.dir.File("lib/ex.inc"), "x\n");
    WriteFile(f.dir.File("p/ro.inc"), "ro\n");
    ::chmod(f.dir.File("p/ro.inc").c_str(), 0444);

    IncludeStack filer(f.runLog);
    filer.settings.currentSourceDir = f.dir.File("p");
    filer.settings.projectDir = f.dir.File("p");
    // The directory is on the search path and excluded as well, so ex.inc can be found but must
    // not be opened.
    filer.settings.searchPath = {f.dir.File("lib")};
    filer.settings.isExcluded = [&](const std::string& d) { return d == f.dir.File("lib"); };
    ASSERT_EQ(filer.OpenSource(src, "U"), 0);

    EXPECT_EQ(filer.Open("gone.inc"), -1);
    // A name that is not found gives one log line with the unit that asked for it, and raises
    // errorCount by one.
    EXPECT_EQ(f.log, (std::vector<std::string>{"*** Can not find: gone.inc (called by U)"}));
    EXPECT_EQ(f.runLog.errorCount, 1);

    EXPECT_EQ(filer.Open("ex.inc"), -1); // excluded: silent
    EXPECT_EQ(filer.Open("ro.inc"), -1); // write-protected without the option: silent
    EXPECT_EQ(f.log.size(), 1u);
    EXPECT_EQ(f.runLog.errorCount, 1);
    EXPECT_EQ(filer.Level(), 0);

    // The option is looked at when a file is opened, so changing it while the source is open works
    // for the next Open.
    filer.settings.processWriteProtected = true;
    ASSERT_EQ(filer.Open("ro.inc"), 0);
    while (!filer.AtEnd()) // closes the include level at its end
        filer.WriteLine(filer.ReadLine() + "!");
    EXPECT_EQ(filer.Level(), 0);
    // The file was rewritten although it was protected, and the protection has to be there again
    // afterwards.
    EXPECT_TRUE(platform::IsWriteProtected(f.dir.File("p/ro.inc")));
    EXPECT_EQ(ReadFile(f.dir.File("p/ro.inc")), "ro!\n");
    // After ro.inc the loop above went on with the source and wrote "unit U;!" for it. Unchanged
    // drops that text, so the source keeps its old content, while the finished include file keeps
    // its new one.
    ASSERT_TRUE(filer.CloseSource(RewriteOutcome::Unchanged));
    EXPECT_EQ(ReadFile(src), "unit U;\n");
}

TEST(IncludeStack, PeekedLineIsReadNextAndKeepsItsBreak)
{
    Fixture f;
    const std::string src = f.dir.File("M.pas");
    WriteFile(src, "a\nb\r\nc");
    IncludeStack filer(f.runLog);
    ASSERT_EQ(filer.OpenSource(src, "M"), 0);
    EXPECT_EQ(filer.ReadLine(), "a");
    // The fallback "?" turns a missing line into a failed comparison instead of an access to an
    // empty optional.
    ASSERT_EQ(filer.PeekLine().value_or("?"), "b");
    filer.WriteLine("a"); // still the break of "a"
    EXPECT_EQ(filer.ReadLine(), "b");
    // A written line takes the break of the line read last. That is now "b" with CR LF, so the
    // inserted line gets CR LF too.
    filer.WriteLine("inserted");
    filer.WriteLine("b");
    EXPECT_EQ(filer.ReadLine(), "c");
    filer.WriteLine("c");
    EXPECT_FALSE(filer.PeekLine().has_value());
    EXPECT_TRUE(filer.AtEnd());
    // Four lines were written, a, inserted, b and c, though only three were read.
    EXPECT_EQ(filer.Top().outputLines, 4);
    ASSERT_TRUE(filer.CloseSource(RewriteOutcome::Done));
    EXPECT_EQ(ReadFile(src), "a\ninserted\r\nb\r\nc");
}

TEST(IncludeStack, TimeKeepingMovesTheTimeOfSourceAndIncludeFiles)
{
    Fixture f;
    const std::string src = f.dir.File("T.pas");
    const std::string inc = f.dir.File("t.inc");
    WriteFile(src, "{$I t.inc}\n");
    WriteFile(inc, "x\n");
    const platform::FileTime t0{1500000000, 250};
    ASSERT_TRUE(platform::SetFileTime(src, t0));
    ASSERT_TRUE(platform::SetFileTime(inc, t0));

    IncludeStack filer(f.runLog);
    filer.settings.currentSourceDir = f.dir.Path();
    filer.settings.timeKeeping = TimeKeeping::Instrument;
    ASSERT_EQ(filer.OpenSource(src, "T"), 0);
    int opened = 0;
    CopyFollowingIncludes(filer, opened);
    ASSERT_TRUE(filer.CloseSource(RewriteOutcome::Done));
    platform::FileTime t;
    ASSERT_TRUE(platform::GetFileTime(src, t));
    // The new time is the old one plus two seconds, not the moment of writing. The include file
    // moves by the same amount.
    EXPECT_EQ(t, platform::AddSeconds(t0, 2));
    ASSERT_TRUE(platform::GetFileTime(inc, t));
    EXPECT_EQ(t, platform::AddSeconds(t0, 2));
}

TEST(IncludeStack, CandidateSearch)
{
    Fixture f;
    const std::string proj = f.dir.File("proj");
    WriteFile(f.dir.File("proj/src/Unit1.pas"), "unit Unit1;\n");
    WriteFile(f.dir.File("proj/here.inc"), "");
    WriteFile(f.dir.File("proj/src/beside.inc"), "");
    WriteFile(f.dir.File("lib1/a.inc"), "");
    WriteFile(f.dir.File("lib2/a.inc"), "");
    WriteFile(f.dir.File("lib2/only2.inc"), "");
    WriteFile(f.dir.File("proj/Sub/Mixed.Inc"), "");
    WriteFile(f.dir.File("proj/defs.inc"), "");
    WriteFile(f.dir.File("shared/up.inc"), "");
    WriteFile(f.dir.File("abs/full.inc"), "");

    IncludeStack filer(f.runLog);
    filer.settings.currentSourceDir = proj;
    filer.settings.projectDir = proj;
    filer.settings.searchPath = {f.dir.File("lib1"), f.dir.File("lib2")};
    // The source lies in proj/src while the settings name proj, so a hit in either directory can
    // be told from a hit in the other.
    ASSERT_EQ(filer.OpenSource(f.dir.File("proj/src/Unit1.pas"), "Unit1"), 0);

    struct Case {
        std::string name;
        std::string found;
        bool nextToSource;
    };
    const Case cases[] = {
        {"here.inc", f.dir.File("proj/here.inc"), true},
        {"beside.inc", f.dir.File("proj/src/beside.inc"), true},
        {"a.inc", f.dir.File("lib1/a.inc"), false},
        {"only2.inc", f.dir.File("lib2/only2.inc"), false},
        {"SUB\\MIXED.INC", f.dir.File("proj/Sub/Mixed.Inc"), true},
        {"defs", f.dir.File("proj/defs.inc"), true},
        {"..\\shared\\up.inc", f.dir.File("shared/up.inc"), true},
        {f.dir.File("abs/full.inc"), f.dir.File("abs/full.inc"), false},
        {"missing.inc", "", false},
    };
    for (const Case& c : cases) {
        bool nextToSource = false;
        EXPECT_EQ(filer.FindIncludeFile(c.name, &nextToSource), c.found) << c.name;
        EXPECT_EQ(nextToSource, c.nextToSource) << c.name;
    }
    ASSERT_TRUE(filer.CloseSource(RewriteOutcome::Unchanged));
}

TEST(IncludeStack, SearchFollowsTheSettingsAndDirectoriesOfEachFile)
{
    // The same written name found from different places must not give the first answer again.
    Fixture f;
    WriteFile(f.dir.File("p1/U1.pas"), "unit U1;\n");
    WriteFile(f.dir.File("p2/U2.pas"), "unit U2;\n");
    WriteFile(f.dir.File("p2/own.inc"), "");
    WriteFile(f.dir.File("lib1/a.inc"), "");
    WriteFile(f.dir.File("lib2/a.inc"), "");

    IncludeStack filer(f.runLog);
    filer.settings.searchPath = {f.dir.File("lib1"), f.dir.File("lib2")};
    EXPECT_EQ(filer.FindIncludeFile("a.inc"), f.dir.File("lib1/a.inc"));
    // Only the order changes. An answer kept under the name alone would still point to lib1.
    filer.settings.searchPath = {f.dir.File("lib2"), f.dir.File("lib1")};
    EXPECT_EQ(filer.FindIncludeFile("a.inc"), f.dir.File("lib2/a.inc"));

    ASSERT_EQ(filer.OpenSource(f.dir.File("p1/U1.pas"), "U1"), 0);
    // own.inc exists only beside U2. This miss must not be remembered, or the search from U2 below
    // would fail too.
    EXPECT_EQ(filer.FindIncludeFile("own.inc"), "");
    ASSERT_TRUE(filer.CloseSource(RewriteOutcome::Unchanged));
    ASSERT_EQ(filer.OpenSource(f.dir.File("p2/U2.pas"), "U2"), 0);
    bool nextToSource = false;
    EXPECT_EQ(filer.FindIncludeFile("own.inc", &nextToSource), f.dir.File("p2/own.inc"));
    EXPECT_TRUE(nextToSource);
    ASSERT_TRUE(filer.CloseSource(RewriteOutcome::Unchanged));

    filer.settings.searchPath = {f.dir.File("lib1")};
    ASSERT_EQ(filer.OpenSource(f.dir.File("p1/U1.pas"), "U1"), 0);
    EXPECT_EQ(filer.FindIncludeFile("a.inc"), f.dir.File("lib1/a.inc"));
    ASSERT_TRUE(filer.CloseSource(RewriteOutcome::Unchanged));
}

TEST(IncludeStack, SearchSeesTheFilesTheRunWritesMeanwhile)
{
    // The directories are listed once per filer: the backups its own rewrites make and delete
    // must show in the answers all the same.
    Fixture f;
    const std::string src = f.dir.File("p/U.pas");
    WriteFile(src, "unit U;\r\n{$I a.inc}\r\nend.\r\n");
    WriteFile(f.dir.File("p/a.inc"), "// a\r\n");

    IncludeStack filer(f.runLog);
    ASSERT_EQ(filer.OpenSource(src, "U"), 0);
    // The spelling differs in case from the file on disk, so where case counts the answer has to
    // come from the directory listing and not from a plain look at the path. This first search
    // also makes the filer list the directory before the backup exists.
    EXPECT_EQ(filer.FindIncludeFile("A.INC_SAV"), "");
    int opened = 0;
    CopyFollowingIncludes(filer, opened);
    ASSERT_EQ(opened, 1);
    // a.inc is rewritten; its backup stays until the source is settled.
    ASSERT_TRUE(Exists(f.dir.File("p/a.inc_SAV")));
    EXPECT_EQ(filer.FindIncludeFile("A.INC_SAV"), f.dir.File("p/a.inc_SAV"));
    ASSERT_TRUE(filer.CloseSource(RewriteOutcome::Done));
    ASSERT_FALSE(Exists(f.dir.File("p/a.inc_SAV")));
    // The same filer is used again, so a listing that still held the deleted backup would show up
    // in the next search.
    ASSERT_EQ(filer.OpenSource(src, "U"), 0);
    EXPECT_EQ(filer.FindIncludeFile("A.INC_SAV"), "");
    ASSERT_TRUE(filer.CloseSource(RewriteOutcome::Unchanged));
}
