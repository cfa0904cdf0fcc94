// Coloured texts of the windows on the desktop's palette: the colour a window asks for, moved as
// little as needed to stay readable on the background it stands on, in light and dark themes.
#pragma once

#include <QColor>

class QWidget;

namespace viewer::ui {

// `wanted` lightened or darkened until it has the readable contrast against `background`.
QColor ReadableColour(const QColor& wanted, const QColor& background);

// The widget's text (and button text) in `wanted`, readable on its palette's window and button
// backgrounds; kept so when the application's palette changes (a theme switch). An invalid colour
// stands for the palette's own text colour.
void SetReadableTextColour(QWidget* widget, const QColor& wanted);
// The same for the text of an input or item view (its text on its base colour).
void SetReadableBaseTextColour(QWidget* widget, const QColor& wanted);

} // namespace viewer::ui
