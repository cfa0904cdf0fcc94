/*
 * Checks how settings survive a trip through four stores: the registry file, profile.ini, the
 * configuration file and the project option file. The fixture points the global store paths into a
 * fresh temporary directory, so each test starts without any of these files and creates what it
 * needs. Values go in through the writers or as raw text and come back through the string and
 * integer readers, which fall back to the caller's default. Where the order of keys matters, the
 * raw file or the list of value names is compared instead. The last tests cover the two bulk
 * writers, one for the end of a profiling run and one for closing the program.
 */
#include "common/option_table.h"
#include "common/settings.h"

#include "platform/file_system.h"
#include "platform/registry_store.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

using namespace common;

namespace {

class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the X's in place, so the template has to be a writable array and not a
        // pointer to a literal. The assertion is fatal: if it fails, the test body does not run.
        char tmpl[] = "/tmp/tg-settings-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        SetRegistryPath(dir_ + "/registry.reg");
        SetCfgPath(dir_ + "/profiler.cfi");
        SetProfileIniPath(dir_ + "/out/profile.ini");
        SetProjectOptionFilePath(dir_ + "/App.dof");
        // The directory has to be there beforehand, because writing profile.ini does not create
        // it.
        std::filesystem::create_directories(dir_ + "/out");
    }
    void TearDown() override
    {
        SetRegistryPath("");
        SetProfileIniPath("");
        SetProjectOptionFilePath("");
        std::filesystem::remove_all(dir_);
    }
    // Returns the raw bytes, so that tests can compare line ends and key order, which the readers
    // hide.
    std::string ProfileIni() const
    {
        std::string bytes;
        platform::ReadWholeFile(ProfileIniPath(), bytes);
        return bytes;
    }
    std::string dir_;
};

} // namespace

TEST_F(SettingsTest, ProfileIniDefaultsCreationAndUtf8)
{
    EXPECT_FALSE(ProfileIniExists());
    EXPECT_EQ(ReadProfileIniString("EXCLUDE", ""), "");
    EXPECT_EQ(ReadProfileIniInt("THREADS", 1), 1);
    EXPECT_FALSE(ProfileIniExists()); // reading never creates the file
    ASSERT_TRUE(WriteProfileIniString("TEST", "TEST"));
    EXPECT_TRUE(ProfileIniExists());
    // The literal is split because a hex escape takes in all hex digits that follow: an "e"
    // directly after \x9F would become part of the number.
    const std::string umlauts = "/home/j\xC3\xBCrgen/Gr\xC3\xB6\xC3\x9F"
                                "e";
    ASSERT_TRUE(WriteProfileIniString("EXCLUDE", umlauts));
    // The key keeps its first spelling and its place ahead of EXCLUDE, although it is written in
    // lower case this time.
    ASSERT_TRUE(WriteProfileIniString("test", "TEST")); // replaced in place, any case
    EXPECT_EQ(ProfileIni(), "[PROFILER]\r\nTEST=TEST\r\nEXCLUDE=" + umlauts + "\r\n");
    EXPECT_EQ(ReadProfileIniString("exclude", ""), umlauts);

    SetProfileIniPath(dir_ + "/missing-dir/profile.ini");
    EXPECT_FALSE(WriteProfileIniString("TEST", "TEST"));
    EXPECT_FALSE(ProfileIniExists());
    SetProfileIniPath("");
    EXPECT_FALSE(ProfileIniExists());
    EXPECT_FALSE(WriteProfileIniString("TEST", "TEST"));
    EXPECT_EQ(ReadProfileIniString("TEST", "d"), "d");
}

TEST_F(SettingsTest, ConfigurationFile)
{
    EXPECT_EQ(ReadCfgString("LANGUAGE", "ENGLISH"), "ENGLISH");
    EXPECT_EQ(ReadCfgInt("PAUSE", 5), 5);
    // Written past the API with bare line feeds, which the reader accepts as well. PAUSE=x sets a
    // broken number apart from a missing one: missing gives the default 5, broken gives 0.
    ASSERT_TRUE(platform::WriteWholeFile(CfgPath(), "[PROFILER]\nLANGUAGE=DEUTSCH\nCLASSIC=1\nPAUSE=x\n"));
    EXPECT_EQ(ReadCfgString("language", "ENGLISH"), "DEUTSCH");
    EXPECT_EQ(ReadCfgInt("CLASSIC", 0), 1);
    EXPECT_EQ(ReadCfgInt("PAUSE", 5), 0); // present but not a number
    ASSERT_TRUE(WriteCfgString("LANGUAGE", "ENGLISH"));
    EXPECT_EQ(ReadCfgString("LANGUAGE", ""), "ENGLISH");
}

TEST_F(SettingsTest, RegistryValues)
{
    EXPECT_EQ(ReadRegString("PATH", "???"), "???"); // no store, no key
    EXPECT_EQ(ReadRegInt("VERSION", 3), 3);
    EXPECT_FALSE(platform::FileExists(RegistryPath())); // reading never creates the store
    ASSERT_TRUE(WriteRegString("PROJECT", ""));
    EXPECT_EQ(ReadRegString("PROJECT", "???"), "???"); // empty reads as the default
    ASSERT_TRUE(WriteRegString("PATH", "/home/ann/app"));
    EXPECT_EQ(ReadRegString("path", "???"), "/home/ann/app");
    std::string raw;
    // Reads past ReadRegString, which cannot tell an empty value from a missing one, to show that
    // the empty PROJECT was really stored.
    ASSERT_TRUE(
        platform::RegistryStore(RegistryPath()).ReadValue("HKEY_CURRENT_USER\\Software\\Tempograf", "PROJECT", raw));
    EXPECT_EQ(raw, "");

    // Missing and empty values give the default 7. Text that is not entirely a whole number gives
    // 0, so "12abc" does not count as 12, and 99999999999, too large for a 32-bit int, gives 0
    // rather than a clamped value.
    struct Case {
        const char* stored; // nullptr: not written
        int expected;
    } cases[] = {
        {nullptr, 7}, {"", 7},      {"12", 12}, {"-3", -3}, {"+4", 4},          {"0", 0},
        {"abc", 0},   {"12abc", 0}, {"1.5", 0}, {"-", 0},   {"99999999999", 0},
    };
    // Each row gets a name of its own, NUM0 to NUM10, so the row that writes nothing cannot pick
    // up a value from another.
    int n = 0;
    for (const Case& c : cases) {
        const std::string name = "NUM" + std::to_string(n++);
        if (c.stored) {
            ASSERT_TRUE(WriteRegString(name, c.stored));
        }
        EXPECT_EQ(ReadRegInt(name, 7), c.expected) << (c.stored ? c.stored : "(missing)");
    }
}

TEST_F(SettingsTest, ProjectOptionFile)
{
    EXPECT_EQ(ReadProjString("Directories", "SearchPath", "none"), "none");
    ASSERT_TRUE(platform::WriteWholeFile(ProjectOptionFilePath(),
                                         "[Compiler]\r\nA=8\r\nB=0\r\n[Directories]\r\n"
                                         "OutputDir=..\\bin\r\nSearchPath=$(DELPHI)\\Lib;Units\r\n"));
    // Section and key match in any case, and the value comes back verbatim: the $(DELPHI) macro is
    // not expanded and the list is not split at the semicolon.
    EXPECT_EQ(ReadProjString("directories", "searchpath", ""), "$(DELPHI)\\Lib;Units");
    EXPECT_EQ(ReadProjInt("Compiler", "A", 1), 8);
    EXPECT_EQ(ReadProjInt("Compiler", "Z", 1), 1);
}

TEST_F(SettingsTest, ProfilingRunWritesOptionsInOrder)
{
    OptionValues o;
    o.threads = true;
    o.mainThreadOnly = true;
    o.inherited = true;
    o.activation = 2;
    o.callGraph = false;
    o.library = ClassLibrary::Fmx;
    o.packagesEnabled = false; // checked but disabled: written as 0
    o.packages = true;
    o.language = "DEUTSCH";
    const std::string exclude = "/home/ann/lib/*";
    ASSERT_TRUE(WriteProfileIniString("TEST", "TEST"));
    ASSERT_TRUE(WriteProfileIniAtRunEnd(ProfileIniFile{ProfileIniPath()}, o, false, exclude, true, 4711));
    // TEST stays first because it was in the file before; new keys are appended in the order they
    // are written. Without a stored window position both coordinates become -1.
    EXPECT_EQ(ProfileIni(), "[PROFILER]\r\nTEST=TEST\r\nSCREEN-X=-1\r\nSCREEN-Y=-1\r\nPMR=0\r\nINHERITED=1\r\n"
                            "LIBPATH=0\r\nMULTIDLL=0\r\nAUTOSTART=2\r\nTHREADS=1\r\nMAINTHREADONLY=1\r\n"
                            "MINIMAX=0\r\nDEACTIVATE=0\r\nDEACTANDDEL=0\r\nONTOP=0\r\nBACKUP=0\r\n"
                            "CALLGRAPH=0\r\nCALLCONTEXTS=0\r\nRTLIB=1\r\nPACKAGES=0\r\nLANGUAGE=DEUTSCH\r\n"
                            "EXCLUDE=/home/ann/lib/*\r\nPROFDATE=4711\r\n");

    // Main thread only without threads is written as 0; a placed window keeps its position.
    ASSERT_TRUE(WriteProfileIniString("SCREEN-X", "120"));
    ASSERT_TRUE(WriteProfileIniString("SCREEN-Y", "80"));
    o.threads = false;
    // `packages` has been true all along, so enabling the box is enough to turn the written 0 into
    // 1.
    o.packagesEnabled = true;
    ASSERT_TRUE(WriteProfileIniAtRunEnd(ProfileIniFile{ProfileIniPath()}, o, false, exclude, true, 4712));
    EXPECT_EQ(ReadProfileIniString("SCREEN-X", ""), "120");
    EXPECT_EQ(ReadProfileIniString("SCREEN-Y", ""), "80");
    EXPECT_EQ(ReadProfileIniString("MAINTHREADONLY", ""), "0");
    EXPECT_EQ(ReadProfileIniString("PACKAGES", ""), "1");
    EXPECT_EQ(ReadProfileIniString("PROFDATE", ""), "4712");
}

TEST_F(SettingsTest, PostMortemRunAndFailedRun)
{
    OptionValues o;
    o.threads = true;
    o.inherited = true;
    ASSERT_TRUE(WriteProfileIniString("PROFDATE", "1"));
    ASSERT_TRUE(WriteProfileIniString("SCREEN-X", "-1"));
    // These arguments write a much shorter set of keys. INHERITED becomes 0 although the option is
    // on, and PROFDATE keeps its old 1 instead of taking 99.
    ASSERT_TRUE(WriteProfileIniAtRunEnd(ProfileIniFile{ProfileIniPath()}, o, true, "/src/vendor;/src/gen\\*", false, 99));
    EXPECT_EQ(ProfileIni(), "[PROFILER]\r\nPROFDATE=1\r\nSCREEN-X=-1\r\nSCREEN-Y=-1\r\nPMR=1\r\n"
                            "THREADS=1\r\nINHERITED=0\r\nEXCLUDE=/src/vendor;/src/gen\\*\r\n");
}

TEST_F(SettingsTest, CloseWritesPreferencesInOrderAndKeepsOtherValues)
{
    ASSERT_TRUE(WriteRegString("PATH", "/home/ann/app"));
    // A stale value written beforehand: closing has to replace 999 with the default 0 yet leave
    // VIEWTOP in second place, right after PATH.
    ASSERT_TRUE(WriteRegString("VIEWTOP", "999"));
    OptionValues o;
    o.activation = 2;
    o.threads = true;
    ClosePreferences c;
    c.version = 13;
    c.viewLeft = -20; // a window on a monitor left of the main one
    ASSERT_TRUE(SaveSettingsOnClose(o, c));
    const auto names = platform::RegistryStore(RegistryPath()).ValueNames("HKEY_CURRENT_USER\\Software\\Tempograf");
    const std::vector<std::string> expected = {"PATH",       "VIEWTOP",     "VERSION",        "AUTO",
                                               "ASSEMBLER",  "KEEPTIME",    "THREADS",        "MAINTHREADONLY",
                                               "DEACTIVATE", "DEACTANDDEL", "INHERITED",      "LIBPATH",
                                               "MULTIDLL",   "MINIMAX",     "INITIALIZATION", "LOCAL",
                                               "ONTOP",      "NOONOPWIN",   "CALLGRAPH",      "CALLCONTEXTS",
                                               "WRPROTECT",  "RTLIB",       "BCONFIG",        "CACHEWARNING",
                                               "VIEWTIME",   "HINTS",       "VIEWLEFT",       "VIEWWIDTH",
                                               "VIEWHEIGHT"};
    EXPECT_EQ(names, expected);
    EXPECT_EQ(ReadRegString("PATH", "???"), "/home/ann/app");
    // The defaults passed to these reads differ from the expected values, so a value that was
    // never written fails instead of passing by way of its default.
    EXPECT_EQ(ReadRegInt("VERSION", 3), 13);
    EXPECT_EQ(ReadRegInt("AUTO", 1), 2);
    EXPECT_EQ(ReadRegInt("THREADS", 0), 1);
    EXPECT_EQ(ReadRegInt("LOCAL", 0), 1);
    EXPECT_EQ(ReadRegInt("VIEWLEFT", 0), -20);
    EXPECT_EQ(ReadRegInt("VIEWTOP", 5), 0);
    EXPECT_EQ(ReadRegInt("VIEWWIDTH", 0), 814);
}
