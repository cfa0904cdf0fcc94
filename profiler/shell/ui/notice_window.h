// The notice windows around the runs: the backup question, the IDE-start hint, the library,
// multiple-projects, packages, cache and time-stamp notices and the first steps. One window class
// over the notice texts (shell/notice_texts.h) and each notice's buttons.
#pragma once

#include "common/notice_texts.h"

#include <QDialog>

class QCheckBox;

class QPlainTextEdit;
class QSpacerItem;

namespace ui {

using NoticeKind = common::NoticeKind;

// The backup question's answers, as the message-box function numbers them.
enum class BackupAnswer { Pending = 0, No = 2, Yes = 3, Cancel = 4 };

class NoticeWindow : public QDialog {
    Q_OBJECT
public:
    NoticeWindow(NoticeKind kind, QWidget* parent = nullptr);

    NoticeKind Kind() const { return kind_; }
    bool DoNotShowAgain() const; // the check box, when the notice has one
    BackupAnswer Answer() const { return answer_; }
    void Relabel();
    // A Free Pascal / Lazarus project: its true texts instead of Delphi's DLLs and explorer.
    void SetFreePascal(bool freePascal);

    void reject() override; // Escape: as the close box

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void FitMemoToText(QPlainTextEdit* memo, const QString& text);

    NoticeKind kind_;
    QCheckBox* dontShow_ = nullptr;
    QSpacerItem* titleRoom_ = nullptr; // keeps the window as wide as its title needs
    BackupAnswer answer_ = BackupAnswer::Pending;
    bool freePascal_ = false;
};

// The section of a notice in the language files.
const char* NoticeSection(NoticeKind kind);

} // namespace ui
