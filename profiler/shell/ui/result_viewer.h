// The viewer behind "Load and View": one viewer window beside the main window, placed where the
// user left it (registry VIEWLEFT, VIEWTOP, VIEWWIDTH, VIEWHEIGHT), loading the first run of the
// chosen result file with the tab's units, threshold, emulation and history comparison.
#pragma once

#include "shell/state/view_tab_state.h"

#include <string>

class QWidget;

namespace viewer::ui {
class ViewerWindow;
}

namespace ui {

// One "Load and View" for the main window `owner` (the viewer lives as long as it does). Returns
// "" when the run is shown, otherwise the text for the main window's status bar (the message has
// been shown and the viewer hidden).
std::string ViewResults(QWidget* owner, const shell::ViewRequest& request);
// The owner's viewer window (and its call graph) in the current language, when it exists.
void RelabelViewer(QWidget* owner);
// The owner's viewer window, or nullptr before its first "Load and View".
viewer::ui::ViewerWindow* OpenedViewer(QWidget* owner);
// The viewer's placement (client area) for storing on close; false when it was never shown.
bool ViewerPlacement(QWidget* owner, int& left, int& top, int& width, int& height);

} // namespace ui
