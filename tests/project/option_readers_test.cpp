// The line readers of the XML option files: line splitting, byte-order mark, tab removal, the
// .bdsproj block scan with its quirks and the .dproj configuration composition.
#include <gtest/gtest.h>

#include "project/bdsproj_reader.h"
#include "project/dproj_reader.h"
#include "project/option_file_lines.h"
#include "project_test_support.h"

using namespace project;

namespace {

TEST(OptionFileLines, SplitsAtEveryLineEndAndDropsTabsAndEmptyLines)
{
    // Traced through, the three mark bytes go, \r\n ends the first line, and the run \r\r\n\n
    // yields empty lines that are dropped. Tabs are removed at the front of a line up to the first
    // other character, so the two blanks before <c> stay, and tab-blank-tab before <d> leaves
    // blank-tab. A lone \r ends a line too, and the last line counts without a line end.
    const auto f = OptionFileLines::FromBytes("\xEF\xBB\xBF<a>\r\n\t\t<b>1</b>\r\r\n\n  <c>\n\t \t<d>\r<e>");
    const std::vector<std::string> expected = {"<a>", "<b>1</b>", "  <c>", " \t<d>", "<e>"};
    EXPECT_EQ(f.lines, expected);
}

TEST(OptionFileLines, FileWithoutByteOrderMarkKeepsItsFirstLine)
{
    const auto f =
        OptionFileLines::FromBytes("<PropertyGroup Condition=\"'$(Base)'!=''\">\n<DCC_Define>X</DCC_Define>\n");
    // Asserted, not just expected, because indexing an empty vector below would be undefined. The
    // closing \n adds no third line.
    ASSERT_EQ(f.lines.size(), 2u);
    EXPECT_EQ(f.lines[0], "<PropertyGroup Condition=\"'$(Base)'!=''\">");
}

TEST(OptionFileLines, MissingFileIsNotThere)
{
    EXPECT_FALSE(OptionFileLines::Load("/nonexistent/App.dproj").exists);
    EXPECT_FALSE(OptionFileLines::Load("").exists);
}

TEST(OptionFileLines, ElementValue)
{
    // The value runs from the end of the opening tag to the next tag, or to the end of the line
    // when the closing tag is cut off. A line with no tag and an element with no text both give an
    // empty string, so callers cannot tell them apart.
    const struct {
        const char* line;
        const char* value;
    } cases[] = {
        {"<DCC_Define>A;B</DCC_Define>", "A;B"},
        {"<Compiler Name=\"A\">8</Compiler>", "8"},
        {"<DCC_Define>cut off", "cut off"},
        {"no element", ""},
        {"<Empty></Empty>", ""},
        {"<Base>", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ElementValue(c.line), c.value) << c.line;
}

// Test texts go through the same splitting as file bytes, so tabs at the start of a line are
// already gone when a reader sees it, while blanks are still there.
OptionFileLines Lines(const std::string& text) { return OptionFileLines::FromBytes(text); }

TEST(BdsprojReader, ValuesAndQuirks)
{
    // A block opens with the bare section line, and entries count from there to its close line.
    // The close line has to match from its first character: a leading tab was removed by the
    // splitter, but a leading blank was not, which is why the two indented cases differ. Key names
    // are compared with case.
    const struct {
        const char* name;
        std::string file;
        const char* section;
        const char* key;
        const char* expected;
    } cases[] = {
        {"plain", "<Directories>\n\t<Directories Name=\"OutputDir\">out</Directories>\n</Directories>\n", "Directories",
         "OutputDir", "out"},
        {"name matched with case", "<Directories>\n<Directories Name=\"outputdir\">out</Directories>\n</Directories>\n",
         "Directories", "OutputDir", ""},
        {"value outside the block is not seen",
         "<Directories>\n</Directories>\n<Directories Name=\"OutputDir\">out</Directories>\n", "Directories",
         "OutputDir", ""},
        // The close line indented by blanks is not recognised: the scan runs on into the next block.
        {"blank-indented close",
         "<Directories>\n  </Directories>\n<Parameters>\n<Parameters Name=\"OutputDir\">x</Parameters>\n",
         "Directories", "OutputDir", "x"},
        {"tab-indented close ends the block",
         "<Directories>\n\t</Directories>\n<Parameters>\n<Parameters Name=\"OutputDir\">x</Parameters>\n",
         "Directories", "OutputDir", ""},
        // An empty value sends the scan to the next block.
        {"empty value passes over",
         "<Directories>\n<Directories Name=\"OutputDir\"></Directories>\n<X>\n</Directories>\n"
         "<Directories>\n<Directories Name=\"OutputDir\">second</Directories>\n</Directories>\n",
         "Directories", "OutputDir", "second"},
        {"no block", "<Compiler Name=\"A\">8</Compiler>\n", "Compiler", "A", ""},
        {"empty file", "", "Compiler", "A", ""},
    };
    // A missing block, a missing key and an empty file all come back as the same empty string.
    for (const auto& c : cases)
        EXPECT_EQ(ReadBdsValue(Lines(c.file), c.section, c.key), c.expected) << c.name;
}

TEST(BdsprojReader, IntegerDefaultsWhenEmpty)
{
    const auto f = Lines("<Compiler>\n<Compiler Name=\"A\">8</Compiler>\n<Compiler Name=\"B\"></Compiler>\n"
                         "<Compiler Name=\"C\">x</Compiler>\n</Compiler>\n");
    EXPECT_EQ(ReadBdsInt(f, "Compiler", "A", 9), 8);
    EXPECT_EQ(ReadBdsInt(f, "Compiler", "B", 9), 9);
    EXPECT_EQ(ReadBdsInt(f, "Compiler", "Z", 9), 9);
    // The default stands in for an empty or missing value, not for a bad one: "x" is present, so
    // it is converted and gives 0 instead of 9.
    EXPECT_EQ(ReadBdsInt(f, "Compiler", "C", 9), 0);
}

// Loads the project file afresh for each test. The fatal assertion in SetUp keeps GoogleTest from
// running the test body when the fixture cannot be found, so the bodies need no check of their
// own.
class DprojFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        file_ = OptionFileLines::Load(project_test::FixtureDir("dproj/App.dproj"));
        ASSERT_TRUE(file_.exists);
    }
    OptionFileLines file_;
};

// This text occurs in the opening line of a conditional group, such as <PropertyGroup
// Condition="'$(Base)'!=''">, but not in a plain <PropertyGroup>.
constexpr const char* kSection = "PropertyGroup Condition";

TEST_F(DprojFixture, ConfigurationValuesExtendTheBase)
{
    // A configuration name that the file does not know, such as Nope, falls back to the base value
    // PROFILE; and is no error. Where a configuration has a value of its own it can replace the
    // base one: Alignment is 8 for Debug but 1 for Profiling.
    const struct {
        int kind;
        const char* user;
        const char* name;
        const char* expected;
    } cases[] = {
        {kDprojDebug, "", "Define", "PROFILE;DEBUG;"},
        {kDprojRelease, "", "Define", "PROFILE;RELEASE;"},
        {kDprojUserFirst, "Profiling", "Define", "PROFILING;TRACE"},
        // Only in the base group: every configuration sees it.
        {kDprojDebug, "", "Alignment", "8"},
        {kDprojRelease, "", "ImageBase", "00400000"},
        // Only in the Debug group of the 32-bit platform.
        {kDprojDebug, "", "RangeChecking", "true"},
        {kDprojRelease, "", "RangeChecking", ""},
        {kDprojDebug, "", "Optimize", "false"},
        {kDprojRelease, "", "Optimize", ""},
        {kDprojRelease, "", "DebugInformation", "false"},
        {kDprojUserFirst, "Profiling", "ExeOutput", "prof"},
        {kDprojUserFirst, "Profiling", "Alignment", "1"},
        {kDprojUserFirst, "Nope", "Define", "PROFILE;"},
    };
    for (const auto& c : cases) {
        // A new reader for each case, because a reader remembers the user configuration it found;
        // a shared one would let an earlier row influence a later one.
        DprojReader r(file_);
        EXPECT_EQ(r.ReadOption(kSection, c.name, c.kind, c.user), c.expected)
            << c.name << " kind " << c.kind << " " << c.user;
    }
}

TEST_F(DprojFixture, UserConfigurationTokenIsFoundOnFirstLookupAndUsedAfterwards)
{
    DprojReader r(file_);
    // Called for its side effect: kDprojUserFirst looks the configuration up by name, here in
    // another case than the "Profiling" used above, and stores its token. The kDprojUser calls
    // below pass an empty name and depend on that token, so this call has to come first.
    r.ReadOption(kSection, "Define", kDprojUserFirst, "profiling");
    // The token is kept without its closing parenthesis.
    EXPECT_EQ(r.UserConfigToken(), "$(Cfg_3");
    EXPECT_EQ(r.ReadOption(kSection, "ExeOutput", kDprojUser, ""), "prof");
    EXPECT_EQ(r.ReadOption(kSection, "UnitSearchPath", kDprojUser, ""), "..\\common;units\\$(Platform);$(BDS)\\lib;");

    DprojReader unknown(file_);
    unknown.ReadOption(kSection, "Define", kDprojUserFirst, "Nope");
    EXPECT_EQ(unknown.UserConfigToken(), "");
}

TEST_F(DprojFixture, BoolAndIntOptions)
{
    DprojReader r(file_);
    // The last argument is the default, chosen here as the opposite of the expected value, so that
    // a 0 can come from nothing but the "false" in the file. Option names match without regard to
    // case: OPTIMIZE finds Optimize.
    EXPECT_EQ(r.ReadBool(kSection, "OPTIMIZE", kDprojDebug, "", 1), 0);
    // Release has no Optimize value, as the table above shows, so the default comes back.
    EXPECT_EQ(r.ReadBool(kSection, "OPTIMIZE", kDprojRelease, "", 1), 1);
    EXPECT_EQ(r.ReadBool(kSection, "GENERATESTACKFRAMES", kDprojDebug, "", 0), 1);
    EXPECT_EQ(r.ReadBool(kSection, "ALIGNMENT", kDprojDebug, "", 5), 5); // "8" is not a boolean
    EXPECT_EQ(r.ReadInt(kSection, "ALIGNMENT", kDprojDebug, "", 0), 8);
    EXPECT_EQ(r.ReadInt(kSection, "NOSUCHOPTION", kDprojDebug, "", 0), 0);
}

TEST_F(DprojFixture, FirstValuesAndConfigMacros)
{
    DprojReader r(file_);
    // The blank after <Config keeps this search from hitting <Configuration, so the two spellings
    // are asked for separately. This fixture answers the first and the 2007 fixture further down
    // the second.
    EXPECT_EQ(r.ReadFirst("<Config Condition"), "Release");
    EXPECT_EQ(r.ReadFirst("<Configuration Condition"), "");
    EXPECT_EQ(r.ReadFirst("<Platform Condition"), "Win32");
    EXPECT_EQ(r.ReadFirst("<FrameworkType"), "VCL");
    // Defaults of the file, then the active choice.
    EXPECT_EQ(r.ExpandConfigMacros("out/$(Platform)/$(CONFIG)"), "out/Win32/Release");
    EXPECT_EQ(r.ExpandConfigMacros("no macro"), "no macro");
    // From here on the active choice wins over the defaults in the file, so the expectation on the
    // defaults has to stand before this call. Macro names match in any case, and a macro other
    // than these two stays in the text.
    r.SetActiveConfiguration("Debug", "Win64");
    EXPECT_EQ(r.ExpandConfigMacros("out/$(platform)/$(Config)/$(Other)"), "out/Win64/Debug/$(Other)");
}

TEST(DprojReader, PlatformDefaultsToWin32AndConfigStaysWhenUnnamed)
{
    const auto f = Lines("<Project>\n<PropertyGroup>\n<ProjectGuid>x</ProjectGuid>\n</PropertyGroup>\n");
    DprojReader r(f);
    // Just the platform has a built-in fallback. With no configuration known, its macro is left
    // standing and not replaced by an empty string.
    EXPECT_EQ(r.ExpandConfigMacros("$(Platform)/$(Config)"), "Win32/$(Config)");
}

TEST(DprojReader, Delphi2007GroupsAreFoundByConfigurationName)
{
    const auto f = OptionFileLines::Load(project_test::FixtureDir("dproj2007/App.dproj"));
    DprojReader r(f);
    // The calls are the same as for the newer layout, so the reader itself has to find out how the
    // groups are marked.
    EXPECT_EQ(r.ReadOption(kSection, "Define", kDprojDebug, ""), "DEBUG;PROFILE");
    EXPECT_EQ(r.ReadOption(kSection, "Define", kDprojRelease, ""), "RELEASE");
    EXPECT_EQ(r.ReadFirst("<Configuration Condition"), "Release");
}

TEST(DprojReader, BadFilesGiveEmptyValues)
{
    const std::string truncated = "<Project>\n<PropertyGroup Condition=\"'$(Base)'!=''\">\n<DCC_Define>PRO";
    // The literal is split after \x7f because a hex escape takes in all hex digits that follow,
    // and the E of ELF is one. The array holds zero bytes, so the string is built below from
    // pointer and length; sizeof minus 1 leaves out the terminator.
    static const char binary[] = "\x7f"
                                 "ELF\x02\x01\x01\0\0\0 binary \xff\xfe junk";
    const struct {
        const char* name;
        std::string bytes;
        const char* define;
    } cases[] = {
        {"empty", "", ""},
        {"not xml", std::string(binary, sizeof binary - 1), ""},
        {"plain text", "just some words\nPropertyGroup Condition DCC_Define\n", ""},
        {"truncated in a value", truncated, "PRO"},
        {"unclosed group", "<PropertyGroup Condition=\"'$(Cfg_2)'!=''\">\n", ""},
    };
    for (const auto& c : cases) {
        const auto f = Lines(c.bytes);
        DprojReader r(f);
        EXPECT_EQ(r.ReadOption(kSection, "Define", kDprojDebug, ""), c.define) << c.name;
        // Searching for a configuration that is not there must leave the token empty, even when
        // the file has a group line with a token in it, as in the unclosed group case.
        r.ReadOption(kSection, "Define", kDprojUserFirst, "X");
        EXPECT_EQ(r.UserConfigToken(), "") << c.name;
        EXPECT_EQ(r.ReadFirst("<Config Condition"), "") << c.name;
    }
}

} // namespace
