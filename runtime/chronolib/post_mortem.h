// Post-mortem mode: call stacks only, and a report when an exception reaches a handler.
#pragma once

namespace chrono {

// Clears the exception text and puts the report writer in place of the process's terminate
// handler (the previous handler is restored when the report is written).
void InstallPostMortemHook();
void WritePostMortemReport();

} // namespace chrono
