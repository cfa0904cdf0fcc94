// Windows: the named pipe of a measured program's online control, known to the program and to
// tempograf-control.exe by the process id alone: \\.\pipe\tempograf-control.<process id>.
#pragma once

#include <string>

namespace steuer {

std::string ControlPipeName(unsigned long pid);

} // namespace steuer
