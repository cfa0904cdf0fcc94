// The editor link: request parsing, the command setting's words, the editor choice and a real
// start of a recording "editor".
#include "common/editor_link.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>

#include "common/settings.h"
#include "support/test_support.h"

using namespace common;
using tempograf_test::TempDir;

TEST(EditorLink, ParsesRequests)
{
    const std::string cwd = std::filesystem::current_path().string();
    struct Case {
        const char* text;
        bool ok;
        std::string file;
        unsigned long line;
    } cases[] = {
        {"/src/app/Main.pas;42", true, "/src/app/Main.pas", 42},
        {"/src/a;b/Main.pas;7\r\n", true, "/src/a;b/Main.pas", 7}, // the last ';' splits
        {"/src/Main.pas; 12 ", true, "/src/Main.pas", 12},
        {"/src/x/../Main.pas;1", true, "/src/Main.pas", 1},
        {"-rf;3", true, cwd + "/-rf", 3}, // never an option for the editor
        {"/src/Main.pas", false, "", 0},
        {";5", false, "", 0},
        {"/src/Main.pas;", false, "", 0},
        {"/src/Main.pas;12a", false, "", 0},
        {"/src/Main.pas;-1", false, "", 0},
        {"/src/Main.pas;99999999999999999999", false, "", 0},
    };
    for (const Case& c : cases) {
        SourceRequest r;
        EXPECT_EQ(ParseSourceRequest(c.text, r), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(r.file, c.file) << c.text;
            EXPECT_EQ(r.line, c.line) << c.text;
        }
    }
}

TEST(EditorLink, SplitsCommandWords)
{
    using W = std::vector<std::string>;
    struct Case {
        const char* command;
        W words;
    } cases[] = {
        {"code -g {file}:{line}", {"code", "-g", "{file}:{line}"}},
        {"  vim\t+{line}  {file} ", {"vim", "+{line}", "{file}"}},
        {"\"/opt/My Editor/edit\" --line={line} {file}", {"/opt/My Editor/edit", "--line={line}", "{file}"}},
        {"a\"b c\"d \"\" e", {"ab cd", "", "e"}},
        {"x \"say \\\"hi\\\" \\\\ \\n\"", {"x", "say \"hi\" \\ \\n"}},
        {"", {}},
        {"   ", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SplitCommandWords(c.command), c.words) << c.command;
}

TEST(EditorLink, ChoosesTheEditor)
{
    using W = std::vector<std::string>;
    const SourceRequest req{"/src/My Unit.pas", 42};
    struct Case {
        EditorChoice choice;
        W args;
    } cases[] = {
        {{"code -g {file}:{line}", "/usr/bin/lazarus-ide", "vi", "nano"}, {"code", "-g", "/src/My Unit.pas:42"}},
        {{"gedit", "", "", ""}, {"gedit", "/src/My Unit.pas"}},
        {{"ed {line} {line} {file}{file}", "", "", ""}, {"ed", "42", "42", "/src/My Unit.pas/src/My Unit.pas"}},
        {{"  ", "/usr/bin/lazarus-ide", "vi", ""}, {"/usr/bin/lazarus-ide", "/src/My Unit.pas"}},
        {{"", "", "emacsclient -n", "nano"}, {"emacsclient", "-n", "+42", "/src/My Unit.pas"}},
        {{"", "", "", "nano"}, {"nano", "+42", "/src/My Unit.pas"}},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(EditorArguments(c.choice, req, error), c.args) << c.choice.configured;
        EXPECT_EQ(error, "");
    }
    std::string error;
    EXPECT_TRUE(EditorArguments({}, req, error).empty());
    EXPECT_NE(error.find("EDITOR"), std::string::npos) << error;
}

// A file name that a shell would act on reaches the configured editor as one argument.
TEST(EditorLink, OpensThroughTheConfiguredCommandWithoutAShell)
{
    TempDir dir;
    SetCfgPath(dir.File("profiler.cfi"));
    dir.Write("editor.sh", "#!/bin/sh\nfor a; do printf '%s|' \"$a\"; done > \"$(dirname \"$0\")/args\"\n");
    ::chmod(dir.File("editor.sh").c_str(), 0755);
    const std::string source = dir.File("we ird;$(touch x).pas");
    dir.Write("we ird;$(touch x).pas", "unit x;\n");
    ASSERT_TRUE(WriteCfgString(kEditorKey, "\"" + dir.File("editor.sh") + "\" --goto {file}:{line}"));

    EXPECT_EQ(OpenSource(source + ";17", true), "");
    EXPECT_EQ(dir.Read("args"), "--goto|" + source + ":17|");
    EXPECT_FALSE(tempograf_test::Exists(dir.File("x")));

    EXPECT_NE(OpenSource(dir.File("missing.pas") + ";1", true).find("not found"), std::string::npos);
    EXPECT_NE(OpenSource("no-line", true).find("PATH;LINE"), std::string::npos);
    ASSERT_TRUE(WriteCfgString(kEditorKey, "/bin/false"));
    EXPECT_NE(OpenSource(source + ";1", true).find("exit code 1"), std::string::npos);
    ASSERT_TRUE(WriteCfgString(kEditorKey, dir.File("no-editor")));
    EXPECT_NE(OpenSource(source + ";1", false).find("cannot start"), std::string::npos);
    SetCfgPath("");
}
