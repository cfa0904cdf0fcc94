// The texts a profiling run inserts into a source and where they go. Every inserted text is a
// whole line guarded by {$IFDEF PROFILE}, so that a build without PROFILE compiles exactly the
// user's code and cleaning finds the lines by their guard alone.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace instrumenter {

inline constexpr std::string_view kProfileGuard = "{$IFDEF PROFILE}";
inline constexpr std::string_view kNotProfileGuard = "{$IFNDEF PROFILE}";

// Body kinds of the entry and exit statements.
enum class BodyKind { Routine = 0, Initialization = 1, Finalization = 2 };

// Start markers written before the first line of a source or include file. timeCount > 0 adds
// the time marker with that instrumentation count; optimizationOn / permitOptimization choose the
// second line.
std::string TimeMarkerLine(int instrumentationCount);
std::string WarningsMarkerLine(bool optimizationOn, bool permitOptimization);
inline constexpr std::string_view kStartMarker3 = "{$IFDEF PROFILE} {    Do not delete previous line(s) !!! } {$ENDIF }";
inline constexpr std::string_view kStartMarker4 =
    "{$IFDEF PROFILE} { Otherwise sources can not be cleaned !!! } {$ENDIF }";
// Written before a routine header (and after a uses clause) while optimisation is on.
inline constexpr std::string_view kOptimizationOffLine = "{$IFDEF PROFILE} {$O-} {$ENDIF }";
// Free Pascal modes without try/finally get it back through this line: after a mode directive
// that selects one, and after the header of a file that selects no mode (the build's -M decides
// there). The switch is harmless in the modes that have try/finally; Delphi never sees it.
inline constexpr std::string_view kExceptionsModeSwitchLine =
    "{$IFDEF PROFILE}{$IFDEF FPC}{$MODESWITCH EXCEPTIONS}{$ENDIF}{$ENDIF}";

// Entry statement of a routine, measured section or unit section.
std::string ProfilingEntryLine(std::string_view intf, bool isMethod, int number, std::string_view stampHex);
std::string AssemblerEntryLine(std::string_view intf, int number, std::string_view stampHex);
std::string ProfilingExitLine(std::string_view intf, int number);
std::string AssemblerExitLine(std::string_view intf, int number);

// The three lines around the program's Application.Run.
std::string OnlineOperationOpenLine(std::string_view intf);
std::string OnlineOperationCloseLine(std::string_view intf);

// Text after the opener word (BEGIN, or ASM with a ";" right after it) that is code: tabs,
// "(* *)" comments, "{ }" comments (only when the text holds no "{$") and a "//" comment removed;
// an unclosed comment counts as code. True when anything but blanks remains.
bool HasCodeAfterOpener(std::string_view rest);

// A body-opening line split after its opener: the line up to and including the opener word, and
// the rest indented with blanks to the column after the opener. openerEnd is that column.
struct SplitLine {
    std::string head;
    std::string tail;
};
SplitLine SplitAfterOpener(std::string_view line, std::size_t openerEnd);
// A closing line split before its last END at column endColumn: the code in front of it without
// trailing blanks (empty when only blanks stand there) and the END part indented to its column.
SplitLine SplitBeforeEnd(std::string_view line, std::size_t endColumn);

// Message calls routed through the interface unit. Given a line and its upper-cased scanned
// copy, returns the two lines that replace it ("{$IFDEF PROFILE}" + new call line and
// "{$IFNDEF PROFILE}" + the line), or nothing when the line holds none of the calls.
struct MessageCallLines {
    std::string profileLine;
    std::string originalLine;
};
std::optional<MessageCallLines> RouteMessageCall(std::string_view line, std::string_view upperScanned,
                                                 std::string_view intf);

} // namespace instrumenter
