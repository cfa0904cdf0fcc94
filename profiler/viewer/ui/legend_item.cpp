/*
 * Draws a rounded frame over the label's own painting, inset by one pixel because half of the
 * two-pixel stroke falls outside its path.
 */
#include "viewer/ui/legend_item.h"

#include <QPainter>

namespace viewer::ui {

LegendItem::LegendItem(const QColor& colour, QWidget* parent) : QLabel(parent), colour_(colour)
{
    setContentsMargins(8, 3, 8, 3);
}

void LegendItem::paintEvent(QPaintEvent* event)
{
    QLabel::paintEvent(event);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(colour_, 2));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 6, 6);
}

} // namespace viewer::ui
