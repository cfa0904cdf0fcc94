// A project whose units sit in three directories named by its .dof search path (relative, parent
// and absolute entries) and whose output directory is a subdirectory: instrumented by
// "profiler profile", built with Free Pascal, run, and cleaned back to the original bytes.
// Directories excluded by the project (profile.ini) and user-wide (GLOBALEX) stay untouched.
#include <gtest/gtest.h>

#include <map>

#include "platform/file_system.h"
#include "platform/ini_file.h"
#include "project_test_support.h"

using project_test::CommandResult;
using project_test::CopyFixture;
using project_test::RegistrySandbox;
using project_test::RunCommand;
using project_test::RunProfiler;
using project_test::TempDir;
using project_test::WriteFile;
namespace fs = std::filesystem;

namespace {

// Reports no failure of the read, so where a file's existence matters the test asks
// platform::FileExists first, as for proflst.asc.
std::string Read(const std::string& path)
{
    std::string bytes;
    platform::ReadWholeFile(path, bytes);
    return bytes;
}

// Keyed by full path, so comparing two results finds changed, added and removed files alike: a
// .pas file that profile added and clean left behind shows up as an extra key. Other extensions
// are ignored, so the build's and the run's own output does not disturb the comparison.
std::map<std::string, std::string> SourceFiles(const std::string& root)
{
    std::map<std::string, std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        const std::string ext = e.path().extension().string();
        if (e.is_regular_file() && (ext == ".pas" || ext == ".dpr" || ext == ".dof"))
            files[e.path().string()] = Read(e.path().string());
    }
    return files;
}

// Works on its own copy, so the caller's path keeps its slashes: "/a/shared" gives "\a\shared", an
// absolute entry without a drive letter.
std::string Backslashes(std::string path)
{
    for (char& c : path) {
        if (c == '/')
            c = '\\';
    }
    return path;
}

// Looks for this exact spelling, so it only tells something about sources that do not contain the
// directive before profiling.
bool Instrumented(const std::string& source) { return source.find("{$IFDEF PROFILE}") != std::string::npos; }

TEST(ProfileSearchPath, UnitsInThreeDirectoriesOutputInASubdirectory)
{
    RegistrySandbox reg;
    TempDir tmp;
    CopyFixture("multidir", tmp.path());
    const std::string work = tmp / "work";
    const std::string app = work + "/app";
    const std::string bin = app + "/bin";
    // "units" below the project, "common" beside it through an environment variable, "\...\shared"
    // absolute, "..\vendor" beside it but excluded, and an entry whose variable is not defined.
    setenv("TG_E2E_WORK", work.c_str(), 1);
    // Clears a value the test may have inherited; with one defined, the warning expected below
    // would not appear.
    unsetenv("TG_E2E_UNDEFINED");
    WriteFile(app + "/Multi.dof", "[Compiler]\r\nA=8\r\nC=1\r\nD=1\r\nO=0\r\n[Directories]\r\nOutputDir=bin\r\n"
                                  "SearchPath=units;$(TG_E2E_WORK)\\common;" +
                                      Backslashes(tmp / "shared") +
                                      ";..\\vendor;..\\extra\\sub;$(TG_E2E_UNDEFINED)\\lib\r\nConditionals=PROFILE\r\n");
    // The directory must exist before profile.ini is written into it; the exclusions are read from
    // the output directory, not from beside the project.
    fs::create_directories(bin);
    platform::IniWriteString(bin + "/profile.ini", "PROFILER", "EXCLUDE", work + "/vendor");
    // The user-wide exclusions, relative to the project and with everything below.
    reg.Set("HKEY_CURRENT_USER\\Software\\Tempograf", "GLOBALEX", "..\\extra\\*");
    // Taken after Multi.dof is written, because .dof files belong to the snapshot, and before the
    // first profile run.
    const auto originals = SourceFiles(tmp.path());

    const CommandResult options = RunProfiler("options '" + app + "/Multi.dpr' --ide 5");
    ASSERT_EQ(options.exitCode, 0) << options.out;
    // The project directory comes first and relative entries are resolved against it, so
    // "..\vendor" becomes work/vendor. Macros stay as written with slashes turned, and excluded
    // directories are still listed: exclusion affects instrumenting, not the search path.
    ASSERT_NE(options.out.find(app + ";" + app + "/units;$(TG_E2E_WORK)/common;" + tmp / "shared;" + work + "/vendor;" +
                               work + "/extra/sub;$(TG_E2E_UNDEFINED)/lib"),
              std::string::npos)
        << options.out;

    CommandResult r = RunProfiler("profile '" + app + "/Multi.dpr' --ide 5");
    ASSERT_EQ(r.exitCode, 0) << r.out;
    EXPECT_TRUE(Instrumented(Read(app + "/Multi.dpr"))) << r.out;
    EXPECT_TRUE(Instrumented(Read(app + "/units/UnitA.pas"))) << r.out;
    EXPECT_TRUE(Instrumented(Read(work + "/common/UnitB.pas"))) << r.out;
    EXPECT_TRUE(Instrumented(Read(tmp / "shared/UnitC.pas"))) << r.out;
    // Here at() throws if the fixture lacks the unit, so a wrong path cannot pass as two equal
    // empty texts.
    EXPECT_EQ(Read(work + "/vendor/UnitD.pas"), originals.at(work + "/vendor/UnitD.pas")) << r.out;
    EXPECT_EQ(Read(work + "/extra/sub/UnitE.pas"), originals.at(work + "/extra/sub/UnitE.pas")) << r.out;
    EXPECT_TRUE(platform::FileExists(bin + "/proflst.asc")) << r.out;
    EXPECT_TRUE(platform::FileExists(bin + "/libchronolib.so")) << r.out;
    // The profile run must keep the user's exclusions in the profile.ini it works with.
    EXPECT_EQ(platform::IniReadString(bin + "/profile.ini", "PROFILER", "EXCLUDE", ""), work + "/vendor");
    // The warning is followed by a line holding a single blank. The check after it makes sure that
    // the undefined entry is not reported a second time as a directory that does not exist.
    EXPECT_NE(r.out.find("*** Environment variable not defined: TG_E2E_UNDEFINED\n \n"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("Directory does not exist"), std::string::npos) << r.out;
    const std::string list = Read(bin + "/proflst.asc");
    for (const char* routine : {"Square", "TotalA", "Twice", "TotalB", "TotalC"})
        EXPECT_NE(list.find(routine), std::string::npos) << routine << "\n" << list;
    // A routine of an excluded unit must not reach the procedure list either, even though its
    // directory is on the search path.
    EXPECT_EQ(list.find("TotalD"), std::string::npos) << list;

    // -dPROFILE switches on the inserted {$IFDEF PROFILE} blocks. The vendor directory is passed
    // as well, since an excluded unit is still compiled, and -FE puts the program into bin, where
    // the profiler copied its library.
    const CommandResult build = RunCommand("cd '" + app + "' && fpc -Mdelphi -dPROFILE -Fuunits -Fu'" + work +
                                           "/common' -Fu'" + tmp / "shared" + "' -Fu'" + work + "/vendor' -FE'" + bin +
                                           "' Multi.dpr");
    ASSERT_EQ(build.exitCode, 0) << build.out;
    // Started in bin, next to the library and the other files profile left there. The total shows
    // that the instrumented program still computes its result, and the two files checked next that
    // it also wrote its measurements.
    const CommandResult run = RunCommand("cd '" + bin + "' && ./Multi");
    ASSERT_EQ(run.exitCode, 0) << run.out;
    EXPECT_NE(run.out.find("total=621"), std::string::npos) << run.out;
    for (const char* ext : {".txt", ".tx2"})
        EXPECT_TRUE(platform::FileExists(bin + "/Multi" + ext)) << ext;

    r = RunProfiler("clean '" + app + "/Multi.dpr' --ide 5");
    ASSERT_EQ(r.exitCode, 0) << r.out;
    // Whole maps are compared, so every source, excluded ones included, must be back byte for byte
    // with no source added.
    EXPECT_EQ(SourceFiles(tmp.path()), originals) << r.out;
    EXPECT_FALSE(platform::FileExists(bin + "/libchronolib.so")) << r.out;
}

} // namespace
