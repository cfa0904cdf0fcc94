// One request on the control channel, whatever carries it (a Unix socket on Linux, a named pipe
// on Windows): the command line in, the answer out, and the hand-over of commands to the online
// window while it is open.
#pragma once

#include "steuerlib/control_server.h"

#include <string>

namespace steuer {

// The answer to one request line (its newline removed): status, or the command carried out (by
// the online window when it is open and takes it, else on the calling thread).
std::string AnswerRequest(const std::string& request, ControlFunction control, StateFunction state, long pid,
                          const std::string& program);

} // namespace steuer
