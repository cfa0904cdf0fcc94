/*
 * Shows a tree of units, classes and methods beside a table of the chosen methods, and passes the
 * user's actions to editor_, which holds the data. After an action the table and the buttons are
 * filled again from the editor, so the widgets keep no list of their own. Open loads a list and
 * adds the units; a unit's children exist only while it is expanded. Closing first asks the editor
 * whether a question is due, then stores the geometry, and the hide that follows empties
 * everything and emits hidden.
 */
#include "shell/ui/activation_window.h"

#include "viewer/ui/screen_fit.h"

#include "common/settings.h"
#include "shell/ui/message_box.h"
#include "shell/ui/texts.h"

#include <algorithm>

#include <QCloseEvent>
#include <QHideEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace ui {
namespace {

constexpr const char* kSection = "ActForm";
constexpr int kMarkerWidth = 28;

QString Text(const char* key, const char* english) { return Tr(key, english, kSection); }

} // namespace

ActivationWindow::ActivationWindow() : QWidget(nullptr, Qt::Window)
{
    setObjectName("ActForm");
    setAttribute(Qt::WA_QuitOnClose, false); // the opener shows itself again when this closes
    resize(760, 480);
    tree_ = new QTreeWidget(this);
    tree_->setObjectName("TreeViewA");
    tree_->setHeaderHidden(true);
    tree_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The table has its full number of rows from the start, and filling it never adds or removes
    // one.
    list_ = new QTableWidget(shell::ActivationEditor::kMaxRows, 4, this);
    list_->setObjectName("AuswahlGrid");
    list_->setToolTip(QStringLiteral("Defined activation methods"));
    list_->verticalHeader()->hide();
    list_->verticalHeader()->setDefaultSectionSize(list_->fontMetrics().height() + 4);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    list_->setFocusPolicy(Qt::NoFocus); // the list never moves a focus cell of its own
    list_->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Each cell gets its item here, because FillList calls setText on item(r, c) without testing
    // for null.
    for (int r = 0; r < list_->rowCount(); ++r) {
        for (int c = 0; c < 4; ++c)
            list_->setItem(r, c, new QTableWidgetItem);
    }
    splitter_ = new QSplitter(Qt::Horizontal, this);
    splitter_->setObjectName("Splitter1");
    splitter_->addWidget(tree_);
    splitter_->addWidget(list_);
    splitter_->setStretchFactor(1, 1);
    splitter_->setSizes({250, 500});
    gauge_ = new QProgressBar(this);
    gauge_->setObjectName("Gauge1");
    gauge_->setTextVisible(false);

    auto button = [this](const char* name, const char* english, const char* hint) {
        auto* b = new QPushButton(this);
        SetText(b, name, QString::fromUtf8(english));
        b->setToolTip(QString::fromUtf8(hint));
        return b;
    };
    addBut_ = button("AddBut", "Add", "Add selected method to list");
    deleteBut_ = button("DeleteBut", "Delete", "Delete selected method from list");
    delAllBut_ = button("DelAllBut", "Delete all", "Delete selected method from list");
    saveBut_ = button("SaveBut", "Okay, save", "Save list to file");
    QPushButton* closeBut = button("CloseBut", "Close", "Finish selection process");
    SetTitle(this, "Definition of activating methods");

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(splitter_, 1);
    layout->addWidget(gauge_);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {addBut_, deleteBut_, delAllBut_, saveBut_})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(closeBut);
    layout->addLayout(buttons);

    connect(tree_, &QTreeWidget::itemExpanded, this, &ActivationWindow::Expanded);
    connect(tree_, &QTreeWidget::itemCollapsed, this, &ActivationWindow::Collapsed);
    // Qt passes a null item when no item is current any more, so that case is skipped.
    connect(tree_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        if (item)
            TreeClicked(item);
    });
    connect(list_, &QTableWidget::cellClicked, this, [this](int row, int) {
        // Table rows count from 0 and editor rows from 1: a click on the top row selects row 1.
        editor_.SelectRow(row + 1);
        FillList();
    });
    connect(splitter_, &QSplitter::splitterMoved, this, &ActivationWindow::AdjustColumns);
    connect(addBut_, &QPushButton::clicked, this, &ActivationWindow::AddClicked);
    connect(deleteBut_, &QPushButton::clicked, this, &ActivationWindow::DeleteClicked);
    connect(delAllBut_, &QPushButton::clicked, this, &ActivationWindow::DeleteAllClicked);
    connect(saveBut_, &QPushButton::clicked, this, &ActivationWindow::SaveClicked);
    connect(closeBut, &QPushButton::clicked, this, &QWidget::close);
    Relabel();
    UpdateButtons();
}

void ActivationWindow::Relabel()
{
    ui::Relabel(this, kSection, kSection);
    list_->setHorizontalHeaderLabels(
        {QStringLiteral(" M "), Text("GridUnit", "Unit"), Text("GridClass", "Class"), Text("GridMethod", "Method")});
}

void ActivationWindow::Open(const std::string& path)
{
    // Geometry as the user left it; the current one until then.
    const QRect g = geometry();
    // A value that is not stored falls back to the window's present one, so a first start keeps
    // the default size.
    viewer::ui::PlaceOnScreen(this, QRect(common::ReadRegInt("ACTLEFT", g.left()), common::ReadRegInt("ACTTOP", g.top()),
                                          common::ReadRegInt("ACTWIDTH", g.width()),
                                          common::ReadRegInt("ACTHEIGHT", g.height())));
    const int current = splitter_->sizes().value(0);
    // Without a stored width the present panel width is kept if it is over 50 pixels, otherwise a
    // third of the window is taken: 253 of 760.
    const int panel = common::ReadRegInt("ACTPANWIDTH", current > 50 ? current : width() / 3);
    // The right side is given at least 100 pixels, even if the stored panel width exceeds the
    // window.
    splitter_->setSizes({panel, std::max(100, width() - panel)});
    Relabel();
    // The window is shown before loading, so that the gauge is on screen while Load reports
    // progress and Expanded, which ignores a hidden window, can work.
    show();
    raise();

    tree_->clear();
    // A range of 0 to 0 would make Qt show a busy indicator, so the empty gauge gets 0 to 1.
    gauge_->setRange(0, 1);
    gauge_->setValue(0);
    editor_.Load(path, gauge_->width(), [this](int done, int total) {
        gauge_->setRange(0, total);
        gauge_->setValue(done);
    });
    for (const std::string& unit : editor_.Units()) {
        auto* item = new QTreeWidgetItem(tree_, {Q(unit)});
        // The unit has no children yet; without this policy Qt would draw no expand arrow and the
        // user could not open it.
        item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    }
    FillList();
    AdjustColumns();
}

void ActivationWindow::Expanded(QTreeWidgetItem* item)
{
    // The signal also comes for class items, whose methods were already added with their unit, so
    // only top-level items go on.
    if (item->parent() || !isVisible())
        return;
    // takeChildren hands the items over to the caller, who must delete them. Clearing first keeps
    // a unit from listing its classes twice.
    qDeleteAll(item->takeChildren());
    for (const shell::ActivationTreeChild& c : editor_.Expand(item->text(0).toStdString())) {
        auto* child = new QTreeWidgetItem(item, {Q(c.text)});
        for (const std::string& m : c.methods)
            new QTreeWidgetItem(child, {Q(m)});
    }
}

void ActivationWindow::Collapsed(QTreeWidgetItem* item)
{
    if (item->parent())
        return;
    // The children are dropped and made again from the editor at the next expansion, while the
    // indicator keeps the arrow on the now childless unit.
    qDeleteAll(item->takeChildren());
    item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
}

void ActivationWindow::TreeClicked(QTreeWidgetItem* item)
{
    std::vector<std::string> path;
    // Walking up to the root and inserting at the front gives the path in the order unit, class,
    // method. The child count alone would not do, since a collapsed unit has no children either.
    for (QTreeWidgetItem* i = item; i; i = i->parent())
        path.insert(path.begin(), i->text(0).toStdString());
    if (!editor_.SelectTree(path, item->childCount() > 0))
        item->setSelected(false); // units and classes cannot be chosen
    UpdateButtons();
}

void ActivationWindow::FillList()
{
    // The whole table is rewritten, so rows that became empty lose their old text. Column 0 is the
    // narrow marker column.
    for (int r = 0; r < list_->rowCount(); ++r) {
        for (int c = 0; c < 4; ++c)
            list_->item(r, c)->setText(Q(editor_.Cell(r + 1, c)));
    }
    UpdateButtons();
}

void ActivationWindow::UpdateButtons()
{
    addBut_->setEnabled(editor_.AddEnabled());
    deleteBut_->setEnabled(editor_.DeleteEnabled());
    delAllBut_->setEnabled(editor_.DeleteAllEnabled());
    saveBut_->setEnabled(editor_.SaveEnabled());
}

void ActivationWindow::AdjustColumns()
{
    // With a viewport of 500 pixels, 472 remain beside the marker: the columns get 157, 157 and
    // 158, the last one taking the rounding rest. Below 148 pixels each text column stays at 40
    // and the table scrolls.
    const int rest = std::max(3 * 40, list_->viewport()->width() - kMarkerWidth);
    list_->setColumnWidth(0, kMarkerWidth);
    list_->setColumnWidth(1, rest / 3);
    list_->setColumnWidth(2, rest / 3);
    list_->setColumnWidth(3, rest - 2 * (rest / 3));
}

void ActivationWindow::resizeEvent(QResizeEvent* event)
{
    // Qt holds back the resize event of a hidden widget until it is shown, so list_ exists by now
    // although the constructor calls resize before making it.
    QWidget::resizeEvent(event);
    AdjustColumns();
}

void ActivationWindow::AddClicked()
{
    editor_.Add();
    FillList();
    AdjustColumns();
}

void ActivationWindow::DeleteClicked()
{
    editor_.Delete();
    FillList();
}

void ActivationWindow::DeleteAllClicked()
{
    editor_.DeleteAll();
    FillList();
}

void ActivationWindow::SaveClicked()
{
    // A failed save only brings up the message; the window stays open and the table is refilled in
    // either case.
    if (!editor_.Save())
        ShowMessageBox(this, Q(shell::kActivationWriteError), 1, 0);
    FillList();
}

void ActivationWindow::closeEvent(QCloseEvent* event)
{
    const char* question = nullptr;
    const char* key = nullptr;
    // The editor decides whether a question is due; with None both pointers stay null and the
    // window closes without asking.
    switch (editor_.AskOnClose()) {
    case shell::ActivationEditor::CloseQuestion::Unsaved:
        question = shell::kActivationNotSavedQuestion;
        key = "MB1";
        break;
    case shell::ActivationEditor::CloseQuestion::NoMethods:
        question = shell::kActivationNoMethodsQuestion;
        key = "MB2";
        break;
    case shell::ActivationEditor::CloseQuestion::None: break;
    }
    // Any answer but Yes refuses the close: ignore() keeps the window open, and neither the
    // geometry nor the list is touched.
    if (question && ShowMessageBox(this, Text(key, question), 2, 0) != kYes) {
        event->ignore();
        return;
    }
    // Stored only once the close is certain, under the names that Open reads back.
    const QRect g = geometry();
    common::WriteRegString("ACTLEFT", std::to_string(g.left()));
    common::WriteRegString("ACTTOP", std::to_string(g.top()));
    common::WriteRegString("ACTWIDTH", std::to_string(g.width()));
    common::WriteRegString("ACTHEIGHT", std::to_string(g.height()));
    common::WriteRegString("ACTPANWIDTH", std::to_string(splitter_->sizes().value(0)));
    QWidget::closeEvent(event);
}

void ActivationWindow::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // A spontaneous event comes from the window system; clearing the list then would lose the
    // user's choices on minimising.
    if (event->spontaneous())
        return; // minimised, not closed
    tree_->clear();
    // The editor is emptied before FillList reads it, so the table goes blank and the buttons
    // follow. The signal comes last, when the window is ready for another Open.
    editor_.Clear();
    FillList();
    emit hidden();
}

} // namespace ui
