// Windows that fit the screen they open on: a stored or wished-for place fitted so that the frame
// and title bar are on the screen's free area, and the width a title needs so that the window
// manager does not cut it.
#pragma once

#include <QRect>

class QWidget;

namespace viewer::ui {

// `wanted` (a client box) moved and cut to lie, with the window's frame, on the free area of the
// screen it is on; minimum: the least client size to keep where the screen has room.
QRect FittedOnScreen(const QWidget* window, const QRect& wanted, const QSize& minimum = QSize());
// The same, set as the window's geometry.
void PlaceOnScreen(QWidget* window, const QRect& wanted);
// A window of `size` centred on its screen's free area.
void CentreOnScreen(QWidget* window, const QSize& size);
// The free area of the screen the window is on (the primary one before it is shown).
QRect FreeScreenArea(const QWidget* window);

// The client width at which the window's title stands in full in its title bar beside the
// window manager's buttons.
int TitleFitWidth(const QWidget* window);

} // namespace viewer::ui
