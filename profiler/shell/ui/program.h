// The profiler as a window program: single instance, start-up, the main window and its message
// loop. Also the fixed look (shipped font, 96 DPI, offscreen) of the screenshots and window tests.
#pragma once

#include <QString>
#include <string>
#include <vector>

class QApplication;
class QPalette;

namespace ui {

class MainWindow;

// "profiler" without a command, or with a project path and the IDE's switches.
int RunWindowProgram(int argc, char** argv);

// Before the QApplication exists: offscreen platform and fixed DPI. After: the shipped DejaVu
// font (fontDir = the program's fonts/ folder) as the application font.
// scale: QT_SCALE_FACTOR; the offscreen screen is a 1366 x 768 laptop screen at that scale.
void PrepareFixedLook(double scale = 1);
bool ApplyFixedFont(const std::string& fontDir);
// A dark desktop theme's palette (light texts on dark grey), for screenshots and window tests.
QPalette DarkPalette();

// The remote requests a running profiler accepts: "INSTRUMENT", "CLEAN", "VIEW", or "ARGS" with
// a second start's command line. Returns false when no profiler of this user is running.
bool SendToRunningProfiler(const QString& request, const std::vector<std::string>& args = {});

// Carries out a request on the main window as the running profiler does.
void HandleRemoteRequest(MainWindow& window, const QString& request, const std::vector<std::string>& args);

} // namespace ui
