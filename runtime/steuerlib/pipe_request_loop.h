// Windows: the control pipe's serving loop, the named-pipe form of request_loop.h. It holds up to
// kMaxConnections clients at once on as many pipe instances and reads them all without waiting
// (overlapped I/O), so that a client that is slow or sends nothing delays no other; the commands
// are answered one at a time.
#pragma once

#include "steuerlib/request_serving.h"

#include <string>

namespace steuer {

// A new instance of the control pipe `name` that only the holder of `descriptor` (a
// SECURITY_DESCRIPTOR) may open, from this machine only; first: it must be the name's first
// instance (another process's pipe of that name is refused). INVALID_HANDLE_VALUE on failure.
void* CreateControlPipeInstance(const std::string& name, void* descriptor, bool first);

// Serves the clients of the pipe until stopEvent is set, then closes every instance it holds.
// firstInstance (from CreateControlPipeInstance) becomes the loop's; it makes the others itself.
void ServePipeRequests(const std::string& name, void* descriptor, void* firstInstance, void* stopEvent,
                       AnswerFunction answer);

} // namespace steuer
