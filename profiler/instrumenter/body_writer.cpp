// Bodies: the entry statement after the line that opens a body, the exit statement before the
// END that closes it, the lines in between (measured sections, message calls, the program's
// Application.Run).
#include "instrumenter/postmortem_statements.h"
#include "instrumenter/source_instrumenter.h"

namespace instrumenter {

// Empty without the trace option. The post-mortem lines are then still written, just with no trace
// statement in them.
std::string SourceInstrumenter::TraceText(bool start, BodyKind kind, const std::string& klass, const std::string& name) const
{
    if (!options_.trace)
        return {};
    return start ? TraceStartText(kind, UnitName(), klass, name) : TraceEndText(kind, UnitName(), klass, name);
}

void SourceInstrumenter::WriteEntryStatement(bool isMethod, bool isAssembler, BodyKind kind, int number)
{
    if (PostMortem()) {
        // Assembler bodies get no post-mortem statement. WriteExitStatement leaves them out by the
        // same test; the two must stay alike, because the entry line opens try blocks that the
        // exit line closes.
        if (isAssembler)
            return;
        // The innermost nest level names the routine. Bodies of other kinds are not routines, so
        // they pass empty names and are told apart by kind.
        const std::string klass = nest_.empty() || kind != BodyKind::Routine ? std::string() : nest_.back().klass;
        const std::string name = nest_.empty() || kind != BodyKind::Routine ? std::string() : nest_.back().name;
        Write(PostMortemEntryLine(options_.intf, number, TraceText(true, kind, klass, name)));
        return;
    }
    if (isAssembler)
        Write(AssemblerEntryLine(options_.intf, number, options_.stampHex));
    else
        Write(ProfilingEntryLine(options_.intf, isMethod && kind == BodyKind::Routine, number, options_.stampHex));
}

void SourceInstrumenter::WriteExitStatement(bool isAssembler, BodyKind kind, int number)
{
    if (PostMortem()) {
        if (isAssembler)
            return;
        const std::string klass = nest_.empty() || kind != BodyKind::Routine ? std::string() : nest_.back().klass;
        const std::string name = nest_.empty() || kind != BodyKind::Routine ? std::string() : nest_.back().name;
        Write(PostMortemExitLine(options_.intf, number, TraceText(false, kind, klass, name)));
    } else if (isAssembler) {
        Write(AssemblerExitLine(options_.intf, number));
    } else {
        // The exit line carries the number of the entry line, which pairs the two, but no run
        // stamp.
        Write(ProfilingExitLine(options_.intf, number));
    }
    // Counted at the exit, so each written pair counts once. An assembler body in a post-mortem
    // run has returned above and is not counted.
    ++findings_.instrumentedRoutines;
}

void SourceInstrumenter::WriteBodyOpening(const std::string& line, bool measured, bool isMethod, bool isAssembler,
                                          BodyKind kind, int number)
{
    const std::size_t opener = blocks_.firstOpener;
    // Splitting is needed just for a measured body whose opener lies in this line. In other cases
    // the line is written whole and the entry statement, if there is one, follows it.
    if (measured && opener != kNotFound && opener < line.size()) {
        const bool isBegin = UpperCase(line.substr(opener, 5)) == "BEGIN";
        // An opener other than BEGIN is taken as three letters long, and a semicolon directly
        // behind it goes with it.
        std::size_t end = opener + (isBegin ? 5 : 3);
        if (!isBegin && end < line.size() && line[end] == ';')
            ++end;
        // Code behind the opener would run before an entry statement on the next line. For "begin
        // x := 1;" end is 5 and code follows, so the entry statement is put between the two parts.
        // The size test keeps substr within the line.
        if (end <= line.size() && HasCodeAfterOpener(std::string_view(line).substr(end))) {
            const SplitLine split = SplitAfterOpener(line, end);
            Write(split.head);
            WriteEntryStatement(isMethod, isAssembler, kind, number);
            Write(split.tail);
            return;
        }
    }
    Write(line);
    if (measured)
        WriteEntryStatement(isMethod, isAssembler, kind, number);
}

void SourceInstrumenter::WriteClosingLine(const std::string& line, bool measured, bool isAssembler, BodyKind kind,
                                          int number)
{
    // With no END found in the line there is nothing to split at, so the exit statement goes
    // before the whole line.
    if (blocks_.lastEnd == kNotFound) {
        if (measured)
            WriteExitStatement(isAssembler, kind, number);
        Write(line);
        return;
    }
    // Statements before the END still belong to the measured time: in "x := 1; end;" the
    // assignment is written first, then the exit statement, then the part from END on.
    const SplitLine split = SplitBeforeEnd(line, blocks_.lastEnd);
    // An END with nothing before it would otherwise leave an empty line in the output.
    if (!split.head.empty())
        Write(split.head);
    if (measured)
        WriteExitStatement(isAssembler, kind, number);
    Write(split.tail);
}

bool SourceInstrumenter::IsApplicationRun() const
{
    // Looks for the text anywhere in the upper-case line, so the letter case of the source does
    // not matter.
    return upper_.find("APPLICATION.RUN") != std::string::npos || upper_.find("GUITESTRUNNER.RUN") != std::string::npos;
}

void SourceInstrumenter::WrapApplicationRun(const std::string& line)
{
    // The opening line holds a BEGIN and the closing one its END, so both must be written, in this
    // order, around the line.
    Write(OnlineOperationOpenLine(options_.intf));
    Write(line);
    Write(OnlineOperationCloseLine(options_.intf));
    findings_.messageLoopWrapped = true;
}

void SourceInstrumenter::WriteBodyLine(const std::string& line)
{
    // Lines of one or two characters, such as a lone ";", can not hold a call of interest and skip
    // the searches.
    if (line.size() > 2 && Profiling()) {
        // Tested before the message calls, and just in the program's own file.
        if (programFile_ && IsApplicationRun()) {
            WrapApplicationRun(line);
            return;
        }
        // One source line becomes two: the call through the interface unit, then the original
        // under its guard. Cleaning recognises the pair by rebuilding both lines, so neither may
        // be changed on the way.
        if (std::optional<MessageCallLines> call = RouteMessageCall(line, upper_, options_.intf)) {
            Write(call->profileLine);
            Write(call->originalLine);
            return;
        }
    }
    Write(line);
}

// Copies the body until the block depth falls to zero and returns the closing line unwritten, so
// that the caller can place the exit statement before its END. No value means that the input ended
// first or that a measured section was still open.
std::optional<std::string> SourceInstrumenter::ProcessBody(bool isAssembler, bool sectionsAllowed)
{
    // Levels above this one are sections opened in this body. Each way out has to bring nest_ back
    // to this size.
    const std::size_t bodyLevel = nest_.size();
    std::string line;
    std::size_t include = kNoInclude;
    while (TakeLine(line, include)) {
        if (sectionsAllowed && line.find("//") != std::string::npos) {
            const std::string upperLine = UpperCase(line);
            if (upperLine.find("//PROFILE-BEGIN") != std::string::npos) {
                // A measured section: a level of its own, named after the text behind the ":".
                const std::size_t colon = line.find(':');
                // "//PROFILE-BEGIN:Sort" gives the name "Sort"; without a colon the whole line
                // serves as the name.
                std::string name = colon == std::string::npos ? line : line.substr(colon + 1);
                if (name.size() > 1023)
                    name.resize(1023);
                Nest section;
                section.klass = nest_.empty() ? std::string() : nest_.back().klass;
                section.name = std::move(name);
                // Taken before the marker line is written, so it is the number that this line gets
                // in the output.
                section.headerLine = NextOutputLine();
                nest_.push_back(std::move(section));
                ProcedureList::EntryResult entry;
                if (list_) {
                    // The number is advanced before the entry is written, and the section must
                    // already be on nest_, because NestNames and the depth are read from it.
                    list_->AdvanceNumber();
                    entry = list_->WriteEntry(UnitName(), nest_.back().klass, NestNames(),
                                              static_cast<int>(nest_.size() - 1), CurrentFilePath(),
                                              nest_.back().headerLine, true);
                }
                nest_.back().number = entry.number;
                nest_.back().measured = true;
                Write(line);
                // Stands behind the marker line, so the section's time starts there. The continue
                // skips block counting, so a marker line does not change the depth.
                WriteEntryStatement(entry.isMethod, false, BodyKind::Routine, entry.number);
                continue;
            }
            // Closes the innermost section. With no section open in this body, the marker is
            // copied like an ordinary line.
            if (nest_.size() > bodyLevel && upperLine.find("//PROFILE-END") != std::string::npos) {
                Write(line);
                // Comes before pop_back, since the number and, in post-mortem runs, the names are
                // read from the section's level.
                WriteExitStatement(false, BodyKind::Routine, nest_.back().number);
                nest_.pop_back();
                continue;
            }
        }
        if (CopiedAsIncludeOrType(line, include))
            continue;
        const bool counted = blocks_.CountBlocks(upper_, isAssembler);
        // The depth is looked at only if this line was counted; the body's own END brings it down
        // to zero.
        if (counted && blocks_.depth <= 0) {
            if (nest_.size() > bodyLevel) {
                // The closing line is not handed back in this case, so it is written here to keep
                // the source text complete.
                Write(line);
                const Nest& routine = nest_[bodyLevel - 1];
                log_.Add("   *** //PROFILE-END missing in method: " + routine.klass + routine.name);
                log_.Add("   *** Instrumentation of this unit aborted.");
                ++log_.errorCount;
                // Drops the open sections, so that the caller finds its own routine on top again.
                nest_.resize(bodyLevel);
                return std::nullopt;
            }
            return line;
        }
        WriteBodyLine(line);
    }
    // The input ended inside the body; sections left open are dropped without a message.
    nest_.resize(bodyLevel);
    return std::nullopt;
}

} // namespace instrumenter
