/*
 * Shows two average runtimes in a small tool window above a grid row. The constructor fixes the
 * colours, margins and height; each ShowFor call then fetches the texts for the row, hides the
 * window if they are not to be shown, and otherwise fits the widths to the view's current columns
 * before moving and showing it.
 */
#include "viewer/ui/history_popup.h"

#include "viewer/ui/grid_painting.h"
#include "viewer/ui/readable_text.h"
#include "viewer/ui/screen_fit.h"
#include "viewer/ui/result_grid_view.h"
#include "viewer/viewer_texts.h"

#include <QHBoxLayout>
#include <QLabel>

#include <algorithm>
#include <utility>

namespace viewer::ui {

HistoryPopup::HistoryPopup(QWidget* parent) : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("HistForm"));
    setWindowTitle(QString::fromStdString(WindowCaption("HistForm", "Tempograf - History", "History")));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(0);
    own_ = new QLabel(this);
    child_ = new QLabel(this);
    for (QLabel* l : {own_, child_}) {
        l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->setAutoFillBackground(true);
        l->setFont(GridFont());
        QPalette pal = l->palette();
        pal.setColor(QPalette::Window, QColor(227, 227, 227));
        l->setPalette(pal);
    }
    // Runs after the loop above because ReadableColour works against the label's window colour,
    // which that loop sets.
    for (auto [label, colour] : {std::pair{own_, QColor(128, 0, 0)}, std::pair{child_, QColor(0, 0, 128)}}) {
        QPalette pal = label->palette();
        pal.setColor(QPalette::WindowText, ReadableColour(colour, pal.color(QPalette::Window)));
        label->setPalette(pal);
    }
    layout->addWidget(own_);
    layout->addStretch(1);
    layout->addWidget(child_);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(192, 192, 192));
    setPalette(pal);
    setAutoFillBackground(true);
    setFixedHeight(24);
}

void HistoryPopup::ShowFor(const ViewerSession& m, ResultGridView& view, int row)
{
    const viewer::HistoryPopup texts = HistoryPopupTexts(m.Run, m.Options, view.Model().Grid(), row);
    if (!texts.Visible) {
        hide();
        return;
    }
    // Spans the visible average columns: two of them, each 60 pixels wide, give 2 * 62 = 124, then
    // 124 - 1 + 4 = 127.
    int width = 0;
    for (int c = kColAvgRT; c <= kColAvgRTChild; ++c)
        if (!view.isColumnHidden(c))
            width += view.columnWidth(c) + 2;
    width = width - 1 + 4;
    own_->setFixedWidth(view.columnWidth(kColAvgRT) + 3);
    child_->setFixedWidth(view.columnWidth(kColAvgRTChild) + 3);
    own_->setText(QString::fromStdString(texts.Own + " "));
    child_->setText(QString::fromStdString(texts.Child + " "));
    setWindowTitle(QString::fromStdString(WindowCaption("HistForm", "Tempograf - History", "History")));
    // The largest need wins: the columns, both labels plus 8 pixels, or the title.
    setFixedWidth(std::max({width, own_->width() + child_->width() + 8, TitleFitWidth(this)}));
    int left = 0;
    for (int c = 0; c < kColAvgRT; ++c)
        if (!view.isColumnHidden(c))
            left += view.columnWidth(c);
    // Row 0 of the grid is its header, which the view does not count among its rows, hence row -
    // 1.
    const QPoint rowTop = view.viewport()->mapToGlobal(QPoint(0, view.rowViewportPosition(row - 1)));
    // With the row's top at y 400 and the fixed height of 24, the window goes to 400 - 24 - 30 =
    // 346.
    move(view.mapToGlobal(QPoint(left + 12, 0)).x(), rowTop.y() - height() - 30);
    show();
    raise();
}

QString HistoryPopup::OwnText() const { return own_->text(); }
QString HistoryPopup::ChildText() const { return child_->text(); }

} // namespace viewer::ui
