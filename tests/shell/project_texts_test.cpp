// The texts that name Delphi's and Windows' things, as a Lazarus project, a Free Pascal program
// without project file and a Delphi project show them, in English and German; and the shipped
// language files hold every replacement (a missing key would show English in a German window).
#include "shell/state/main_window_state.h"

#include "common/language.h"
#include "common/replaced_texts.h"
#include "common/settings.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <set>

using namespace common;

namespace {

// Fixture holding one project of each kind in a fresh directory. The language, section and paths
// are set through free functions, not through an object, so what one test sets stays in force
// until TearDown puts it back.
class ProjectTexts : public testing::Test {
protected:
    void SetUp() override
    {
        SetRegistryPath(dir_.File("registry.reg"));
        SetCfgPath(dir_.File("profiler.cfi"));
        SetLanguageDirectory(std::string(TEMPOGRAF_SOURCE_DIR) + "/profiler/common/lang");
        SetLanguageSection("MainForm");
        // A Lazarus project is the program plus a .lpi of the same base name. Its target "gui"
        // names no directory, unlike "missing/gui", which the first test writes later.
        dir_.Write("laz/gui.lpr", "program gui;\nbegin\nend.\n");
        dir_.Write("laz/gui.lpi", "<?xml version=\"1.0\"?>\n<CONFIG><ProjectOptions/><CompilerOptions><Target>"
                                  "<Filename Value=\"gui\"/></Target></CompilerOptions></CONFIG>\n");
        // No .lpi is written beside this one, which makes it the Free Pascal program without a
        // project file.
        dir_.Write("plain/tool.lpr", "program tool;\nbegin\nend.\n");
        dir_.Write("delphi/App.dpr", "program App;\nbegin\nend.\n");
        // The directory "out" is not created in this fixture, and the Delphi warning at the end of
        // the first test relies on that.
        dir_.Write("delphi/App.dof", "[Compiler]\r\nA=8\r\n[Directories]\r\nOutputDir=out\r\nConditionals=PROFILE\r\n");
    }
    void TearDown() override
    {
        // Both tests can leave another language set: the replacement test ends on DEUTSCH and on
        // the section of the last entry.
        SetLanguage("ENGLISH");
        SetLanguageSection("MainForm");
        SetRegistryPath("");
        SetCfgPath("");
        SetProfileIniPath("");
    }
    std::string WarningText(const shell::MainWindowState& s, const char* control) const
    {
        for (const shell::WarningLabel& w : s.Warnings()) {
            if (std::string(w.control) == control)
                return w.text;
        }
        return "<none>";
    }

    tempograf_test::TempDir dir_;
};

TEST_F(ProjectTexts, EachProjectKindShowsItsTextInBothLanguages)
{
    struct Case {
        const char* project;
        const char* language;
        bool freePascal;
        const char* key;
        const char* english; // the original, as the code passes it
        const char* shown;
    };
    const char* noExe = "Exe output directory does not exist !!!";
    const char* uses = "Not yet processed files named in the Uses-statement of the DPR-file:";
    const char* out1 = "Output directory for Delphi and";
    // A Free Pascal row expects the replacement, a Delphi row the original or its translation.
    // With NoExeDir in German, Lazarus shows "Ausgabeverzeichnis existiert nicht !!!", while
    // Delphi keeps the "Exe-" in front.
    const Case cases[] = {
        {"laz/gui.lpr", "ENGLISH", true, "NoExeDir", noExe, "Output directory does not exist !!!"},
        {"laz/gui.lpr", "ENGLISH", true, "Logform16", uses,
         "Not yet processed files named in the Uses-statement of the program file:"},
        {"laz/gui.lpr", "ENGLISH", true, "ExeAusgabe1", out1, "Output directory for fpc and Tempograf"},
        {"laz/gui.lpr", "DEUTSCH", true, "NoExeDir", noExe, "Ausgabeverzeichnis existiert nicht !!!"},
        {"laz/gui.lpr", "DEUTSCH", true, "ExeLabel", "EXE-/DLL-output directory:", "Ausgabeverzeichnis:"},
        {"plain/tool.lpr", "ENGLISH", true, "StatusBar5",
         "DPR file without Uses-Statement:", "Program file without Uses-Statement:"},
        {"plain/tool.lpr", "DEUTSCH", true, "Logform16", uses,
         "Noch nicht bearbeitete Dateien aus der Uses-Anweisung der Programmdatei:"},
        {"plain/tool.lpr", "ENGLISH", true, "ExeLabel", "EXE-/DLL-output directory:", "Output directory:"},
        {"delphi/App.dpr", "ENGLISH", false, "NoExeDir", noExe, noExe},
        {"delphi/App.dpr", "ENGLISH", false, "Logform16", uses, uses},
        {"delphi/App.dpr", "DEUTSCH", false, "NoExeDir", noExe, "Exe-Ausgabeverzeichnis existiert nicht !!!"},
        {"delphi/App.dpr", "DEUTSCH", false, "ExeAusgabe1", out1, "Ausgabeverzeichnis für Delphi und"},
        // A text that is true for every project stays as it is.
        {"laz/gui.lpr", "ENGLISH", true, "NoSelect", "No project selected ! !", "No project selected ! !"},
    };
    for (const Case& c : cases) {
        // The language is set before the state exists, so StartUp and ProjectText both run under
        // the row's language.
        SetLanguage(c.language);
        shell::MainWindowState s;
        // The IDE list is the same Delphi entry for every row, so a differing FreePascal() can
        // come only from the project that is opened.
        s.StartUp({{"Delphi 3.0", 1}}, 1, dir_.File(c.project));
        ASSERT_TRUE(s.HasProject()) << c.project;
        EXPECT_EQ(s.FreePascal(), c.freePascal) << c.project;
        EXPECT_EQ(s.ProjectText(c.key, c.english), c.shown) << c.project << " " << c.language << " " << c.key;
    }

    // The warning the window shows takes the same text.
    SetLanguage("ENGLISH");
    // Now the target lies in a directory that does not exist, which raises the warning. A new
    // state is started afterwards so that it opens the project with the changed file.
    dir_.Write("laz/gui.lpi", "<?xml version=\"1.0\"?>\n<CONFIG><ProjectOptions/><CompilerOptions><Target>"
                              "<Filename Value=\"missing/gui\"/></Target></CompilerOptions></CONFIG>\n");
    shell::MainWindowState lazarus;
    lazarus.StartUp({{"Delphi 3.0", 1}}, 1, dir_.File("laz/gui.lpr"));
    EXPECT_EQ(WarningText(lazarus, "NoExeDir"), "Output directory does not exist !!!");
    shell::MainWindowState delphi;
    delphi.StartUp({{"Delphi 3.0", 1}}, 1, dir_.File("delphi/App.dpr"));
    EXPECT_EQ(WarningText(delphi, "NoExeDir"), noExe);
}

TEST_F(ProjectTexts, LanguageFilesHoldEveryReplacement)
{
    // Each line's key: a hint's lines are key1, key2, ... unless it has one line.
    auto keysOf = [](const ReplacedText& t, const KeyedText& k) {
        std::vector<std::string> keys;
        // A hint with key K and three lines gives K1, K2 and K3; with one line it gives just K.
        // The result is in line order, so keys[i] belongs to lines[i] below.
        if (t.place == TextPlace::Text || k.lines.size() == 1)
            keys.push_back(k.key);
        else
            for (size_t i = 1; i <= k.lines.size(); ++i)
                keys.push_back(k.key + std::to_string(i));
        return keys;
    };
    // Section and key together identify an original, so the same key may occur in two sections,
    // but a second entry for the same pair fails the insert.
    std::set<std::string> originals;
    for (const ReplacedText& t : ReplacedTexts()) {
        EXPECT_TRUE(originals.insert(std::string(t.section) + "/" + t.original.key).second)
            << t.original.key << " is replaced twice";
        // With equal keys, both project kinds would look up the same language file entry and could
        // not show different texts.
        EXPECT_NE(std::string(t.original.key), t.freePascal.key);
        const std::vector<std::string> keys = keysOf(t, t.freePascal);
        for (const char* language : {"TranslateMe", "DEUTSCH"}) {
            SetLanguage(language);
            // LangText takes only a key, so the section has to be chosen for each entry before its
            // lookups.
            SetLanguageSection(t.section);
            for (size_t i = 0; i < keys.size(); ++i) {
                // The fallback is a marker instead of the English text, since an English fallback
                // would hide that the key is absent.
                const std::string text = LangText(keys[i], "<missing>");
                EXPECT_NE(text, "<missing>") << language << " [" << t.section << "] " << keys[i];
                // The template carries the English text the code shows.
                if (std::string(language) == "TranslateMe") {
                    // Only the template is compared word for word; for German the test requires
                    // just that the key is present.
                    EXPECT_EQ(text, t.freePascal.lines[i]) << keys[i];
                }
            }
        }
    }
}

} // namespace
