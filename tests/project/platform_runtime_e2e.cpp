// The command line's platform choice for a Delphi XE2 project, as a user runs the profiler: the
// platform picks the Windows runtime that profile copies and that options names, a --target that
// contradicts it is refused, and a profiler without the Windows DLLs says so and changes nothing.
#include <gtest/gtest.h>

#include "project_test_support.h"
#include "support/dproj_text.h"

#include <filesystem>

namespace fs = std::filesystem;
using project_test::CommandResult;
using project_test::RegistrySandbox;
using project_test::RunCommand;
using project_test::RunProfiler;
using project_test::TempDir;
using project_test::WriteFile;
using tempograf_test::ReadFile;

namespace {

// Both the starting text of App.dpr and the expected text after a refused, stopped or cleaned run,
// compared byte for byte. The tests that use it must not change the file by other means.
const char* const kProgram = "program App;\n{$mode delphi}\nuses Work;\nbegin\n  Run;\nend.\n";
// Run gives the unit one routine with a body, so a profile run has something to instrument; the
// tests detect that by comparing Work.pas with this text.
const char* const kUnit = "unit Work;\n{$mode delphi}\ninterface\nprocedure Run;\nimplementation\n"
                          "procedure Run;\nbegin\nend;\nend.\n";

// App.dpr with a unit and an App.dproj that names Win32; the output directory is the project's.
std::string WriteXe2Project(const std::string& dir)
{
    WriteFile(dir + "/App.dpr", kProgram);
    WriteFile(dir + "/Work.pas", kUnit);
    WriteFile(dir + "/App.dproj", tempograf_test::DprojText("App.dpr", "Win32"));
    // The path of the program, not of the directory: callers put it straight on a command line and
    // read it back with ReadFile.
    return dir + "/App.dpr";
}

// One DLL answers for the whole set of the target, "win32" or "win64"; the other names in
// kRuntimeFiles are not looked at here.
bool Built(const std::string& target)
{
    return fs::exists(std::string(TEMPOGRAF_BIN_DIR) + "/" + target + "/Chronolib.dll");
}

// The names are the same for win32 and win64, so a file's presence says nothing about its
// platform; only its bytes do.
const char* const kRuntimeFiles[] = {"Chronolib.dll", "Eichlib.dll", "Steuerlib.dll", "tempograf-control.exe"};
const char* const kSharedLibraries[] = {"libchronolib.so", "libeichlib.so", "libsteuerlib.so"};

// There is no skip for a build without the Windows DLLs: options has to name the runtime by
// project kind and platform, whether or not it was built.
TEST(PlatformRuntime, OptionsNamesTheRuntimeOfTheProjectKind)
{
    RegistrySandbox reg;
    TempDir tmp;
    const std::string xe2 = WriteXe2Project(tmp / "xe2");
    // The .dpr stands alone, without an option file or the Work unit it uses, and options still
    // has to exit with 0.
    WriteFile(tmp / "d7/App.dpr", kProgram);
    struct Case {
        std::string args;
        const char* runtime;
    };
    // The first case takes win32 from App.dproj, as no --platform is given, and the next two
    // override it with both spellings of the option. In the last case the arguments are joined to
    // the path by the same / operator, since the result is plain text for the command line.
    for (const Case& c : {Case{xe2 + " --ide 13", "win32 (Chronolib.dll)"},
                          Case{xe2 + " --ide 13 --platform 64", "win64 (Chronolib.dll)"},
                          Case{xe2 + " --ide 21 --platform=64", "win64 (Chronolib.dll)"},
                          Case{xe2 + " --ide 11 --platform 64", "this machine's (libchronolib.so)"}, // before XE2
                          Case{tmp / "d7/App.dpr --ide 5", "this machine's (libchronolib.so)"}}) {
        const CommandResult r = RunProfiler("options " + c.args);
        ASSERT_EQ(r.exitCode, 0) << c.args << "\n" << r.out;
        // The label with its padding and the closing line break are part of the match, so neither
        // a shifted column nor extra text after the runtime's name passes.
        EXPECT_NE(r.out.find("Runtime:                       " + std::string(c.runtime) + "\n"), std::string::npos)
            << c.args << "\n"
            << r.out;
    }
    // The fpc line cross-compiles for the platform's target when its units are built.
    if (fs::exists(std::string(TEMPOGRAF_BIN_DIR) + "/../cross/win64/fpc.cfg")) {
        const CommandResult r = RunProfiler("options " + xe2 + " --ide 13 --platform 64 --fpc");
        ASSERT_EQ(r.exitCode, 0) << r.out;
        // rfind from position 0 can match only at the start, so the fpc line must be the first
        // thing printed.
        EXPECT_EQ(r.out.rfind("fpc -Twin64 ", 0), 0u) << r.out;
    }
}

// This runs on builds without the Windows DLLs too, so the contradiction has to be found before
// the runtime is looked for; otherwise the exit code would be 1 instead of 2.
TEST(PlatformRuntime, TargetThatContradictsThePlatformIsAUsageError)
{
    RegistrySandbox reg;
    TempDir tmp;
    const std::string xe2 = WriteXe2Project(tmp / "xe2");
    struct Case {
        std::string command;
        std::string message;
    };
    // The first case contradicts an explicit --platform 64; the other two give no platform and so
    // contradict the Win32 of App.dproj. The advice names the platform that would fit the target:
    // --target win64 against platform 32 suggests --platform 64.
    for (const Case& c :
         {Case{"profile " + xe2 + " --ide 13 --platform 64 --target win32",
               "profiler profile: --target win32 does not match the project's platform 64: --platform 32 chooses "
               "the other"},
          Case{"postmortem " + xe2 + " --ide 13 --target win64",
               "profiler postmortem: --target win64 does not match the project's platform 32: --platform 64 "
               "chooses the other"},
          Case{"options " + xe2 + " --ide 13 --fpc --target win64",
               "profiler options: --target win64 does not match the project's platform 32: --platform 64 chooses "
               "the other"}}) {
        const CommandResult r = RunProfiler(c.command);
        EXPECT_EQ(r.exitCode, 2) << c.command << "\n" << r.out;
        EXPECT_NE(r.out.find(c.message + "\n"), std::string::npos) << r.out;
    }
    // Checked once after all three commands, so none of them may have touched the program or left
    // a procedure list.
    EXPECT_EQ(ReadFile(xe2), kProgram);
    EXPECT_FALSE(fs::exists(tmp / "xe2/proflst.asc"));
}

TEST(PlatformRuntime, PlatformCopiesItsDllsAndCleanTakesThemAway)
{
    if (!Built("win64") || !Built("win32"))
        GTEST_SKIP() << "no Windows runtime in this build (MinGW-w64 not installed)";
    RegistrySandbox reg;
    TempDir tmp;
    const std::string xe2 = WriteXe2Project(tmp / "xe2");
    // Both platforms use the same directory in turn, so the second round also depends on the first
    // clean. "64" goes against the Win32 of App.dproj, while "32" agrees with it.
    for (const char* platform : {"64", "32"}) {
        const std::string target = std::string("win") + platform;
        const CommandResult r = RunProfiler("profile " + xe2 + " --ide 13 --platform " + platform);
        ASSERT_EQ(r.exitCode, 0) << r.out;
        // Comparing contents with bin/win64 or bin/win32 is what tells the platforms apart; a
        // check for existence would accept the DLLs of the wrong one.
        for (const char* f : kRuntimeFiles)
            EXPECT_EQ(ReadFile(tmp / ("xe2/" + std::string(f))),
                      ReadFile(std::string(TEMPOGRAF_BIN_DIR) + "/" + target + "/" + f))
                << f << " of " << target;
        for (const char* so : kSharedLibraries)
            EXPECT_FALSE(fs::exists(tmp / ("xe2/" + std::string(so)))) << so;
        // Without this check the comparison after clean would also pass if profile had never
        // changed the unit.
        EXPECT_NE(ReadFile(tmp / "xe2/Work.pas"), kUnit) << "instrumented";
        // The clean run gets the same IDE and platform as the profile run, so both work from the
        // same project settings.
        const CommandResult clean = RunProfiler("clean " + xe2 + " --ide 13 --platform " + platform);
        ASSERT_EQ(clean.exitCode, 0) << clean.out;
        EXPECT_EQ(ReadFile(xe2), kProgram);
        EXPECT_EQ(ReadFile(tmp / "xe2/Work.pas"), kUnit);
        for (const char* f : kRuntimeFiles)
            EXPECT_FALSE(fs::exists(tmp / ("xe2/" + std::string(f)))) << f;
    }
}

TEST(PlatformRuntime, MissingWindowsRuntimeStopsTheRunBeforeItChangesAnything)
{
    RegistrySandbox reg;
    TempDir tmp;
    const std::string xe2 = WriteXe2Project(tmp / "xe2");
    // The profiler as a build without MinGW-w64 has it: its own files, no bin/win32 or bin/win64.
    const std::string bare = tmp / "bare";
    fs::create_directories(bare);
    // The iterator does not descend and the test below skips directories, which leaves win32 and
    // win64 out even when this build has them. The test therefore needs no skip.
    for (const auto& e : fs::directory_iterator(TEMPOGRAF_BIN_DIR)) {
        if (e.is_regular_file())
            fs::copy_file(e.path(), bare + "/" + e.path().filename().string());
    }
    // Without --platform the Win32 of App.dproj decides, hence the win32 directory in the expected
    // message.
    for (const char* command : {"profile", "postmortem"}) {
        const CommandResult r = RunCommand(bare + "/profiler " + command + " " + xe2 + " --ide 13");
        // Exit code 1 marks a run that could not be done, against 2 for a contradictory command
        // line.
        EXPECT_EQ(r.exitCode, 1) << r.out;
        // The path in the message starts with the copied profiler's directory, so the runtime must
        // be looked up beside the running program and not in the build's own bin directory.
        EXPECT_NE(r.out.find(std::string("profiler ") + command + ": Windows runtime not built: " + bare +
                             "/win32/Chronolib.dll Tempograf needs a build with MinGW-w64 for Windows programs.\n"),
                  std::string::npos)
            << r.out;
    }
    EXPECT_EQ(ReadFile(xe2), kProgram);
    EXPECT_EQ(ReadFile(tmp / "xe2/Work.pas"), kUnit);
    // The list holds the host's library as well: a Windows project must not fall back to it when
    // its own DLLs are absent.
    for (const char* f : {"proflst.asc", "Chronint.pas", "Chronolib.dll", "libchronolib.so"})
        EXPECT_FALSE(fs::exists(tmp / ("xe2/" + std::string(f)))) << f;
    // Any other project still runs with the host's libraries from there.
    WriteFile(tmp / "d7/App.dpr", kProgram);
    WriteFile(tmp / "d7/Work.pas", kUnit);
    const CommandResult host = RunCommand(bare + "/profiler profile " + tmp / "d7/App.dpr --ide 5");
    EXPECT_EQ(host.exitCode, 0) << host.out;
    // The same copy of the profiler succeeds here, so the failures above come from the project's
    // platform and not from an incomplete copy.
    EXPECT_TRUE(fs::exists(tmp / "d7/libchronolib.so"));
}

} // namespace
