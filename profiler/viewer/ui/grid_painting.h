// How a result-grid cell looks: colours, fonts, marks and shortened texts. One function paints a
// cell for the grids on screen, the call graph's middle row and the printed report.
#pragma once

#include "viewer/grid_model.h"

#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>

class QPainter;

namespace viewer::ui {

QColor ColourOfGroup(int group);          // black, maroon, navy
QColor ColourOfMark(uint8_t mark);        // green, red, purple
QColor BackgroundOfClass(int background); // white, cream
QColor SelectedRowColour();               // sky blue
QColor EvenRowColour();                   // light grey
QFont GridFont(bool bold = false);        // Arial, 12 pixels

struct CellStyle {
    bool Header = false;
    bool Selected = false;
    bool ColourText = true;  // false: everything black (colour-saving report)
    bool DoubleFrame = true; // the mark drawn twice (screen, full-colour report)
    bool Borders = false;    // report: the cell's left and top line
    int TextPadding = 2;     // text inset from the cell edge
};

// Paints one cell of `grid` (row 0 is the header) into rect. A cell marked hidden is not drawn.
void PaintGridCell(QPainter& p, const QRect& rect, const GridModel& grid, int col, int row, const CellStyle& style);

// The text as the cell shows it: shortened with ".." to the width (not in right-aligned columns).
QString ShownCellText(const QString& text, const QFontMetrics& metrics, int maxWidth);

} // namespace viewer::ui
