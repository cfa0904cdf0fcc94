// Removing what instrumentation inserted. No record of the insertions is needed: every inserted
// line carries {$IFDEF PROFILE}, and every user line that was changed (uses clauses, message
// calls) carries {$IFNDEF PROFILE} together with what it takes to restore it. The same rules run
// inside every instrumentation, so that an instrumented file is first made clean again.
#pragma once

#include <string>
#include <string_view>

namespace instrumenter {

enum class CleanAction {
    Keep,      // the (possibly restored) line stays
    Drop,      // an inserted line
    DropBlock, // an inserted line that opens a block: drop up to the first line holding "{$ENDIF"
};

// Applies the removal and restore rules to one line; `line` is restored in place for Keep.
CleanAction CleanLine(std::string& line);

// Whether a line of a block opened by DropBlock closes it.
bool ClosesInsertedBlock(std::string_view line);

// The instrumentation count a time-marker line holds ("{$IFDEF PROFILE} {TIME=" + count, or the
// older "{$IFDEF PROFILE} //TIME="), or -1 when the line is none.
int TimeMarkerCount(std::string_view line);

// A file's first or second line that shows the start markers of an instrumentation.
bool IsStartMarkerLine(std::string_view line);

} // namespace instrumenter
