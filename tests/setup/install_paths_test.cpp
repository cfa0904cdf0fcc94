// Install paths: normalisation with every missing level created, the chooser's "/Tempograf"
// rule, and the state of the install page.
#include "installer/install_paths.h"
#include "installer/setup_page_state.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>

#include "platform/environment.h"
#include "platform/registry_store.h"
#include "support/test_support.h"

using namespace setup;
using tempograf_test::TempDir;

// Checks how an install path is cleaned up and created, how the directory chooser completes a
// selection, and how the page state follows from registry, setup directory and PATH. The path
// tests compare strings and look at a temporary directory. The page test calls Init again after
// each change to the surroundings, because its boxes show what the last Init found; its steps
// therefore depend on their order.
TEST(InstallPaths, NormalisesAndCreatesEveryLevel)
{
    TempDir t;
    std::string path = t.Path() + "//Tools///Prof/";
    ASSERT_TRUE(NormaliseAndCreate(path));
    EXPECT_EQ(path, t.Path() + "/Tools/Prof");
    EXPECT_TRUE(tempograf_test::Exists(path));
    std::string relative = "Tools/Prof";
    EXPECT_FALSE(NormaliseAndCreate(relative));
    t.Write("file", "x");
    // A regular file stands where a directory level is needed, so creating the path must fail.
    std::string underFile = t.File("file") + "/sub";
    EXPECT_FALSE(NormaliseAndCreate(underFile));
    // The root keeps its slash, although a trailing slash is dropped from longer paths.
    EXPECT_EQ(NormalisePath("/"), "/");
}

TEST(InstallPaths, ChooserAlwaysEndsInTempograf)
{
    struct Case {
        const char* selected;
        const char* result;
    } cases[] = {
        {"/opt/", "/opt/Tempograf"},
        {"/opt", "/opt/Tempograf"},
        {"/opt/TEMPOGRAF", "/opt/TEMPOGRAF"},
        {"/opt/MyTempograf", "/opt/MyTempograf"}, // the last nine characters decide
        {"/opt/Tempograf2", "/opt/Tempograf2/Tempograf"},
    };
    // "/opt/Tempograf2" ends in "empograf2", which is not the name, so a directory is appended.
    // "/opt/TEMPOGRAF" matches regardless of case and keeps its spelling.
    for (const Case& c : cases)
        EXPECT_EQ(ChosenDirectory(c.selected), c.result) << c.selected;
    EXPECT_EQ(ChooserStartPath("/opt/tempograf/"), "/opt/tempograf");
    EXPECT_EQ(ChooserStartPath("/opt"), "/opt/Tempograf");
}

TEST(InstallPaths, PageStateFromRegistryAndSetupDirectory)
{
    TempDir t;
    platform::RegistryStore store(t.File("registry.reg"));
    t.Write("d7/Bin/x", "");
    t.Write("xe2/bin/x", "");
    store.WriteValue("HKEY_LOCAL_MACHINE\\Software\\Borland\\Delphi\\7.0", "RootDir", t.File("d7"));
    store.WriteValue("HKEY_CURRENT_USER\\Software\\Embarcadero\\BDS\\9.0", "RootDir", t.File("xe2"));
    store.WriteValue("HKEY_CURRENT_USER\\Software\\Embarcadero\\BDS\\8.0", "RootDir", t.File("missing"));
    t.Write("setup/Navlink17.bpl", "");
    // Saved because PATH is process-wide and is put back further down. The checks in between are
    // EXPECT: a failing ASSERT would return early and leave the changed PATH to later tests.
    const std::string path = platform::GetEnv("PATH");
    ::setenv("PATH", t.File("no-bin").c_str(), 1); // no Lazarus installed
    SetupPageState s;
    s.Init(store, t.File("setup") + "/", t.File("no-lazarus"));
    // Returns a copy taken at the time of the call, so it has to be called again after each Init.
    auto box = [&](int n) {
        for (const IdeBox& b : s.ides) {
            if (b.ide->number == n)
                return b;
        }
        return IdeBox{};
    };
    EXPECT_TRUE(box(7).enabled);
    EXPECT_FALSE(box(14).enabled); // root directory does not exist
    EXPECT_FALSE(box(15).enabled); // no Navlink15.bpl beside setup
    EXPECT_TRUE(box(17).visible);  // its link file is there
    t.Write("setup/Navlink15.bpl", "");
    s.Init(store, t.File("setup") + "/", t.File("no-lazarus"));
    EXPECT_TRUE(box(15).enabled);
    EXPECT_FALSE(s.uninstallPage);
    EXPECT_FALSE(s.lazarus); // a directory without environmentoptions.xml is no configuration
    // ... unless Lazarus is installed: the installation makes it as Lazarus's first start would.
    t.Write("lazbin/lazarus-ide", "#!/bin/sh\n");
    ::chmod(t.File("lazbin/lazarus-ide").c_str(), 0755);
    ::setenv("PATH", t.File("lazbin").c_str(), 1);
    s.Init(store, t.File("setup") + "/", t.File("no-lazarus"));
    EXPECT_TRUE(s.lazarus);
    EXPECT_EQ(s.lazarusConfigs, std::vector<std::string>{t.File("no-lazarus")});
    ::setenv("PATH", path.c_str(), 1);
    EXPECT_EQ(s.Label3(), "Please use Setup program stored in the directory");
    s.SetIdeChecked(7, true);
    s.SetIdeChecked(14, true); // disabled: stays unchecked
    EXPECT_EQ(s.ToInstallOptions().ides, std::vector<int>{7});
    t.Write("setup/CREATE.LOG", "");
    // The log beside setup alone switches the reused state to the uninstall page.
    s.Init(store, t.File("setup") + "/", "");
    EXPECT_TRUE(s.uninstallPage);
    EXPECT_TRUE(s.uninstallEnabled);
}
