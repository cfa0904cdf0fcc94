// Setup's window: the install and uninstall pages over SetupPageState, the log window and the
// small forms. Also renders both pages to PNG files for review.
#pragma once

#include <QWidget>

#include <functional>

#include "installer/notice_texts.h"
#include "installer/setup_page_state.h"

class QCheckBox;
class QDialog;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

namespace setup_ui {

// Runs the window (or, with "--screenshots DIR", writes the pages as PNG and ends).
int RunSetupProgram(int argc, char** argv);

class SetupWindow : public QWidget {
    Q_OBJECT
public:
    explicit SetupWindow(setup::SetupPageState state, QWidget* parent = nullptr);
    // Every text from the language files (object names are the keys).
    void ApplyTexts();
    void ShowUninstallPage(bool show);
    QTabWidget* Pages() const { return tabs_; }
    // The start note while a profiler or Lazarus runs: true (Okay) goes on. Asked at most once;
    // tests answer through a handler instead of the modal note.
    bool AskStartNote();
    void SetStartNoteHandler(std::function<bool(const setup::FormText&)> handler) { startNote_ = std::move(handler); }
    // Shows one of setup's small forms (it deletes itself when closed).
    QDialog* ShowForm(const setup::FormText& form, bool maroon);

private:
    // The window's parts, built in this order, then bound to the state and connected.
    QWidget* BuildInstallPage();
    QGridLayout* BuildIdeBoxes();
    QWidget* BuildUninstallPage();
    void BuildLogWindow();
    void ConnectControls();
    void BindState();
    void StartInstall();
    void StartUninstall();
    void ChooseDirectory(QLineEdit* edit);
    void AppendLog(const std::string& line);

    setup::SetupPageState state_;
    QTabWidget* tabs_ = nullptr;
    std::vector<QCheckBox*> ideBoxes_;
    QLineEdit* insPath_ = nullptr;
    QLineEdit* exaPath_ = nullptr;
    QLabel* exaLabel_ = nullptr;
    QPushButton* exaButton_ = nullptr;
    QCheckBox* exampBox_ = nullptr;
    QCheckBox* toolsBox_ = nullptr;
    QCheckBox* startBox_ = nullptr;
    QCheckBox* farbeAlt_ = nullptr;
    QCheckBox* deutschBox_ = nullptr;
    QCheckBox* lazarusBox_ = nullptr;
    QLineEdit* editGoingOn_ = nullptr;
    QPushButton* startBut_ = nullptr;
    QPushButton* finishBut_ = nullptr;
    QPushButton* tourBut_ = nullptr;
    QLabel* label3_ = nullptr;
    QLabel* label4_ = nullptr;
    QLabel* unInstLab_ = nullptr;
    QPushButton* unInstBut_ = nullptr;
    QPlainTextEdit* log_ = nullptr;
    QWidget* logWindow_ = nullptr;
    std::function<bool(const setup::FormText&)> startNote_;
    bool startNoteAnswered_ = false;
};

} // namespace setup_ui
