// A message where no window shell shows it: Linux writes one stderr line "Tempograf: " + text;
// Windows writes that line to the program's standard error when it has one, else shows the
// message box.
#pragma once

namespace platform {

void ShowMessageWithoutWindow(const char* text);

} // namespace platform
