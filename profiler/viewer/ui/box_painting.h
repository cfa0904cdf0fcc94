// A method box of the call graph and the critical path: a rounded rectangle in its style's colour
// with the unit, class and method on three lines, each shortened to the box.
#pragma once

#include "viewer/call_graph.h"

#include <QColor>
#include <QString>

class QPainter;

namespace viewer::ui {

QColor ColourOfBoxStyle(BoxStyle style);

struct BoxTexts {
    std::string Unit, Class, Method;
    bool Recursive = false;
};

void PaintMethodBox(QPainter& p, const BoxRect& rect, BoxStyle style, const BoxTexts& texts, int penWidth = 2);

// The hint of a box ("" for placeholder boxes, whose unit begins with "-").
QString MethodBoxHint(const BoxTexts& texts, bool clickable, bool opensSource);

} // namespace viewer::ui
