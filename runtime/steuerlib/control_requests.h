// One request on the control channel, whatever carries it (a Unix socket on Linux, a named pipe
// on Windows): the command word in, the answer out, and the hand-over of commands to the online
// window while it is open.
#pragma once

#include "steuerlib/control_server.h"

#include <cstddef>
#include <string>

namespace steuer {

// The connection of one request, as the serving loop of the platform opened it.
class ControlConnection {
public:
    virtual ~ControlConnection() = default;
    // Reads up to a newline (not kept); false when nothing came or the line is too long.
    virtual bool ReceiveLine(std::string& line, size_t maxLength) = 0;
    virtual bool Send(const std::string& text) = 0;
};

// Reads one command line and answers it: status, or the command carried out (by the online
// window when it is open and takes it, else on the calling thread).
void AnswerRequest(ControlConnection& connection, ControlFunction control, StateFunction state,
                   long pid, const std::string& program);

} // namespace steuer
