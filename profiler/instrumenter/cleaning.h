// Removing what instrumentation inserted, and nothing else. No record of the insertions is
// needed: every inserted line is a whole line in one of the exact forms that instrumentation
// writes (guarded by {$IFDEF PROFILE}), and every user line that was changed (uses clauses,
// message calls) carries {$IFNDEF PROFILE} in an exact form together with what it takes to
// restore it. A user's own line that merely uses the PROFILE symbol is none of these and stays;
// inserted text edited by hand is recognised as such, and the file is then left alone. The same
// rules run inside every instrumentation, so that an instrumented file is first made clean again.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace instrumenter {

enum class LineKind {
    Plain,            // no trace of instrumentation
    Inserted,         // a whole inserted line in one of its exact forms: dropped
    LegacyTimeMarker, // "{$IFDEF PROFILE} //TIME=n" of earlier versions: dropped with the "{$ENDIF}" line after it
    ChangedUses,      // a uses clause extended by the interface unit: RestoreUsesClause
    GuardedCall,      // "{$IFDEF PROFILE}" + a call into the interface unit that is no inserted line by
                      // itself: the first line of a routed message call when the next line is its
                      // original (RestoreMessageCall), otherwise a user's line (one may call the
                      // runtime's interface under the guard)
    RoutedOriginal,   // "{$IFNDEF PROFILE}" + a line: a user's line unless it follows its GuardedCall
    UserProfileLine,  // a user's own line that uses the PROFILE symbol: kept as it is
    Damaged,          // inserted text edited by hand: the file must not be cleaned
};

LineKind ClassifyLine(std::string_view line);

// The uses clause as the user wrote it (for a line classified ChangedUses).
std::string RestoreUsesClause(std::string_view line);

// The user's line when guardedCall and original are exactly the two lines that routing it wrote.
std::optional<std::string> RestoreMessageCall(std::string_view guardedCall, std::string_view original);

// The line that closes a legacy time marker block.
bool ClosesLegacyTimeMarker(std::string_view line);

// The instrumentation count a time-marker line holds ("{$IFDEF PROFILE} {TIME=" + count, or the
// older "{$IFDEF PROFILE} //TIME="), or -1 when the line is none.
int TimeMarkerCount(std::string_view line);

// A file's first or second line that shows the start markers of an instrumentation.
bool IsStartMarkerLine(std::string_view line);

} // namespace instrumenter
