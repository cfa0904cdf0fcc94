#include "common/language.h"

#include "platform/file_system.h"
#include "platform/ini_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

using namespace common;

namespace {

class LanguageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/tg-lang-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        SetLanguageDirectory(dir_);
        SetLanguageSection("MainForm");
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    void Write(const std::string& name, const std::string& text)
    {
        ASSERT_TRUE(platform::WriteWholeFile(dir_ + "/" + name, text));
        ReloadLanguageFile();
    }
    std::string dir_;
};

} // namespace

// Runs first: the language state is process-wide and a file, once chosen, stays in use.
TEST_F(LanguageTest, EnglishNeedsNoFile)
{
    Write("ENGLISH.LAN", "[MainForm]\nMsgBox8=never_read\n");
    EXPECT_EQ(GetLanguage(), "ENGLISH");
    EXPECT_FALSE(UseLanguageFile());
    SetLanguage("english");
    EXPECT_FALSE(UseLanguageFile());
    EXPECT_FALSE(IsGerman());
    EXPECT_EQ(LangText("MsgBox8", "Error at file access"), "Error at file access");
}

TEST_F(LanguageTest, GermanWithoutFileFallsBackToEnglish)
{
    SetLanguage("DEUTSCH");
    EXPECT_TRUE(UseLanguageFile());
    EXPECT_TRUE(IsGerman());
    EXPECT_EQ(GetLanguageFile(), dir_ + "/DEUTSCH.LAN");
    EXPECT_EQ(LangText("MsgBox8", "Error at file access"), "Error at file access");
}

TEST_F(LanguageTest, FileTextsWithBlanksSectionsAndFallbacks)
{
    Write("DEUTSCH.LAN", "; comment\r\n[MainForm]\r\nMsgBox8=Fehler_beim_Dateizugriff\r\nPad=__zwei_vorn,_eins_hinten_\r\n"
                         "Utf8=Gr\xC3\xB6\xC3\x9F"
                         "e\r\n[ViewForm]\r\nSGCalls=Aufrufe\r\n");
    SetLanguage("Deutsch");
    EXPECT_TRUE(IsGerman());
    struct Case {
        const char* section;
        const char* key;
        const char* english;
        const char* expected;
    } cases[] = {
        {"MainForm", "MsgBox8", "Error at file access", "Fehler beim Dateizugriff"},
        {"MainForm", "Pad", "x", "  zwei vorn, eins hinten "},
        {"MainForm", "Utf8", "x",
         "Gr\xC3\xB6\xC3\x9F"
         "e"},
        {"MainForm", "Missing", "keep_this default", "keep_this default"},
        {"MainForm", "SGCalls", "Calls", "Calls"}, // key of another section
        {"ViewForm", "SGCalls", "Calls", "Aufrufe"},
        {"viewform", "sgcalls", "Calls", "Aufrufe"},
        {"NoSuchForm", "MsgBox8", "Error", "Error"},
    };
    for (const Case& c : cases) {
        SetLanguageSection(c.section);
        EXPECT_EQ(LangText(c.key, c.english), c.expected) << c.section << "/" << c.key;
    }
    SetLanguageSection("MainForm");
    // Choosing English later does not switch the file off again.
    SetLanguage("ENGLISH");
    EXPECT_TRUE(UseLanguageFile());
    EXPECT_FALSE(IsGerman());
}

TEST_F(LanguageTest, OtherLanguageNamesPickTheirFile)
{
    Write("FRANCAIS.LAN", "[MainForm]\nMsgBox8=Erreur_d'acc\xC3\xA8s\n");
    SetLanguage("FRANCAIS");
    EXPECT_FALSE(IsGerman());
    EXPECT_EQ(LangText("MsgBox8", "Error at file access"), "Erreur d'acc\xC3\xA8s");
    // A changed file is read again.
    Write("FRANCAIS.LAN", "[MainForm]\nMsgBox8=Erreur\n");
    EXPECT_EQ(LangText("MsgBox8", "Error at file access"), "Erreur");
}

TEST_F(LanguageTest, MultiLineHintsAndCaptions)
{
    Write("DEUTSCH.LAN", "[MainHints]\nInhBut1=Zeile_eins\nInhBut3=Zeile_drei\n");
    SetLanguage("DEUTSCH");
    SetLanguageSection("MainHints");
    EXPECT_EQ(LangHint("InhBut", {"Line one", "Line two", "Line three"}), "Zeile eins\nLine two\nZeile drei");
    EXPECT_EQ(LangHint("InhBut", {"Line one", "Line two"}, "\r"), "Zeile eins\rLine two");
    SetLanguageSection("MainForm");
    struct Case {
        CaptionStyle style;
        const char* expected;
    } cases[] = {
        {CaptionStyle::Window, "Tempograf - Log"},
        {CaptionStyle::TimeStampNotice, "Tempograf Log"},
        {CaptionStyle::IdeStartNotice, "Log"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormCaption("Log", c.style), c.expected);
}

// A run on another thread looks its texts up in the snapshot it started with, whatever section a
// window applies meanwhile and however the file changes.
TEST_F(LanguageTest, ASnapshotKeepsItsTexts)
{
    Write("DEUTSCH.LAN", "[MainForm]\nMsgBox8=Fehler\n[ActForm]\nMsgBox8=Anders\n");
    SetLanguage("DEUTSCH");
    const std::shared_ptr<const LanguageTexts> texts = CurrentLanguageTexts();
    SetLanguageSection("ActForm");
    Write("DEUTSCH.LAN", "[MainForm]\nMsgBox8=Neu\n");
    EXPECT_EQ(texts->Text("MainForm", "MsgBox8", "Error"), "Fehler");
    EXPECT_EQ(texts->Text("ActForm", "MsgBox8", "Error"), "Anders");
    EXPECT_EQ(texts->Text("MainForm", "Missing", "Default"), "Default");
    SetLanguageSection("MainForm");
    EXPECT_EQ(LangText("MsgBox8", "Error"), "Neu");
    EXPECT_EQ(CurrentLanguageTexts()->Text("MainForm", "MsgBox8", "Error"), "Neu");
}

// The shipped files: the German file and the translation template hold the same keys.
TEST(LanguageFiles, GermanAndTemplateHaveTheSameSectionsAndKeys)
{
    const std::string dir = std::string(TEMPOGRAF_SOURCE_DIR) + "/profiler/common/lang/";
    std::string de, en;
    ASSERT_TRUE(platform::ReadWholeFile(dir + "DEUTSCH.LAN", de));
    ASSERT_TRUE(platform::ReadWholeFile(dir + "TranslateMe.LAN", en));
    const auto german = platform::IniDocument::Parse(de);
    const auto english = platform::IniDocument::Parse(en);
    EXPECT_EQ(german.SectionNames(), english.SectionNames());
    for (const std::string& section : english.SectionNames()) {
        const auto g = german.ReadSection(section);
        const auto e = english.ReadSection(section);
        ASSERT_EQ(g.size(), e.size()) << section;
        for (size_t i = 0; i < e.size(); ++i) {
            EXPECT_EQ(g[i].first, e[i].first) << section;
            EXPECT_FALSE(g[i].second.empty()) << section << "/" << g[i].first;
            EXPECT_FALSE(e[i].second.empty()) << section << "/" << e[i].first;
        }
    }
    // Every key once per section: a second one would never be read.
    for (const std::string* text : {&de, &en}) {
        std::string section;
        std::vector<std::string> seen;
        size_t pos = 0;
        while (pos < text->size()) {
            size_t end = text->find('\n', pos);
            if (end == std::string::npos)
                end = text->size();
            std::string line = text->substr(pos, end - pos);
            pos = end + 1;
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (line.empty() || line[0] == ';')
                continue;
            if (line[0] == '[') {
                section = line;
                continue;
            }
            const std::string key = section + line.substr(0, line.find('='));
            EXPECT_EQ(std::count(seen.begin(), seen.end(), key), 0) << key;
            seen.push_back(key);
        }
    }
    // The files are copied beside the program.
    EXPECT_TRUE(platform::FileExists(std::string(TEMPOGRAF_BIN_DIR) + "/DEUTSCH.LAN"));
    EXPECT_TRUE(platform::FileExists(std::string(TEMPOGRAF_BIN_DIR) + "/TranslateMe.LAN"));
}
