// Steuerlib's parts without a running program: the online window's settings and texts from
// profile.ini, and the status answer of the control socket.
#include "steuerlib/control_server.h"
#include "steuerlib/window_settings.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

using tempograf_test::TempDir;

namespace {

// Each case gets its own temporary directory, so no profile.ini from one case can influence the
// next. The last part covers the way back: a position is saved and the file is then compared byte
// for byte.
TEST(OnlineWindowSettings, ActivationChoicesPositionAndLanguage)
{
    // x and y use -1 for "no position", the same value the file itself carries when none has been
    // stored.
    struct Case {
        std::string ini;
        bool wanted;
        int x, y;
        bool onTop;
    };
    // AUTOSTART=0 alone still wants the window. It takes NOONOPWIN=1 beside it, or AUTOSTART=2, to
    // switch the window off. With SCREEN-X=50 and no SCREEN-Y both coordinates come back as -1, so
    // a caller never gets one valid coordinate paired with a missing one.
    const Case cases[] = {
        {"", true, -1, -1, false}, // no profile.ini: at program start and by the window
        {"AUTOSTART=1\r\nSCREEN-X=120\r\nSCREEN-Y=80\r\nONTOP=1\r\n", true, 120, 80, true},
        {"AUTOSTART=0\r\nSCREEN-X=-1\r\nSCREEN-Y=-1\r\n", true, -1, -1, false},
        {"AUTOSTART=0\r\nNOONOPWIN=1\r\n", false, -1, -1, false},
        {"AUTOSTART=2\r\n", false, -1, -1, false},
        {"SCREEN-X=50\r\n", true, -1, -1, false}, // half a position is none
    };
    for (const Case& c : cases) {
        TempDir dir;
        // An empty ini text writes no file at all, so the first case tests a missing profile.ini
        // and not an empty one.
        if (!c.ini.empty())
            dir.Write("profile.ini", "[PROFILER]\r\n" + c.ini);
        const steuer::WindowSettings s = steuer::ReadWindowSettings(dir.File("profile.ini"));
        EXPECT_EQ(s.wanted, c.wanted) << c.ini;
        EXPECT_EQ(s.x, c.x) << c.ini;
        EXPECT_EQ(s.y, c.y) << c.ini;
        EXPECT_EQ(s.onTop, c.onTop) << c.ini;
    }

    // The position is kept in place; the file's other lines stay as they were.
    TempDir dir;
    // LANGUAGE stands after the two coordinates, so a save that cut the file short or moved the
    // keys to its end would show in the comparison.
    dir.Write("profile.ini", "[PROFILER]\r\nSCREEN-X=-1\r\nSCREEN-Y=-1\r\nLANGUAGE=DEUTSCH\r\n");
    ASSERT_TRUE(steuer::SaveWindowPosition(dir.File("profile.ini"), 300, 40));
    EXPECT_EQ(dir.Read("profile.ini"), "[PROFILER]\r\nSCREEN-X=300\r\nSCREEN-Y=40\r\nLANGUAGE=DEUTSCH\r\n");
    EXPECT_EQ(steuer::ReadWindowSettings(dir.File("profile.ini")).language, "DEUTSCH");
}

TEST(OnlineWindowSettings, TextsInEnglishAndGerman)
{
    // Columns are key, English, German. The German text is spelled as UTF-8 bytes; the escape \xB6
    // ends where it should because the next letter, s, is not a hex digit.
    const std::vector<std::array<std::string, 3>> texts = {
        {"Caption", "Tempograf - Online operation", "Tempograf - Online-Bedienung"},
        {"Start", "Start measurement", "Messung starten"},
        {"Clear", "Clear statistics", "Statistik l\xC3\xB6schen"},
        {"Off", "Measurement is off", "Messung angehalten"},
        {"Nonsense", "", ""},
    };
    for (const auto& [key, english, german] : texts) {
        // An unknown key gives an empty string in each language, while an unknown language falls
        // back to English. The lower-case "deutsch" shows that the language name is matched
        // without regard to case.
        EXPECT_EQ(steuer::WindowText("ENGLISH", key), english);
        EXPECT_EQ(steuer::WindowText("deutsch", key), german);
        EXPECT_EQ(steuer::WindowText("KLINGONISCH", key), english); // no texts of its own
    }
}

TEST(ControlStatus, NamesEverythingAUserAsksFor)
{
    TempDir dir;
    dir.Write("demo.txt", "");
    dir.Write("demo.tx2", "");
    const std::string base = dir.File("demo");
    // The state holds only a pointer to the base name, so base has to stay alive and unchanged
    // until StatusText has run.
    ProfControlState state{1, 1, 3, 2, 12345, base.c_str()};
    EXPECT_EQ(steuer::StatusText(state, 42, "demo", true), "program: demo (process 42)\n"
                                                           "measurement: active\n"
                                                           "threads: 3 (multi-thread mode)\n"
                                                           "calls so far: 12345\n"
                                                           "runs written: 2\n"
                                                           "result files: " +
                                                               base + ".txt, " + base +
                                                               ".tx2\n"
                                                               "online window: open\n");
    // A null base name is a valid state and reads "none yet" instead of a path.
    state = ProfControlState{0, 0, 1, 0, 0, nullptr};
    EXPECT_EQ(steuer::StatusText(state, 7, "x", false),
              "program: x (process 7)\nmeasurement: inactive\nthreads: 1 (single-thread mode)\n"
              "calls so far: 0\nruns written: 0\nresult files: none yet\nonline window: none\n");
}

} // namespace
