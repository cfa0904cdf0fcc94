// Paths of an installation: defaults, the normalisation of a typed path, and the directory
// chooser's rule that a chosen directory ends in "/Tempograf".
#pragma once

#include <string>

namespace setup {

std::string DefaultInstallDirectory(); // ~/.local/Tempograf
std::string DefaultExampleDirectory(); // ~/Tempograf

// Trailing and doubled '/' removed, each missing level created. False with the path as far as
// it got when a level cannot be created or the path is not absolute.
bool NormaliseAndCreate(std::string& path);
// The same without creating anything.
std::string NormalisePath(const std::string& path);

// The chooser's result for a selected directory: D + "Tempograf" when D ends with '/', D itself
// when it ends with "Tempograf" (any case), else D + "/Tempograf".
std::string ChosenDirectory(const std::string& selected);
// What the chooser shows for the path it is opened with.
std::string ChooserStartPath(const std::string& path);

// The desktop entry's folder: $XDG_DATA_HOME/applications, else ~/.local/share/applications.
std::string ApplicationsDirectory();

} // namespace setup
