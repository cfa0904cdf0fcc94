// The runtime a run copies beside the testee, for every kind of project: a Delphi XE2+ project
// (IDE 13 and above) is a Windows program of the platform chosen; other projects keep the host's
// shared libraries or their Lazarus build mode's Windows TargetOS, and --target overrides them.
// Also the check that the target's files are there before anything is changed.
#include <gtest/gtest.h>

#include "common/language.h"
#include "project/project_options.h"
#include "project/runtime_choice.h"
#include "project_test_support.h"
#include "support/dproj_text.h"

#include <optional>

using namespace project;
using project_test::RegistrySandbox;
using project_test::TempDir;
using project_test::WriteFile;

namespace {

// Builds a one-line project file that holds nothing but the TargetOS value, put in as given, so a
// row's spelling of the system name reaches the reader unchanged.
std::string Lpi(const std::string& targetOS)
{
    return "<CONFIG><CompilerOptions><CodeGeneration><TargetOS Value=\"" + targetOS +
           "\"/></CodeGeneration></CompilerOptions></CONFIG>";
}

// A kind fixes only the files on disk. The IDE number comes from the table row, so one kind can
// stand for several IDE versions: DprojWin64 runs as IDE 13, where the platform counts, and as IDE
// 11, where it does not.
enum class Kind { Dof, Bdsproj, DprojWin32, DprojWin64, NoOptionFile, LpiWin64, LpiWin32, LpiLinux, LprAlone, None };

// The project of a kind in dir; the program file's path ("" for no project).
std::string WriteProject(Kind kind, const std::string& dir)
{
    // Neither path exists yet; WriteFile creates the folder along with the first file, so the
    // caller can pass a directory that is not there.
    const std::string dpr = dir + "/App.dpr";
    const std::string lpr = dir + "/App.lpr";
    switch (kind) {
    case Kind::Dof:
        WriteFile(dpr, "program App;\nbegin\nend.\n");
        WriteFile(dir + "/App.dof", "[Compiler]\r\nA=8\r\n[Directories]\r\nConditionals=PROFILE\r\n");
        return dpr;
    case Kind::Bdsproj:
    // Both kinds leave a program file with no option file beside it. Only the row's IDE number
    // separates them: 8 expects the host's libraries, 13 expects Win32.
    case Kind::NoOptionFile: WriteFile(dpr, "program App;\nbegin\nend.\n"); return dpr;
    case Kind::DprojWin32:
    case Kind::DprojWin64:
        WriteFile(dpr, "program App;\nbegin\nend.\n");
        WriteFile(dir + "/App.dproj", tempograf_test::DprojText("App.dpr", kind == Kind::DprojWin64 ? "Win64" : "Win32"));
        return dpr;
    case Kind::LpiWin64:
    case Kind::LpiWin32:
    case Kind::LpiLinux:
        WriteFile(lpr, "program App;\nbegin\nend.\n");
        // The spellings differ in case on purpose of coverage: "Win64" and "win32" must both be
        // recognised, while "linux" must lead to the host's libraries.
        WriteFile(dir + "/App.lpi", Lpi(kind == Kind::LpiWin64 ? "Win64" : kind == Kind::LpiWin32 ? "win32" : "linux"));
        return lpr;
    case Kind::LprAlone: WriteFile(lpr, "program App;\nbegin\nend.\n"); return lpr;
    // Writes nothing, so not even the folder is created, and the empty path returned below means
    // that no project is given.
    case Kind::None: break;
    }
    return {};
}

constexpr auto H = RuntimeTarget::Host;
constexpr auto W32 = RuntimeTarget::Win32;
constexpr auto W64 = RuntimeTarget::Win64;
// An empty optional, which leaves ProjectOptionsInput without a platform choice.
constexpr std::optional<TargetPlatform> kFileDefault; // the platform the .dproj names
constexpr std::optional<RuntimeTarget> kNoTarget;

TEST(RuntimeChoice, ProjectKindsPlatformsTargetOsAndTargetOption)
{
    // Selects an empty temporary registry store before any options are read, so IDE settings of
    // the machine running the test cannot change a row's result.
    RegistrySandbox reg;
    TempDir tmp;
    struct Case {
        const char* what;
        Kind kind;
        int ide;
        std::optional<TargetPlatform> platform; // the window's 32/64 choice, --platform
        std::optional<RuntimeTarget> given;     // --target
        RuntimeTarget expected;
        // Says whether a conflict text is expected. The target is checked as well, because a
        // conflict does not hand the decision to --target: with a Win64 project and --target win32
        // the result stays Win64 and the text is not empty.
        bool conflict;
    };
    // The IDE number matters for Delphi rows only: a Win64 .dproj with --target win32 is a
    // conflict under IDE 13 but simply gives Win32 under IDE 11. The Lazarus rows mix 13 and 1 to
    // show that their result does not depend on it.
    const Case cases[] = {
        // Delphi XE2 and later: the platform decides, whatever the option file names or lacks.
        {"XE2, .dproj's Win32", Kind::DprojWin32, 13, kFileDefault, kNoTarget, W32, false},
        {"XE2, .dproj's Win64", Kind::DprojWin64, 13, kFileDefault, kNoTarget, W64, false},
        {"XE2, Win64 chosen over the file's Win32", Kind::DprojWin32, 13, TargetPlatform::Win64, kNoTarget, W64, false},
        {"XE2, Win32 chosen over the file's Win64", Kind::DprojWin64, 13, TargetPlatform::Win32, kNoTarget, W32, false},
        {"10.1, Win64", Kind::DprojWin32, 21, TargetPlatform::Win64, kNoTarget, W64, false},
        {"XE2 without option file", Kind::NoOptionFile, 13, kFileDefault, kNoTarget, W32, false},
        {"XE2, --target agrees", Kind::DprojWin64, 13, kFileDefault, W64, W64, false},
        {"XE2, --target contradicts", Kind::DprojWin64, 13, kFileDefault, W32, W64, true},
        {"XE2, --target contradicts the choice", Kind::DprojWin64, 13, TargetPlatform::Win32, W64, W32, true},
        // Delphi before XE2: no platform choice, the host's libraries unless --target.
        {"Delphi 7 .dof", Kind::Dof, 5, kFileDefault, kNoTarget, H, false},
        {"Delphi 7 .dof, --target", Kind::Dof, 5, kFileDefault, W64, W64, false},
        {"Delphi 2005 .bdsproj", Kind::Bdsproj, 8, kFileDefault, kNoTarget, H, false},
        {"Delphi 2010 .dproj, Win64 asked", Kind::DprojWin64, 11, TargetPlatform::Win64, kNoTarget, H, false},
        {"Delphi 2010 .dproj, --target", Kind::DprojWin64, 11, kFileDefault, W32, W32, false},
        // Lazarus and Free Pascal: the build mode's TargetOS, --target over it; never the platform.
        {"Lazarus win64", Kind::LpiWin64, 13, kFileDefault, kNoTarget, W64, false},
        {"Lazarus win32", Kind::LpiWin32, 1, kFileDefault, kNoTarget, W32, false},
        {"Lazarus win64, --target win32", Kind::LpiWin64, 13, kFileDefault, W32, W32, false},
        {"Lazarus linux, Win64 asked", Kind::LpiLinux, 13, TargetPlatform::Win64, kNoTarget, H, false},
        {"Lazarus linux, --target", Kind::LpiLinux, 13, kFileDefault, W64, W64, false},
        {"Free Pascal program", Kind::LprAlone, 13, TargetPlatform::Win64, kNoTarget, H, false},
        {"Free Pascal program, --target", Kind::LprAlone, 13, kFileDefault, W32, W32, false},
        {"no project", Kind::None, 13, TargetPlatform::Win64, kNoTarget, H, false},
    };
    // Gives each row its own folder (p0, p1, ...). In a shared one, the App.dproj of an earlier
    // row would still lie beside App.dpr when the row without an option file runs.
    int n = 0;
    for (const Case& c : cases) {
        ProjectOptionsInput in;
        in.projectPath = WriteProject(c.kind, tmp / ("p" + std::to_string(n++)));
        in.ideNumber = c.ide;
        in.platform = c.platform;
        const ProjectOptions o = ReadProjectOptions(in);
        // The platform choice has already gone into the options; --target enters only here, which
        // is where the two can be found to disagree.
        const RuntimeChoice choice = ChooseRuntimeTarget(o, c.given);
        EXPECT_EQ(choice.target, c.expected) << c.what;
        EXPECT_EQ(!choice.conflict.empty(), c.conflict) << c.what << ": " << choice.conflict;
    }
}

TEST(RuntimeChoice, ConflictNamesBothAndTheWayOut)
{
    RegistrySandbox reg;
    TempDir tmp;
    ProjectOptionsInput in;
    // No platform is set in the input, so the 64 in the expected message comes from the .dproj
    // itself.
    in.projectPath = WriteProject(Kind::DprojWin64, tmp / "p");
    in.ideNumber = 13;
    const ProjectOptions o = ReadProjectOptions(in);
    EXPECT_EQ(ChooseRuntimeTarget(o, W32).conflict,
              "--target win32 does not match the project's platform 64: --platform 32 chooses the other");
}

TEST(RuntimeChoice, MissingRuntimeFilesAreNamedBeforeARun)
{
    TempDir tmp;
    const std::string bin = tmp / "bin";
    // A complete set for win64. The contents are mere filler: the check must report nothing
    // missing for these two-byte files.
    for (const char* f : {"Chronolib.dll", "Eichlib.dll", "Steuerlib.dll", "tempograf-control.exe"})
        WriteFile(bin + "/win64/" + f, "MZ");
    // The win32 set stops after two files. Steuerlib.dll and tempograf-control.exe are both
    // absent, yet the expected answer is a single path, the first one missing.
    WriteFile(bin + "/win32/Chronolib.dll", "MZ");
    WriteFile(bin + "/win32/Eichlib.dll", "MZ");
    struct Case {
        std::string programDir;
        RuntimeTarget target;
        std::string missing;
    };
    // An empty result means nothing is missing. The folder "none" does not exist: for Win64 that
    // yields the first file of the set, Chronolib.dll, while the host target yields nothing even
    // there.
    for (const Case& c : {Case{bin, W64, ""}, Case{bin, W32, bin + "/win32/Steuerlib.dll"},
                          Case{tmp / "none", W64, tmp / "none/win64/Chronolib.dll"},
                          Case{tmp / "none", H, ""}}) // the host's libraries come with the profiler
        EXPECT_EQ(MissingRuntimeFile(c.programDir, c.target), c.missing) << RuntimeTargetName(c.target);

    EXPECT_EQ(MissingRuntimeText(bin, W64), "");
    // The language is a process-wide setting, so it is chosen explicitly before the exact text is
    // compared.
    common::SetLanguage("ENGLISH");
    EXPECT_EQ(MissingRuntimeText(bin, W32), "Windows runtime not built:\n" + bin +
                                                "/win32/Steuerlib.dll\n"
                                                "Tempograf needs a build with MinGW-w64 for Windows programs.");
    // Points the lookup at the language files in the source tree, so the German text can be
    // checked without an installed copy.
    common::SetLanguageDirectory(std::string(TEMPOGRAF_SOURCE_DIR) + "/profiler/common/lang");
    common::SetLanguage("DEUTSCH");
    EXPECT_EQ(MissingRuntimeText(bin, W32), "Windows-Laufzeit nicht gebaut:\n" + bin +
                                                "/win32/Steuerlib.dll\n"
                                                "Für Windows-Programme braucht Tempograf einen Build mit MinGW-w64.");
    // Switches back so that later tests in the same process do not get German texts.
    common::SetLanguage("ENGLISH");
}

} // namespace
