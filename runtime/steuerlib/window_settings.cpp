/*
 * Reads the online window's settings from the profile file, saves its position there and looks up
 * its texts. Reading and saving share the section and key names, so a saved position is found at
 * the next start.
 */
#include "steuerlib/window_settings.h"

#include "formats/profile_ini.h"
#include "platform/ascii_text.h"
#include "platform/ini_file.h"

namespace steuer {
namespace {

namespace ini = formats::ini;

struct Text {
    const char* key;
    const char* english;
    const char* german;
};

// Umlauts are spelled as UTF-8 byte escapes, which keeps the source itself plain ASCII.
const Text kTexts[] = {
    {"Caption", "Tempograf - Online operation", "Tempograf - Online-Bedienung"},
    {"Start", "Start measurement", "Messung starten"},
    {"Stop", "Stop measurement", "Messung anhalten"},
    {"Write", "Write results now", "Ergebnisse jetzt schreiben"},
    {"Clear", "Clear statistics", "Statistik l\xC3\xB6schen"},
    {"On", "Measurement is on", "Messung l\xC3\xA4uft"},
    {"Off", "Measurement is off", "Messung angehalten"},
};

} // namespace

WindowSettings ReadWindowSettings(const std::string& iniPath)
{
    WindowSettings s;
    s.x = platform::IniReadInt(iniPath, ini::kSection, ini::kScreenX, -1);
    s.y = platform::IniReadInt(iniPath, ini::kSection, ini::kScreenY, -1);
    // A position counts only as a pair: x 100 with no stored y gives -1 for both.
    if (s.x == -1 || s.y == -1)
        s.x = s.y = -1;
    s.onTop = platform::IniReadInt(iniPath, ini::kSection, ini::kOnTop, 0) != 0;
    const int autostart = platform::IniReadInt(iniPath, ini::kSection, ini::kAutostart, 1);
    // With neither key in the file the defaults are 0 and 1, so the window is wanted.
    s.wanted = platform::IniReadInt(iniPath, ini::kSection, ini::kNoOnlineWindow, 0) == 0 && autostart != 2;
    s.language = platform::IniReadString(iniPath, ini::kSection, ini::kLanguage, "ENGLISH");
    return s;
}

bool SaveWindowPosition(const std::string& iniPath, int x, int y)
{
    // y is written only once x has been, so a failure on x leaves y untouched.
    return platform::IniWriteString(iniPath, ini::kSection, ini::kScreenX, std::to_string(x)) &&
           platform::IniWriteString(iniPath, ini::kSection, ini::kScreenY, std::to_string(y));
}

const char* WindowText(const std::string& language, const std::string& key)
{
    const bool german = platform::AsciiUpperCase(language) == "DEUTSCH";
    for (const Text& t : kTexts) {
        if (key == t.key)
            return german ? t.german : t.english;
    }
    return "";
}

} // namespace steuer
