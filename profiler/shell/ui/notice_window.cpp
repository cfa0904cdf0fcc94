#include "shell/ui/notice_window.h"

#include "shell/language.h"
#include "shell/ui/texts.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <vector>

namespace ui {
namespace {

struct Button {
    const char* name;
    const char* english;
    BackupAnswer answer;
};

struct NoticeSpec {
    NoticeKind kind;
    const char* section;
    const char* title;
    shell::CaptionStyle style;
    const char* colour;
    std::vector<const char*> lines; // Lab1, Lab2, ... (L1 ... for the first steps)
    std::vector<Button> buttons;
    const char* dontShowKey;        // the check box's key, or nullptr
    const char* dontShowEnglish;
};

const char* const kStepLines[] = {
    "First steps with Tempograf:",
    "1. Build the example project PROFILE-ME once without profiling,",
    "   so that its output directory exists.",
    "2. Start Tempograf from the IDE's Tools menu (or with the project",
    "   file on the command line): the project is selected.",
    "3. Choose the options on the Profiling tab and press \"Instrument\".",
    "4. Define the symbol PROFILE in the project options",
    "   (fpc -dPROFILE) and rebuild the whole project (Build).",
    "5. Run the program and use it as usual; when it ends, the",
    "   measurement results are written beside it.",
    "6. Press \"Load and View\" on the View results tab.",
    "7. Optionally store the results as history and compare a later",
    "   run with them.",
    "8. \"Run\" on the Clean sources tab removes every inserted line.",
};

const std::vector<NoticeSpec>& Notices()
{
    static const std::vector<NoticeSpec> notices = {
        {NoticeKind::Backup, "SaveForm", "Warning", shell::CaptionStyle::Window, "#000080",
         {"Tempograf will now insert statements for", "runtime measurement into the source",
          "code (project directory and search path).", "It is strongly recommended to back up",
          "the source code before profiling.", "Did you back up the source code ?"},
         {{"YesBut", "Yes, I did !", BackupAnswer::Yes}, {"NoBut", "No, I did not", BackupAnswer::No},
          {"CancelBut", "Cancel", BackupAnswer::Cancel}},
         nullptr, nullptr},
        {NoticeKind::IdeStart, "AppStForm", "Tempograf - Hint", shell::CaptionStyle::IdeStartNotice, "#008080",
         {"Attention !!!", "Now the application has to be fully recompiled (Build).",
          "If the profiled application is started by the IDE, the measured",
          "times are not as correct as they are when the application is",
          "started from outside the IDE (e.g. by double click with the", "explorer)."},
         {{"OkBut", "OK", BackupAnswer::Yes}},
         "Lab7", "Dont show this message anymore"},
        {NoticeKind::MultipleProjects, "MultiForm", "Mutliple projects", shell::CaptionStyle::Window, "#008080",
         {"Checking this button means:", "a) If you selected a program as project, you will",
          "profile the program + all DLL's whose DPR-", "files are in the directory of the selected project !",
          "b) If you selected a DLL as project, you will", "profile the DLL + all DLL's whose DPR-files",
          "are in the directory of the selected project !",
          "In both cases the units search path of the selected project",
          "needs to contain the search path of the other implicitely",
          "selected projects. If not so, the results are not complete.",
          "Also the output directories of all executables (EXE + DLL)", "need to be identical !!!",
          "To measure these projects simultaneously, they all need",
          "to be built with the defined symbol PROFILE.",
          "To exclude one of these projects, it has to be built without", "the defined symbol PROFILE."},
         {{"OkBut", "OK", BackupAnswer::Yes}},
         nullptr, nullptr},
        {NoticeKind::Library, "LibForm", "Warning", shell::CaptionStyle::Window, "#800000",
         {"Caution !!!", "If you activate this function, profiler statements are inserted",
          "into user libraries. This might effect other projects too !!!",
          "Before changing to an unprofiled project, you should", "CLEAN THE SOURCES !",
          "This option needs to be activated in all projects or in none !!!",
          "If directories of the library path are excluded, they need to", "be excluded in all projects !!!",
          "(See also user guide chapter A6.1)", "Before changing the Delphi library path and before disabling",
          "this option, the sources also need to be cleaned."},
         {{"OkBut", "OK", BackupAnswer::Yes}},
         nullptr, nullptr},
        {NoticeKind::Packages, "ImpForm", "Important Hint", shell::CaptionStyle::Window, "#000080",
         {"Attention: ", "If after instrumentation you get an error message when compiling:",
          "File ChronintPack.drf not found", "Ignore this message and use the Build command once more",
          "and the message disappears."},
         {{"OkBut", "Okay", BackupAnswer::Yes}},
         nullptr, nullptr},
        {NoticeKind::Cache, "CacheForm", "Hint", shell::CaptionStyle::Window, "#008080",
         {"Attention !!!", "It  is  not  a  bug  !", "It is not a feature  !", "It  is  reality  !",
          "Don't be confused about the fact, that the maximum runtime differs a",
          "lot from minimum and average time. The reason is that at the first call",
          "call of a function a lot of wait states occure because the instructions",
          "of the function have to  be loaded to the processor cache first.", "---",
          "Another   reason   might  be,   that  Windows  interrupts  the  function",
          "to write back it's I/O-buffers to disk.  Also a screen saver  or  another",
          "background task  might  be the problem."},
         {{"OkBut", "OK", BackupAnswer::Yes}},
         "Lab13", "Dont show this message anymore"},
        {NoticeKind::TimeStamp, "WarnForm", "- Time stamp warning", shell::CaptionStyle::TimeStampNotice, "#800000",
         {"Caution !!!", "The calls to the profiler API have different timestamps !",
          "This happens, when you instrument your application", "from out the IDE and do not let Delphi reload the changed",
          "source files", "--- OR ---", "your application uses a DLL or package which is also",
          "instrumented. Either the program or the DLL/package was",
          "not compiled after the last instrumentation.", "This can cause WRONG measurement results !!!"},
         {{"OkBut", "OK", BackupAnswer::Yes}},
         "Lab11", "Don't show this message in the future"},
        {NoticeKind::FirstSteps, "StepForm", "First Steps", shell::CaptionStyle::Window, "#008080", {}, {}, nullptr,
         nullptr},
    };
    return notices;
}

const NoticeSpec& SpecOf(NoticeKind kind)
{
    for (const NoticeSpec& n : Notices()) {
        if (n.kind == kind)
            return n;
    }
    return Notices().front();
}

} // namespace

const char* NoticeSection(NoticeKind kind) { return SpecOf(kind).section; }

NoticeWindow::NoticeWindow(NoticeKind kind, QWidget* parent) : QDialog(parent), kind_(kind)
{
    const NoticeSpec& spec = SpecOf(kind);
    setObjectName(spec.section);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(spec.colour));
    pal.setColor(QPalette::WindowText, Qt::white);
    setPalette(pal);
    if (kind == NoticeKind::IdeStart)
        setWindowFlag(Qt::WindowStaysOnTopHint);

    auto* layout = new QVBoxLayout(this);
    if (kind == NoticeKind::FirstSteps) {
        auto* memo = new QPlainTextEdit(this);
        memo->setObjectName("Memo");
        memo->setReadOnly(true);
        QPalette mp = memo->palette();
        mp.setColor(QPalette::Base, QColor(spec.colour));
        mp.setColor(QPalette::Text, Qt::white);
        memo->setPalette(mp);
        QFont f = memo->font();
        f.setBold(true);
        memo->setFont(f);
        memo->setProperty("tgSection", spec.section);
        layout->addWidget(memo);
        resize(560, 380);
    }
    int i = 1;
    for (const char* line : spec.lines) {
        auto* label = new QLabel(this);
        const std::string key = "Lab" + std::to_string(i++);
        label->setObjectName(QString::fromStdString(key));
        SetText(label, key.c_str(), QString::fromUtf8(line));
        layout->addWidget(label);
    }
    if (spec.dontShowKey) {
        dontShow_ = new QCheckBox(this);
        SetText(dontShow_, spec.dontShowKey, QString::fromUtf8(spec.dontShowEnglish));
        layout->addWidget(dontShow_);
    }
    if (!spec.buttons.empty()) {
        auto* row = new QHBoxLayout;
        row->addStretch();
        for (const Button& b : spec.buttons) {
            auto* button = new QPushButton(this);
            SetText(button, b.name, QString::fromUtf8(b.english));
            button->setPalette(QApplication::palette());
            row->addWidget(button);
            const BackupAnswer answer = b.answer;
            connect(button, &QPushButton::clicked, this, [this, answer] {
                answer_ = answer;
                done(answer == BackupAnswer::Cancel ? QDialog::Rejected : QDialog::Accepted);
            });
        }
        row->addStretch();
        layout->addLayout(row);
    }
    layout->setSizeConstraint(QLayout::SetFixedSize);
    if (spec.style == shell::CaptionStyle::IdeStartNotice)
        setProperty("tgTitleAlone", true);
    SetTitle(this, spec.title);
    Relabel();
}

void NoticeWindow::Relabel()
{
    const NoticeSpec& spec = SpecOf(kind_);
    ui::Relabel(this, spec.section, spec.section);
    // The two notices whose captions do not follow "Tempograf - " + title.
    const std::string saved = shell::GetLanguageSection();
    shell::SetLanguageSection(spec.section);
    setWindowTitle(Q(shell::FormCaption(shell::LangText("Form", spec.title), spec.style)));
    if (auto* memo = findChild<QPlainTextEdit*>("Memo")) {
        QString text;
        int n = 1;
        for (const char* line : kStepLines) {
            const std::string key = "L" + std::to_string(n++);
            text += Q(shell::LangText(key, line)) + QLatin1Char('\n');
        }
        memo->setPlainText(text);
    }
    shell::SetLanguageSection(saved);
}

bool NoticeWindow::DoNotShowAgain() const { return dontShow_ && dontShow_->isChecked(); }

void NoticeWindow::showEvent(QShowEvent* event)
{
    answer_ = BackupAnswer::Pending;
    Relabel();
    QDialog::showEvent(event);
}

void NoticeWindow::reject()
{
    if (kind_ != NoticeKind::Backup)
        QDialog::reject();
}

void NoticeWindow::closeEvent(QCloseEvent* event)
{
    // The backup question's own close box does nothing: one of its buttons must answer.
    if (kind_ == NoticeKind::Backup) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

} // namespace ui
