// A unit's initialization and finalization parts, measured as pseudo-routines: where each part's
// code starts, where its entry and exit statements go.
#include "instrumenter/source_instrumenter.h"

namespace instrumenter {

namespace {

bool StartsWithBegin(std::string_view upper)
{
    const std::size_t p = FindWord(upper, "BEGIN");
    if (p == kNotFound)
        return false;
    for (std::size_t i = 0; i < p; ++i) {
        if (!IsBlankChar(upper[i]))
            return false;
    }
    return true;
}

} // namespace

void SourceInstrumenter::ProcessUnitSections(const std::string& keywordLine)
{
    const bool initialization = FindWord(upper_, "INITIALIZATION") != kNotFound;
    int keywordLineNumber = NextOutputLine();
    Write(keywordLine);
    std::optional<std::string> finalization =
        ProcessSection(initialization ? BodyKind::Initialization : BodyKind::Finalization, keywordLineNumber);
    if (finalization) {
        keywordLineNumber = NextOutputLine();
        Write(*finalization);
        ProcessSection(BodyKind::Finalization, keywordLineNumber);
    }
}

std::optional<std::string> SourceInstrumenter::CopyUntilFinalization()
{
    std::string line;
    std::size_t include = kNoInclude;
    while (TakeLine(line, include)) {
        if (FindWord(upper_, "FINALIZATION") != kNotFound)
            return line;
        Write(line);
        HandleInclude(line, include);
    }
    return std::nullopt;
}

std::optional<std::string> SourceInstrumenter::ProcessSection(BodyKind kind, int keywordLineNumber)
{
    const bool initialization = kind == BodyKind::Initialization;
    std::string line;
    std::size_t include = kNoInclude;
    // The first code line; an {$IF...} line counts as code, so that the entry is not made
    // conditional.
    for (;;) {
        if (!TakeLine(line, include))
            return std::nullopt;
        if (IsBlankLine(scanned_) && UpperCase(line).find("{$IF") == std::string::npos) {
            Write(line);
            HandleInclude(line, include);
            continue;
        }
        break;
    }
    if (initialization && FindWord(upper_, "FINALIZATION") != kNotFound)
        return line; // an empty initialization part

    blocks_.Reset();
    const bool any = blocks_.CountBlocks(upper_);
    if (any && blocks_.depth <= 0) {
        // The unit's final END, or a section that opens and closes its blocks on one line.
        Write(line);
        HandleInclude(line, include);
        if (blocks_.depth == 0 && initialization)
            return CopyUntilFinalization();
        return std::nullopt;
    }

    int number = -1;
    if (list_) {
        number = list_->WriteSectionEntry(UnitName(), initialization ? "INITIALIZATION" : "FINALIZATION",
                                          CurrentFilePath(), keywordLineNumber);
    }
    auto finish = [&] {
        if (list_)
            list_->AdvanceNumber();
    };

    if (any && StartsWithBegin(upper_)) {
        // The exit goes before the block's own END in both parts: placed before the unit's
        // final END, that END would close the inserted try and the unit would not compile.
        WriteBodyOpening(line, true, false, false, kind, number);
        std::optional<std::string> closing = ProcessBody(false, false);
        if (!closing)
            return std::nullopt;
        WriteClosingLine(*closing, true, false, kind, number);
        finish();
        if (initialization)
            return CopyUntilFinalization();
        CopyRest();
        return std::nullopt;
    }

    WriteEntryStatement(false, false, kind, number);
    Write(line);
    HandleInclude(line, include);
    if (initialization && any && FindWord(upper_, "BEGIN") != kNotFound) {
        // BEGIN after other code: the block, its closing line, then the exit statement.
        std::optional<std::string> closing = ProcessBody(false, false);
        if (!closing)
            return std::nullopt;
        Write(*closing);
        WriteExitStatement(false, kind, number);
        finish();
        return CopyUntilFinalization();
    }
    return CloseSectionAtFinalEnd(kind, number, initialization);
}

std::optional<std::string> SourceInstrumenter::CloseSectionAtFinalEnd(BodyKind kind, int number, bool stopAtFinalization)
{
    std::string line;
    std::size_t include = kNoInclude;
    while (TakeLine(line, include)) {
        if (stopAtFinalization && blocks_.depth <= 0 && FindWord(upper_, "FINALIZATION") != kNotFound) {
            WriteExitStatement(false, kind, number);
            if (list_)
                list_->AdvanceNumber();
            return line;
        }
        if (include != kNoInclude) {
            Write(line);
            HandleInclude(line, include);
            continue;
        }
        const bool counted = blocks_.CountBlocks(upper_);
        if (counted && blocks_.depth < 0) {
            WriteClosingLine(line, true, false, kind, number);
            if (list_)
                list_->AdvanceNumber();
            return std::nullopt;
        }
        Write(line);
    }
    return std::nullopt;
}

} // namespace instrumenter
