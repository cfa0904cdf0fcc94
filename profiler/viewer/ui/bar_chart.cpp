/*
 * Paints twelve percentage bars in equal rows, with all sizes derived from the target rectangle so
 * that the same code serves different devices. The widget keeps a copy of the values, and
 * SetValues only stores them and asks for a repaint, which then runs PaintBarChart.
 */
#include "viewer/ui/bar_chart.h"

#include <QPainter>

namespace viewer::ui {

QColor BarColour(int i)
{
    static const QColor kColours[12] = {QColor(128, 0, 0),   QColor(255, 0, 0),   QColor(128, 0, 128),
                                        QColor(255, 0, 255), QColor(0, 0, 128),   QColor(0, 0, 255),
                                        QColor(0, 255, 255), QColor(0, 128, 0),   QColor(0, 255, 0),
                                        QColor(255, 255, 0), QColor(0, 128, 128), QColor(128, 128, 0)};
    // Bar 1 takes entry 0; the added 12 lets i = 0 wrap to the last entry.
    return kColours[(i - 1 + 12) % 12];
}

void PaintBarChart(QPainter& p, const QRect& rect, const std::array<int, 13>& values)
{
    p.save();
    p.translate(rect.topLeft());
    const int width = rect.width();
    const int height = rect.height();
    p.setPen(Qt::black);
    p.setBrush(Qt::white);
    p.drawRect(0, 0, width - 1, height - 1);
    const int h = height / 12;
    const int b = h * 4 / 5;
    const int g = h - b;
    // Halves the pixels lost by the integer division: height 125 gives h = 10, b = 8, g = 2 and
    // offset 1, so the first bar starts at y = 3.
    const int offset = (height - g - 12 * h) / 2;
    for (int i = 1; i <= 12; ++i) {
        const int y = (i - 1) * h + g + offset;
        const int v = values[size_t(i)];
        if (v > 0) {
            // Values of 100 and more end at the frame instead of running over it. At width 106 a
            // value of 50 gives right = 52, a bar 50 wide.
            const int right = v >= 100 ? width - 2 : 2 + (width - 2 - 4) * v / 100;
            p.setPen(Qt::black);
            p.setBrush(BarColour(i));
            p.drawRect(2, y, right - 2, b);
        }
        if (i < 12) {
            p.setPen(QColor(192, 192, 192));
            p.drawLine(1, i * h, width - 2, i * h);
        }
    }
    p.restore();
}

BarChartWidget::BarChartWidget(QWidget* parent) : QWidget(parent) { setMinimumSize(60, 120); }

void BarChartWidget::SetValues(const std::array<int, 13>& values)
{
    values_ = values;
    update();
}

void BarChartWidget::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    PaintBarChart(p, rect(), values_);
}

} // namespace viewer::ui
