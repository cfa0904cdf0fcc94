/*
 * Builds the control pipe's name by appending the decimal process id.
 */
#include "steuerlib/control_pipe_name.h"

namespace steuer {

std::string ControlPipeName(unsigned long pid) { return "\\\\.\\pipe\\tempograf-control." + std::to_string(pid); }

} // namespace steuer
