/*
 * Recognises what instrumentation has put into a source line and rebuilds the user's text from it.
 * Classification compares a line with the exact inserted forms and sorts the rest into damaged
 * lines, the user's own conditional lines and plain text. Changed uses clauses and routed message
 * calls mix user text with inserted text, so they have their own restoring functions. A routed
 * call is proved by running the routing again and comparing the result, which ties this code to
 * the current output of RouteMessageCall. Nothing is kept between calls, so a caller that walks a
 * file has to remember neighbouring lines itself.
 */
#include "instrumenter/cleaning.h"

#include "instrumenter/profiling_statements.h"
#include "instrumenter/scanner.h"

#include <array>
#include <cstdlib>

namespace instrumenter {

namespace {

// Placeholders of the inserted forms.
#define NUM "\x01"   // a routine number: decimal digits
#define INTF "\x02"  // the interface unit: Chronint, Chronintc or Chronintf
#define STAMP "\x03" // the run stamp: "$" and hexadecimal digits
#define TRACE "\x04" // a trace statement of post-mortem runs, or nothing: any text without "{$"
#define UNITS "\x05" // the units of an inserted uses clause: names, "," and blanks

// Every line that instrumentation writes as a whole, in the forms of this and earlier versions.
// A new inserted text must be added here, or cleaning leaves it in place.
constexpr std::array<std::string_view, 20> kInsertedForms{
    "{$IFDEF PROFILE} {TIME=" NUM "} {$ENDIF}",
    "{$IFDEF PROFILE} {$O-} {$WARNINGS OFF} {$ENDIF }",
    "{$IFDEF PROFILE} {$WARNINGS OFF} {$ENDIF }",
    "{$IFDEF PROFILE} {    Do not delete previous line(s) !!! } {$ENDIF }",
    "{$IFDEF PROFILE} { Otherwise sources can not be cleaned !!! } {$ENDIF }",
    "{$IFDEF PROFILE} {$O-} {$ENDIF }",
    "{$IFDEF PROFILE}{$MODESWITCH EXCEPTIONS}{$ENDIF}",
    "{$IFDEF PROFILE}{$IFDEF FPC}{$MODESWITCH EXCEPTIONS}{$ENDIF}{$ENDIF}",
    "{$IFDEF PROFILE}" INTF ".ProfStop; Try; " INTF ".ProfEnter(@self," NUM " or " STAMP "); {$ENDIF}",
    "{$IFDEF PROFILE}" INTF ".ProfStop; Try; " INTF ".ProfEnter(NIL," NUM " or " STAMP "); {$ENDIF}",
    "{$IFDEF PROFILE}pushad; call ProfStop; mov edx," NUM " or " STAMP "; xor eax,eax; call " INTF
    ".ProfEnter; popad;{$ENDIF}",
    "{$IFDEF PROFILE}finally; " INTF ".ProfExit(" NUM "); end;{$ENDIF}",
    "{$IFDEF PROFILE}pushad; mov eax," NUM "; call " INTF ".ProfExit; popad; {$ENDIF}",
    "{$IFDEF PROFILE} BEGIN " INTF ".ProfOnlineOperation; {$ENDIF}",
    "{$IFDEF PROFILE} " INTF ".ProfCloseOnlineOperation; END; {$ENDIF}",
    "{$IFDEF PROFILE}" TRACE "try; " INTF ".PomoEnter(" NUM "); try;{$ENDIF}",
    "{$IFDEF PROFILE}except " INTF ".PomoExce; end; finally; " INTF ".PomoExit(" NUM "); " TRACE "end; {$ENDIF}",
    "{$IFDEF PROFILE}USES " UNITS ";{$ENDIF}",
    "{$IFDEF PROFILE} { Do NOT Delete Chronint(VCL) or Chronintc(CLX) or Chronintf(FMX) !!! } {$ENDIF}",
    "{$IFDEF PROFILE} ChronintPack, {$ENDIF}",
};
// Has no placeholder, so IsInsertedForm compares it directly and not through Matches.
constexpr std::string_view kPackageRequires = "{$IFDEF PROFILE}requires ChronintPack; {$ENDIF}";
// The older marker spans lines: its number is ended by the line end, and the directive is closed
// on a later line, which ClosesLegacyTimeMarker recognises.
constexpr std::string_view kLegacyTimeMarker = "{$IFDEF PROFILE} //TIME=";

// Follows the last unit of the user's uses clause. Without PROFILE the clause ends at the first
// semicolon; with it the list goes on with the added units.
constexpr std::string_view kUsesChange = "{$IFNDEF PROFILE};{$ELSE}{},";
constexpr std::string_view kUsesChangeEnd = ";{$ENDIF}";
constexpr std::array<std::string_view, 3> kInterfaceUnits{"Chronintc", "Chronintf", "Chronint"};

// Texts that only instrumentation writes: a guarded line holding one of them that is in no
// inserted form was edited by hand.
constexpr std::array<std::string_view, 10> kInstrumentationTexts{"{TIME=",
                                                                 "//TIME=",
                                                                 "{$WARNINGS OFF}",
                                                                 "Do not delete previous line",
                                                                 "Otherwise sources can not be cleaned",
                                                                 "ProfEnter",
                                                                 "ProfExit",
                                                                 "PomoEnter",
                                                                 "PomoExit",
                                                                 "ChronintPack"};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHexDigit(char c) { return IsDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }
// Judges a character and not the grammar: a list such as ",," passes as well.
bool IsUnitListChar(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || IsDigit(c) || c == '_' || c == ',' || c == ' ';
}

// Compares the whole text with the pattern, letter case included. Plain characters and numbers are
// consumed in the loop; where a placeholder can match in several ways, the function calls itself
// on the rest and takes the first way that fits to the end.
bool Matches(std::string_view pattern, std::string_view text)
{
    while (!pattern.empty()) {
        const char p = pattern.front();
        pattern.remove_prefix(1);
        switch (p) {
        case '\x01':
        case '\x03': {
            std::size_t n = 0;
            if (p == '\x03') {
                // The stamp needs its "$", which is not counted as a digit: "$1F" passes and a
                // lone "$" fails below.
                if (text.empty() || text.front() != '$')
                    return false;
                n = 1;
            }
            const std::size_t start = n;
            // Takes all digits at once without trying fewer. This works because no form has a
            // digit directly behind a number or stamp; a new form must keep to that.
            while (n < text.size() && (p == '\x01' ? IsDigit(text[n]) : IsHexDigit(text[n])))
                ++n;
            if (n == start)
                return false;
            text.remove_prefix(n);
            break;
        }
        case '\x02':
            for (std::string_view unit : kInterfaceUnits) {
                // One unit name is the beginning of the two others, so a name that fits is
                // accepted only if the rest of the pattern fits behind it too.
                if (text.substr(0, unit.size()) == unit && Matches(pattern, text.substr(unit.size())))
                    return true;
            }
            return false;
        case '\x04':
        case '\x05':
            // Tries the shortest piece first and lengthens it by one character. A trace may be
            // empty, a unit list needs at least one character.
            for (std::size_t n = p == '\x05' ? 1 : 0; n <= text.size(); ++n) {
                const std::string_view taken = text.substr(0, n);
                // For a unit list the last character is enough, as shorter pieces have passed
                // already. A trace ends at the first "{$", so it can not swallow the closing
                // directive.
                if (p == '\x04' ? taken.find("{$") != std::string_view::npos
                                : !IsUnitListChar(taken.empty() ? ' ' : taken.back()))
                    return false;
                if (Matches(pattern, text.substr(n)))
                    return true;
            }
            return false;
        default:
            if (text.empty() || text.front() != p)
                return false;
            text.remove_prefix(1);
        }
    }
    // Text left over means no match, so an inserted form with user code behind it is not taken for
    // inserted.
    return text.empty();
}

std::string_view TrimBlanksAndTabs(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

bool StartsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// Expects the line without blanks at its ends, as ClassifyLine passes it.
bool IsInsertedForm(std::string_view t)
{
    if (t == kPackageRequires)
        return true;
    for (std::string_view form : kInsertedForms) {
        if (Matches(form, t))
            return true;
    }
    return false;
}

bool IsLegacyTimeMarker(std::string_view t)
{
    // The marker without any digit behind it does not count; "{$IFDEF PROFILE} //TIME=12" does.
    if (!StartsWith(t, kLegacyTimeMarker) || t.size() == kLegacyTimeMarker.size())
        return false;
    for (char c : t.substr(kLegacyTimeMarker.size())) {
        if (!IsDigit(c))
            return false;
    }
    return true;
}

// The position and length of the uses change in a line, when it is in its exact form.
bool FindUsesChange(std::string_view line, std::size_t& at, std::size_t& length)
{
    at = line.find(kUsesChange);
    if (at == std::string_view::npos)
        return false;
    const std::size_t units = at + kUsesChange.size();
    const std::size_t end = line.find(kUsesChangeEnd, units);
    // An empty unit list is not the exact form.
    if (end == std::string_view::npos || end == units)
        return false;
    for (char c : line.substr(units, end - units)) {
        if (!IsUnitListChar(c))
            return false;
    }
    // Spans from the first directive through the last. In "  Forms{$IFNDEF PROFILE};{$ELSE}{},
    // Chronint;{$ENDIF}" at is 7 and the list runs from 35 to 44, so length is 44 + 9 - 7 = 46.
    length = end + kUsesChangeEnd.size() - at;
    return true;
}

bool CallsInterfaceUnit(std::string_view t)
{
    for (std::string_view unit : kInterfaceUnits) {
        for (std::size_t p = t.find(unit); p != std::string_view::npos; p = t.find(unit, p + 1)) {
            // The dot must follow directly. "Chronintc." is therefore found under its full name
            // and not as "Chronint", and a unit name alone in a uses clause is no call.
            if (p + unit.size() < t.size() && t[p + unit.size()] == '.')
                return true;
        }
    }
    return false;
}

bool UsesProfileSymbol(std::string_view line)
{
    static constexpr std::array<std::string_view, 5> kUses{"{$IFDEF PROFILE}", "{$IFNDEF PROFILE}", "DEFINED(PROFILE)",
                                                           "{$DEFINE PROFILE}", "{$UNDEF PROFILE}"};
    // Compares in upper case, as the user may write directives in any case; the guards of inserted
    // lines are compared exactly.
    const std::string upper = UpperCase(line);
    for (std::string_view u : kUses) {
        if (upper.find(u) != std::string::npos)
            return true;
    }
    return false;
}

// For "{$IFNDEF PROFILE}" + line: the user's line when it is exactly what routing a message call
// through the interface unit leaves of it.
std::optional<std::string> RoutedCallSource(std::string_view original)
{
    if (!StartsWith(original, kNotProfileGuard))
        return std::nullopt;
    const std::string_view rest = original.substr(kNotProfileGuard.size());
    // Routing put one {$ENDIF} into the user's line: before its comment or at its end.
    for (std::size_t p = rest.find("{$ENDIF}"); p != std::string_view::npos; p = rest.find("{$ENDIF}", p + 1)) {
        // The user's line may hold an {$ENDIF} of its own, so each one is left out in turn until a
        // candidate gives the same line again.
        std::string candidate(rest.substr(0, p));
        candidate += rest.substr(p + 8);
        // A new scanner for each candidate, so that no state from an earlier line or attempt
        // affects the result.
        Scanner scanner;
        scanner.ResetForFile("", {});
        std::string scanned;
        scanner.ScanLine(candidate, scanned);
        for (std::string_view unit : kInterfaceUnits) {
            const auto lines = RouteMessageCall(candidate, UpperCase(scanned), unit);
            // The proof: routing the candidate must give the original line character for
            // character. A line edited by hand fails this and gives no value.
            if (lines && lines->originalLine == original)
                return candidate;
        }
    }
    return std::nullopt;
}

} // namespace

LineKind ClassifyLine(std::string_view line)
{
    // Every form of interest holds a directive.
    if (line.find('$') == std::string_view::npos)
        return LineKind::Plain;
    const std::string_view t = TrimBlanksAndTabs(line);
    if (StartsWith(t, kProfileGuard)) {
        // Must come before the search for instrumentation texts, because intact inserted lines
        // hold those texts too and would be called damaged.
        if (IsInsertedForm(t))
            return LineKind::Inserted;
        if (IsLegacyTimeMarker(t))
            return LineKind::LegacyTimeMarker;
        for (std::string_view text : kInstrumentationTexts) {
            if (t.find(text) != std::string_view::npos)
                return LineKind::Damaged;
        }
        // What is left behind the guard is either a call into an interface unit, which may be the
        // first line of a routed pair, or the user's own line.
        return CallsInterfaceUnit(t) ? LineKind::GuardedCall : LineKind::UserProfileLine;
    }
    // Searched in the whole line, since a uses change stands behind the user's text and not at the
    // start.
    if (line.find(kNotProfileGuard) != std::string_view::npos) {
        std::size_t at = 0, length = 0;
        // Tested before the damage check below, as an intact change also holds "{$ELSE}{},".
        if (FindUsesChange(line, at, length))
            return LineKind::ChangedUses;
        if (line.find("{$ELSE}{},") != std::string_view::npos)
            return LineKind::Damaged;
        // Just a candidate, judged by its beginning; RestoreMessageCall decides whether the pair
        // is genuine.
        if (StartsWith(t, kNotProfileGuard))
            return LineKind::RoutedOriginal;
    }
    return UsesProfileSymbol(line) ? LineKind::UserProfileLine : LineKind::Plain;
}

std::string RestoreUsesClause(std::string_view line)
{
    std::size_t at = 0, length = 0;
    // A line without the exact form comes back unchanged.
    if (!FindUsesChange(line, at, length))
        return std::string(line);
    std::string out(line.substr(0, at));
    // Puts back the one semicolon that the change had moved into its directives: "  Forms{$IFNDEF
    // PROFILE};{$ELSE}{}, Chronint;{$ENDIF}" becomes "  Forms;".
    out += ';';
    out += line.substr(at + length);
    return out;
}

std::optional<std::string> RestoreMessageCall(std::string_view guardedCall, std::string_view original)
{
    std::optional<std::string> source = RoutedCallSource(original);
    if (!source)
        return std::nullopt;
    Scanner scanner;
    scanner.ResetForFile("", {});
    std::string scanned;
    scanner.ScanLine(*source, scanned);
    for (std::string_view unit : kInterfaceUnits) {
        const auto lines = RouteMessageCall(*source, UpperCase(scanned), unit);
        // Both lines must come from the same unit and equal the given ones exactly, blanks
        // included. If the user edited either line there is no value, and the caller must not
        // replace the pair.
        if (lines && lines->profileLine == guardedCall && lines->originalLine == original)
            return source;
    }
    return std::nullopt;
}

bool ClosesLegacyTimeMarker(std::string_view line)
{
    const std::string_view t = TrimBlanksAndTabs(line);
    // Both spellings are accepted, with and without the blank before the brace.
    return t == "{$ENDIF}" || t == "{$ENDIF }";
}

// Returns -1 when the line has no marker and 0 when a marker has no digits, so the caller can tell
// the two apart. The marker may stand anywhere in the line.
int TimeMarkerCount(std::string_view line)
{
    static constexpr std::array<std::string_view, 2> kMarkers{"{$IFDEF PROFILE} {TIME=", "{$IFDEF PROFILE} //TIME="};
    for (std::string_view marker : kMarkers) {
        const std::size_t p = line.find(marker);
        if (p == std::string_view::npos)
            continue;
        std::size_t i = p + marker.size();
        int count = 0;
        bool digits = false;
        // The limit keeps count within int: it stops after nine significant digits, so
        // "1234567890" gives 123456789.
        while (i < line.size() && line[i] >= '0' && line[i] <= '9' && count < 100000000) {
            count = count * 10 + (line[i] - '0');
            digits = true;
            ++i;
        }
        return digits ? count : 0;
    }
    return -1;
}

bool IsStartMarkerLine(std::string_view line)
{
    // Fits the start lines both with and without {$O-}, as it looks at the common ending. The
    // blank in "{$ENDIF }" is part of the text.
    return line.find(kProfileGuard) != std::string_view::npos &&
           line.find("{$WARNINGS OFF} {$ENDIF }") != std::string_view::npos;
}

#undef NUM
#undef INTF
#undef STAMP
#undef TRACE
#undef UNITS

} // namespace instrumenter
