// The profiler's message box: caption "Tempograf", buttons 1 OK, 2 Yes/No, 3 Yes/No/Cancel,
// other Retry/Cancel; icon 1 warning, 2 error. Result: OK 1, No 2, Yes 3, Cancel 4, other 5.
// Tests and the screenshots answer through a handler instead of a modal box.
#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace ui {

enum MessageResult { kOk = 1, kNo = 2, kYes = 3, kCancel = 4, kOther = 5 };

int ShowMessageBox(QWidget* parent, const QString& text, int buttons, int icon);

// Replaces the modal box (nullptr restores it); the handler gets text and buttons.
void SetMessageBoxHandler(std::function<int(const QString& text, int buttons)> handler);

} // namespace ui
