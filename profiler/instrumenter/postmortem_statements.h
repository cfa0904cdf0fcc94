// The texts a post-mortem run inserts: an outer try/finally that leaves the routine on the
// runtime's call stack and an inner try/except that reports a passing exception, optionally with
// trace lines that write the routine's start and end to the console.
#pragma once

#include "instrumenter/profiling_statements.h"

#include <string>
#include <string_view>

namespace instrumenter {

// Trace lines; klass is "" or ends with "." (for sections it is not used).
std::string TraceStartText(BodyKind kind, std::string_view unit, std::string_view klass, std::string_view name);
std::string TraceEndText(BodyKind kind, std::string_view unit, std::string_view klass, std::string_view name);

// traceStart / traceEnd are "" without tracing.
std::string PostMortemEntryLine(std::string_view intf, int number, std::string_view traceStart);
std::string PostMortemExitLine(std::string_view intf, int number, std::string_view traceEnd);

} // namespace instrumenter
