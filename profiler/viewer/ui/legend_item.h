// A legend entry of the viewer: a label in a rounded frame of the mark's colour (pen width 2).
#pragma once

#include <QColor>
#include <QLabel>

namespace viewer::ui {

class LegendItem : public QLabel {
public:
    LegendItem(const QColor& colour, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor colour_;
};

} // namespace viewer::ui
