// The profiler's main window: tabs Profiling, PM Review / Trace, Clean sources, View results and
// Info over a common area (IDE, class library, build configuration, project, the project's fields
// and warnings), a progress bar and a status bar. The rules live in shell::MainWindowState; this
// class binds widgets to it and starts the runs on a worker thread.
#pragma once

#include "common/notice_texts.h"
#include "shell/state/main_window_state.h"
#include "shell/state/view_tab_state.h"

#include <QMainWindow>
#include <functional>
#include <map>
#include <memory>

class QAbstractButton;
class QActionGroup;
class QBoxLayout;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLayout;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QThread;

namespace ui {

class ActivationWindow;
class ExclusionWindow;
class LogWindow;
class NoticeWindow;
class RunWorker;
class ViewTab;
using NoticeKind = common::NoticeKind;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    // programDir: where the runtime files and language files are. startMode: as the command line
    // gave it (the activation-methods window opens by itself only for 0).
    MainWindow(const std::string& programDir, int startMode = 0, QWidget* parent = nullptr);
    ~MainWindow() override;

    // Start-up: IDE list and selection, stored preferences, the project ("" = the last one).
    void StartUp(std::vector<project::IdeListEntry> ides, int ideNumber, const std::string& programFile);
    // Start-up's speed-index step in the background: the tool beside the program measures this
    // computer for the viewer's emulation; when it fails the user is told and emulation is off.
    void MeasureSpeedIndex();

    shell::MainWindowState& State() { return state_; }
    LogWindow& Log() { return *log_; }
    NoticeWindow& Notice(NoticeKind kind);
    ExclusionWindow& Exclusions();
    ActivationWindow& Activation();
    bool RunActive() const { return worker_ != nullptr; }
    QString StatusText() const;

    // The remote requests and the buttons' work without their dialogs.
    void Instrument();           // the Profiling tab's button: checks, backup question, run
    void InstrumentPostMortem(); // the PM Review tab's button
    void Clean();                // the Clean tab's "Run"
    void StartRun(instrumenter::RunMode mode);
    void LoadAndView();
    // The activating-methods window on the testee's proflst.asc; this window hides meanwhile.
    void OpenActivationMethods();
    void ChooseProject(const QString& programFile);
    void SetLanguage(const std::string& name); // the menu's Deutsch / English
    // A project handed over by a second start: selected whatever tab is shown.
    void SelectProject(const QString& programFile);
    void Relabel();
    void Refresh(); // every widget from the state
    void ShowTab(shell::MainTab tab);
    // The window's size for all of its content, cut to the screen's free area, centred on it.
    void FitToScreen();
    // The client size that shows all of the content without scrolling, and the window resized
    // to it (a screenshot is no screen: it shows the whole window).
    QSize ContentSize() const;
    void ResizeToContent();

    // "Load and View" hands its request to this function instead of the viewer window (tests);
    // it returns "" or the status text of a failed load. nullptr: the viewer window again.
    using ResultViewerHook = std::function<std::string(QWidget* parent, const shell::ViewRequest& request)>;
    static void SetResultViewer(ResultViewerHook viewer);
    ViewTab& ViewControls() { return *viewTab_; }

signals:
    void runFinished();
    void newInstanceRequested();
    void activationMethodsRequested();
    void languageChanged();
    void exclusionsRequested();
    void speedIndexMeasured(bool ok);

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* BuildProfilingTab();
    QWidget* BuildPostMortemTab();
    QWidget* BuildCleanTab();
    QWidget* BuildViewTab();
    QWidget* BuildInfoTab();
    QWidget* BuildCommonArea();
    // The common area's parts: the IDE row (IDE, platform, class library, configuration), the
    // project's fields from the given row on (returns the next row), file times, warnings.
    QLayout* BuildIdeRow(QWidget* area);
    QGroupBox* BuildPlatformGroup(QWidget* area);
    QGroupBox* BuildClassLibraryGroup(QWidget* area);
    QGroupBox* BuildConfigGroup(QWidget* area);
    int AddProjectFields(QWidget* area, QGridLayout* grid);
    QLayout* BuildKeepTimesRow(QWidget* area);
    QLayout* BuildWarningsRow(QWidget* area);
    QCheckBox* OptionBox(QWidget* parent, common::Option option, const char* twin = nullptr,
                         const char* caption = nullptr);
    QPushButton* Button(QWidget* parent, const char* name, const char* english);
    // A tab's run button (bold) with the user-guide button beside it, closing the tab's layout.
    QPushButton* RunButtonRow(QWidget* page, QBoxLayout* layout, const char* name, const char* english,
                              const char* guideName);
    bool BackupConfirmed();  // the backup question (and "Do you really want to continue ?")
    bool RuntimeAvailable(); // false after saying which runtime file of the target is missing
    QLineEdit* Field(QWidget* parent, const char* labelName, const char* labelText, const char* fieldName,
                     QLabel** label = nullptr);
    void OptionToggled(common::Option option, bool on);
    void BuildConfigClicked(project::BuildConfig config);
    void ShowNotice(NoticeKind kind, bool modal);
    void RunDone();
    void SelectProjectClicked();
    void ExcludeClicked();
    void OpenUserGuide();
    void SpeedIndexMeasured(bool ok);
    // The status bar's text by language key, so that a language switch relabels it.
    void ShowStatus(const char* key, const char* english);
    void ShowStatusText(const QString& text);
    void RefreshFreePascalTexts();

    std::string programDir_;
    int startMode_;
    shell::MainWindowState state_;
    bool refreshing_ = false;
    bool fittedShown_ = false; // fitted again once shown, when the styles' sizes are known
    QTabWidget* tabs_ = nullptr;
    std::multimap<common::Option, QCheckBox*> boxes_;
    std::map<int, QRadioButton*> activation_;
    QComboBox* ides_ = nullptr;
    QGroupBox* platformGroup_ = nullptr;
    QRadioButton* vclBut_ = nullptr;
    QRadioButton* secondBut_ = nullptr;
    QGroupBox* configGroup_ = nullptr;
    QComboBox* buildModes_ = nullptr;
    QLabel* userLab_ = nullptr;
    std::vector<QLabel*> notice_;
    QLabel* pathLabel_ = nullptr;
    std::vector<QLabel*> fieldLabels_;
    QActionGroup* languages_ = nullptr;
    const char* statusKey_ = nullptr; // the status bar's text key, or null for a run's own text
    const char* statusEnglish_ = nullptr;
    bool activatedOnce_ = false;
    QLineEdit* userEdit_ = nullptr;
    QLabel* projectLabel_ = nullptr;
    QLineEdit* projectField_ = nullptr;
    QPushButton* selectBut_ = nullptr;
    QLineEdit* symbols_ = nullptr;
    QLineEdit* switches_ = nullptr;
    QLineEdit* outputDir_ = nullptr;
    QLineEdit* searchPath_ = nullptr;
    QLineEdit* libraryPath_ = nullptr;
    QLineEdit* excluded_ = nullptr;
    QLabel* warnLab_ = nullptr;
    std::map<std::string, QLabel*> warnings_;
    QPushButton* instrumentBut_ = nullptr;
    QPushButton* eventsBut_ = nullptr;
    QPushButton* postMortemBut_ = nullptr;
    QPushButton* cleanBut_ = nullptr;
    QPushButton* viewBut_ = nullptr;
    ViewTab* viewTab_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QLabel* status_ = nullptr;
    LogWindow* log_ = nullptr;
    std::map<NoticeKind, NoticeWindow*> notices_;
    RunWorker* worker_ = nullptr;
    QThread* speedIndex_ = nullptr;
    ExclusionWindow* exclusions_ = nullptr;
    std::unique_ptr<ActivationWindow> activationWindow_;
};

} // namespace ui
