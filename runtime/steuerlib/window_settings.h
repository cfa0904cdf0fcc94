// What the online window takes from the program's profile.ini (the profiler writes it with each
// instrumentation run) and its texts in the language chosen there.
#pragma once

#include <string>

namespace steuer {

struct WindowSettings {
    int x = -1; // SCREEN-X, SCREEN-Y: -1 = not placed yet
    int y = -1;
    bool onTop = false;               // ONTOP
    bool wanted = true;               // the activation choice names the window (below)
    std::string language = "ENGLISH"; // LANGUAGE
};

// The window exists for the choices "At program start and by online operation window"
// (AUTOSTART 1) and "By API-call and online operation window" (0), and not with "No Online
// operation window" (NOONOPWIN 1) or activation by selected methods (2).
WindowSettings ReadWindowSettings(const std::string& iniPath);
// Keeps the window's last position for the next start; false when the file cannot be written.
bool SaveWindowPosition(const std::string& iniPath, int x, int y);
// The window's text for key in the language (German for "DEUTSCH", else English); "" for an
// unknown key. Keys: Caption, Start, Stop, Write, Clear, On, Off.
const char* WindowText(const std::string& language, const std::string& key);

} // namespace steuer
