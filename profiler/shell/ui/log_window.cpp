/*
 * Shows the lines of a run and carries the user's abort request to it. The enabled state of the
 * Abort button doubles as the "run going on" flag: Add and RunStarted switch it on, RunFinished
 * and Abort switch it off, and closeEvent and reject ask it before they let the window go. The
 * request itself is a separate atomic flag, which Abort sets and which stays set until ClearAbort.
 */
#include "shell/ui/log_window.h"

#include "shell/ui/texts.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace ui {

LogWindow::LogWindow(QWidget* parent) : QDialog(parent)
{
    setObjectName("LogForm");
    resize(640, 420);
    list_ = new QListWidget(this);
    list_->setObjectName("LogList");
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    abortBut_ = new QPushButton(this);
    closeBut_ = new QPushButton(this);
    copyBut_ = new QPushButton(this);
    saveBut_ = new QPushButton(this);
    clearBut_ = new QPushButton(this);
    SetText(abortBut_, "AbortBut", "Abort");
    SetText(closeBut_, "CloseBut", "Close");
    SetText(copyBut_, "CopyBut", "Copy");
    SetText(saveBut_, "SaveBut", "Save");
    SetText(clearBut_, "ClearBut", "Clear");
    SetHint(copyBut_, "CopyButHint", {"Copy content to clipboard"});
    SetTitle(this, "Profiling Log");
    abortBut_->setEnabled(false);

    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {abortBut_, copyBut_, saveBut_, clearBut_})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(closeBut_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list_);
    layout->addLayout(buttons);

    connect(abortBut_, &QPushButton::clicked, this, &LogWindow::Abort);
    // Close hides the window itself and empties the list, so the next run starts with a blank log
    // and no pending abort.
    connect(closeBut_, &QPushButton::clicked, this, [this] {
        ClearAbort();
        ClearLog();
        hide();
    });
    connect(copyBut_, &QPushButton::clicked, this, &LogWindow::Copy);
    connect(saveBut_, &QPushButton::clicked, this, &LogWindow::Save);
    connect(clearBut_, &QPushButton::clicked, this, &LogWindow::ClearLog);
    Relabel();
}

void LogWindow::Relabel() { ui::Relabel(this, "LogForm", "LogForm"); }

void LogWindow::showEvent(QShowEvent* event)
{
    // A request left from an earlier run must not stop the next one. An abort set before the
    // window is shown is therefore lost.
    ClearAbort();
    Relabel();
    QDialog::showEvent(event);
}

// A line also puts the window into its running state, so RunFinished or Abort must follow the last
// one, or Close stays disabled.
void LogWindow::Add(const QString& line)
{
    list_->addItem(line);
    list_->scrollToBottom();
    abortBut_->setEnabled(true);
    closeBut_->setEnabled(false);
}

void LogWindow::RunStarted()
{
    abortBut_->setEnabled(true);
    closeBut_->setEnabled(false);
}

bool LogWindow::RunGoingOn() const { return abortBut_->isEnabled(); }

void LogWindow::closeEvent(QCloseEvent* event)
{
    // While a run goes on the window's own Abort is the only way to stop it: it stays open.
    if (RunGoingOn()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

// Esc reaches a dialog through reject and not through closeEvent, so the same condition is needed
// here.
void LogWindow::reject()
{
    if (!RunGoingOn())
        QDialog::reject();
}

void LogWindow::RunFinished()
{
    abortBut_->setEnabled(false);
    closeBut_->setEnabled(true);
}

void LogWindow::Abort()
{
    abort_ = true;
    abortBut_->setEnabled(false);
    closeBut_->setEnabled(true);
}

void LogWindow::ClearLog() { list_->clear(); }

int LogWindow::LineCount() const { return list_->count(); }
// The row must lie in 0 to LineCount() - 1, as item() returns null for others.
QString LogWindow::Line(int row) const { return list_->item(row)->text(); }

QString LogWindow::Text() const
{
    QString text;
    for (int i = 0; i < list_->count(); ++i)
        text += list_->item(i)->text() + QStringLiteral("\r\n");
    return text;
}

void LogWindow::Copy()
{
    if (list_->count() == 0)
        return;
    QApplication::clipboard()->setText(Text());
}

bool LogWindow::SaveTo(const QString& path) const
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QByteArray bytes = Text().toUtf8();
    // A short write counts as failure too, since the byte count must match.
    return f.write(bytes) == bytes.size();
}

void LogWindow::Save()
{
    const QString path = QFileDialog::getSaveFileName(this, saveBut_->text(), QString(), QStringLiteral("*.txt"));
    if (!path.isEmpty())
        SaveTo(path);
}

} // namespace ui
