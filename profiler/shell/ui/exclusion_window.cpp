/*
 * Lets the user build a list of excluded directories by copying entries from the left list to the
 * right one, where they can also be edited or deleted. The lists mirror editor_: a button changes
 * the editor and Fill then rebuilds both sides from it. While Fill runs, filling_ mutes the list
 * signals so that they do not act on the editor. Open must load the editor before Fill, and the
 * result leaves only through the saved signal.
 */
#include "shell/ui/exclusion_window.h"

#include "shell/ui/message_box.h"
#include "shell/ui/texts.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace ui {

ExclusionWindow::ExclusionWindow(QWidget* parent) : QDialog(parent)
{
    setObjectName("ExclForm");
    resize(820, 420);
    auto* leftHead = new QLabel(this);
    SetText(leftHead, "Excludable", "   Excludable directories (Search path + opt. Library path):");
    auto* rightHead = new QLabel(this);
    SetText(rightHead, "Excluded", "Excluded directories:");
    left_ = new QListWidget(this);
    left_->setObjectName("MaxExGrid");
    left_->setToolTip(QStringLiteral("Double-click to copy to list of excluded directories"));
    right_ = new QListWidget(this);
    right_->setObjectName("ExGrid");
    copyBut_ = new QPushButton(this);
    SetText(copyBut_, "CopyBut", "--->");
    copyBut_->setToolTip(QStringLiteral("Copy selected directory from left to right side"));
    delBut_ = new QPushButton(this);
    SetText(delBut_, "DelBut", "Delete", "DeleteBut");
    delBut_->setToolTip(QStringLiteral("Delete the selected directory from list"));
    delAllBut_ = new QPushButton(this);
    SetText(delAllBut_, "DelAllBut", "Delete All");
    delAllBut_->setToolTip(QStringLiteral("Delete all selected directories from list"));
    auto* save = new QPushButton(this);
    SetText(save, "SaveBut", "Save+Close");
    save->setToolTip(QStringLiteral("Memorize the excluded directories"));
    auto* cancel = new QPushButton(this);
    SetText(cancel, "CancelBut", "Cancel");
    subdirs_ = new QCheckBox(this);
    SetText(subdirs_, "InclSubCheck", "Include sub directories", "InclSubDirLab");
    SetTitle(this, "Excluded directories");

    auto* grid = new QGridLayout(this);
    grid->addWidget(leftHead, 0, 0);
    grid->addWidget(rightHead, 0, 2);
    grid->addWidget(left_, 1, 0);
    auto* middle = new QVBoxLayout;
    middle->addStretch();
    middle->addWidget(copyBut_);
    middle->addWidget(subdirs_);
    middle->addStretch();
    grid->addLayout(middle, 1, 1);
    grid->addWidget(right_, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(delBut_);
    buttons->addWidget(delAllBut_);
    buttons->addStretch();
    buttons->addWidget(save);
    buttons->addWidget(cancel);
    grid->addLayout(buttons, 2, 0, 1, 3);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(2, 1);

    connect(left_, &QListWidget::currentRowChanged, this, [this](int row) {
        // Clearing and refilling the list also changes the current row. Without this test those
        // changes would overwrite the editor's selection before Fill has read it.
        if (!filling_) {
            editor_.SelectLeft(row);
            copyBut_->setEnabled(editor_.CopyEnabled());
        }
    });
    connect(right_, &QListWidget::currentRowChanged, this, [this](int row) {
        if (!filling_) {
            editor_.SelectRight(row);
            delBut_->setEnabled(editor_.DeleteEnabled());
        }
    });
    connect(right_, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        // Changing an item's flags raises this signal as well, so only changes outside Fill count
        // as edits. The row serves as the index because the list is filled in the editor's order.
        if (!filling_)
            editor_.EditExcluded(right_->row(item), item->text().toStdString());
    });
    // The first click of the double-click has already made the row current and passed it to the
    // editor, so the item itself is not needed.
    connect(left_, &QListWidget::itemDoubleClicked, this, [this] { CopyClicked(); });
    connect(copyBut_, &QPushButton::clicked, this, &ExclusionWindow::CopyClicked);
    connect(delBut_, &QPushButton::clicked, this, &ExclusionWindow::DeleteClicked);
    connect(delAllBut_, &QPushButton::clicked, this, &ExclusionWindow::DeleteAllClicked);
    connect(save, &QPushButton::clicked, this, &ExclusionWindow::SaveClicked);
    // Cancel closes without emitting saved, so the changes go nowhere, and the next Open loads the
    // editor with the texts it is given.
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    Relabel();
}

void ExclusionWindow::Relabel() { ui::Relabel(this, "ExclForm", "ExclForm"); }

void ExclusionWindow::Open(const std::string& projectDir, const std::string& exclusionText, const std::string& searchPath)
{
    editor_.Open(projectDir, exclusionText, searchPath);
    Fill();
    Relabel();
    show();
    raise();
}

void ExclusionWindow::Fill()
{
    filling_ = true;
    left_->clear();
    right_->clear();
    for (const std::string& e : editor_.Excludable())
        left_->addItem(Q(e));
    for (const std::string& e : editor_.Excluded()) {
        auto* item = new QListWidgetItem(Q(e), right_);
        // Items of a QListWidget are not editable by default; the flag allows typing in the right
        // list only.
        item->setFlags(item->flags() | Qt::ItemIsEditable);
    }
    left_->setCurrentRow(editor_.LeftSelection());
    right_->setCurrentRow(editor_.RightSelection());
    // The buttons are set here because the row handlers, which otherwise do it, are muted during
    // the fill.
    copyBut_->setEnabled(editor_.CopyEnabled());
    delBut_->setEnabled(editor_.DeleteEnabled());
    delAllBut_->setEnabled(editor_.DeleteAllEnabled());
    filling_ = false;
}

void ExclusionWindow::CopyClicked()
{
    // The box is read at the moment of copying, so ticking it later does not change entries
    // already copied.
    editor_.Copy(subdirs_->isChecked());
    Fill();
}

void ExclusionWindow::DeleteClicked()
{
    editor_.Delete();
    Fill();
}

void ExclusionWindow::DeleteAllClicked()
{
    editor_.DeleteAll();
    Fill();
}

void ExclusionWindow::SaveClicked()
{
    bool cleanFirst = false;
    // PrepareSave runs before Text() is read, and its answer decides whether the user is asked,
    // only informed, or neither.
    switch (editor_.PrepareSave()) {
    case shell::ExclusionEditor::SaveQuestion::Clean: {
        const int answer = ShowMessageBox(this, Q(shell::kExclusionCleanQuestion), 3, 0);
        // Cancel ends the save but not the dialog: the lists are filled from the editor again and
        // nothing is emitted. Yes and No both save, and differ only in cleanFirst.
        if (answer == kCancel) {
            Fill();
            return;
        }
        cleanFirst = answer == kYes;
        break;
    }
    case shell::ExclusionEditor::SaveQuestion::Reprofile:
        // This box only informs; its result is not used and the save goes on.
        ShowMessageBox(this, Q(shell::kExclusionReprofileMessage), 1, 0);
        break;
    case shell::ExclusionEditor::SaveQuestion::None: break;
    }
    // A directly connected receiver runs inside this emit, so it has handled the text before the
    // dialog hides.
    emit saved(Q(editor_.Text()), cleanFirst);
    hide();
}

} // namespace ui
