// Starting another program from an argument vector, never through a shell: no word of the vector
// is ever parsed again, so a file name with blanks, quotes or ';' stays one argument.
#pragma once

#include <string>
#include <vector>

namespace platform {

// Starts argv[0] (looked up in PATH when it has no '/') with the given arguments, detached: in a
// session of its own, stdin from /dev/null, not a child this process has to wait for. True once
// the program is running; false with a message in `error` when it could not be started (missing
// program, not executable, empty vector).
bool StartDetached(const std::vector<std::string>& argv, std::string& error);

// Runs the program and waits for it. Returns its exit code (128 + signal number when a signal
// ended it), or -1 with a message in `error` when it could not be started.
int RunAndWait(const std::vector<std::string>& argv, std::string& error);

} // namespace platform
