// Lazarus project files: build modes and the active one, the options of a mode, the macros in
// paths, and what they make of a project's options and its fpc command line.
#include <gtest/gtest.h>

#include "platform/file_system.h"
#include "project/fpc_command.h"
#include "project/lazarus_project.h"
#include "project/project_options.h"
#include "project/xml_elements.h"
#include "project_test_support.h"

using namespace project;
using project_test::RegistrySandbox;
using project_test::TempDir;
using project_test::WriteFile;

namespace {

// An .lpi with a default mode and two more; `active` goes into BuildModes when not empty.
std::string Lpi(const std::string& active = "", const std::string& itemTag = "Item")
{
    // The attribute carries its own leading space, since it is pasted straight after Count="3".
    // With an empty name it is left out altogether, and the choice of mode falls to the session
    // text or the default.
    const std::string activeAttr = active.empty() ? "" : " Active=\"" + active + "\"";
    // Opening and closing tags both go through this helper, so the XML stays well formed whatever
    // the tag. "Item" is used unchanged for the three modes; another tag gets the mode's number
    // appended.
    auto item = [&](int n) { return itemTag == "Item" ? std::string("Item") : itemTag + std::to_string(n); };
    // The three modes differ on purpose. Default has no options of its own and takes the top-level
    // CompilerOptions; Debug sets paths, syntax mode and custom options, with &#xA; as a line
    // break inside the attribute; Release has a target ending in .exe and a macro nobody knows.
    // The commented-out SearchPaths must not replace the real ones above it.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<CONFIG>\n  <ProjectOptions>\n"
           "    <BuildModes Count=\"3\"" +
           activeAttr +
           ">\n"
           "      <" +
           item(1) +
           " Name=\"Default\" Default=\"True\"/>\n"
           "      <" +
           item(2) +
           " Name=\"Debug\">\n        <CompilerOptions>\n"
           "          <Target><Filename Value=\"out\\$(BuildMode)\\app\"/></Target>\n"
           "          <SearchPaths><OtherUnitFiles Value=\"src;$(LazarusDir)/lcl\"/>"
           "<UnitOutputDirectory Value=\"lib/$(TargetCPU)-$(TargetOS)/dbg\"/>"
           "<IncludeFiles Value=\"inc;$(ProjOutDir)\"/></SearchPaths>\n"
           "          <Parsing><SyntaxOptions><SyntaxMode Value=\"Delphi\"/></SyntaxOptions></Parsing>\n"
           "          <Other><CustomOptions Value=\"-dDEBUGLOG&#xA;-gl -dPROFILE\"/></Other>\n"
           "        </CompilerOptions>\n      </" +
           item(2) +
           ">\n"
           "      <" +
           item(3) +
           " Name=\"Release\">\n        <CompilerOptions>\n"
           "          <Target><Filename Value=\"app.exe\"/></Target>\n"
           "          <SearchPaths><OtherUnitFiles Value=\"$(Unknown)/x\"/></SearchPaths>\n"
           "        </CompilerOptions>\n      </" +
           item(3) +
           ">\n"
           "    </BuildModes>\n  </ProjectOptions>\n"
           "  <CompilerOptions>\n    <Target><Filename Value=\"bin/app\"/></Target>\n"
           "    <SearchPaths><OtherUnitFiles Value=\"src;..\\shared\"/></SearchPaths>\n"
           "    <!-- <SearchPaths><OtherUnitFiles Value=\"commented out\"/></SearchPaths> -->\n"
           "  </CompilerOptions>\n</CONFIG>\n";
}

// The least a session file needs to name the active mode. The name goes in as given, so a caller
// can also pass another case or a mode that does not exist.
std::string Lps(const std::string& active)
{
    return "<?xml version=\"1.0\"?>\n<CONFIG><ProjectSession><BuildModes Active=\"" + active +
           "\"/></ProjectSession></CONFIG>\n";
}

// Pins the order in which the active mode is looked for: the project file's Active attribute, then
// the session's, then the default mode.
TEST(LazarusProject, BuildModesAndTheActiveOne)
{
    struct Case {
        const char* name;
        std::string lpi;
        std::string lps;
        const char* active;
    };
    // "release" has to find "Release": names match without regard to case, and the result has the
    // project file's spelling. "Gone" matches no mode, so the default is taken instead of failing.
    // With Debug in the project and Release in the session, the project wins.
    const std::vector<Case> cases = {
        {"DefaultWithoutSession", Lpi(), "", "Default"},
        {"SessionNamesIt", Lpi(), Lps("release"), "Release"},
        {"ProjectFileNamesIt", Lpi("Debug"), Lps("Release"), "Debug"},
        {"UnknownNameGivesTheDefault", Lpi(), Lps("Gone"), "Default"},
        {"NumberedItemsOfOlderFiles", Lpi("", "Item"), Lps("Debug"), "Debug"},
        {"NumberedItems", Lpi("Release", "Item"), "", "Release"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LazarusProject p = ParseLazarusProject(c.lpi, c.lps);
        ASSERT_TRUE(p.read);
        // This must be an ASSERT, because the checks below index the modes and would run past the
        // end of a shorter list.
        ASSERT_EQ(p.modes.size(), 3u);
        EXPECT_EQ(p.activeMode, c.active);
        EXPECT_EQ(p.modes[0].options.targetFile, "bin/app") << "the default mode has the top-level options";
        EXPECT_EQ(p.modes[0].options.otherUnitFiles, "src;..\\shared");
        // The &#xA; has become a real line break, and the options are still one string at this
        // stage. Cutting them into arguments is the job of SplitCompilerOptions.
        EXPECT_EQ(p.modes[1].options.customOptions, "-dDEBUGLOG\n-gl -dPROFILE");
        EXPECT_EQ(p.modes[1].options.syntaxMode, "Delphi");
    }
    const LazarusProject numbered = ParseLazarusProject(Lpi("", "Item"), "");
    EXPECT_EQ(numbered.modes[2].name, "Release");

    // A file without build modes has the one default mode; a broken one is not read.
    const LazarusProject plain = ParseLazarusProject(
        "<CONFIG><CompilerOptions><Target><Filename Value=\"x\"/></Target></CompilerOptions></CONFIG>", "");
    ASSERT_EQ(plain.modes.size(), 1u);
    EXPECT_EQ(plain.activeMode, "Default");
    EXPECT_EQ(plain.modes[0].options.targetFile, "x");
    // The inner element is never closed, so the text is not well formed and `read` stays false.
    // Empty text counts as unreadable too, unlike a well-formed file that merely has no modes.
    EXPECT_FALSE(ParseLazarusProject("<CONFIG><CompilerOptions></CONFIG>", "").read);
    EXPECT_FALSE(ParseLazarusProject("", "").read);
}

// Covers the parser beneath the project reader: quoting, character references, lookup by path, and
// the malformed input it must refuse.
TEST(LazarusProject, XmlAttributesAndEntities)
{
    // &#65; is decimal and &#x42; hexadecimal, so together they give "AB" between the decoded
    // angle brackets. The declaration and the comment before <A> must not be taken for the root,
    // and both quote characters may enclose a value.
    const auto root = ParseXml("<?xml version='1.0'?><!-- c --><A><B Value='a &amp; b &lt;&#65;&#x42;&gt; &quot;q&quot;'/>"
                               "<C><D Value=\"d\"></D></C></A>");
    ASSERT_TRUE(root);
    // The path starts below the root and leads to an element, whose Value attribute is returned;
    // the root's own name is not part of it.
    EXPECT_EQ(root->Value("B"), "a & b <AB> \"q\"");
    EXPECT_EQ(root->Value("C/D"), "d");
    // A missing element reads as an empty string, so a caller cannot tell it from an element with
    // an empty value.
    EXPECT_EQ(root->Value("C/E"), "");
    // Three ways to be malformed: an element left open, an attribute without its closing quote,
    // and a second root element. Each gives a null result.
    EXPECT_FALSE(ParseXml("<A><B></A>"));
    EXPECT_FALSE(ParseXml("<A Value=\"x></A>"));
    EXPECT_FALSE(ParseXml("<A/><B/>"));
}

TEST(LazarusProject, Macros)
{
    LazarusMacros m;
    m.targetCPU = "x86_64";
    m.targetOS = "linux";
    m.projPath = "/p";
    m.projOutDir = "/p/lib";
    m.buildMode = "Debug";
    // This changes the environment of the whole test process and is not undone, hence a variable
    // name that nothing else is likely to use.
    setenv("TG_LAZ_TEST", "/env", 1);
    std::vector<std::string> unknown;
    // Collects the macro names reported as unknown. Both expansions below share the list, so the
    // comparison after them also proves that the first one reported nothing.
    auto tell = [&unknown](const std::string& n) { unknown.push_back(n); };
    // $(TARGETOS) is found although the field is targetOS, so macro names ignore case.
    EXPECT_EQ(ExpandLazarusMacros("lib/$(TargetCPU)-$(TARGETOS);$(ProjPath)/a;$(ProjOutDir);$(BuildMode)", m, tell),
              "lib/x86_64-linux;/p/a;/p/lib;Debug");
    // Unknown macros stay in the text as written and are reported by bare name. "$ (x)" and the
    // lone "$" at the end are not macros, so they pass through without a report.
    EXPECT_EQ(ExpandLazarusMacros("$Env(TG_LAZ_TEST)/x;$(LazarusDir)/lcl;$(Other);$ (x);cost$", m, tell),
              "/env/x;$(LazarusDir)/lcl;$(Other);$ (x);cost$");
    EXPECT_EQ(unknown, (std::vector<std::string>{"LazarusDir", "Other"}));

    // Blanks, line feeds and CR LF separate options, and a run of them yields no empty entries.
    // Quotes of either kind are removed but protect the blank inside, so '-Fu/a b' stays one
    // argument.
    EXPECT_EQ(SplitCompilerOptions("-dA\n-gl  '-Fu/a b' \"-dC\"\r\n"),
              (std::vector<std::string>{"-dA", "-gl", "-Fu/a b", "-dC"}));
    EXPECT_TRUE(SplitCompilerOptions(" \n ").empty());
}

class LazarusOptions : public testing::Test {
protected:
    void SetUp() override
    {
        dir_ = tmp_ / "proj";
        WriteFile(dir_ + "/app.lpr", "program app;\nbegin\nend.\n");
        // Written without an Active attribute, so that the session file beside it decides; with
        // one, rewriting app.lps would have no effect on the mode.
        WriteFile(dir_ + "/app.lpi", Lpi());
        WriteFile(dir_ + "/app.lps", Lps("Debug"));
    }
    // Without a configuration the active mode is read. `user` is the mode's name and goes with
    // BuildConfig::User.
    ProjectOptions Read(std::optional<BuildConfig> config = {}, const std::string& user = "")
    {
        ProjectOptionsInput in;
        in.projectPath = dir_ + "/app.lpr";
        in.ideNumber = 5; // a Delphi IDE: the .lpi still wins
        in.config = config;
        in.userConfig = user;
        return ReadProjectOptions(in);
    }
    RegistrySandbox reg_;
    TempDir tmp_;
    std::string dir_;
};

// Follows the Debug mode from the .lpi through to the composed options: macros expanded, relative
// paths made absolute, symbols taken out of the custom options.
TEST_F(LazarusOptions, ActiveModeComposedIntoTheProjectsOptions)
{
    const ProjectOptions o = Read();
    EXPECT_EQ(o.optionFileKind, OptionFileKind::Lpi);
    EXPECT_EQ(o.optionFilePath, dir_ + "/app.lpi");
    EXPECT_TRUE(o.hasOptionFile);
    EXPECT_EQ(o.buildMode, "Debug");
    EXPECT_EQ(o.buildModes, (std::vector<std::string>{"Default", "Debug", "Release"}));
    // The .lpi names no target, so $(TargetCPU) and $(TargetOS) become those of the host; the
    // expected path has to be computed to hold on other machines.
    const std::string units = dir_ + "/lib/" + HostTargetCPU() + "-" + HostTargetOS() + "/dbg";
    EXPECT_EQ(o.unitOutputDir, units);
    // $(ProjOutDir) stands for the unit output directory, so that path must be resolved before the
    // include path can be.
    EXPECT_EQ(o.includePath, dir_ + "/inc;" + units);
    EXPECT_EQ(o.syntaxMode, "Delphi");
    // Only the -d options supply symbols; -gl from the same string is left to compilerOptions.
    EXPECT_EQ(o.projectSymbols, "DEBUGLOG PROFILE");
    // rfind with position 0 can match only at the start, so this is a prefix test: the project's
    // symbols come first, then the predefined ones, whose full list is not fixed here.
    EXPECT_EQ(o.definedSymbols.rfind("DEBUGLOG PROFILE FPC ", 0), 0u) << o.definedSymbols;
    EXPECT_NE(o.definedSymbols.find(" FPC_DELPHI"), std::string::npos);
    // The syntax switches come first, followed by the custom options in their own order, now split
    // at the line break and the blank.
    EXPECT_EQ(o.compilerOptions, (std::vector<std::string>{"-Scghi", "-dDEBUGLOG", "-gl", "-dPROFILE"}));
    // The value out\$(BuildMode)\app had backslashes; they become slashes and the macro becomes
    // the mode's name. The result file and profile.ini below are placed from this path.
    EXPECT_EQ(o.targetFilePath, dir_ + "/out/Debug/app");
    EXPECT_EQ(o.exeDir, dir_ + "/out/Debug");
    EXPECT_EQ(o.resultFilePath, dir_ + "/out/Debug/app.txt");
    EXPECT_EQ(o.profileIniPath, dir_ + "/out/Debug/profile.ini");
    // Nothing has been built yet, so out/Debug does not exist. That is a warning, and the options
    // are still filled in.
    EXPECT_TRUE(o.warnings.noExeDir);
    EXPECT_FALSE(o.warnings.noProfileSymbol);
    EXPECT_EQ(o.projectSearchPath.rfind(dir_ + ";" + dir_ + "/src;", 0), 0u) << o.projectSearchPath;
}

// Chooses modes by configuration instead of by session, then checks the fallback for an unknown
// name and the creation of the output directories.
TEST_F(LazarusOptions, ModeChosenByNameAndItsOwnPaths)
{
    ProjectOptions o = Read(BuildConfig::User, "default");
    EXPECT_EQ(o.buildMode, "Default");
    // "..\shared" is resolved against the project's directory, so it lands beside proj, directly
    // in the temporary directory.
    EXPECT_EQ(o.unitPath, dir_ + "/src;" + tmp_.path() + "/shared");
    EXPECT_EQ(o.syntaxMode, "ObjFPC") << "Lazarus's default mode";
    EXPECT_EQ(o.targetFilePath, dir_ + "/bin/app");
    EXPECT_FALSE(o.warnings.noProfileSymbol) << "the fpc line `profiler options --fpc` prints defines it";
    EXPECT_EQ(o.definedSymbols.rfind("FPC ", 0), 0u);

    // BuildConfig::Release finds the mode called Release, although the session still names Debug.
    o = Read(BuildConfig::Release);
    EXPECT_EQ(o.buildMode, "Release");
    EXPECT_EQ(o.resultFilePath, dir_ + "/app.txt") << "a trailing .exe is no part of the result name";
    // The one warning comes from $(Unknown) in this mode's unit path. The Debug mode's macros play
    // no part, since its options are not the ones composed.
    EXPECT_EQ(o.warningCount, 1);
    ASSERT_FALSE(o.logLines.empty());
    EXPECT_EQ(o.logLines[0], "*** Lazarus macro not known: Unknown");

    o = Read(BuildConfig::User, "Nightly");
    EXPECT_TRUE(o.warnings.unknownUserConfig);
    EXPECT_EQ(o.buildMode, "Debug") << "the active mode stands in";

    // The run creates the directories the build writes to, as Lazarus does.
    o = Read();
    // Besides creating the directories, the call clears the warning in the options passed to it.
    // The fresh Read further down shows that the directories themselves, not just that flag, have
    // changed.
    ASSERT_TRUE(CreateLazarusOutputDirectories(o));
    EXPECT_FALSE(o.warnings.noExeDir);
    EXPECT_TRUE(platform::DirectoryExists(o.unitOutputDir));
    EXPECT_FALSE(Read().warnings.noExeDir);
    // The session file is only read.
    EXPECT_EQ(tempograf_test::ReadFile(dir_ + "/app.lps"), Lps("Debug"));
}

TEST_F(LazarusOptions, ReadAgainWithTheModeItWasReadWith)
{
    // The window reads a project again with the configuration of the last reading: the mode read
    // is named by it, so the same mode comes back and no warning appears.
    struct Case {
        const char* active;
        BuildConfig config;
        const char* user;
    };
    // A mode named Debug or Release comes back as that configuration with an empty user name;
    // another mode, such as Default, comes back as User together with its name. Both values must
    // be handed to the second reading.
    for (const Case& c : {Case{"Debug", BuildConfig::Debug, ""}, Case{"Release", BuildConfig::Release, ""},
                          Case{"Default", BuildConfig::User, "Default"}}) {
        WriteFile(dir_ + "/app.lps", Lps(c.active));
        const ProjectOptions first = Read();
        EXPECT_EQ(first.buildMode, c.active);
        EXPECT_EQ(first.config, c.config) << c.active;
        EXPECT_EQ(first.userConfig, c.user);
        const ProjectOptions again = Read(first.config, first.userConfig);
        EXPECT_EQ(again.buildMode, c.active);
        EXPECT_FALSE(again.warnings.unknownUserConfig) << c.active;
    }
    // Debug or Release that the .lpi lacks: the active mode, silently ("Unknown user configuration !"
    // belongs to a user configuration).
    WriteFile(dir_ + "/app.lpi", "<CONFIG><ProjectOptions><BuildModes><Item Name=\"Default\" Default=\"True\"/>"
                                 "</BuildModes></ProjectOptions></CONFIG>");
    // The .lpi now has the Default mode alone, and the session still names Default from the last
    // pass of the loop above, so neither configuration can find a mode of its own name.
    for (BuildConfig config : {BuildConfig::Debug, BuildConfig::Release}) {
        const ProjectOptions o = Read(config);
        EXPECT_EQ(o.buildMode, "Default");
        EXPECT_FALSE(o.warnings.unknownUserConfig);
    }
    // The same missing mode, but asked for by name: here the warning is due.
    EXPECT_TRUE(Read(BuildConfig::User, "Nightly").warnings.unknownUserConfig);
}

// Without an option file, the extension decides: .pas and .lpr programs are Free Pascal's, while a
// .dpr belongs to a Delphi IDE. ideNumber is 1 throughout, so it cannot be what makes the
// difference.
TEST(FreePascalProgram, WithoutProjectFileBuiltWithFpcsDefaults)
{
    RegistrySandbox reg;
    TempDir tmp;
    const std::string dir = tmp / "plain";
    for (const char* name : {"tool.pas", "other.lpr", "Delphi.dpr"})
        WriteFile(dir + "/" + name, "program p;\nbegin\nend.\n");
    for (const char* name : {"tool.pas", "other.lpr"}) {
        ProjectOptionsInput in;
        in.projectPath = dir + "/" + name;
        in.ideNumber = 1;
        const ProjectOptions o = ReadProjectOptions(in);
        EXPECT_EQ(o.optionFileKind, OptionFileKind::None) << name;
        EXPECT_TRUE(IsFreePascalProject(o));
        EXPECT_FALSE(o.warnings.noOptionFile) << "fpc needs no project file";
        EXPECT_FALSE(o.warnings.noProfileSymbol);
        EXPECT_EQ(o.definedSymbols.rfind("FPC ", 0), 0u) << o.definedSymbols;
        EXPECT_EQ(o.definedSymbols.find("WIN32"), std::string::npos) << o.definedSymbols;
        EXPECT_EQ(o.syntaxMode, "") << "the mode the user builds with";
        EXPECT_EQ(o.exeDir, dir);
        // The name up to its first dot, so tool.pas is expected to give -o with the path of "tool"
        // in the program's directory.
        const std::string stem = std::string(name).substr(0, std::string(name).find('.'));
        // No -M option appears because syntaxMode is empty; the compiler's own default mode
        // applies. -dPROFILE is added by the command itself, which is why noProfileSymbol stays
        // false above.
        EXPECT_EQ(FpcBuildArguments(o, "/opt/tg"),
                  (std::vector<std::string>{"fpc", "-dPROFILE", "-Fu/opt/tg", "-o" + dir + "/" + stem, dir + "/" + name}));
    }
    // A program beside an option file of the IDE's kind is read with it.
    WriteFile(dir + "/tool.dof", "[Compiler]\r\nA=8\r\n[Directories]\r\nConditionals=MENDED\r\n");
    // The same tool.pas had no option file in the loop above, so tool.dof may be written only
    // after that loop; earlier, it would change the kind expected there.
    ProjectOptionsInput withDof;
    withDof.projectPath = dir + "/tool.pas";
    withDof.ideNumber = 1;
    const ProjectOptions dof = ReadProjectOptions(withDof);
    EXPECT_EQ(dof.optionFileKind, OptionFileKind::Dof);
    EXPECT_EQ(dof.definedSymbols.rfind("MENDED ", 0), 0u) << dof.definedSymbols;

    // A Delphi program stays one: its IDE's option file and warnings.
    ProjectOptionsInput in;
    in.projectPath = dir + "/Delphi.dpr";
    in.ideNumber = 1;
    const ProjectOptions delphi = ReadProjectOptions(in);
    // The kind says which sort of file the project would have, not that there is one: Delphi.dof
    // was never written, hence the warning on the next line.
    EXPECT_EQ(delphi.optionFileKind, OptionFileKind::Dof);
    EXPECT_TRUE(delphi.warnings.noOptionFile);
    EXPECT_NE(delphi.definedSymbols.find("WIN32"), std::string::npos);

    // The name is matched without regard to case and returned as it is spelled on disk. tool.dof
    // has the same stem but is not a program, so it must not be returned.
    EXPECT_EQ(FindProgramFile(dir, "TOOL"), dir + "/tool.pas");
    EXPECT_EQ(FindProgramFile(dir, "Delphi"), dir + "/Delphi.dpr");
    EXPECT_EQ(FindProgramFile(dir, "none"), "");
}

// The version is the leading number inside the quotes, so 2.2.6+dfsg2-2 gives 2.2.6. A missing
// file and unusable text both give an empty string.
TEST(LazarusProject, VersionOfTheLazarusFound)
{
    TempDir tmp;
    const std::string dir = tmp / "lazarus";
    EXPECT_EQ(LazarusVersion(dir), "") << "no version file";
    WriteFile(dir + "/ide/version.inc", "'2.2.6+dfsg2-2'\n");
    EXPECT_EQ(LazarusVersion(dir), "2.2.6") << "the distribution's suffix is no part of it";
    WriteFile(dir + "/ide/version.inc", "'3.0'");
    EXPECT_EQ(LazarusVersion(dir), "3.0");
    WriteFile(dir + "/ide/version.inc", "garbage");
    EXPECT_EQ(LazarusVersion(dir), "");
}

TEST_F(LazarusOptions, FpcCommandLine)
{
    ProjectOptions o = Read();
    const std::string units = o.unitOutputDir;
    const std::string lazarus = FindLazarusDirectory();
    // Whether Lazarus is installed depends on the machine. Without it, $(LazarusDir) cannot be
    // expanded and stays in the path as text, so the expectation has to follow.
    const std::string lcl = lazarus.empty() ? std::string("$(LazarusDir)/lcl") : lazarus + "/lcl";
    // The order is part of the contract: the project's unit paths come before the runtime
    // directory and the source file is last. PROFILE appears twice, once from the command and once
    // from the mode's custom options. "/opt/tg bin" is unquoted because these are separate
    // arguments; quoting belongs to ShellCommandLine.
    EXPECT_EQ(FpcBuildArguments(o, "/opt/tg bin"),
              (std::vector<std::string>{"fpc", "-dPROFILE", "-MDelphi", "-Fu" + dir_ + "/src", "-Fu" + lcl,
                                        "-Fi" + dir_ + "/inc", "-Fi" + units, "-Fu/opt/tg bin", "-FU" + units,
                                        "-FE" + dir_ + "/out/Debug", "-o" + dir_ + "/out/Debug/app", "-Scghi",
                                        "-dDEBUGLOG", "-gl", "-dPROFILE", dir_ + "/app.lpr"}));
    // Arguments that need no quotes stay bare. An apostrophe cannot stand inside single quotes, so
    // the quotes are closed, an escaped one is added and they are opened again. An empty argument
    // needs '' or the shell would drop it.
    EXPECT_EQ(ShellCommandLine({"fpc", "-Fu/a b", "it's", "-dX", ""}), "fpc '-Fu/a b' 'it'\\''s' -dX ''");
}

// Requiring the LCL package adds its symbols and unit directories to the project, while switches
// turned off in the .lpi disappear from -S.
TEST(LazarusProject, LclProgramAndSyntaxSwitches)
{
    RegistrySandbox reg;
    TempDir tmp;
    const std::string dir = tmp / "gui";
    WriteFile(dir + "/gui.lpr", "program gui;\nbegin\nend.\n");
    WriteFile(dir + "/gui.lpi",
              "<CONFIG><ProjectOptions><RequiredPackages Count=\"1\"><Item1><PackageName Value=\"LCL\"/></Item1>"
              "</RequiredPackages></ProjectOptions><CompilerOptions><Parsing><SyntaxOptions>"
              "<CStyleOperator Value=\"False\"/><UseAnsiStrings Value=\"False\"/></SyntaxOptions></Parsing>"
              "</CompilerOptions></CONFIG>");
    ProjectOptionsInput in;
    in.projectPath = dir + "/gui.lpr";
    const ProjectOptions o = ReadProjectOptions(in);
    // Compared with the usual -Scghi, c went with CStyleOperator and h with UseAnsiStrings, both
    // set to False in the .lpi.
    EXPECT_EQ(o.compilerOptions, (std::vector<std::string>{"-Sgi", "-dLCL", "-dLCLgtk2"}));
    EXPECT_EQ(o.projectSymbols, "LCL LCLgtk2");
    const std::string lazarus = FindLazarusDirectory();
    // The package paths exist only where Lazarus is installed, so these checks are skipped
    // elsewhere; the symbols above do not depend on it.
    if (!lazarus.empty()) {
        const std::string units = lazarus + "/lcl/units/" + HostTargetCPU() + "-" + HostTargetOS();
        // The widget set's directory must come before the general one, as the compiler searches
        // unit paths in order.
        EXPECT_EQ(o.packageUnitPath.rfind(units + "/gtk2;" + units + ";", 0), 0u) << o.packageUnitPath;
        EXPECT_EQ(o.projectSearchPath.find("/lcl/"), std::string::npos) << "packages are not instrumented";
    }
    EXPECT_EQ(PackageUnitDirectories("SomeOther"), std::vector<std::string>{});
}

TEST(FpcCommand, DelphiOptionFileBuildsInDelphiMode)
{
    RegistrySandbox reg;
    TempDir tmp;
    const std::string dir = tmp / "d";
    WriteFile(dir + "/App.dpr", "program App;\nbegin\nend.\n");
    WriteFile(dir + "/App.dof", "[Compiler]\r\nA=8\r\n[Directories]\r\nOutputDir=bin\r\nSearchPath=units\r\n"
                                "Conditionals=DEMO;FAST\r\n");
    ProjectOptionsInput in;
    in.projectPath = dir + "/App.dpr";
    in.ideNumber = 5;
    const ProjectOptions o = ReadProjectOptions(in);
    // Conditionals are split at the semicolon into one -d each, and the relative directories
    // become absolute. OutputDir gives -FE; no -o is passed, so the compiler names the program
    // itself.
    EXPECT_EQ(FpcBuildArguments(o, "/tg"),
              (std::vector<std::string>{"fpc", "-dPROFILE", "-MDelphi", "-dDEMO", "-dFAST", "-Fu" + dir + "/units",
                                        "-Fu/tg", "-FE" + dir + "/bin", dir + "/App.dpr"}));
}

TEST(FpcCommand, WindowsTargetsReadOnlyTheirOwnUnits)
{
    RegistrySandbox reg;
    TempDir tmp;
    const std::string dir = tmp / "d";
    WriteFile(dir + "/App.dpr", "program App;\nbegin\nend.\n");
    ProjectOptionsInput in;
    in.projectPath = dir + "/App.dpr";
    in.ideNumber = 5;
    const ProjectOptions o = ReadProjectOptions(in);
    EXPECT_EQ(o.runtimeTarget, RuntimeTarget::Host) << "a Delphi project names no Free Pascal target";
    // -n keeps fpc from reading its default configuration, which would bring in the host's unit
    // paths; the @ file of the cross directory takes its place.
    EXPECT_EQ(FpcBuildArguments(o, "/tg/bin", RuntimeTarget::Win64, "/tg/cross/win64"),
              (std::vector<std::string>{"fpc", "-Twin64", "-n", "@/tg/cross/win64/fpc.cfg", "-dPROFILE", "-MDelphi",
                                        "-Fu/tg/bin", dir + "/App.dpr"}));
    // The i386 cross compiler is the one built beside the win32 units.
    EXPECT_EQ(FpcBuildArguments(o, "/tg/bin", RuntimeTarget::Win32, "/tg/cross/win32"),
              (std::vector<std::string>{"fpc", "-Xp/tg/cross/win32/bin", "-Pi386", "-Twin32", "-n",
                                        "@/tg/cross/win32/fpc.cfg", "-dPROFILE", "-MDelphi", "-Fu/tg/bin",
                                        dir + "/App.dpr"}));
}

TEST(RuntimeTargets, NamesFilesAndDirectories)
{
    struct Case {
        const char* word;
        bool valid;
        RuntimeTarget target;
    };
    // The word is matched exactly, so "Win64" is refused, in contrast to RuntimeTargetOfOs below.
    // After a refusal the target is still Host, the value it started with.
    for (const Case& c : {Case{"win64", true, RuntimeTarget::Win64}, Case{"win32", true, RuntimeTarget::Win32},
                          Case{"Win64", false, RuntimeTarget::Host}, Case{"linux", false, RuntimeTarget::Host},
                          Case{"", false, RuntimeTarget::Host}}) {
        RuntimeTarget t = RuntimeTarget::Host;
        EXPECT_EQ(ParseRuntimeTarget(c.word, t), c.valid) << c.word;
        EXPECT_EQ(t, c.target) << c.word;
    }
    // A Lazarus build mode's TargetOS in the case Lazarus writes it.
    EXPECT_EQ(RuntimeTargetOfOs("Win64"), RuntimeTarget::Win64);
    EXPECT_EQ(RuntimeTargetOfOs("win32"), RuntimeTarget::Win32);
    EXPECT_EQ(RuntimeTargetOfOs("linux"), RuntimeTarget::Host);
    // An OS name that merely begins with "win" must not select a Windows runtime.
    EXPECT_EQ(RuntimeTargetOfOs("wince"), RuntimeTarget::Host);
    EXPECT_EQ(RuntimeTargetOfOs(""), RuntimeTarget::Host);

    // The host's runtime files lie in the binary directory itself, a Windows target's in a
    // subdirectory named after it.
    EXPECT_EQ(RuntimeFilesDirectory("/b/bin", RuntimeTarget::Host), "/b/bin");
    EXPECT_EQ(RuntimeFilesDirectory("/b/bin", RuntimeTarget::Win32), "/b/bin/win32");
    // The cross units are in a sibling of bin, not below it. The host has none, which the empty
    // string says.
    EXPECT_EQ(CrossUnitsDirectory("/b/bin", RuntimeTarget::Win64), "/b/cross/win64");
    EXPECT_EQ(CrossUnitsDirectory("/b/bin", RuntimeTarget::Host), "");
    EXPECT_EQ(RuntimeFileNames(RuntimeTarget::Host),
              (std::vector<std::string>{"libchronolib.so", "libeichlib.so", "libsteuerlib.so"}));
    EXPECT_EQ(RuntimeFileNames(RuntimeTarget::Win64),
              (std::vector<std::string>{"Chronolib.dll", "Eichlib.dll", "Steuerlib.dll", "tempograf-control.exe"}));
}

TEST(LazarusProject, WindowsTargetOsChoosesTheWindowsRuntime)
{
    RegistrySandbox reg;
    TempDir tmp;
    // The first pair spells out its type so that the list's element type can be deduced; the
    // others convert to it. The OS name is also part of the directory, which keeps the four
    // projects apart, and the empty one checks a TargetOS without a value.
    for (const auto& [os, target] : {std::pair<std::string, RuntimeTarget>{"Win64", RuntimeTarget::Win64},
                                     {"win32", RuntimeTarget::Win32},
                                     {"linux", RuntimeTarget::Host},
                                     {"", RuntimeTarget::Host}}) {
        const std::string dir = tmp / ("t" + os);
        WriteFile(dir + "/app.lpr", "program app;\nbegin\nend.\n");
        WriteFile(dir + "/app.lpi", "<CONFIG><CompilerOptions><CodeGeneration><TargetOS Value=\"" + os +
                                        "\"/></CodeGeneration></CompilerOptions></CONFIG>");
        ProjectOptionsInput in;
        in.projectPath = dir + "/app.lpr";
        EXPECT_EQ(ReadProjectOptions(in).runtimeTarget, target) << os;
    }
}

} // namespace
