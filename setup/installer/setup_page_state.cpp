/*
 * Collects what setup finds on the machine, holds the user's choices and turns both into the
 * options for an installation. Init has to run first, as it fills the IDE boxes and default paths;
 * the window or the headless install then alters the state, and ToInstallOptions takes a snapshot
 * of it.
 */
#include "installer/setup_page_state.h"

#include "installer/install_paths.h"

namespace setup {

void SetupPageState::Init(const platform::RegistryStore& store, const std::string& dir, const std::string& lazarusConfig)
{
    setupDir = dir;
    installPath = DefaultInstallDirectory();
    examplePath = DefaultExampleDirectory();
    // Init can run again, as it does for each screenshot language; without clearing, the boxes
    // would double. Plain options such as german and examples keep their values.
    ides.clear();
    anyDelphi = false;
    for (const DetectedIde& d : DetectIdes(store, setupDir)) {
        ides.push_back({d.ide, d.enabled, d.visible, false});
        anyDelphi = anyDelphi || d.enabled;
    }
    lazarusConfigs = FindLazarusConfigs(lazarusConfig);
    lazarus = !lazarusConfigs.empty();
    anyIde = anyDelphi || lazarus;
    uninstallPage = HasCreateLog(setupDir);
    uninstallEnabled = uninstallPage;
    // A note, no error: the program is installed without an IDE too.
    status = anyIde ? std::string() : SetupText("NoIde", " No Delphi or Lazarus found: the IDE steps are skipped");
}

std::string SetupPageState::Label3() const
{
    return uninstallEnabled ? SetupText("Label3", "Uninstalling Tempograf will remove all files of Tempograf from")
                            : SetupText("Label3b", "Please use Setup program stored in the directory");
}

std::string SetupPageState::Label4() const
{
    return uninstallEnabled ? SetupText("Label4", "Disk. It also will be removed from the Tools Menu.")
                            : SetupText("Label4b", "where you have installed Tempograf!");
}

void SetupPageState::SetIdeChecked(int number, bool checked)
{
    for (IdeBox& b : ides) {
        // A box that is not enabled stays as it is, and a number without a box changes nothing.
        if (b.ide->number == number && b.enabled)
            b.checked = checked;
    }
}

InstallOptions SetupPageState::ToInstallOptions() const
{
    InstallOptions o;
    o.installDir = installPath;
    o.exampleDir = examplePath;
    o.setupDir = setupDir;
    o.delphiOffered = anyDelphi;
    for (const IdeBox& b : ides) {
        if (b.enabled && b.checked)
            o.ides.push_back(b.ide->number);
    }
    o.examples = examples;
    o.toolsMenu = toolsMenu;
    o.desktopEntry = startMenu;
    o.classicColours = classic;
    o.german = german;
    // Without Lazarus chosen, both fields keep their defaults and the program search is left out.
    if (lazarus) {
        o.lazarusConfigs = lazarusConfigs;
        o.lazarusProgram = FindLazarusProgram();
    }
    return o;
}

} // namespace setup
