/*
 * Builds the coloured notice dialogs from a table of texts and reports which button was pressed
 * and whether the check box was ticked. The constructor creates the widgets once, and Relabel
 * fills in the texts, the caption and the sizes that depend on them, again at each showing and
 * language switch. Showing also resets the answer, so a caller reads Answer() after the dialog has
 * ended. The backup question is stricter than the others: it ends only through its buttons.
 */
#include "shell/ui/notice_window.h"

#include "common/language.h"
#include "shell/ui/texts.h"
#include "viewer/ui/screen_fit.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

namespace ui {
namespace {

// One button of a notice: name is its language key, english the text given along with it, answer
// what a click stores.
struct Button {
    const char* name;
    const char* english;
    BackupAnswer answer;
};

// The position fixes the language key: the first line is L1, "2. Start Tempograf" is L4, the last
// is L14. A line inserted in between shifts the keys of all that follow.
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

// The answers each notice offers; its texts are common::NoticeTextOf's.
std::vector<Button> ButtonsOf(NoticeKind kind)
{
    // An empty list means no button row at all. Outside the backup question, Yes merely stands for
    // the single OK button.
    switch (kind) {
    case NoticeKind::Backup:
        return {{"YesBut", "Yes, I did !", BackupAnswer::Yes},
                {"NoBut", "No, I did not", BackupAnswer::No},
                {"CancelBut", "Cancel", BackupAnswer::Cancel}};
    case NoticeKind::Packages: return {{"OkBut", "Okay", BackupAnswer::Yes}};
    case NoticeKind::FirstSteps: return {};
    default: return {{"OkBut", "OK", BackupAnswer::Yes}};
    }
}

} // namespace

const char* NoticeSection(NoticeKind kind) { return common::NoticeTextOf(kind).section; }

NoticeWindow::NoticeWindow(NoticeKind kind, QWidget* parent) : QDialog(parent), kind_(kind)
{
    const common::NoticeText& spec = common::NoticeTextOf(kind);
    setObjectName(spec.section);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(spec.colour));
    pal.setColor(QPalette::WindowText, Qt::white);
    setPalette(pal);
    if (kind == NoticeKind::IdeStart)
        setWindowFlag(Qt::WindowStaysOnTopHint);

    auto* layout = new QVBoxLayout(this);
    // Zero-sized for now; Relabel widens it so that the fixed-size dialog has room for its
    // caption.
    titleRoom_ = new QSpacerItem(0, 0, QSizePolicy::Fixed, QSizePolicy::Fixed);
    layout->addSpacerItem(titleRoom_);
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
        // FitMemoToText measures unwrapped lines, so wrapping would make its line count wrong.
        memo->setLineWrapMode(QPlainTextEdit::NoWrap);
        layout->addWidget(memo);
    }
    int i = 1;
    for (const char* line : spec.lines) {
        auto* label = new QLabel(this);
        // Keys run Lab1, Lab2 and so on in the order of spec.lines, so reordering the lines
        // changes which translation each one gets.
        const std::string key = "Lab" + std::to_string(i++);
        label->setObjectName(QString::fromStdString(key));
        SetText(label, key.c_str(), QString::fromUtf8(line));
        layout->addWidget(label);
    }
    // Notices without this key leave dontShow_ null, which DoNotShowAgain reports as not ticked.
    if (spec.dontShowKey) {
        dontShow_ = new QCheckBox(this);
        SetText(dontShow_, spec.dontShowKey, QString::fromUtf8(spec.dontShowEnglish));
        layout->addWidget(dontShow_);
    }
    const std::vector<Button> buttons = ButtonsOf(kind);
    if (!buttons.empty()) {
        auto* row = new QHBoxLayout;
        row->addStretch();
        for (const Button& b : buttons) {
            auto* button = new QPushButton(this);
            SetText(button, b.name, QString::fromUtf8(b.english));
            // Gives the button the application's own colours; otherwise it would inherit the
            // notice's palette with its white text.
            button->setPalette(QApplication::palette());
            row->addWidget(button);
            // Copied because b refers into a local vector that is gone by the time of the click.
            const BackupAnswer answer = b.answer;
            connect(button, &QPushButton::clicked, this, [this, answer] {
                answer_ = answer;
                // No also ends as Accepted, so callers must look at Answer() and not at the dialog
                // result. Calling done() directly lets Cancel close the backup question although
                // reject() is blocked there.
                done(answer == BackupAnswer::Cancel ? QDialog::Rejected : QDialog::Accepted);
            });
        }
        row->addStretch();
        layout->addLayout(row);
    }
    // The dialog follows its content's size and cannot be resized by hand, so the spacer and the
    // memo determine how large it gets.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    if (spec.style == common::CaptionStyle::IdeStartNotice)
        setProperty("tgTitleAlone", true);
    SetTitle(this, spec.title);
    Relabel();
}

void NoticeWindow::Relabel()
{
    const common::NoticeText& spec = common::NoticeTextOf(kind_);
    ui::Relabel(this, spec.section, spec.section);
    ShowProjectTexts(this, freePascal_, spec.section, spec.section);
    // The two notices whose captions do not follow "Tempograf - " + title.
    const std::string saved = common::GetLanguageSection();
    // The section is a global setting that LangText looks keys up in. It is switched to this
    // notice for the caption and the step lines and put back afterwards, or later lookups
    // elsewhere would use the wrong section.
    common::SetLanguageSection(spec.section);
    setWindowTitle(Q(common::FormCaption(common::LangText("Form", spec.title), spec.style)));
    if (auto* memo = findChild<QPlainTextEdit*>("Memo")) {
        QString text;
        int n = 1;
        for (const char* line : kStepLines) {
            const std::string key = "L" + std::to_string(n++);
            text += Q(common::LangText(key, line)) + QLatin1Char('\n');
        }
        memo->setPlainText(text);
        FitMemoToText(memo, text);
    }
    common::SetLanguageSection(saved);
    titleRoom_->changeSize(viewer::ui::TitleFitWidth(this), 0, QSizePolicy::Fixed, QSizePolicy::Fixed);
    // A spacer's changeSize has no effect until the layout is invalidated.
    layout()->invalidate();
}

void NoticeWindow::FitMemoToText(QPlainTextEdit* memo, const QString& text)
{
    // The steps in full where the screen has room; beyond that the memo scrolls.
    const QFontMetrics fm(memo->font());
    // The text ends with a line break, so the 14 steps split into 15 pieces; with the extra one
    // below, the memo gets 16 line heights plus the frame.
    int width = 0, lines = 0;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        width = std::max(width, fm.horizontalAdvance(line));
        ++lines;
    }
    // Around the text: the frame, the document's margin on both sides and the cursor's room; the
    // last line break opens one more (empty) line.
    const int frame = 2 * memo->frameWidth() + 2 * int(memo->document()->documentMargin()) + 16;
    const QRect area = viewer::ui::FreeScreenArea(this);
    // Capped at the free screen area less 80 in width and 160 in height, which leaves room for the
    // rest of the dialog.
    memo->setFixedSize(std::min(width + frame, area.width() - 80),
                       std::min((lines + 1) * fm.lineSpacing() + frame, area.height() - 160));
}

void NoticeWindow::SetFreePascal(bool freePascal)
{
    freePascal_ = freePascal;
    Relabel();
}

bool NoticeWindow::DoNotShowAgain() const { return dontShow_ && dontShow_->isChecked(); }

void NoticeWindow::showEvent(QShowEvent* event)
{
    // Notice windows are kept and shown again, so the previous answer must not pass for a new one.
    answer_ = BackupAnswer::Pending;
    Relabel();
    QDialog::showEvent(event);
}

void NoticeWindow::reject()
{
    // Escape arrives here; for the backup question it is ignored, as its close box is.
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
