// The main window's widgets and their binding to the state.
#include "shell/ui/main_window.h"
#include "viewer/ui/readable_text.h"
#include "viewer/ui/screen_fit.h"

#include "project/directory_change.h"
#include "shell/ui/activation_window.h"
#include "common/language.h"
#include "platform/version.h"
#include "shell/ui/log_window.h"
#include "shell/ui/message_box.h"
#include "shell/ui/run_worker.h"
#include "shell/ui/notice_window.h"
#include "shell/ui/texts.h"
#include "shell/ui/view_tab.h"

#include <algorithm>

#include <QActionGroup>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QStyle>
#include <QStatusBar>
#include <QTabWidget>
#include <QThread>
#include <QVBoxLayout>

namespace ui {

// Builds the profiler's main window and keeps it in step with state_, which holds the options and
// the project. Control goes in a circle: a click handler passes the choice to state_, then Refresh
// copies the state back into the widgets, so a widget's own content is not the truth. The
// constructor builds the tabs first and the common area below them second; StartUp must follow,
// since captions and lists stay blank until the first Refresh. One option may have boxes on
// several tabs, tied together through boxes_. The sizing methods fit the finished window to the
// screen.
MainWindow::MainWindow(const std::string& programDir, int startMode, QWidget* parent)
    : QMainWindow(parent), programDir_(programDir), startMode_(startMode)
{
    setObjectName("MainForm");
    auto* central = new QWidget(this);
    auto* outer = new QVBoxLayout(central);
    // The tabs and the common area scroll where the screen is smaller than they are (a laptop,
    // a large scale factor); the progress bar stays in sight below them.
    auto* scroll = new QScrollArea(central);
    scroll->setObjectName("MainScroll");
    scroll->setFrameShape(QFrame::NoFrame);
    // Lets the content grow with the scroll area; without it the tabs would stay at their own size
    // in a larger window.
    scroll->setWidgetResizable(true);
    auto* content = new QWidget(scroll);
    content->setObjectName("MainContent");
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    tabs_ = new QTabWidget(content);
    tabs_->setObjectName("PageControl");
    // The order of the tabs is the order of shell::MainTab: the index is cast to that type below
    // and cast back in ShowTab. A tab inserted here needs the same place in the enum.
    tabs_->addTab(BuildProfilingTab(), QString());
    tabs_->addTab(BuildPostMortemTab(), QString());
    tabs_->addTab(BuildCleanTab(), QString());
    tabs_->addTab(BuildViewTab(), QString());
    tabs_->addTab(BuildInfoTab(), QString());
    SetText(tabs_->widget(0), "TabSheet1", "Profiling");
    SetText(tabs_->widget(1), "TabSheet2", "PM Review / Trace");
    SetText(tabs_->widget(2), "TabSheet3", "Clean sources");
    SetText(tabs_->widget(3), "TabSheet4", "View results");
    SetText(tabs_->widget(4), "TabSheet5", "Info");
    layout->addWidget(tabs_);
    layout->addWidget(BuildCommonArea());
    scroll->setWidget(content);
    // Stretch 1 gives spare height to the scroll area, while the progress bar keeps its own.
    outer->addWidget(scroll, 1);
    progress_ = new QProgressBar(central);
    progress_->setObjectName("ProgressBar");
    progress_->setTextVisible(false);
    // A range of 0 to 1 with value 0 draws an empty bar. A range of 0 to 0 would make Qt show its
    // moving busy display instead.
    progress_->setRange(0, 1);
    progress_->setValue(0);
    outer->addWidget(progress_);
    setCentralWidget(central);
    status_ = new QLabel(this);
    status_->setObjectName("StatusText");
    statusBar()->addWidget(status_, 1);
    ShowStatus("StatusBar", "Waiting");

    // Linux has no system menu: its three commands sit in a menu of their own. The language in
    // use is checked.
    QMenu* menu = menuBar()->addMenu(QStringLiteral("Tempograf"));
    menu->setObjectName("SystemMenu");
    languages_ = new QActionGroup(this);
    languages_->setExclusive(true);
    QAction* german = menu->addAction(QStringLiteral("Deutsch"), this, [this] { SetLanguage("DEUTSCH"); });
    german->setObjectName("LangGerman");
    QAction* english = menu->addAction(QStringLiteral("English"), this, [this] { SetLanguage("ENGLISH"); });
    english->setObjectName("LangEnglish");
    // German goes into the group before English: Refresh picks the entry to check by position, 0
    // for German and 1 for English.
    for (QAction* a : {german, english}) {
        a->setCheckable(true);
        languages_->addAction(a);
    }
    menu->addSeparator();
    QAction* newInstance = menu->addAction(QStringLiteral("New Instance"));
    newInstance->setObjectName("NewInstance");
    // The window only passes the wish on as a signal; whoever owns the window has to connect to
    // it.
    connect(newInstance, &QAction::triggered, this, [this] { emit newInstanceRequested(); });

    log_ = new LogWindow(this);
    // Connected after the widgets exist. Adding the first tab already changes the current index,
    // and a handler connected by then would run Refresh on widgets that are not built yet.
    connect(tabs_, &QTabWidget::currentChanged, this, [this](int index) {
        state_.TabChanged(shell::MainTab(index));
        Refresh();
        ShowStatus("StatusBar", "Waiting");
    });
    SetTitle(this, platform::kVersionText);
    setWindowTitle(QStringLiteral("Tempograf - ") + QString::fromUtf8(platform::kVersionText));
}

// Stops whatever still works for this window, in an order that matters: the activation window
// first, then the run, then the speed index. The members and the child windows are still alive in
// this body, so the threads must have ended before it returns.
MainWindow::~MainWindow()
{
    if (activationWindow_) {
        activationWindow_->disconnect(this); // its hiding must not show this window any more
        activationWindow_.reset();
    }
    if (worker_) {
        // The run reads the log's abort flag, so it is set before waiting; otherwise the wait
        // would last as long as the whole run. The log is a child of this window and is destroyed
        // only after this body.
        log_->Abort();
        worker_->wait();
    }
    if (speedIndex_)
        speedIndex_->wait(); // at most the tool's time limit
}

// Makes a check box bound to one option. Without twin it takes the object name from the option's
// table entry; a twin is a further box for the same option on another tab, with its own name. A
// null caption means the caption from the table. The box is entered in boxes_, through which
// Refresh gives the boxes of one option the same check mark and the same enabled state.
QCheckBox* MainWindow::OptionBox(QWidget* parent, common::Option option, const char* twin, const char* caption)
{
    const common::OptionSpec& spec = common::Spec(option);
    auto* box = new QCheckBox(parent);
    box->setObjectName(QString::fromLatin1(twin ? twin : spec.control));
    // Twins copy the first box's text; the Clean tab's library box has a text of its own.
    const char* key = twin && std::string(twin) == "LibButClean" ? twin : spec.control;
    SetText(box, twin ? twin : spec.control, QString::fromUtf8(caption ? caption : spec.caption), key);
    // boxes_ has to keep several entries under one option, or the twins would drop out of Refresh.
    boxes_.emplace(option, box);
    // toggled also comes when the program calls setChecked, unlike clicked. The refreshing_ test
    // keeps Refresh from being taken for a user's click, which would change the state again and
    // could open a notice.
    connect(box, &QCheckBox::toggled, this, [this, option](bool on) {
        if (!refreshing_)
            OptionToggled(option, on);
    });
    return box;
}

QPushButton* MainWindow::Button(QWidget* parent, const char* name, const char* english)
{
    auto* b = new QPushButton(parent);
    SetText(b, name, QString::fromUtf8(english));
    return b;
}

// Puts a page's bold run button and a guide button in one row and ends the page with a stretch, so
// it must be called after the page's other widgets are in the layout. The guide button is
// connected here; the run button is returned unconnected and the caller ties it to its action.
QPushButton* MainWindow::RunButtonRow(QWidget* page, QBoxLayout* layout, const char* name, const char* english,
                                      const char* guideName)
{
    auto* row = new QHBoxLayout;
    QPushButton* run = Button(page, name, english);
    QFont big = run->font();
    big.setBold(true);
    run->setFont(big);
    QPushButton* guide = Button(page, guideName, "User Guide");
    // The guide buttons need different object names, such as GuideBut2 and GuideBut3, yet share
    // one text key.
    guide->setProperty("tgKey", "GuideBut");
    connect(guide, &QPushButton::clicked, this, &MainWindow::OpenUserGuide);
    row->addWidget(run, 2);
    row->addStretch(1);
    row->addWidget(guide, 1);
    layout->addLayout(row);
    layout->addStretch();
    return run;
}

// Makes a read-only line edit and its label but places neither: the caller puts both into its
// layout. The label comes back through the last parameter, which may be null if the caller does
// not need it.
QLineEdit* MainWindow::Field(QWidget* parent, const char* labelName, const char* labelText, const char* fieldName,
                             QLabel** label)
{
    auto* l = new QLabel(parent);
    SetText(l, labelName, QString::fromUtf8(labelText));
    auto* f = new QLineEdit(parent);
    f->setObjectName(QString::fromLatin1(fieldName));
    f->setReadOnly(true);
    if (label)
        *label = l;
    return f;
}

// Lays the page out as a two-column grid: heading in row 0, option boxes from row 1, then the
// activation group and the buttons across both columns. Hints are attached at the end, because
// they look the boxes up in boxes_ and use the result without a check.
QWidget* MainWindow::BuildProfilingTab()
{
    using O = common::Option;
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    auto* lab = new QLabel(page);
    SetText(lab, "LabProf1", "Options for instrumentation and measurement:");
    QFont bold = lab->font();
    bold.setBold(true);
    lab->setFont(bold);
    grid->addWidget(lab, 0, 0, 1, 2);
    const O left[] = {O::Threads,   O::MainThreadOnly,     O::LocalRoutines, O::UnitSections,
                      O::Assembler, O::PermitOptimization, O::Minimax,       O::Backup};
    const O right[] = {O::CallGraph,   O::CallingContexts, O::Inherited, O::Deactivate,    O::DeactivateAndDelete,
                       O::LibraryPath, O::SeveralPrograms, O::Packages,  O::WriteProtected};
    // Both columns start at row 1. The left one has 8 boxes and ends in row 8, the right one has 9
    // and ends in row 9, which leaves row at 10 for the activation group. The count carries on
    // from the right column, so that one must stay at least as long as the left.
    int row = 1;
    for (O o : left)
        grid->addWidget(OptionBox(page, o), row++, 0);
    row = 1;
    for (O o : right)
        grid->addWidget(OptionBox(page, o), row++, 1);
    // The deactivation companion sits indented under its option.
    boxes_.find(O::DeactivateAndDelete)->second->setContentsMargins(20, 0, 0, 0);
    boxes_.find(O::MainThreadOnly)->second->setContentsMargins(20, 0, 0, 0);

    auto* activation = new QGroupBox(page);
    SetText(activation, "LabAom", "Activation of measurement");
    auto* al = new QVBoxLayout(activation);
    auto* group = new QButtonGroup(this);
    // The table has to hold the values 0, 1 and 2, since the hints at the end of this method fetch
    // the buttons by these numbers. The captions are missing here because Refresh takes them from
    // the state.
    for (const common::ActivationSpec& a : common::ActivationTable()) {
        auto* r = new QRadioButton(activation);
        r->setObjectName(QString::fromLatin1(a.control));
        activation_[a.value] = r;
        // The button's id in the group is the activation value itself, so the click handler can
        // hand the id to the state unchanged.
        group->addButton(r, a.value);
        al->addWidget(r);
    }
    // idClicked comes from a user's click and not from setChecked, so this handler needs no
    // refreshing_ test.
    connect(group, &QButtonGroup::idClicked, this, [this](int value) {
        state_.ActivationClicked(value);
        Refresh();
    });
    auto* online = new QHBoxLayout;
    online->addWidget(OptionBox(activation, O::NoOnlineWindow));
    online->addWidget(OptionBox(activation, O::OnTop));
    al->addLayout(online);
    grid->addWidget(activation, row++, 0, 1, 2);

    auto* buttons = new QHBoxLayout;
    instrumentBut_ = Button(page, "PreparePro", "Instrument");
    QFont big = instrumentBut_->font();
    big.setBold(true);
    instrumentBut_->setFont(big);
    eventsBut_ = Button(page, "Events", "Select activating methods only");
    auto* help = Button(page, "HelpBut", "First Steps");
    auto* guide = Button(page, "GuideBut1", "User Guide");
    guide->setProperty("tgKey", "GuideBut");
    SetHint(eventsBut_, "Events", {"Define activating methodss"});
    SetHint(help, "HelpBut", {"Short instruction showing how to profile"});
    SetHint(guide, "GuideBut", {"Open user guide with", "the PDF viewer"});
    buttons->addWidget(instrumentBut_, 2);
    buttons->addWidget(eventsBut_, 2);
    buttons->addWidget(help, 1);
    buttons->addWidget(guide, 1);
    grid->addLayout(buttons, row++, 0, 1, 2);
    // After the button row, row is 12; this empty row takes the spare height and keeps the rows
    // above together.
    grid->setRowStretch(row, 1);
    connect(instrumentBut_, &QPushButton::clicked, this, &MainWindow::Instrument);
    connect(eventsBut_, &QPushButton::clicked, this, &MainWindow::OpenActivationMethods);
    connect(help, &QPushButton::clicked, this, [this] { ShowNotice(NoticeKind::FirstSteps, false); });
    connect(guide, &QPushButton::clicked, this, &MainWindow::OpenUserGuide);

    // At this point boxes_ holds just this page's boxes, so find gives the box meant. Once the
    // other tabs have added their twins, the same lookup would have several candidates; this page
    // must therefore be built first.
    SetHint(boxes_.find(O::Threads)->second, "ThreadBut", {"Activates thread sensitive", "execution time counting"});
    SetHint(boxes_.find(O::MainThreadOnly)->second, "MainThreadBut", {"Measured times of the", "main thread only"});
    // C2 B5 is the micro sign in UTF-8. The hex escape ends there because the S after it is not a
    // hex digit; a letter from A to F in that place would be read as part of the escape.
    SetHint(boxes_.find(O::Deactivate)->second, "DeactBut",
            {"No future measurement for methods with", "runtime less 1 \xC2\xB5S at end of program.",
             "(Not available in connection with Call Graph)"});
    SetHint(boxes_.find(O::DeactivateAndDelete)->second, "DeactDelBut",
            {"Deletes their code for measurement when re-instrumenting"});
    boxes_.find(O::DeactivateAndDelete)->second->setProperty("tgHintKey", "DeactDelBut1");
    SetHint(boxes_.find(O::Inherited)->second, "InhBut",
            {"Count the time of inherited procedures", "for the calling procedure",
             "(Not available in connection with Call Graph)"});
    SetHint(boxes_.find(O::CallGraph)->second, "GenerateBut",
            {"Generating call graph data increases overhead !", "(Not available in connection with the two options:",
             " Count inherited for caller and Deactivate", " methods consuming less than ... )"});
    SetHint(boxes_.find(O::CallingContexts)->second, "ContextBut",
            {"Records every call path with its calls and times", "for flame graphs (increases overhead)"});
    SetHint(boxes_.find(O::UnitSections)->second, "IniBut", {"Process Unit Initialization and Finalization"});
    SetHint(boxes_.find(O::LocalRoutines)->second, "LocalBut", {"Measure local procedures too"});
    SetHint(boxes_.find(O::Assembler)->second, "AssemblerBut",
            {"Insert profiler statements into", "assembler procedures too"});
    SetHint(boxes_.find(O::LibraryPath)->second, "LibBut", {"Measure procedures in libraries too", "(user parts only)"});
    SetHint(boxes_.find(O::Minimax)->second, "MinMaxRTBut",
            {"Evaluate minimum and maximum", "runtimes additionally to average times",
             "(Increases measurement overhead)"});
    SetHint(boxes_.find(O::SeveralPrograms)->second, "AllDPRBut",
            {"Check to profile a program + n DLL'S", "or to profile more then 1 DLL"});
    SetHint(boxes_.find(O::Packages)->second, "PackBut", {"Support packages", "(instrument DPK files)"});
    SetHint(boxes_.find(O::Backup)->second, "BackUpBut",
            {"Additionally copy result files to files which", "contain user name, date and time in their file name."});
    SetHint(boxes_.find(O::PermitOptimization)->second, "PermOptBut",
            {"Permits Delphi code optimization.", "Warning:", "Reduced measurement accuracy !!!",
             "Also it could cause compiling problem", "with some Delphi versions."});
    SetHint(activation_[1], "AutoBut", {"Measurement starts at program start"});
    SetHint(activation_[2], "EventBut", {"Measurement starts with", "all selected methods"});
    SetHint(activation_[0], "APIBut",
            {"Activated by API-calls inserted", "into source code by user and", "by online operation window"});
    return page;
}

// Most options here are twins of boxes on the profiling page, so a click on either side shows on
// both after Refresh. The trace option has its only box here.
QWidget* MainWindow::BuildPostMortemTab()
{
    using O = common::Option;
    auto* page = new QWidget;
    auto* l = new QVBoxLayout(page);
    auto* lab = new QLabel(page);
    SetText(lab, "LabPM1", "Post mortem review: the routines keep a call stack per thread;");
    auto* lab2 = new QLabel(page);
    SetText(lab2, "LabPM2", "a program that dies from an exception reports the active routines.");
    l->addWidget(lab);
    l->addWidget(lab2);
    // The twin shares the option but gets a hint under its own name, as its hint text differs from
    // that of the profiling page.
    QCheckBox* threads = OptionBox(page, O::Threads, "ThreadButP");
    SetHint(threads, "ThreadButP", {"Activates thread sensitive", "post mortem review"});
    l->addWidget(threads);
    // The caption passed is the English text; the key stays that of the option's first box, so a
    // twin does not need a translation of its own.
    l->addWidget(OptionBox(page, O::LocalRoutines, "LocalButPMR", "Local Procedures"));
    l->addWidget(OptionBox(page, O::WriteProtected, "PMRProtect", "Process write protected source files"));
    l->addWidget(OptionBox(page, O::LibraryPath, "LibButPMR"));
    l->addWidget(OptionBox(page, O::SeveralPrograms, "AllDPRButPMR"));
    l->addWidget(OptionBox(page, O::Trace));
    postMortemBut_ = RunButtonRow(page, l, "PreparePomo", "Instrument", "GuideBut2");
    connect(postMortemBut_, &QPushButton::clicked, this, &MainWindow::InstrumentPostMortem);
    return page;
}

// The first three boxes are twins of options on the profiling page; the three delete options have
// their only boxes here.
QWidget* MainWindow::BuildCleanTab()
{
    using O = common::Option;
    auto* page = new QWidget;
    auto* l = new QVBoxLayout(page);
    auto* lab = new QLabel(page);
    SetText(lab, "LabClean", "Removes every inserted statement from the sources:");
    l->addWidget(lab);
    l->addWidget(OptionBox(page, O::WriteProtected, "CleanProtect", "Process write protected source files"));
    // This twin is the exception that OptionBox knows by name: it uses its own text key, because
    // its wording differs from the first box.
    l->addWidget(OptionBox(page, O::LibraryPath, "LibButClean", "Process Library path"));
    l->addWidget(OptionBox(page, O::SeveralPrograms, "AllDPRButClean"));
    l->addWidget(OptionBox(page, O::DeleteResults));
    l->addWidget(OptionBox(page, O::DeleteHistory));
    l->addWidget(OptionBox(page, O::DeleteSystemFiles));
    cleanBut_ = RunButtonRow(page, l, "InVaccinate", "Run", "GuideBut3");
    connect(cleanBut_, &QPushButton::clicked, this, &MainWindow::Clean);
    return page;
}

// Puts a ViewTab above the run button row. The ViewTab does not know the project, so this window
// answers its request for the history dialog.
QWidget* MainWindow::BuildViewTab()
{
    auto* page = new QWidget;
    auto* l = new QVBoxLayout(page);
    auto* lab = new QLabel(page);
    SetText(lab, "LabView", "Loads the results of the testee's last run and shows them:");
    l->addWidget(lab);
    viewTab_ = new ViewTab(page);
    l->addWidget(viewTab_);
    // The directory is read from the state when the signal comes, not now: no project is loaded
    // yet, and it can change later.
    connect(viewTab_, &ViewTab::historyDialogRequested, this,
            [this] { viewTab_->SelectHistory(Q(state_.Project().exeDir)); });
    viewBut_ = RunButtonRow(page, l, "ViewIt", "Load and View", "GuideBut4");
    SetHint(viewBut_, "ViewIt", {"Load the result file and show the results"});
    connect(viewBut_, &QPushButton::clicked, this, &MainWindow::LoadAndView);
    return page;
}

// Plain text from the version constant and one translated line; no widget is kept in a member, as
// Refresh has nothing to change here.
QWidget* MainWindow::BuildInfoTab()
{
    auto* page = new QWidget;
    auto* l = new QVBoxLayout(page);
    auto* title = new QLabel(QStringLiteral("Tempograf ") + QString::fromUtf8(platform::kVersionText), page);
    title->setObjectName("InfoTitle");
    QFont f = title->font();
    f.setPointSize(f.pointSize() + 6);
    f.setBold(true);
    title->setFont(f);
    auto* text = new QLabel(page);
    SetText(text, "InfoText1", "Execution-time profiler for Object Pascal programs (Delphi and Free Pascal).");
    l->addWidget(title);
    l->addWidget(text);
    l->addStretch();
    return page;
}

// Builds the top row: IDE list, platform, class library, build configuration and the user
// configuration's name. The widgets that depend on the state are kept in members for Refresh; the
// list itself stays empty until then.
QLayout* MainWindow::BuildIdeRow(QWidget* area)
{
    auto* top = new QHBoxLayout;
    ides_ = new QComboBox(area);
    ides_->setObjectName("SelectVersion");
    ides_->setMinimumWidth(150);
    // activated comes from a user's choice, not from setCurrentIndex or a refill, so Refresh can
    // rebuild the list without running this handler.
    connect(ides_, &QComboBox::activated, this, [this](int index) {
        state_.IdeChanged(std::size_t(index));
        Refresh();
    });
    top->addWidget(ides_);
    top->addWidget(BuildPlatformGroup(area));
    top->addWidget(BuildClassLibraryGroup(area));
    top->addWidget(BuildConfigGroup(area));
    auto* userLab = new QLabel(area);
    // Kept because Refresh hides the label together with its field when build modes are offered.
    userLab_ = userLab;
    SetText(userLab, "UserLab", "User configuration:");
    userEdit_ = new QLineEdit(area);
    userEdit_->setObjectName("UserEdit");
    userEdit_->setEnabled(false);
    userEdit_->setMinimumWidth(100);
    // editingFinished comes on Enter and on loss of focus. Just a text that differs from the
    // stored one, with the User configuration chosen, counts as a change; otherwise leaving the
    // field would run the configuration change and perhaps its message for nothing.
    connect(userEdit_, &QLineEdit::editingFinished, this, [this] {
        if (state_.Project().config == project::BuildConfig::User &&
            userEdit_->text().toStdString() != state_.Project().userConfig)
            BuildConfigClicked(project::BuildConfig::User);
    });
    top->addWidget(userLab);
    top->addWidget(userEdit_);
    return top;
}

// Two radio buttons for the target platform. Radio buttons with the same parent exclude each
// other, so the group box of their own keeps them apart from the class library and configuration
// buttons beside them.
QGroupBox* MainWindow::BuildPlatformGroup(QWidget* area)
{
    platformGroup_ = new QGroupBox(area);
    SetText(platformGroup_, "PlatBut", "Windows");
    auto* pl = new QHBoxLayout(platformGroup_);
    auto* p32 = new QRadioButton(QStringLiteral("32"), platformGroup_);
    p32->setObjectName("Plat32");
    p32->setChecked(true);
    pl->addWidget(p32);
    auto* p64 = new QRadioButton(QStringLiteral("64"), platformGroup_);
    p64->setObjectName("Plat64");
    pl->addWidget(p64);
    for (QRadioButton* r : {p32, p64}) {
        // The handler tells the two apart by object name, and Refresh finds them by the same
        // names: a renamed Plat64 would be taken for 32 bits. clicked is used because it does not
        // come from the setChecked in Refresh.
        connect(r, &QRadioButton::clicked, this, [this, r] {
            state_.PlatformChanged(r->objectName() == QLatin1String("Plat64") ? project::TargetPlatform::Win64
                                                                              : project::TargetPlatform::Win32);
            Refresh();
        });
    }

    return platformGroup_;
}

// Both captions are provisional; Refresh replaces them with the library names that the state
// gives. The handlers therefore pass a position, 0 or 1, and not a name.
QGroupBox* MainWindow::BuildClassLibraryGroup(QWidget* area)
{
    auto* rtl = new QGroupBox(area);
    SetText(rtl, "RTLBut", " Class Library ");
    auto* rl = new QHBoxLayout(rtl);
    vclBut_ = new QRadioButton(QStringLiteral("VCL"), rtl);
    vclBut_->setObjectName("RTLVcl");
    secondBut_ = new QRadioButton(QStringLiteral("- - -"), rtl);
    secondBut_->setObjectName("RTLSecond");
    rl->addWidget(vclBut_);
    rl->addWidget(secondBut_);
    connect(vclBut_, &QRadioButton::clicked, this, [this] {
        state_.ClassLibraryClicked(0);
        Refresh();
    });
    connect(secondBut_, &QRadioButton::clicked, this, [this] {
        state_.ClassLibraryClicked(1);
        Refresh();
    });

    return rtl;
}

// Holds two ways to choose a configuration in one box: three radio buttons and a list of build
// modes. Refresh shows one and hides the other.
QGroupBox* MainWindow::BuildConfigGroup(QWidget* area)
{
    configGroup_ = new QGroupBox(area);
    SetText(configGroup_, "ConfigBut", "Build configuration");
    auto* cl = new QHBoxLayout(configGroup_);
    for (const char* c : {"Debug", "Release", "User"}) {
        auto* r = new QRadioButton(configGroup_);
        // Gives ConfigDebug, ConfigRelease and ConfigUser. Refresh looks the buttons up by these
        // names and hides or shows them without a null check, so the two places must agree.
        const std::string name = std::string("Config") + c;
        SetText(r, name.c_str(), QString::fromLatin1(c));
        cl->addWidget(r);
        // The first letter is enough, since D, R and U differ; a further name starting with one of
        // them would need a longer comparison.
        const project::BuildConfig config = c[0] == 'D'   ? project::BuildConfig::Debug
                                            : c[0] == 'R' ? project::BuildConfig::Release
                                                          : project::BuildConfig::User;
        // config is captured by value, as each pass of the loop has its own and the button
        // outlives it.
        connect(r, &QRadioButton::clicked, this, [this, config] { BuildConfigClicked(config); });
    }
    // A Lazarus project offers its build modes here instead.
    buildModes_ = new QComboBox(configGroup_);
    buildModes_->setObjectName("BuildModes");
    buildModes_->setVisible(false);
    cl->addWidget(buildModes_);
    connect(buildModes_, &QComboBox::activated, this, [this](int index) {
        // The mode is passed by its text, not by its position. The result tells whether the
        // directory-change message is due; it is shown after Refresh, so the fields behind it are
        // already the new ones. Its CR line ends become LF for the message box.
        const bool warn = state_.BuildModeChosen(buildModes_->itemText(index).toStdString());
        Refresh();
        if (warn)
            ShowMessageBox(this, Q(project::kDirectoryChangeMessage).replace(QLatin1Char('\r'), QLatin1Char('\n')), 1, 0);
    });
    return configGroup_;
}

// Fills the grid from row 1, since row 0 belongs to the IDE row, and returns the first free row.
// The project takes row 1 and the six fields rows 2 to 7, so the result is 8.
int MainWindow::AddProjectFields(QWidget* area, QGridLayout* grid)
{
    selectBut_ = Button(area, "SelButton", "Select project");
    projectLabel_ = new QLabel(area);
    SetText(projectLabel_, "LabPath", "Project:");
    projectField_ = new QLineEdit(area);
    projectField_->setObjectName("LabProject");
    projectField_->setReadOnly(true);
    grid->addWidget(projectLabel_, 1, 0);
    grid->addWidget(projectField_, 1, 1);
    grid->addWidget(selectBut_, 1, 2);
    connect(selectBut_, &QPushButton::clicked, this, &MainWindow::SelectProjectClicked);

    // One table row describes a label, its field and the member that is to receive the field;
    // target points at that member, so the loop can fill six members with the same code.
    struct F {
        const char* label;
        const char* text;
        const char* field;
        QLineEdit** target;
    };
    const F fields[] = {
        {"DefLabel", "Defined compiler symbols:", "AlleDefinitionen", &symbols_},
        {"OptLabel", "Activated compiler switches:", "AlleOptionen", &switches_},
        {"ExeLabel", "EXE-/DLL-output directory:", "ExeAusgabe", &outputDir_},
        {"PathLabel", "DPR-dir.+units search path:", "Suchpfad", &searchPath_},
        {"LibLabel", "User part of library path:", "LibPfad", &libraryPath_},
        {"ExLabel", "Excluded directories :", "ExPfad", &excluded_},
    };
    int row = 2;
    for (const F& f : fields) {
        QLabel* label = nullptr;
        *f.target = Field(area, f.label, f.text, f.field, &label);
        // The order of this list matters: RefreshFreePascalTexts takes its first four labels to be
        // the ones with the "Save all" hint.
        fieldLabels_.push_back(label);
        grid->addWidget(label, row, 0);
        grid->addWidget(*f.target, row, 1, 1, 2);
        // Rows 2 to 5 are the symbols, switches, output directory and search path. The library
        // path and the excluded directories in rows 6 and 7 do not get this hint.
        if (row < 6)
            SetHint(label, "DefLab", {"Use Delphi's ' Save all ' to update these parameters:"});
        ++row;
    }
    SetHint(symbols_, "AlleDefinitionen", {"Defined symbols for conditional", "compilation (from project file)"});
    SetHint(switches_, "AlleOptionen", {"Checked options (from project file)"});
    SetHint(outputDir_, "ExeAusgabe", {"Output directory for Delphi and", "Tempograf (from project file)"});
    SetHint(searchPath_, "Suchpfad", {"DPR-directory + Search path (from project file)"});
    SetHint(libraryPath_, "Libpfad",
            {"Library path (from Delphi environment options)", "- exclusive Delphi directories"});
    SetHint(excluded_, "ExPfad", {"Click to exclude directories from profiling"});
    // The field is read-only, so a click in it is caught by eventFilter and used to open the
    // exclusions. The filter can be installed only after the loop has created the field.
    excluded_->installEventFilter(this);

    return row;
}

// This option concerns instrumenting and cleaning alike, so its box stands in the common area and
// needs no twins on the tabs.
QLayout* MainWindow::BuildKeepTimesRow(QWidget* area)
{
    auto* keep = new QHBoxLayout;
    QCheckBox* keepBox = OptionBox(area, common::Option::KeepFileTimes);
    SetHint(keepBox, "KeepTimeBut",
            {"Change the time stamp by 2 seconds only", "Adds 2 seconds when instrumenring and",
             "subtracts 2 seconds when cleaning"});
    auto* keepLab = new QLabel(area);
    SetText(keepLab, "KeepAttriLab", "archive attributes");
    keep->addWidget(keepBox);
    keep->addWidget(keepLab);
    keep->addStretch();

    return keep;
}

// Creates the warning labels without text on the left and the fixed notice on the right. Refresh
// fills the labels and switches them on and off.
QLayout* MainWindow::BuildWarningsRow(QWidget* area)
{
    auto* bottom = new QHBoxLayout;
    auto* warnBox = new QVBoxLayout;
    warnLab_ = new QLabel(area);
    SetText(warnLab_, "WarnLab", "Warnings :");
    QFont bold = warnLab_->font();
    bold.setBold(true);
    warnLab_->setFont(bold);
    warnBox->addWidget(warnLab_);
    // These names are the keys by which Refresh finds a label for each warning of the state. A
    // control name missing here would give a null label there, so a new warning needs its name in
    // this list too.
    for (const char* name : {"NoSelect", "NoDof1", "NoExeDir", "NoPro1", "NoPro3", "UnknownLab"}) {
        auto* w = new QLabel(area);
        w->setObjectName(QString::fromLatin1(name));
        viewer::ui::SetReadableTextColour(w, Qt::red);
        warnings_[name] = w;
        warnBox->addWidget(w);
    }
    warnBox->addStretch();
    bottom->addLayout(warnBox, 1);
    auto* notice = new QVBoxLayout;
    const char* hints[][2] = {{"LabHi1", "Files in Delphi directories (except"},
                              {"LabHi2", "samples) and in the Windows directory"},
                              {"LabHi3", "will not be processed !!!"}};
    for (auto& h : hints) {
        auto* l = new QLabel(area);
        SetText(l, h[0], QString::fromUtf8(h[1]));
        l->setFont(bold);
        notice_.push_back(l);
        notice->addWidget(l);
    }
    notice->addStretch();
    bottom->addLayout(notice);
    return bottom;
}

// Stacks the parts that stay the same on every tab in a three-column grid: IDE row in row 0,
// project and fields in rows 1 to 7, file times in row 8, warnings in row 9. AddProjectFields
// returns the row to go on with, so a field added there moves the rest down by itself.
QWidget* MainWindow::BuildCommonArea()
{
    auto* area = new QWidget;
    auto* grid = new QGridLayout(area);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addLayout(BuildIdeRow(area), 0, 0, 1, 3);
    int row = AddProjectFields(area, grid);
    grid->addLayout(BuildKeepTimesRow(area), row++, 0, 1, 3);
    grid->addLayout(BuildWarningsRow(area), row++, 0, 1, 3);
    // Only the middle column with the fields grows; labels and the select button keep their width.
    grid->setColumnStretch(1, 1);
    return area;
}

// Turns a press on the excluded directories into the command behind that field. Returning true
// ends the event there, so the line edit does not handle the press as well. While Refresh has the
// field disabled, without a project or during a run, the press has no effect here.
bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == excluded_ && event->type() == QEvent::MouseButtonPress && excluded_->isEnabled()) {
        ExcludeClicked();
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

// To be called once the constructor is done. The order counts: the state is set up first, because
// the view tab asks it for the project, then the texts are put in, and the window is fitted last,
// since its size depends on the finished texts.
void MainWindow::StartUp(std::vector<project::IdeListEntry> ides, int ideNumber, const std::string& programFile)
{
    state_.StartUp(std::move(ides), ideNumber, programFile);
    viewTab_->StartUp();
    viewTab_->ProjectSelected(state_.Project().projectFilePath);
    Relabel();
    Refresh();
    FitToScreen();
}

// Computes the size at which nothing needs to scroll, from size hints alone, so it also works
// before the window is shown.
QSize MainWindow::ContentSize() const
{
    // All of the tabs and the common area; the scroll area alone would ask for a fixed fraction
    // of that. The width is the classic window's 696 unless the texts need more.
    constexpr int kClassicWidth = 696;
    // Found by the object name set in the constructor, and used without a null check.
    auto* scroll = findChild<QScrollArea*>("MainScroll");
    // What the window holds beside the scrolled content: menu, progress and status bars, margins.
    const QLayout* outer = centralWidget()->layout();
    const QMargins m = outer->contentsMargins();
    // The layout holds two items, the scroll area and the progress bar, so its spacing counts
    // once.
    const int aroundHeight = menuBar()->sizeHint().height() + statusBar()->sizeHint().height() +
                             progress_->sizeHint().height() + m.top() + m.bottom() + outer->spacing();
    // Room for a vertical scroll bar is included; otherwise its appearance would narrow the view
    // and bring up a horizontal one too.
    const int aroundWidth = m.left() + m.right() + style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // For example, a content of 640 with 34 around it gives 674, so 696 is used; a content of 700
    // gives 734.
    const int width = std::max(kClassicWidth, scroll->widget()->minimumSizeHint().width() + aroundWidth);
    return QSize(width, scroll->widget()->sizeHint().height() + aroundHeight);
}

// Works in two steps: the computed size first, then, if the window is visible, a correction from
// the real heights. A hidden window gets the first step only, which is why showEvent fits it
// again.
void MainWindow::ResizeToContent()
{
    resize(ContentSize());
    // The bars' real heights are known once the layout has placed them in the shown window: what
    // the scroll area still lacks is added.
    if (!isVisible())
        return;
    // Carries out the pending layout at once; without it the viewport height below would be that
    // from before the resize.
    layout()->activate();
    auto* scroll = findChild<QScrollArea*>("MainScroll");
    // With a content height of 800 and a viewport of 780 the window grows by 20. A negative result
    // means there is room to spare and changes nothing.
    const int missing = scroll->widget()->sizeHint().height() - scroll->viewport()->height();
    if (missing > 0)
        resize(width(), height() + missing);
}

void MainWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Only the first showing fits the window. Later ones, such as after hiding and showing again,
    // keep the size and place the user gave it.
    if (!fittedShown_) {
        fittedShown_ = true;
        FitToScreen();
    }
}

void MainWindow::FitToScreen()
{
    // Centred, as much of the content as the screen has room for; the rest scrolls.
    ResizeToContent();
    // size() is read after the resize, so the window is centred by its new size.
    viewer::ui::CentreOnScreen(this, size());
}

// The member hides the free function of the same name, hence the ui:: before the call. Refresh has
// to follow, because captions that depend on the state, such as the project label and the
// instrument button, come from there.
void MainWindow::Relabel()
{
    ui::Relabel(this, "MainForm");
    Refresh();
}

// A change of index emits currentChanged, so the handler from the constructor informs the state
// and refreshes. If the tab is already in front, nothing happens.
void MainWindow::ShowTab(shell::MainTab tab) { tabs_->setCurrentIndex(int(tab)); }

QString MainWindow::StatusText() const { return status_->text(); }

// Copies the state into the window's widgets and leaves the state as it is. The handlers call it
// after each change, since one choice may alter or lock other options, so it rewrites everything
// instead of finding out what changed.
void MainWindow::Refresh()
{
    // Makes the option boxes ignore the toggled signals that setChecked sends below. It is reset
    // in the last line, so a return added in between would leave the boxes without effect.
    refreshing_ = true;
    const common::OptionValues& o = state_.Options();
    for (auto& [option, box] : boxes_) {
        box->setChecked(common::Get(o, option));
        box->setEnabled(state_.Enabled(option) && !RunActive());
    }
    for (auto& [value, radio] : activation_) {
        // In an exclusive group setChecked(false) does not clear the checked button; the change
        // happens when true reaches the new one, which clears the old. The order of the loop
        // therefore does not matter.
        radio->setChecked(o.activation == value);
        radio->setText(Q(state_.ActivationCaption(value)));
    }
    const int n = state_.IdeNumber();
    QStringList ideTexts;
    for (const std::string& t : state_.IdeBoxTexts())
        ideTexts << Q(t);
    QStringList shown;
    for (int i = 0; i < ides_->count(); ++i)
        shown << ides_->itemText(i);
    // The list is rebuilt only when its texts differ, so an unchanged one is left alone. The
    // current index is set afterwards in either case, because clear loses it.
    if (shown != ideTexts) {
        ides_->clear();
        ides_->addItems(ideTexts);
    }
    ides_->setCurrentIndex(int(state_.IdeBoxIndex()));
    ides_->setEnabled(state_.IdeBoxEnabled());
    platformGroup_->setVisible(state_.PlatformShown());
    configGroup_->setEnabled(state_.BuildConfigEnabled());
    // A Free Pascal project without build modes, such as a lone program, keeps the radio buttons.
    const bool modes = state_.FreePascal() && !state_.BuildModes().empty();
    for (const char* c : {"ConfigDebug", "ConfigRelease", "ConfigUser"})
        configGroup_->findChild<QRadioButton*>(QString::fromLatin1(c))->setVisible(!modes);
    buildModes_->setVisible(modes);
    userLab_->setVisible(!modes);
    userEdit_->setVisible(!modes);
    if (modes) {
        QStringList names;
        for (const std::string& m : state_.BuildModes())
            names << Q(m);
        QStringList listed;
        for (int i = 0; i < buildModes_->count(); ++i)
            listed << buildModes_->itemText(i);
        if (listed != names) {
            buildModes_->clear();
            buildModes_->addItems(names);
        }
        // If the project's mode is not in the list, indexOf gives -1 and the box shows no
        // selection.
        buildModes_->setCurrentIndex(int(names.indexOf(Q(state_.Project().buildMode))));
    }
    vclBut_->setText(Q(state_.FirstLibraryName()));
    secondBut_->setText(Q(state_.SecondLibraryName()));
    secondBut_->setEnabled(state_.SecondLibraryEnabled());
    // These two exclude each other like the activation buttons: from VCL to the second library,
    // the first line has no effect and the second line moves the mark.
    vclBut_->setChecked(o.library == common::ClassLibrary::Vcl);
    secondBut_->setChecked(o.library != common::ClassLibrary::Vcl);
    // Any configuration other than Release and User is shown as Debug.
    if (auto* r = configGroup_->findChild<QRadioButton*>(
            state_.Project().config == project::BuildConfig::Release ? "ConfigRelease"
            : state_.Project().config == project::BuildConfig::User  ? "ConfigUser"
                                                                     : "ConfigDebug"))
        r->setChecked(true);
    if (auto* r = platformGroup_->findChild<QRadioButton*>(
            state_.Project().platform == project::TargetPlatform::Win64 ? "Plat64" : "Plat32"))
        r->setChecked(true);
    const bool user = state_.Project().config == project::BuildConfig::User;
    // Needs both the User configuration and an IDE number of at least 10; with number 9 the field
    // stays locked even under User.
    userEdit_->setEnabled(user && n >= 10);
    // While the user is typing, the field is left alone; a refresh in the middle would replace the
    // unfinished text with the stored one.
    if (!userEdit_->hasFocus() && userEdit_->text().toStdString() != state_.Project().userConfig)
        userEdit_->setText(Q(state_.Project().userConfig));

    const project::ProjectOptions& p = state_.Project();
    projectLabel_->setText(Q(state_.ProjectLabel()));
    selectBut_->setText(Q(state_.SelectButtonCaption()));
    projectField_->setText(Q(state_.ProjectFieldText()));
    // On the view tab the field is enabled even without a project.
    projectField_->setEnabled(state_.HasProject() || state_.Tab() == shell::MainTab::View);
    // Without project fields to show, the three are emptied as well as locked, so no values of an
    // earlier project stay in sight.
    const bool fields = state_.ProjectFieldsShown();
    symbols_->setText(fields ? Q(p.definedSymbols) : QString());
    switches_->setText(fields ? Q(p.activeSwitches) : QString());
    outputDir_->setText(fields ? Q(p.outputDir) : QString());
    for (QLineEdit* e : {symbols_, switches_, outputDir_})
        e->setEnabled(fields);
    searchPath_->setText(state_.SearchPathShown() ? Q(p.projectSearchPath) : QString());
    searchPath_->setEnabled(state_.SearchPathShown());
    libraryPath_->setText(Q(p.userLibraryPath));
    libraryPath_->setEnabled(state_.LibraryPathEnabled());
    excluded_->setText(Q(p.excludeText));
    // Long symbol lists and paths are read from their start.
    for (QLineEdit* e : {projectField_, symbols_, switches_, outputDir_, searchPath_, libraryPath_, excluded_})
        e->setCursorPosition(0);
    excluded_->setEnabled(state_.HasProject() && !RunActive());

    // A warning that is off is greyed out rather than hidden, so the rows below keep their place.
    for (const shell::WarningLabel& w : state_.Warnings()) {
        QLabel* l = warnings_[w.control];
        l->setText(Q(w.text));
        l->setToolTip(Q(w.hint));
        l->setEnabled(w.on);
    }
    warnLab_->setEnabled(state_.AnyWarning());

    // During a run the buttons that start work or change the project are locked, and so is the
    // menu, whose language change would rewrite texts in the middle of it.
    const bool idle = !RunActive();
    instrumentBut_->setText(Q(state_.InstrumentCaption()));
    instrumentBut_->setEnabled(state_.RunsEnabled() && idle);
    postMortemBut_->setEnabled(state_.RunsEnabled() && idle);
    cleanBut_->setEnabled(state_.RunsEnabled() && idle);
    eventsBut_->setEnabled(state_.EventsEnabled() && idle);
    viewBut_->setEnabled(state_.ViewEnabled() && idle);
    selectBut_->setEnabled(idle);
    menuBar()->setEnabled(idle);
    languages_->actions().value(common::IsGerman() ? 0 : 1)->setChecked(true);
    // Comes after the general texts, because it adapts some of them to the kind of project.
    RefreshFreePascalTexts();
    refreshing_ = false;
}

// Chooses among three hints for the field labels: DefLab for a Delphi project, DefLabLaz for a
// Free Pascal project with an .lpi file, DefLabFpc for one without. It runs with each Refresh,
// since the next project may be of another kind.
void MainWindow::RefreshFreePascalTexts()
{
    // Delphi's and Windows' directories, DLLs and DPR files mean nothing to a Free Pascal project.
    const bool fpc = state_.FreePascal();
    ShowProjectTexts(this, fpc, "MainForm", "MainHints");
    // The fields come from the .lpi after Lazarus's "Save all"; a lone program has no project file.
    const bool lpi = state_.Project().optionFileKind == project::OptionFileKind::Lpi;
    // The limit of 4 matches the rows below 6 in AddProjectFields: symbols, switches, output
    // directory and search path. The other two labels are left out.
    for (std::size_t i = 0; i < 4 && i < fieldLabels_.size(); ++i) {
        if (!fpc)
            SetHint(fieldLabels_[i], "DefLab", {"Use Delphi's ' Save all ' to update these parameters:"});
        else if (lpi)
            SetHint(fieldLabels_[i], "DefLabLaz", {"Use Lazarus's ' Save all ' to update these parameters:"});
        else
            SetHint(fieldLabels_[i], "DefLabFpc", {"Read from the program file and fpc's defaults"});
        fieldLabels_[i]->setToolTip(Tr(fpc ? (lpi ? "DefLabLaz" : "DefLabFpc") : "DefLab",
                                       fpc ? (lpi ? "Use Lazarus's ' Save all ' to update these parameters:"
                                                  : "Read from the program file and fpc's defaults")
                                           : "Use Delphi's ' Save all ' to update these parameters:",
                                       "MainHints"));
    }
}

// Keeps the key beside the translated text, so that the same message can be looked up again in
// another language. statusKey_ holds the pointer itself, so the key must outlive the message, as a
// string literal does.
void MainWindow::ShowStatus(const char* key, const char* english)
{
    statusKey_ = key;
    statusEnglish_ = english;
    status_->setText(Tr(key, english));
}

void MainWindow::ShowStatusText(const QString& text)
{
    // A null key marks a ready-made text that cannot be looked up again in another language.
    statusKey_ = nullptr;
    status_->setText(text);
}

void MainWindow::changeEvent(QEvent* event)
{
    // Back from the IDE (after a "Save all"): the project is read again so that the fields and
    // warnings are current.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        // The first activation is skipped, as the project has only just been read then. Qt sends
        // this event whenever the active window changes, so returning from one of the program's
        // own dialogs also reads the project again.
        if (activatedOnce_ && state_.HasProject() && !RunActive()) {
            state_.Reread();
            Refresh();
        }
        activatedOnce_ = true;
    }
    QMainWindow::changeEvent(event);
}

// Called by the radio buttons and also when the user configuration's name was edited; the name is
// passed along in both cases. The fields are refreshed before the message appears, so the user
// sees the new directories behind it.
void MainWindow::BuildConfigClicked(project::BuildConfig config)
{
    const bool warn = state_.BuildConfigChanged(config, userEdit_->text().toStdString());
    Refresh();
    if (warn)
        ShowMessageBox(this, Q(project::kDirectoryChangeMessage).replace(QLatin1Char('\r'), QLatin1Char('\n')), 1, 0);
}

// Hands the click to the state, which may change or lock other options too, and shows the result
// before any notice opens. That order matters for the modal notices: they hold this method up
// until they are closed, and the boxes would show the old state meanwhile.
void MainWindow::OptionToggled(common::Option option, bool on)
{
    const shell::OptionNotice notice = state_.OptionClicked(option, on);
    Refresh();
    switch (notice) {
    case shell::OptionNotice::Library: ShowNotice(NoticeKind::Library, true); break;
    case shell::OptionNotice::MultipleProjects: ShowNotice(NoticeKind::MultipleProjects, true); break;
    case shell::OptionNotice::Packages: ShowNotice(NoticeKind::Packages, false); break;
    case shell::OptionNotice::None: break;
    }
}

// Creates the window for a kind at its first use and returns the same one afterwards; as a child
// of the main window it is deleted with it.
NoticeWindow& MainWindow::Notice(NoticeKind kind)
{
    // A reference into the map: the assignment below stores the new window there, and a missing
    // entry starts as null.
    NoticeWindow*& w = notices_[kind];
    if (!w)
        w = new NoticeWindow(kind, this);
    // Set at every call, not only on creation, because another kind of project may have been
    // selected since the last showing.
    w->SetFreePascal(state_.FreePascal());
    return *w;
}

// A modal notice returns only after the user has closed it. The other kind returns at once; raise
// brings a window forward that is already open behind others.
void MainWindow::ShowNotice(NoticeKind kind, bool modal)
{
    NoticeWindow& w = Notice(kind);
    if (modal) {
        w.exec();
    } else {
        w.show();
        w.raise();
    }
}

} // namespace ui
