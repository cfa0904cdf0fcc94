/*
 * Asks the user a question and returns the answer as one of the header's fixed numbers, so that
 * callers never see Qt's button values. An installed handler takes the place of the box; it lives
 * in a single static that both public functions reach through Handler().
 */
#include "shell/ui/message_box.h"

#include <QMessageBox>

namespace ui {
namespace {

std::function<int(const QString&, int)>& Handler()
{
    static std::function<int(const QString&, int)> handler;
    return handler;
}

} // namespace

void SetMessageBoxHandler(std::function<int(const QString& text, int buttons)> handler)
{
    Handler() = std::move(handler);
}

int ShowMessageBox(QWidget* parent, const QString& text, int buttons, int icon)
{
    // An empty std::function tests false, which is how nullptr brings the modal box back. The
    // handler's number is returned as it is.
    if (Handler())
        return Handler()(text, buttons);
    QMessageBox box(parent);
    box.setWindowTitle(QStringLiteral("Tempograf"));
    box.setText(text);
    box.setIcon(icon == 1 ? QMessageBox::Warning : icon == 2 ? QMessageBox::Critical : QMessageBox::NoIcon);
    switch (buttons) {
    case 1: box.setStandardButtons(QMessageBox::Ok); break;
    case 2: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    case 3: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel); break;
    default: box.setStandardButtons(QMessageBox::Retry | QMessageBox::Cancel); break;
    }
    switch (box.exec()) {
    case QMessageBox::Ok: return kOk;
    case QMessageBox::No: return kNo;
    case QMessageBox::Yes: return kYes;
    case QMessageBox::Cancel: return kCancel;
    default: return kOther;
    }
}

} // namespace ui
