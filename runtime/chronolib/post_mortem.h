// Post-mortem mode: call stacks only, and a report when an exception reaches a handler.
#pragma once

#include <string>

namespace chrono {

// Puts the report writer in place of the process's terminate handler (the previous handler is
// restored when the report is written).
void InstallPostMortemHook();
// Writes the report once per initialisation and ends the process; a later call returns.
void WritePostMortemReport(const std::string& exceptionText);

} // namespace chrono
