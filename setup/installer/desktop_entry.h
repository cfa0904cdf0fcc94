// The freedesktop entry that puts the profiler into the desktop's application menu.
#pragma once

#include <string>

namespace setup {

inline constexpr const char* kDesktopFileName = "tempograf-profiler.desktop";
inline constexpr const char* kIconFileName = "tempograf.svg";

// The entry for an installation (texts in German when german is set); the line
// "X-Tempograf-Install=DIR" ties it to that installation for the removal.
std::string DesktopEntryText(const std::string& installDir, bool german);

// True when the file is the desktop entry of that installation (name and install line), the
// only kind of desktop file the removal deletes.
bool IsDesktopEntryOf(const std::string& path, const std::string& installDir);

// A path as one word of a desktop entry's Exec line.
std::string DesktopExecWord(const std::string& path);

} // namespace setup
