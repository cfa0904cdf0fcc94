/*
 * Creates the QApplication, after choosing Qt's offscreen platform if that was asked for or no
 * display is set.
 */
#include "viewer/ui/viewer_application.h"

#include <cstdlib>

namespace viewer::ui {

std::unique_ptr<QApplication> MakeViewerApplication(int& argc, char** argv, bool headless)
{
    const bool noDisplay = !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY");
    // Qt reads this variable while QApplication is constructed, so it must be set before. A
    // platform already chosen in the environment is kept, even with headless.
    if ((headless || noDisplay) && !std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    return std::make_unique<QApplication>(argc, argv);
}

} // namespace viewer::ui
