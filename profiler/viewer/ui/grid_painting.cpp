/*
 * Paints one cell of a result grid on whichever painter it is handed, and supplies the colours and
 * the font that go with it. PaintGridCell works from back to front: background, border lines,
 * text, then the mark's frame, with content and mark taken from the grid and the look from the
 * style. The painter's state is saved before and restored after, so one painter can serve cell
 * after cell.
 */
#include "viewer/ui/grid_painting.h"

#include "viewer/text_fit.h"

#include <QFontMetrics>
#include <QPainter>

namespace viewer::ui {

QColor ColourOfGroup(int group)
{
    switch (group) {
    case 1: return QColor(128, 0, 0);
    case 2: return QColor(0, 0, 128);
    default: return QColor(0, 0, 0);
    }
}

QColor ColourOfMark(uint8_t mark)
{
    switch (mark) {
    case kMarkGreen: return QColor(0, 128, 0);
    case kMarkRed: return QColor(255, 0, 0);
    default: return QColor(128, 0, 128);
    }
}

QColor BackgroundOfClass(int background) { return background == 1 ? QColor(255, 251, 240) : QColor(255, 255, 255); }
QColor SelectedRowColour() { return QColor(166, 202, 240); }
QColor EvenRowColour() { return QColor(246, 246, 246); }

QFont GridFont(bool bold)
{
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(12);
    f.setBold(bold);
    return f;
}

QString ShownCellText(const QString& text, const QFontMetrics& metrics, int maxWidth)
{
    if (metrics.horizontalAdvance(text) <= maxWidth)
        return text;
    const std::string shortened = ShortenCellText(text.toStdString(), maxWidth, [&](std::string_view s) {
        return metrics.horizontalAdvance(QString::fromUtf8(s.data(), qsizetype(s.size())));
    });
    return QString::fromStdString(shortened);
}

void PaintGridCell(QPainter& p, const QRect& rect, const GridModel& grid, int col, int row, const CellStyle& style)
{
    // A hidden cell paints nothing, not even a background, and returns before save() so that save
    // and restore stay paired.
    const uint8_t mark = grid.Mark(col, row);
    if (mark == kMarkHidden)
        return;
    const GridColumn& column = grid.Column(col);
    p.save();
    if (style.Header) {
        p.fillRect(rect, QColor(240, 240, 240));
        if (!style.Borders) {
            p.setPen(Qt::white);
            p.drawLine(rect.topLeft(), rect.topRight());
            p.drawLine(rect.topLeft(), rect.bottomLeft());
            p.setPen(QColor(160, 160, 160));
            p.drawLine(rect.bottomLeft() + QPoint(1, -1), rect.bottomRight() + QPoint(-1, -1));
            p.drawLine(rect.topRight() + QPoint(-1, 1), rect.bottomRight() + QPoint(-1, -1));
            p.setPen(Qt::black);
            p.drawLine(rect.bottomLeft(), rect.bottomRight());
            p.drawLine(rect.topRight(), rect.bottomRight());
        }
    } else {
        QColor bg;
        // The run column keeps its own background in every row, selected or not. Elsewhere,
        // without a selection, row 1 takes the class colour, row 2 the grey and row 3 the class
        // colour again.
        if (style.Selected && col != kColRun)
            bg = SelectedRowColour();
        else if (row % 2 == 1 || col == kColRun)
            bg = BackgroundOfClass(column.Background);
        else
            bg = EvenRowColour();
        if (!style.Borders)
            p.fillRect(rect, bg);
    }
    // Only the left and top lines are drawn: the neighbours supply the others, and the caller
    // closes the right and bottom edges of the table.
    if (style.Borders) {
        p.setPen(Qt::black);
        p.drawLine(rect.topLeft(), rect.topRight());
        p.drawLine(rect.topLeft(), rect.bottomLeft());
    }
    // Family and size come from the font the caller set on the painter; only the weight is the
    // column's.
    QFont font = p.font();
    font.setBold(column.Bold);
    p.setFont(font);
    p.setPen(style.ColourText ? ColourOfGroup(column.ColourGroup) : QColor(Qt::black));
    const QRect inner = rect.adjusted(style.TextPadding, 0, -style.TextPadding, 0);
    QString text = QString::fromStdString(grid.Cell(col, row));
    int align = Qt::AlignVCenter;
    if (style.Header)
        align |= Qt::AlignHCenter;
    else
        align |= column.AlignRight ? Qt::AlignRight : Qt::AlignLeft;
    if (style.Header || !column.AlignRight)
        text = ShownCellText(text, QFontMetrics(font, p.device()), inner.width());
    p.drawText(inner, align, text);
    if (!style.Header && mark == kMarkUncertain) {
        // A dotted grey frame: the figure is there, but it is not worth more than its noise.
        p.setPen(QPen(QColor(128, 128, 128), 1, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(rect.adjusted(2, 2, -3, -3));
    }
    if (!style.Header && mark >= kMarkGreen && mark <= kMarkPurple) {
        p.setPen(QPen(ColourOfMark(mark), 1));
        p.setBrush(Qt::NoBrush);
        // A 1 pixel outline reaches one pixel beyond the rectangle's width and height, so -3 on
        // the far sides leaves the same 2 pixels free as on the near ones.
        p.drawRect(rect.adjusted(2, 2, -3, -3));
        if (style.DoubleFrame)
            p.drawRect(rect.adjusted(3, 3, -4, -4));
    }
    p.restore();
}

} // namespace viewer::ui
