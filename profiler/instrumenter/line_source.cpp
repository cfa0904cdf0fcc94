// The line source of every instrumenting and cleaning step: earlier instrumentation removed,
// the time marker read, start markers written, and the steering comments //PROFILE-NO,
// //PROFILE-YES and //PROFILE-ACTIVATE applied.
#include "instrumenter/cleaning.h"
#include "instrumenter/source_instrumenter.h"

#include <algorithm>
#include <optional>

namespace instrumenter {

SourceInstrumenter::SourceInstrumenter(const InstrumentOptions& options, IncludeStack& files, ProcedureList* list,
                                       RunLog& log)
    : options_(options), files_(files), list_(list), log_(log)
{
}

// Loops until a line survives the removal of earlier insertions and returns false only when the
// input has ended. A dropped line is followed at once by the next one, so callers never see it.
bool SourceInstrumenter::NextCleanLine(std::string& line)
{
    for (;;) {
        if (files_.AtEnd())
            return false;
        files_.ReadLine(line);
        // The count has to be taken before ClassifyLine, because a line classed as inserted is
        // dropped there. It is stored one higher for WriteStartMarkers: a marker read with count 3
        // leads to a new marker with count 4. A negative result means that the line holds no
        // count.
        if (options_.timeKeeping != TimeKeeping::Off) {
            const int count = TimeMarkerCount(line);
            if (count >= 0)
                files_.Top().instrumentationCount = count + 1;
        }
        // This runs after the first line is read but before that line is returned, so the markers
        // come out in front of it and already carry the raised count.
        if (files_.TakeFileStartRequest() && writeStartMarkers_)
            WriteStartMarkers();
        switch (ClassifyLine(line)) {
        case LineKind::Plain: return true;
        case LineKind::Inserted: continue;
        case LineKind::ChangedUses: line = RestoreUsesClause(line); return true;
        case LineKind::LegacyTimeMarker:
            // A marker of this kind spans two lines. The second one is only peeked at first and is
            // consumed once it proves to close the pair; otherwise it stays in the input and the
            // first line is passed on as changed by hand.
            if (const auto next = files_.PeekLine(); next && ClosesLegacyTimeMarker(*next)) {
                std::string closing;
                files_.ReadLine(closing);
                continue;
            }
            ReportChangedInsertion(line);
            return true;
        case LineKind::GuardedCall:
            // The guarded call and the line after it are judged together. If the source line can
            // be rebuilt from both, the second is read into a scratch string to drop it and the
            // rebuilt line takes the place of the pair.
            if (const auto next = files_.PeekLine()) {
                if (std::optional<std::string> source = RestoreMessageCall(line, *next)) {
                    std::string original;
                    files_.ReadLine(original);
                    line = std::move(*source);
                    return true;
                }
            }
            ReportProfileSymbol();
            return true;
        case LineKind::RoutedOriginal:
        case LineKind::UserProfileLine: ReportProfileSymbol(); return true;
        case LineKind::Damaged: ReportChangedInsertion(line); return true;
        }
    }
}

// Gives the path and the input line number of the file on top of the stack, such as
// "src/Main.pas(12)".
std::string SourceInstrumenter::LinePlace() const
{
    return files_.Top().fullPath + "(" + std::to_string(files_.Top().inputLines) + ")";
}

void SourceInstrumenter::ReportChangedInsertion(const std::string& line)
{
    insertionChanged_ = true;
    log_.Error(LinePlace() + ": inserted text changed by hand, the file is left as it is: " + TrimBlanks(line));
}

void SourceInstrumenter::ReportProfileSymbol()
{
    // Cleaning leaves such lines alone without a word; instrumenting tells once per run about them.
    if (!Cleaning())
        log_.Error(LinePlace() + ": the symbol PROFILE is reserved for inserted text; this line is left as it is");
}

// Adds the steering comments on top of NextCleanLine. Cleaning returns before they are looked at,
// so there they are passed on like other source text.
bool SourceInstrumenter::NextLine(std::string& line)
{
    if (!NextCleanLine(line))
        return false;
    if (Cleaning())
        return true;
    for (;;) {
        // Steering comments all start with "//": most lines need no upper-cased copy.
        const std::string upper = line.find("//") == std::string::npos ? std::string() : UpperCase(line);
        if (upper.find("//PROFILE-NO") != std::string::npos) {
            // Copied unchanged up to and including the line holding //PROFILE-YES; a region
            // that reaches the end of its file ends there. Lines held back for the place in
            // front of the next code line go before it.
            if (holdForRegion_) {
                for (const std::string& held : *holdForRegion_)
                    Write(held);
                // The held lines are written by now; emptying the list and dropping the pointer
                // keeps them from being written again later.
                holdForRegion_->clear();
                holdForRegion_ = nullptr;
            }
            // The nesting level of the file is noted so that the loop can tell when the file that
            // opened the region has ended. Each copied line still goes through Scan to keep the
            // scanner in step with the text, but the include position it returns is ignored, so an
            // include directive in the region is not opened here.
            const int level = files_.Level();
            Scan(line);
            Write(line);
            std::string copied;
            bool closed = false;
            for (;;) {
                if (files_.AtEnd())
                    return false;
                if (files_.Level() < level)
                    break;
                if (!NextCleanLine(copied))
                    return false;
                Scan(copied);
                Write(copied);
                // The search begins with the line after the opening one. The cheap test for "//"
                // spares most lines the upper-cased copy.
                if (copied.find("//") != std::string::npos &&
                    UpperCase(copied).find("//PROFILE-YES") != std::string::npos) {
                    closed = true;
                    break;
                }
            }
            (void)closed;
            // The line after the region goes round the loop again, since it may itself open
            // another region or ask for activation.
            if (!NextCleanLine(line))
                return false;
            continue;
        }
        // The request is filed under the present nesting depth: with nest_ empty it is level 0,
        // which the next top-level or section entry takes up. The line itself is still returned as
        // source, and without a list the comment has no effect.
        if (upper.find("//PROFILE-ACTIVATE") != std::string::npos && list_)
            list_->RequestActivation(static_cast<int>(nest_.size()));
        return true;
    }
}

bool SourceInstrumenter::TakeLine(std::string& line, std::size_t& include)
{
    // A line handed back earlier comes with its scan result, so it is not put through the scanner
    // a second time. Only the upper-cased copy has to be made again, because pending_ does not
    // carry one.
    if (pending_) {
        line = std::move(pending_->line);
        scanned_ = std::move(pending_->scanned);
        if (upperWanted_) {
            upper_.assign(scanned_);
            UpperCaseInPlace(upper_);
        }
        include = pending_->include;
        pending_.reset();
        return true;
    }
    if (!NextLine(line))
        return false;
    include = Scan(line);
    return true;
}

void SourceInstrumenter::WriteStartMarkers()
{
    const ConditionalCompilation& cc = scanner_.Conditionals();
    if (options_.timeKeeping != TimeKeeping::Off)
        Write(TimeMarkerLine(files_.Top().instrumentationCount));
    // Read once before the symbols are changed below, so that the marker line and the test both
    // see the state the source had.
    const bool optimization = cc.Optimization();
    Write(WarningsMarkerLine(optimization, options_.permitOptimization));
    if (optimization && !options_.permitOptimization) {
        // Both symbols change together, so that the scanner does not hold O+ and O- as defined at
        // the same time.
        scanner_.Conditionals().Undefine("O+");
        scanner_.Conditionals().Define("O-");
    }
    Write(kStartMarker3);
    Write(kStartMarker4);
}

// Leaves the scanned text in scanned_ and, when wanted, its upper-cased form in upper_; both
// describe the last scanned line only. The result is the place of an include directive, or
// kNoInclude.
std::size_t SourceInstrumenter::Scan(const std::string& line)
{
    const std::size_t include = Cleaning() ? scanner_.ScanLineForIncludes(line, scanned_)
                                           : scanner_.ScanLine(line, scanned_);
    if (upperWanted_) {
        upper_.assign(scanned_); // keeps upper_'s buffer from line to line
        UpperCaseInPlace(upper_);
    }
    return include;
}

// True only when the include file was opened. No directive, an empty name and a failed open all
// give false, and the caller goes on in the present file.
bool SourceInstrumenter::HandleInclude(const std::string& line, std::size_t includePos)
{
    if (includePos == kNoInclude)
        return false;
    const std::string name = IncludeFileName(line, includePos);
    if (name.empty())
        return false;
    return files_.Open(name, !Cleaning()) == 0;
}

void SourceInstrumenter::Write(std::string_view text) { files_.WriteLine(text); }

// The 1-based number that the next written line will get: after 10 written lines it is 11.
int SourceInstrumenter::NextOutputLine() const { return files_.Top().outputLines + 1; }

void SourceInstrumenter::CopyRest()
{
    std::string line;
    std::size_t include = kNoInclude;
    while (TakeLine(line, include)) {
        // The line goes out before its include is opened, so that the directive stays in the
        // including file.
        Write(line);
        HandleInclude(line, include);
    }
}

void SourceInstrumenter::CleanFile()
{
    // Plain copying needs no upper-cased text, so it is switched off for speed and must be
    // switched on again afterwards. Clearing upper_ removes text that no longer belongs to the
    // last line.
    upperWanted_ = false;
    CopyRest();
    upperWanted_ = true;
    upper_.clear();
}

const std::string& SourceInstrumenter::UnitName() const { return files_.Top().unitName; }

std::string SourceInstrumenter::CurrentFilePath() const { return files_.Top().fullPath; }

std::vector<std::string> SourceInstrumenter::NestNames() const
{
    std::vector<std::string> names;
    names.reserve(nest_.size());
    for (const Nest& n : nest_)
        names.push_back(n.name);
    return names;
}

} // namespace instrumenter
