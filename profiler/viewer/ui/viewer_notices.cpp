#include "viewer/ui/viewer_notices.h"

#include "common/notice_texts.h"
#include "common/settings.h"
#include "formats/profile_ini.h"

#include <QCheckBox>
#include <QMessageBox>

namespace viewer::ui {

namespace {

// A notice of the shared table as a message box with its "do not show again" box; true when
// that box was checked.
bool ShowNotice(QWidget* parent, common::NoticeKind kind, QMessageBox::Icon icon)
{
    QString text;
    for (const std::string& line : common::NoticeLines(kind))
        text += QString::fromStdString(line) + QLatin1Char('\n');
    QMessageBox box(icon, QString::fromStdString(common::NoticeCaption(kind)), text, QMessageBox::Ok, parent);
    auto* dont = new QCheckBox(QString::fromStdString(common::NoticeDontShowText(kind)));
    box.setCheckBox(dont);
    box.exec();
    return dont->isChecked();
}

} // namespace

void ShowCacheNotice(QWidget* parent)
{
    if (common::ReadRegString("CACHEWARNING", "0") == "1")
        return;
    if (ShowNotice(parent, common::NoticeKind::Cache, QMessageBox::Information))
        common::WriteRegString("CACHEWARNING", "1");
}

void ShowTimeStampNotice(QWidget* parent)
{
    if (ShowNotice(parent, common::NoticeKind::TimeStamp, QMessageBox::Warning))
        common::WriteProfileIniString(formats::ini::kTimeStampWarning, "0");
}

} // namespace viewer::ui
