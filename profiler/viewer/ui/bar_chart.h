// The percentage bar chart of the top-twelve, class and unit pages: one painter function for the
// screen, the printer and the screenshots, and the widget that shows it.
#pragma once

#include <QColor>
#include <QWidget>

#include <array>

class QPainter;

namespace viewer::ui {

// The colour of bar i (1..12).
QColor BarColour(int i);

// Twelve values (percent, [1..12]; index 0 unused) in rect: white ground with a black frame,
// bars filled in their colour with a black outline, silver lines between the rows.
void PaintBarChart(QPainter& p, const QRect& rect, const std::array<int, 13>& values);

class BarChartWidget : public QWidget {
public:
    explicit BarChartWidget(QWidget* parent = nullptr);
    void SetValues(const std::array<int, 13>& values);
    const std::array<int, 13>& Values() const { return values_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    std::array<int, 13> values_{};
};

} // namespace viewer::ui
