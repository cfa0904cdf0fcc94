/*
 * Builds the Pascal text that profiling puts into a source and decides where a line has to be
 * broken to make room for it. The entry, exit and online-operation functions return complete
 * guarded lines, and each opening line needs its closing partner later in the source. The split
 * functions work on the user's own line, so that an inserted line can stand directly after an
 * opener or before an END. RouteMessageCall replaces one line by a profiled and an untouched
 * variant. No state is kept between calls; all results depend on the arguments alone.
 */
#include "instrumenter/profiling_statements.h"

#include "instrumenter/word_tests.h"
#include "platform/encoding.h"

#include <array>

namespace instrumenter {

namespace {

// Adds no blank on either side of the text, so callers supply the spacing they want.
std::string Guarded(std::string_view text)
{
    std::string line(kProfileGuard);
    line += text;
    line += "{$ENDIF}";
    return line;
}

} // namespace

std::string TimeMarkerLine(int instrumentationCount)
{
    return "{$IFDEF PROFILE} {TIME=" + std::to_string(instrumentationCount) + "} {$ENDIF}";
}

std::string WarningsMarkerLine(bool optimizationOn, bool permitOptimization)
{
    // {$O-} is written only when optimization is on and may not stay on; otherwise the line just
    // silences warnings.
    if (optimizationOn && !permitOptimization)
        return "{$IFDEF PROFILE} {$O-} {$WARNINGS OFF} {$ENDIF }";
    return "{$IFDEF PROFILE} {$WARNINGS OFF} {$ENDIF }";
}

// Opens a Try that only the finally and end of ProfilingExitLine close, so the two must be written
// in pairs. With intf "U", a method, number 7 and stamp "$100" the guarded text is "U.ProfStop;
// Try; U.ProfEnter(@self,7 or $100); ". stampHex is pasted unchanged and must already be a valid
// Pascal literal.
std::string ProfilingEntryLine(std::string_view intf, bool isMethod, int number, std::string_view stampHex)
{
    std::string text(intf);
    text += ".ProfStop; Try; ";
    text += intf;
    text += ".ProfEnter(";
    text += isMethod ? "@self" : "NIL";
    text += ",";
    text += std::to_string(number);
    text += " or ";
    text += stampHex;
    text += "); ";
    return Guarded(text);
}

std::string AssemblerEntryLine(std::string_view intf, int number, std::string_view stampHex)
{
    // pushad and popad keep the general registers intact for the assembler body, which may expect
    // its parameters there. The zeroed eax stands where the Pascal form passes NIL.
    std::string text = "pushad; call ProfStop; mov edx," + std::to_string(number) + " or ";
    text += stampHex;
    text += "; xor eax,eax; call ";
    text += intf;
    text += ".ProfEnter; popad;";
    return Guarded(text);
}

std::string ProfilingExitLine(std::string_view intf, int number)
{
    std::string text = "finally; ";
    text += intf;
    text += ".ProfExit(" + std::to_string(number) + "); end;";
    return Guarded(text);
}

std::string AssemblerExitLine(std::string_view intf, int number)
{
    // The number goes in eax; popad then restores the registers, including a result the routine
    // left in eax.
    std::string text = "pushad; mov eax," + std::to_string(number) + "; call ";
    text += intf;
    text += ".ProfExit; popad; ";
    return Guarded(text);
}

std::string OnlineOperationOpenLine(std::string_view intf)
{
    // The BEGIN is closed by the END of OnlineOperationCloseLine, which keeps the enclosed lines a
    // single statement.
    std::string line = "{$IFDEF PROFILE} BEGIN ";
    line += intf;
    line += ".ProfOnlineOperation; {$ENDIF}";
    return line;
}

std::string OnlineOperationCloseLine(std::string_view intf)
{
    std::string line = "{$IFDEF PROFILE} ";
    line += intf;
    line += ".ProfCloseOnlineOperation; END; {$ENDIF}";
    return line;
}

bool HasCodeAfterOpener(std::string_view rest)
{
    // One "{$" anywhere makes every brace count as code, because directives must not be skipped
    // like comments: " { a } {$R+}" gives true at the first brace.
    const bool keepBraces = rest.find("{$") != std::string_view::npos;
    std::size_t i = 0;
    while (i < rest.size()) {
        const char c = rest[i];
        if (c == '\t' || IsBlankChar(c)) {
            ++i;
            continue;
        }
        if (c == '/' && i + 1 < rest.size() && rest[i + 1] == '/')
            return false; // the rest of the line is a comment
        if (c == '(' && i + 1 < rest.size() && rest[i + 1] == '*') {
            // Searching from i + 2 keeps the star of the opener from also serving as the closer,
            // as in "(*)".
            const std::size_t close = rest.find("*)", i + 2);
            if (close == std::string_view::npos)
                return true; // an unclosed comment counts as code
            i = close + 2;
            continue;
        }
        if (c == '{' && !keepBraces) {
            const std::size_t close = rest.find('}', i + 1);
            if (close == std::string_view::npos)
                return true;
            i = close + 1;
            continue;
        }
        return true;
    }
    return false;
}

SplitLine SplitAfterOpener(std::string_view line, std::size_t openerEnd)
{
    // substr throws when its start lies past the end, so the column is clamped first.
    if (openerEnd > line.size())
        openerEnd = line.size();
    SplitLine split;
    split.head = std::string(line.substr(0, openerEnd));
    // Blanks are counted in characters while openerEnd counts bytes, so the tail stays in its
    // visible column after non-ASCII text. "begin x;" with openerEnd 5 gives "begin" and five
    // blanks followed by " x;".
    split.tail = std::string(platform::Utf8CharacterCount(split.head), ' ');
    split.tail += line.substr(openerEnd);
    return split;
}

SplitLine SplitBeforeEnd(std::string_view line, std::size_t endColumn)
{
    if (endColumn > line.size())
        endColumn = line.size();
    SplitLine split;
    const std::string_view front = line.substr(0, endColumn);
    bool code = false;
    for (char c : front) {
        if (!IsBlankChar(c)) {
            code = true;
            break;
        }
    }
    // For "  x; end;" with endColumn 5 the head is "  x;" and the tail is five blanks plus "end;".
    if (code) {
        split.head = std::string(front);
        while (!split.head.empty() && IsBlankChar(split.head.back()))
            split.head.pop_back();
        // The END keeps its column: one blank per character in front of it, not per byte.
        split.tail = std::string(platform::Utf8CharacterCount(front), ' ');
        split.tail += line.substr(endColumn);
    } else {
        split.tail = std::string(line);
    }
    return split;
}

namespace {

struct MessageCall {
    // Must be upper case, as it is compared with the upper-cased copy of the line.
    std::string_view searched;
    std::string_view replacement; // empty: the interface unit + "." + the call as written
};

// Table order decides which call is routed when a line holds several, since only the first match
// is rewritten.
constexpr std::array<MessageCall, 6> kMessageCalls{{
    {"APPLICATION.PROCESSMESSAGES", ".ProcessMessages"},
    {"APPLICATION.HANDLEMESSAGE", ".HandleMessage"},
    {"APPLICATION.MESSAGEBOX", ".AMessageBox"},
    {"MESSAGEDLGPOSHELP", ""},
    {"MESSAGEDLGPOS", ""},
    {"MESSAGEDLG", ""},
}};

// First comment ("//", "(*", "{") that begins at or after `from`, outside string literals.
std::size_t FindCommentStart(std::string_view line, std::size_t from)
{
    // The scan assumes that `from` lies outside a literal. A doubled quote inside a string ends
    // and at once reopens it, so the state stays right.
    bool inString = false;
    for (std::size_t i = from; i < line.size(); ++i) {
        const char c = line[i];
        if (inString) {
            if (c == '\'')
                inString = false;
            continue;
        }
        if (c == '\'') {
            inString = true;
        } else if (c == '{') {
            return i;
        } else if ((c == '/' || c == '(') && i + 1 < line.size()) {
            if ((c == '/' && line[i + 1] == '/') || (c == '(' && line[i + 1] == '*'))
                return i;
        }
    }
    return std::string_view::npos;
}

// The {$ENDIF} has to precede a trailing comment, since a "//" would swallow it; without a comment
// it goes at the end.
std::string WithEndifAt(std::string_view text, std::size_t pos)
{
    std::string out;
    if (pos == std::string_view::npos || pos >= text.size()) {
        out = text;
        out += "{$ENDIF}";
        return out;
    }
    out = text.substr(0, pos);
    out += "{$ENDIF}";
    out += text.substr(pos);
    return out;
}

} // namespace

std::optional<MessageCallLines> RouteMessageCall(std::string_view line, std::string_view upperScanned,
                                                 std::string_view intf)
{
    // Cheap test that spares most lines the keyword searches. Every table entry contains one of
    // these two texts; a new entry without them would never be reached.
    if (upperScanned.find("APPLICATION.") == std::string_view::npos &&
        upperScanned.find("MESSAGEDLG") == std::string_view::npos)
        return std::nullopt;
    for (const MessageCall& call : kMessageCalls) {
        const std::size_t pos = FindKeyword(upperScanned, call.searched);
        // Positions found in the scanned copy are applied to the original line, so both must line
        // up character for character.
        if (pos == kNotFound || pos + call.searched.size() > line.size())
            continue;
        const std::size_t callEnd = pos + call.searched.size();
        const std::size_t comment = FindCommentStart(line, callEnd);

        std::string newCall(intf);
        std::string_view after;
        if (call.replacement.empty()) {
            newCall += ".";
            // Taken from the line itself, which preserves the user's spelling of the name.
            newCall += line.substr(pos, call.searched.size());
        } else {
            newCall += call.replacement;
        }
        after = line.substr(callEnd);
        std::string profiled(line.substr(0, pos));
        profiled += newCall;
        // Must be computed before the rest is appended, while profiled.size() still marks the end
        // of the new call. With intf "U" and "  MessageDlg(s); // ask", callEnd is 12 and the
        // comment is at 17; profiled is 14 long, so the comment moves to 19.
        const std::size_t commentInProfiled = comment == std::string_view::npos ? comment
                                                                                : profiled.size() + (comment - callEnd);
        profiled += after;

        MessageCallLines lines;
        lines.profileLine = std::string(kProfileGuard) + WithEndifAt(profiled, commentInProfiled);
        lines.originalLine = std::string(kNotProfileGuard) + WithEndifAt(line, comment);
        return lines;
    }
    return std::nullopt;
}

} // namespace instrumenter
