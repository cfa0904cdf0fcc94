// The viewer controls of the "View results" tab: runtime threshold, result units, emulation of
// another computer and the history file to compare with. The rules live in shell::ViewTabState;
// this widget binds its controls to them.
#pragma once

#include "shell/state/view_tab_state.h"

#include <QWidget>

#include <array>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLayout;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace ui {

class ViewTab : public QWidget {
    Q_OBJECT
public:
    explicit ViewTab(QWidget* parent = nullptr);

    shell::ViewTabState& State() { return state_; }
    void StartUp();
    // Every control from the state.
    void Refresh();
    // The dialog of "History file"; startDir: the project's output directory.
    void SelectHistory(const QString& startDir);
    // The main window's project changed (or was selected at start-up).
    void ProjectSelected(const std::string& programFile);

signals:
    void historyDialogRequested();

private:
    QCheckBox* Box(const char* name, const char* english);
    // The tab's rows, top to bottom.
    QLayout* BuildThresholdRow();
    QLayout* BuildUnitRow();
    QLayout* BuildEmulationRows();
    QLayout* BuildHistoryRow();

    shell::ViewTabState state_;
    bool refreshing_ = false;
    QCheckBox* exclude_ = nullptr;
    std::array<QRadioButton*, 4> thresholds_{};
    QCheckBox* cycles_ = nullptr;
    QCheckBox* time_ = nullptr;
    QCheckBox* fixed_ = nullptr;
    QGroupBox* units_ = nullptr;
    std::array<QRadioButton*, 3> unitButtons_{};
    QCheckBox* emulate_ = nullptr;
    QLabel* corrLab_ = nullptr;
    QLineEdit* corrCon_ = nullptr;
    QLabel* speedLab_ = nullptr;
    QLineEdit* speed_ = nullptr;
    QCheckBox* compare_ = nullptr;
    QPushButton* selectHistory_ = nullptr;
    QLineEdit* history_ = nullptr;
};

} // namespace ui
