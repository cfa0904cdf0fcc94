/*
 * Builds setup's window with its two pages and runs it, or renders the pages to PNG files.
 * SetupPageState is the model: the controls are filled from it once, the signal handlers write
 * each edit back, and StartInstall turns it into install options. Controls listed in the text
 * tables are built blank and get their texts by object name in ApplyTexts, so the names must match
 * the tables. Installing and uninstalling run in the GUI thread, with AppendLog processing events
 * between log lines. RunSetupProgram must choose the language and fill the state before it makes a
 * window.
 */
#include "ui/setup_window.h"

#include "common/readable_colour.h"
#include "platform/version.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFont>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "installer/install_paths.h"
#include "installer/notice_texts.h"
#include "installer/running_programs.h"
#include "platform/environment.h"
#include "platform/registry_store.h"
#include "common/language.h"

namespace setup_ui {

using setup::SetupText;

namespace {

// Reads the string as UTF-8, the encoding toStdString gives back, so paths survive the way to a
// control and back.
QString Q(const std::string& s) { return QString::fromStdString(s); }

// Returns the widget, so that creating, naming and adding it fit in one expression. ApplyTexts
// finds the widget again by this name.
template <typename W>
W* Named(W* w, const char* name)
{
    w->setObjectName(name);
    return w;
}

// Runs parallel to kIntroTexts: the same index belongs together. The loops take their length from
// this array, so a key without a text would read past the end of the other.
const char* const kIntroKeys[] = {"Intro1", "Intro2", "Intro3", "Intro4", "Intro5", "Intro6"};
const char* const kIntroTexts[] = {
    "This program will install Tempograf on your disk by processing following steps:",
    "- Create a folder with the profiler and additional files",
    "- Create two subdirectories with examples",
    "- Copy the navigation interface into the Bin directory of each Delphi checked",
    "- Enter Tempograf into the Tools menus of Delphi and Lazarus",
    "- Create an entry in the applications menu",
};

// The key serves both as the control's object name and as the key in the language files; the
// English text is handed to SetupText with it.
struct Text {
    const char* key;
    const char* english;
};
// Texts of the controls, by object name.
const Text kTexts[] = {
    {"InstallPage", "      Install Tempograf      "},
    {"UninstallPage", "      Uninstall Tempograf      "},
    {"IdeLabel", "Check all Delphi versions for which to install Tempograf, please:"},
    {"InsLabel", "Installation directory for Tempograf:"},
    {"ExaLabel", "Directory for examples:"},
    {"ExampBox", "Install example files"},
    {"ToolsBox", "Enter Tempograf into Delphi tools menu"},
    {"StartBox", "Enter Tempograf into the applications menu"},
    {"FarbeAlt", "Use classic colours"},
    {"DeutschBox", "German user interface for profiler"},
    {"LazarusBox", "Enter Tempograf into the Lazarus tools menu"},
    {"CommentLabel", "Comments:"},
    {"StartBut", "Start"},
    {"FinishBut", "End"},
    {"TourBut", "First steps to profile"},
    {"UnInstLab", "Tempograf successfully deinstalled"},
    {"UnInstBut", "Uninstall"},
    {"FinishBut2", "End"},
};

} // namespace

// Makes a box for each IDE in the state, hidden ones included, but gives only the visible ones a
// place in the grid, so hidden IDEs leave no gaps.
QGridLayout* SetupWindow::BuildIdeBoxes()
{
    auto* ideGrid = new QGridLayout;
    int shown = 0;
    for (const setup::IdeBox& b : state_.ides) {
        auto* box = Named(new QCheckBox(Q(b.ide->caption)), b.ide->box);
        box->setEnabled(b.enabled);
        // Set before the signal is connected, so the initial value does not call SetIdeChecked.
        box->setChecked(b.checked);
        box->setVisible(b.visible);
        // Copied for the handler, which outlives the loop's reference b.
        const int number = b.ide->number;
        connect(box, &QCheckBox::toggled, this, [this, number](bool on) { state_.SetIdeChecked(number, on); });
        ideBoxes_.push_back(box);
        if (b.visible) {
            // Fills columns of six from top to bottom: the eighth visible box has shown = 7 and
            // lands in row 1, column 1.
            ideGrid->addWidget(box, shown % 6, shown / 6);
            ++shown;
        }
    }
    return ideGrid;
}

// Only creates and arranges the controls and keeps pointers to those needed later. Values come
// from BindState, handlers from ConnectControls and texts from ApplyTexts.
QWidget* SetupWindow::BuildInstallPage()
{
    auto* install = Named(new QWidget, "InstallPage");
    auto* il = new QVBoxLayout(install);
    for (size_t i = 0; i < std::size(kIntroKeys); ++i)
        il->addWidget(Named(new QLabel, kIntroKeys[i]));
    il->addSpacing(6);
    il->addWidget(Named(new QLabel, "IdeLabel"));
    auto* ideGrid = BuildIdeBoxes();
    il->addLayout(ideGrid);
    il->addSpacing(6);
    // Adds a label and, below it, a path field with its "..." button. The label and button
    // pointers are optional: just the example row hands them out, because its whole row is greyed
    // when the examples box is cleared.
    auto pathRow = [&](const char* labelKey, QLineEdit*& edit, const char* editName, QLabel** label,
                       QPushButton** button) {
        auto* l = Named(new QLabel, labelKey);
        il->addWidget(l);
        auto* row = new QHBoxLayout;
        edit = Named(new QLineEdit, editName);
        auto* b = Named(new QPushButton("..."), (std::string(editName) + "Button").c_str());
        b->setFixedWidth(32);
        row->addWidget(edit);
        row->addWidget(b);
        il->addLayout(row);
        // A local copy of the pointer for the click handler, which runs long after this call has
        // ended.
        QLineEdit* e = edit;
        connect(b, &QPushButton::clicked, this, [this, e] { ChooseDirectory(e); });
        if (label)
            *label = l;
        if (button)
            *button = b;
    };
    pathRow("InsLabel", insPath_, "InsPath", nullptr, nullptr);
    pathRow("ExaLabel", exaPath_, "ExaPath", &exaLabel_, &exaButton_);
    auto* options = new QGridLayout;
    exampBox_ = Named(new QCheckBox, "ExampBox");
    toolsBox_ = Named(new QCheckBox, "ToolsBox");
    startBox_ = Named(new QCheckBox, "StartBox");
    farbeAlt_ = Named(new QCheckBox, "FarbeAlt");
    deutschBox_ = Named(new QCheckBox, "DeutschBox");
    lazarusBox_ = Named(new QCheckBox, "LazarusBox");
    options->addWidget(exampBox_, 0, 0);
    options->addWidget(toolsBox_, 1, 0);
    options->addWidget(startBox_, 2, 0);
    options->addWidget(farbeAlt_, 0, 1);
    options->addWidget(deutschBox_, 1, 1);
    options->addWidget(lazarusBox_, 2, 1);
    il->addLayout(options);
    il->addWidget(Named(new QLabel, "CommentLabel"));
    editGoingOn_ = Named(new QLineEdit, "EditGoingOn");
    editGoingOn_->setReadOnly(true);
    il->addWidget(editGoingOn_);
    auto* buttons = new QHBoxLayout;
    startBut_ = Named(new QPushButton, "StartBut");
    finishBut_ = Named(new QPushButton, "FinishBut");
    tourBut_ = Named(new QPushButton, "TourBut");
    // Stays off until StartInstall has finished with the examples box checked.
    tourBut_->setEnabled(false);
    buttons->addWidget(startBut_);
    buttons->addWidget(tourBut_);
    buttons->addStretch();
    buttons->addWidget(finishBut_);
    il->addLayout(buttons);
    return install;
}

// The two labels at the top have no entry in the text table; ApplyTexts fills them from the state.
// The End button is not needed elsewhere, so it is connected here and not in ConnectControls.
QWidget* SetupWindow::BuildUninstallPage()
{
    auto* uninstall = Named(new QWidget, "UninstallPage");
    auto* ul = new QVBoxLayout(uninstall);
    label3_ = Named(new QLabel, "Label3");
    label4_ = Named(new QLabel, "Label4");
    unInstLab_ = Named(new QLabel, "UnInstLab");
    // Announces success, so it stays hidden until StartUninstall has succeeded.
    unInstLab_->setVisible(false);
    ul->addSpacing(20);
    ul->addWidget(label3_);
    ul->addWidget(label4_);
    ul->addSpacing(20);
    ul->addWidget(unInstLab_);
    ul->addStretch();
    auto* ub = new QHBoxLayout;
    unInstBut_ = Named(new QPushButton, "UnInstBut");
    auto* finish2 = Named(new QPushButton, "FinishBut2");
    ub->addWidget(unInstBut_);
    ub->addStretch();
    ub->addWidget(finish2);
    ul->addLayout(ub);
    connect(finish2, &QPushButton::clicked, this, &QWidget::close);
    return uninstall;
}

// Qt::Window gives the log a window of its own, while the parent still owns and deletes it. It
// stays hidden until StartInstall shows it.
void SetupWindow::BuildLogWindow()
{
    logWindow_ = new QWidget(this, Qt::Window);
    logWindow_->setObjectName("LogWindow");
    logWindow_->resize(560, 420);
    auto* ll = new QVBoxLayout(logWindow_);
    log_ = new QPlainTextEdit;
    log_->setReadOnly(true);
    ll->addWidget(log_);
}

// Each handler writes its control's new value into state_, which is why StartInstall need not read
// the controls. It must run after both pages are built, since it uses their pointers.
void SetupWindow::ConnectControls()
{
    connect(exampBox_, &QCheckBox::toggled, this, [this](bool on) {
        state_.examples = on;
        exaLabel_->setEnabled(on);
        exaPath_->setEnabled(on);
        exaButton_->setEnabled(on);
    });
    connect(toolsBox_, &QCheckBox::toggled, this, [this](bool on) { state_.toolsMenu = on; });
    connect(startBox_, &QCheckBox::toggled, this, [this](bool on) { state_.startMenu = on; });
    connect(farbeAlt_, &QCheckBox::toggled, this, [this](bool on) { state_.classic = on; });
    connect(deutschBox_, &QCheckBox::toggled, this, [this](bool on) { state_.german = on; });
    connect(lazarusBox_, &QCheckBox::toggled, this, [this](bool on) { state_.lazarus = on; });
    // Stored at each change just as typed, with no check here. The text set by ChooseDirectory
    // arrives by this way too.
    connect(insPath_, &QLineEdit::textChanged, this, [this](const QString& t) { state_.installPath = t.toStdString(); });
    connect(exaPath_, &QLineEdit::textChanged, this, [this](const QString& t) { state_.examplePath = t.toStdString(); });
    connect(startBut_, &QPushButton::clicked, this, &SetupWindow::StartInstall);
    connect(unInstBut_, &QPushButton::clicked, this, &SetupWindow::StartUninstall);
    connect(finishBut_, &QPushButton::clicked, this, &QWidget::close);
    connect(tourBut_, &QPushButton::clicked, this, [this] { ShowForm(setup::FirstStepsForm(), false); });
}

// The order of the steps counts: BindState and ConnectControls use the controls the builders made,
// and binding before connecting keeps the initial values from running the handlers. ApplyTexts
// comes after the pages are in the tabs, because findChild sees only widgets that already belong
// to this window, and after the log window, whose title it sets.
SetupWindow::SetupWindow(setup::SetupPageState state, QWidget* parent) : QWidget(parent), state_(std::move(state))
{
    setWindowTitle(QStringLiteral("Tempograf Setup ") + QString::fromUtf8(platform::kVersionText));
    auto* top = new QVBoxLayout(this);
    tabs_ = new QTabWidget(this);
    top->addWidget(tabs_);
    // The install page must be tab 0 and the uninstall page tab 1; ApplyTexts and
    // ShowUninstallPage use these numbers.
    tabs_->addTab(BuildInstallPage(), QString());
    tabs_->addTab(BuildUninstallPage(), QString());
    BuildLogWindow();
    BindState();
    ConnectControls();
    ApplyTexts();
    ShowUninstallPage(state_.uninstallPage);
}

// Copies the state into the controls, one way only. The IDE boxes are not among them, as
// BuildIdeBoxes has already set them.
void SetupWindow::BindState()
{
    insPath_->setText(Q(state_.installPath));
    exaPath_->setText(Q(state_.examplePath));
    exampBox_->setChecked(state_.examples);
    toolsBox_->setChecked(state_.toolsMenu);
    startBox_->setChecked(state_.startMenu);
    farbeAlt_->setChecked(state_.classic);
    deutschBox_->setChecked(state_.german);
    lazarusBox_->setChecked(state_.lazarus);
    // Without a Lazarus configuration there is nothing to register with, so the box cannot be
    // changed; otherwise its tooltip shows the first configuration.
    lazarusBox_->setEnabled(!state_.lazarusConfigs.empty());
    if (!state_.lazarusConfigs.empty())
        lazarusBox_->setToolTip(Q(state_.lazarusConfigs.front()));
    unInstBut_->setEnabled(state_.uninstallEnabled);
    editGoingOn_->setText(Q(state_.status));
}

// Changes texts only, not values, and can be called again after a change of language. A key with
// no matching control is passed over without a message.
void SetupWindow::ApplyTexts()
{
    for (size_t i = 0; i < std::size(kIntroKeys); ++i) {
        if (auto* l = findChild<QLabel*>(kIntroKeys[i]))
            l->setText(Q(SetupText(kIntroKeys[i], kIntroTexts[i])));
    }
    for (const Text& t : kTexts) {
        const QString text = Q(SetupText(t.key, t.english));
        // The pages are plain widgets without a text of their own, so these two keys name the tabs
        // instead.
        if (std::strcmp(t.key, "InstallPage") == 0)
            tabs_->setTabText(0, text);
        else if (std::strcmp(t.key, "UninstallPage") == 0)
            tabs_->setTabText(1, text);
        else if (auto* b = findChild<QAbstractButton*>(t.key))
            b->setText(text);
        else if (auto* l = findChild<QLabel*>(t.key))
            l->setText(text);
    }
    label3_->setText(Q(state_.Label3()));
    label4_->setText(Q(state_.Label4()));
    logWindow_->setWindowTitle(Q(SetupText("LogForm", "Tempograf Setup Log")));
}

void SetupWindow::ShowUninstallPage(bool show) { tabs_->setCurrentIndex(show ? 1 : 0); }

// The log callback of Install and Uninstall. They block the event loop while they work, so events
// are processed here to let the log window repaint after each line.
void SetupWindow::AppendLog(const std::string& line)
{
    log_->appendPlainText(Q(line));
    QApplication::processEvents();
}

// Serves both path fields. If the start directory does not exist, the dialog opens one level up: a
// missing /opt/Tempograf starts in /opt. Cancelling returns an empty path and leaves the field as
// it was.
void SetupWindow::ChooseDirectory(QLineEdit* edit)
{
    const std::string start = setup::ChooserStartPath(edit->text().toStdString());
    QString from = Q(start);
    if (!QDir(from).exists())
        from = QFileInfo(from).path();
    const QString chosen = QFileDialog::getExistingDirectory(this, Q(SetupText("DirForm", "Select directory")), from);
    if (!chosen.isEmpty())
        edit->setText(Q(setup::ChosenDirectory(chosen.toStdString())));
}

// Not modal: it returns while the form is still open, so StartInstall can put up several notices
// in a row. The returned pointer is good only until the form is closed.
QDialog* SetupWindow::ShowForm(const setup::FormText& form, bool maroon)
{
    auto* dialog = new QDialog(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(Q(form.caption));
    auto* l = new QVBoxLayout(dialog);
    QString text;
    for (const std::string& line : form.lines)
        text += Q(line) + "\n";
    // Trimming drops the line break the loop put after the last line.
    auto* body = new QLabel(text.trimmed());
    if (maroon) {
        // Maroon as far as the theme's background lets it stay readable.
        QPalette pal = dialog->palette();
        const QColor bg = pal.color(QPalette::Window);
        const common::Rgb c =
            common::ReadableOn({0x80, 0, 0}, {uint8_t(bg.red()), uint8_t(bg.green()), uint8_t(bg.blue())});
        pal.setColor(QPalette::WindowText, QColor(c.R, c.G, c.B));
        // Set on the text alone, so the button keeps the theme's colours.
        body->setPalette(pal);
    }
    l->addWidget(body);
    auto* ok = new QPushButton(Q(SetupText("Okay", "Okay")));
    connect(ok, &QPushButton::clicked, dialog, &QDialog::close);
    l->addWidget(ok, 0, Qt::AlignRight);
    dialog->show();
    return dialog;
}

// Only Okay is remembered. Once it was given at program start, the same question from Install
// passes without a second note; after a cancel the next click on Start asks again.
bool SetupWindow::AskStartNote()
{
    if (startNoteAnswered_)
        return true;
    const setup::FormText note = setup::StartNoteForm();
    bool go = false;
    if (startNote_) {
        go = startNote_(note);
    } else {
        QString text;
        for (const std::string& line : note.lines)
            text += Q(line) + "\n";
        QMessageBox box(QMessageBox::Information, Q(note.caption), text.trimmed(), QMessageBox::NoButton, this);
        QPushButton* okay = box.addButton(Q(SetupText("Okay", "Okay")), QMessageBox::AcceptRole);
        box.addButton(Q(SetupText("Cancel", "Cancel")), QMessageBox::RejectRole);
        box.exec();
        // Compares with the Okay button itself, so closing the box by Escape counts as a cancel.
        go = box.clickedButton() == okay;
    }
    startNoteAnswered_ = go;
    return go;
}

// Runs the whole installation inside the click. If it does not finish, the status line shows why
// and Start stays enabled for another try.
void SetupWindow::StartInstall()
{
    platform::RegistryStore store;
    logWindow_->show();
    const setup::InstallResult r = setup::Install(
        store, state_.ToInstallOptions(), [this](const std::string& s) { AppendLog(s); },
        [this](const std::string& q) {
            // Anything but Yes, closing the box included, is a no.
            return QMessageBox::question(this, Q(SetupText("Warning", "Warning")), Q(q)) == QMessageBox::Yes;
        },
        [this](const setup::FormText&) { return AskStartNote(); });
    state_.status = r.status;
    editGoingOn_->setText(Q(r.status));
    for (setup::Notice n : r.notices)
        ShowForm(setup::NoticeForm(n), true);
    // Finished does not mean free of errors: the completion form gets the error flag. Start is
    // switched off so that the installation does not run twice from this window.
    if (r.finished) {
        startBut_->setEnabled(false);
        finishBut_->setEnabled(true);
        tourBut_->setEnabled(state_.examples);
        ShowForm(setup::CompletionForm(r.errorFlag), false);
    }
}

void SetupWindow::StartUninstall()
{
    platform::RegistryStore store;
    // setupDir ends with a slash, which is cut off so that Uninstall gets the same form as from
    // the command line: "/opt/Tempograf/" becomes "/opt/Tempograf".
    const std::string dir = state_.setupDir.empty() ? std::string()
                                                    : state_.setupDir.substr(0, state_.setupDir.size() - 1);
    const setup::UninstallResult r = setup::Uninstall(store, dir, [this](const std::string& s) { AppendLog(s); });
    if (!r.done) {
        QMessageBox::warning(this, "Tempograf - Setup", Q(r.message));
        return;
    }
    // Reached only after success; a failure returns above and leaves the button enabled for
    // another try.
    unInstLab_->setVisible(true);
    unInstBut_->setEnabled(false);
    QMessageBox::information(this, "Tempograf - Setup", Q(SetupText("UninstDone", "Uninstalling finished")));
}

namespace {

// Gives the argument after the first match, or an empty string when the option is absent. The loop
// stops before the last argument, so there is always a following one to return.
std::string OptionValue(int argc, char** argv, const char* name)
{
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], name) == 0)
            return argv[i + 1];
    }
    return {};
}

// The first pass of events lets the layout settle before the size hint is read, the second applies
// the new size before the picture is taken. The width is at least 640: a hint of 500 by 700
// becomes 640 by 700. Returns false when the file cannot be saved.
bool Grab(QWidget& w, const QString& file)
{
    w.show();
    QApplication::processEvents();
    w.resize(w.sizeHint().expandedTo(QSize(640, 0)));
    QApplication::processEvents();
    return w.grab().save(file);
}

} // namespace

// Returns the exit code: 2 for an unknown argument, 1 when a screenshot failed, else 0 or what the
// event loop returns.
int RunSetupProgram(int argc, char** argv)
{
    const std::string shots = OptionValue(argc, argv, "--screenshots");
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Steps over the option's value. An option at the very end has none and falls through to
        // the error below, as do Qt's own options, since this check runs before QApplication sees
        // the arguments.
        if ((a == "--screenshots" || a == "--language" || a == "--lazarus-config") && i + 1 < argc) {
            ++i;
            continue;
        }
        std::fprintf(stderr, "setup: unknown argument '%s' (setup --help)\n", argv[i]);
        return 2;
    }
    // Must be set before QApplication is made, which picks its platform plugin then. Offscreen
    // needs no display; a value already in the environment is kept.
    if (!shots.empty() && std::getenv("QT_QPA_PLATFORM") == nullptr)
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    const std::string setupDir = platform::ExecutableDirectory() + "/";
    common::SetLanguageDirectory(platform::ExecutableDirectory());
    std::string language = OptionValue(argc, argv, "--language");
    // Tests only how LANG begins: "de_DE.UTF-8" gives DEUTSCH, "en_US.UTF-8" gives ENGLISH.
    if (language.empty())
        language = platform::GetEnv("LANG").rfind("de", 0) == 0 ? "DEUTSCH" : "ENGLISH";
    common::SetLanguage(language);
    platform::RegistryStore store;
    setup::SetupPageState state;
    state.Init(store, setupDir, OptionValue(argc, argv, "--lazarus-config"));
    if (!shots.empty()) {
        QDir().mkpath(Q(shots));
        // A fixed font, so that the pictures do not depend on the desktop's font setting.
        QFont font("DejaVu Sans", 9);
        app.setFont(font);
        bool ok = true;
        for (const char* lang : {"ENGLISH", "DEUTSCH"}) {
            common::SetLanguage(lang);
            // Init is repeated after each change of language, and each round builds a new window
            // from the state.
            state.Init(store, setupDir, OptionValue(argc, argv, "--lazarus-config"));
            state.german = std::strcmp(lang, "DEUTSCH") == 0;
            SetupWindow w(state);
            const QString suffix = state.german ? "-de.png" : "-en.png";
            w.ShowUninstallPage(false);
            // Grab stands before "&& ok" so that it runs even after an earlier failure; one bad
            // picture does not keep the others from being written.
            ok = Grab(w, Q(shots) + "/setup-install" + suffix) && ok;
            w.ShowUninstallPage(true);
            ok = Grab(w, Q(shots) + "/setup-uninstall" + suffix) && ok;
            QDialog* steps = w.ShowForm(setup::FirstStepsForm(), false);
            ok = Grab(*steps, Q(shots) + "/setup-first-steps" + suffix) && ok;
            steps->close();
        }
        std::printf("%s\n", ok ? "screenshots written" : "screenshots failed");
        return ok ? 0 : 1;
    }
    SetupWindow w(state);
    // Shown before the start note, so the note has its window behind it. Cancelling the note ends
    // setup with code 0 and without entering the event loop.
    w.show();
    // Without any IDE the status line says so; the installation goes on without the IDE steps.
    if (setup::FindRunningPrograms().Any() && !w.AskStartNote())
        return 0;
    return app.exec();
}

} // namespace setup_ui
