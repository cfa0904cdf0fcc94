// The Qt application for the viewer's commands: windows on the display, or drawn offscreen when
// there is none (headless PDF reports and screenshots).
#pragma once

#include <QApplication>

#include <memory>

namespace viewer::ui {

// headless: always offscreen. Otherwise offscreen only when no display is set.
std::unique_ptr<QApplication> MakeViewerApplication(int& argc, char** argv, bool headless);

} // namespace viewer::ui
