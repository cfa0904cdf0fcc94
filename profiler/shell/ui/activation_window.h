// The activating-methods window: the instrumented units, classes and methods of proflst.asc on
// the left (a unit's children made when it is expanded), the chosen methods on the right, over
// shell::ActivationEditor. While it is shown its opener stays hidden.
#pragma once

#include "shell/state/activation_editor.h"

#include <QWidget>

class QProgressBar;
class QPushButton;
class QSplitter;
class QTableWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace ui {

// A window of its own (no parent): hiding the opener must not hide it, and Escape does not
// close it past the question.
class ActivationWindow : public QWidget {
    Q_OBJECT
public:
    ActivationWindow();

    // Loads the list at `path` and shows the window (geometry from the registry).
    void Open(const std::string& path);
    shell::ActivationEditor& Editor() { return editor_; }
    void Relabel();

    void AddClicked();
    void DeleteClicked();
    void DeleteAllClicked();
    void SaveClicked();

signals:
    // The window was hidden: the opener shows itself again.
    void hidden();

protected:
    void closeEvent(QCloseEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void FillList();
    void Expanded(QTreeWidgetItem* item);
    void Collapsed(QTreeWidgetItem* item);
    void TreeClicked(QTreeWidgetItem* item);
    void AdjustColumns();
    void UpdateButtons();

    shell::ActivationEditor editor_;
    QTreeWidget* tree_;
    QTableWidget* list_;
    QSplitter* splitter_;
    QProgressBar* gauge_;
    QPushButton* addBut_;
    QPushButton* deleteBut_;
    QPushButton* delAllBut_;
    QPushButton* saveBut_;
};

} // namespace ui
