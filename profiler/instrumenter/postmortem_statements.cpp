/*
 * Builds the one-line Pascal texts that a post-mortem run puts at the start and end of a body. The
 * trace texts are made first and then passed into the entry and exit lines. The entry line opens
 * two try blocks that only the exit line closes, so both must be written for a body, with the same
 * number.
 */
#include "instrumenter/postmortem_statements.h"

namespace instrumenter {

namespace {

// The text is put between quotes as it is, so it must hold no single quote.
std::string WriteLnOf(std::string_view text)
{
    std::string line = "WriteLn('";
    line += text;
    line += "');";
    return line;
}

std::string RoutineLabel(std::string_view unit, std::string_view klass, std::string_view name)
{
    std::string label(unit);
    label += "-";
    label += klass;
    label += name;
    return label;
}

} // namespace

std::string TraceStartText(BodyKind kind, std::string_view unit, std::string_view klass, std::string_view name)
{
    switch (kind) {
    case BodyKind::Initialization: return WriteLnOf(std::string(unit) + "-INITIALIZE - Start");
    case BodyKind::Finalization: return WriteLnOf(std::string(unit) + "-FINALIZE - Start");
    case BodyKind::Routine: break;
    }
    // Unit "Main", class "TForm." and name "Show" give WriteLn('Main-TForm.Show - Start');
    return WriteLnOf(RoutineLabel(unit, klass, name) + " - Start");
}

std::string TraceEndText(BodyKind kind, std::string_view unit, std::string_view klass, std::string_view name)
{
    switch (kind) {
    case BodyKind::Initialization:
        // The end line of an initialization part reads INITALIZE, as the trace tool expects.
        return WriteLnOf(std::string(unit) + "-INITALIZE - End");
    case BodyKind::Finalization: return WriteLnOf(std::string(unit) + "-FINALIZE - End");
    case BodyKind::Routine: break;
    }
    return WriteLnOf(RoutineLabel(unit, klass, name) + " - End");
}

std::string PostMortemEntryLine(std::string_view intf, int number, std::string_view traceStart)
{
    std::string line(kProfileGuard);
    // The trace text stands before the first try, so the start is written before PomoEnter runs.
    line += traceStart;
    line += "try; ";
    line += intf;
    line += ".PomoEnter(" + std::to_string(number) + "); try;";
    line += "{$ENDIF}";
    return line;
}

std::string PostMortemExitLine(std::string_view intf, int number, std::string_view traceEnd)
{
    std::string line(kProfileGuard);
    // Closes the inner block first, then the outer one. The end trace lies in the finally part and
    // so is also written when an exception passes.
    line += "except ";
    line += intf;
    line += ".PomoExce; end; finally; ";
    line += intf;
    line += ".PomoExit(" + std::to_string(number) + "); ";
    line += traceEnd;
    line += "end; ";
    line += "{$ENDIF}";
    return line;
}

} // namespace instrumenter
