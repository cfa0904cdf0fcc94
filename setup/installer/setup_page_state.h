// State and rules of setup's window, without Qt: which IDE boxes are enabled, visible and
// checked, the paths and options, which page shows and what the uninstall page says.
#pragma once

#include <string>
#include <vector>

#include "installer/installation.h"

namespace setup {

struct IdeBox {
    const SetupIde* ide;
    bool enabled = false;
    bool visible = false;
    bool checked = false;
};

class SetupPageState {
public:
    // Reads the registry store and the setup directory (trailing '/'), as the window's creation.
    void Init(const platform::RegistryStore& store, const std::string& setupDir, const std::string& lazarusConfig);

    std::vector<IdeBox> ides;
    std::string installPath;
    std::string examplePath;
    bool examples = true;
    bool toolsMenu = true;
    bool startMenu = true;
    bool classic = false;
    bool german = false;
    bool lazarus = false; // register with Lazarus (enabled only when a configuration exists)
    std::vector<std::string> lazarusConfigs;
    std::string setupDir;
    bool uninstallPage = false; // CREATE.LOG beside the program
    bool uninstallEnabled = false;
    bool anyDelphi = false; // some Delphi box enabled
    bool anyIde = false;    // some Delphi box enabled or Lazarus found
    std::string status;     // EditGoingOn

    bool ExampleControlsEnabled() const { return examples; }
    // The uninstall page's two labels (keys Label3, Label4).
    std::string Label3() const;
    std::string Label4() const;

    void SetIdeChecked(int number, bool checked);
    InstallOptions ToInstallOptions() const;
};

} // namespace setup
