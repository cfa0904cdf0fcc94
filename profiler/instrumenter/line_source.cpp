// The line source of every instrumenting and cleaning step: earlier instrumentation removed,
// the time marker read, start markers written, and the steering comments //PROFILE-NO,
// //PROFILE-YES and //PROFILE-ACTIVATE applied.
#include "instrumenter/cleaning.h"
#include "instrumenter/source_instrumenter.h"

#include <algorithm>

namespace instrumenter {

SourceInstrumenter::SourceInstrumenter(const InstrumentOptions& options, TIncFiler& files, ProcedureList* list,
                                       RunLog& log)
    : options_(options), files_(files), list_(list), log_(log)
{
}

bool SourceInstrumenter::NextCleanLine(std::string& line)
{
    for (;;) {
        if (files_.AtEnd())
            return false;
        files_.ReadLine(line);
        if (options_.timeKeeping != TimeKeeping::Off) {
            const int count = TimeMarkerCount(line);
            if (count >= 0)
                files_.Top().instrumentationCount = count + 1;
        }
        if (files_.TakeFileStartRequest() && writeStartMarkers_)
            WriteStartMarkers();
        const CleanAction action = CleanLine(line);
        if (action == CleanAction::Keep)
            return true;
        if (action == CleanAction::DropBlock) {
            const int level = files_.Level();
            std::string dropped;
            while (!files_.AtEnd() && files_.Level() >= level) {
                files_.ReadLine(dropped);
                if (ClosesInsertedBlock(dropped))
                    break;
            }
        }
    }
}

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
                holdForRegion_->clear();
                holdForRegion_ = nullptr;
            }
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
                if (copied.find("//") != std::string::npos &&
                    UpperCase(copied).find("//PROFILE-YES") != std::string::npos) {
                    closed = true;
                    break;
                }
            }
            (void)closed;
            if (!NextCleanLine(line))
                return false;
            continue;
        }
        if (upper.find("//PROFILE-ACTIVATE") != std::string::npos && list_)
            list_->RequestActivation(static_cast<int>(nest_.size()));
        return true;
    }
}

bool SourceInstrumenter::TakeLine(std::string& line, std::size_t& include)
{
    if (pending_) {
        line = std::move(pending_->line);
        scanned_ = std::move(pending_->scanned);
        upper_.assign(scanned_);
        UpperCaseInPlace(upper_);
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
    const bool optimization = cc.Optimization();
    Write(WarningsMarkerLine(optimization, options_.permitOptimization));
    if (optimization && !options_.permitOptimization) {
        scanner_.Conditionals().Undefine("O+");
        scanner_.Conditionals().Define("O-");
    }
    Write(kStartMarker3);
    Write(kStartMarker4);
}

std::size_t SourceInstrumenter::Scan(const std::string& line)
{
    const std::size_t include =
        Cleaning() ? scanner_.ScanLineForIncludes(line, scanned_) : scanner_.ScanLine(line, scanned_);
    upper_.assign(scanned_); // keeps upper_'s buffer from line to line
    UpperCaseInPlace(upper_);
    return include;
}

bool SourceInstrumenter::HandleInclude(const std::string& line, std::size_t includePos)
{
    if (includePos == kNoInclude)
        return false;
    const std::string name = IncludeFileName(line, includePos);
    if (name.empty())
        return false;
    if (fileMayStayUnchanged_ && !Cleaning()) {
        const std::string path = files_.FindIncludeFile(name);
        const bool known = std::any_of(includeOriginals_.begin(), includeOriginals_.end(),
                                       [&](const IncludeOriginal& o) { return o.path == path; });
        if (!path.empty() && !known) {
            IncludeOriginal original;
            original.path = path;
            if (platform::ReadWholeFile(path, original.bytes) && platform::GetFileTime(path, original.time))
                includeOriginals_.push_back(std::move(original));
        }
    }
    return files_.Open(name, !Cleaning()) == 0;
}

void SourceInstrumenter::RestoreIncludeOriginals()
{
    for (const IncludeOriginal& o : includeOriginals_) {
        if (platform::WriteWholeFile(o.path, o.bytes))
            platform::SetFileTime(o.path, o.time);
    }
    includeOriginals_.clear();
}

void SourceInstrumenter::Write(std::string_view text)
{
    files_.WriteLine(text);
}

int SourceInstrumenter::NextOutputLine() const
{
    return files_.Top().outputLines + 1;
}

void SourceInstrumenter::CopyRest()
{
    std::string line;
    std::size_t include = kNoInclude;
    while (TakeLine(line, include)) {
        Write(line);
        HandleInclude(line, include);
    }
}

void SourceInstrumenter::CleanFile()
{
    CopyRest();
}

const std::string& SourceInstrumenter::UnitName() const
{
    return files_.Top().unitName;
}

std::string SourceInstrumenter::CurrentFilePath() const
{
    return files_.Top().fullPath;
}

std::vector<std::string> SourceInstrumenter::NestNames() const
{
    std::vector<std::string> names;
    names.reserve(nest_.size());
    for (const Nest& n : nest_)
        names.push_back(n.name);
    return names;
}

} // namespace instrumenter
