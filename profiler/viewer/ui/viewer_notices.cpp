#include "viewer/ui/viewer_notices.h"

#include "shell/notice_texts.h"
#include "shell/settings.h"

#include <QCheckBox>
#include <QMessageBox>

namespace viewer::ui {

namespace {

// A notice of the shared table as a message box with its "do not show again" box; true when
// that box was checked.
bool ShowNotice(QWidget* parent, shell::NoticeKind kind, QMessageBox::Icon icon)
{
    QString text;
    for (const std::string& line : shell::NoticeLines(kind))
        text += QString::fromStdString(line) + QLatin1Char('\n');
    QMessageBox box(icon, QString::fromStdString(shell::NoticeCaption(kind)), text, QMessageBox::Ok, parent);
    auto* dont = new QCheckBox(QString::fromStdString(shell::NoticeDontShowText(kind)));
    box.setCheckBox(dont);
    box.exec();
    return dont->isChecked();
}

} // namespace

void ShowCacheNotice(QWidget* parent)
{
    if (shell::ReadRegString("CACHEWARNING", "0") == "1")
        return;
    if (ShowNotice(parent, shell::NoticeKind::Cache, QMessageBox::Information))
        shell::WriteRegString("CACHEWARNING", "1");
}

void ShowTimeStampNotice(QWidget* parent)
{
    if (ShowNotice(parent, shell::NoticeKind::TimeStamp, QMessageBox::Warning))
        shell::WriteProfileIniString("TSWARN", "0");
}

} // namespace viewer::ui
