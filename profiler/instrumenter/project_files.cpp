// The file processor's dispatch and the heads of program, library, package and unit files:
// the unit name, the uses clause that gets the interface unit, a package's requires clause.
#include "instrumenter/source_instrumenter.h"

#include "platform/file_system.h"

#include <algorithm>

namespace instrumenter {

namespace {

std::string UpperExtension(const std::string& path)
{
    const std::string name = platform::FileNameOf(path);
    const std::size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : UpperCase(name.substr(dot));
}

std::string BaseName(const std::string& path)
{
    const std::string name = platform::FileNameOf(path);
    const std::size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

// The scanned copy with the contents of string literals put back: code without comments and
// directives, but with the quoted file names of in-clauses.
std::string CodeText(std::string_view line, std::string_view scanned)
{
    std::string out(scanned);
    bool inString = false;
    for (std::size_t i = 0; i < out.size() && i < line.size(); ++i) {
        if (scanned[i] == '\'') {
            inString = !inString;
            continue;
        }
        if (inString)
            out[i] = line[i];
    }
    return out;
}

// Free Pascal modes whose try/finally needs the EXCEPTIONS mode switch.
bool ModeLacksExceptions(std::string_view mode)
{
    for (std::string_view m : {"FPC", "TP", "MACPAS", "ISO", "EXTENDEDPASCAL"}) {
        if (mode == m)
            return true;
    }
    return false;
}

} // namespace

std::string TrimBlanks(std::string_view s)
{
    std::size_t b = 0;
    std::size_t e = s.size();
    while (b < e && IsBlankChar(s[b]))
        ++b;
    while (e > b && IsBlankChar(s[e - 1]))
        --e;
    return std::string(s.substr(b, e - b));
}

FileKind FileKindOf(const std::string& path, bool isProjectFile)
{
    if (isProjectFile)
        return FileKind::Program;
    const std::string ext = UpperExtension(path);
    if (ext == ".DPR" || ext == ".LPR")
        return FileKind::Program;
    if (ext == ".DPK")
        return FileKind::Package;
    return FileKind::Unit;
}

int SourceInstrumenter::ProcessSourceFile(const std::string& path, FileKind kind, bool isFirstFile,
                                          std::unique_ptr<SourceTextFile> loaded)
{
    kind_ = kind;
    sourcePath_ = path;
    programFile_ = kind == FileKind::Program;
    implementationSeen_ = false;
    nest_.clear();
    pending_.reset();
    blocks_.Reset();
    writeStartMarkers_ = !Cleaning() && kind != FileKind::Package;
    insertionChanged_ = false;
    // A file that selects no mode compiles in the one the build chooses, perhaps one without
    // try/finally: it gets the switch after its header unless a mode directive comes first.
    modeSwitchDue_ = !Cleaning() && kind != FileKind::Package;
    headerPassed_ = false;
    scanner_.ResetForFile(options_.definedSymbols, options_.switches);
    if (list_)
        list_->StartFile();

    files_.settings.includeBackupsFirst = Cleaning();
    const int opened = files_.OpenSource(path, BaseName(path), std::move(loaded));
    if (opened != 0)
        return opened;

    int result = kFileDone;
    if (Cleaning() && kind != FileKind::Program) {
        CleanFile();
    } else {
        switch (kind) {
        case FileKind::Program: result = ProcessProgram(isFirstFile); break;
        case FileKind::Package: result = ProcessPackage(); break;
        case FileKind::Unit: result = ProcessUnit(); break;
        }
    }
    nest_.clear();
    pending_.reset();
    if (list_)
        list_->ReleaseOpenNumber();
    if (insertionChanged_)
        result = kInsertedTextChanged;
    const RewriteOutcome outcome = result == kFileDone ? RewriteOutcome::Done : RewriteOutcome::Unchanged;
    if (!files_.CloseSource(outcome))
        return -5; // the new text could not be stored; the file holds its old text (or its backup does)
    return result;
}

void SourceInstrumenter::WriteHeadLine(const std::string& line, std::size_t include)
{
    Write(line);
    if (!Cleaning()) {
        const std::string mode = scanner_.Conditionals().TakeSelectedMode();
        if (!mode.empty()) {
            // The file chose its mode: only the modes without try/finally need the switch.
            modeSwitchDue_ = false;
            if (ModeLacksExceptions(mode))
                Write(kExceptionsModeSwitchLine);
        }
    }
    HandleInclude(line, include);
}

void SourceInstrumenter::WriteModeSwitchIfDue(std::size_t include)
{
    // The mode is settled at the first code line after the header (the file's first code line
    // when it has no header): mode directives only stand before it.
    if (!modeSwitchDue_ || include != kNoInclude || IsBlankLine(scanned_))
        return;
    const bool header = kind_ == FileKind::Unit
                            ? FindWord(upper_, "UNIT") != kNotFound
                            : FindWord(upper_, "PROGRAM") != kNotFound || FindLibraryKeyword(upper_) != kNotFound;
    if (header && !headerPassed_) {
        headerPassed_ = true;
        return;
    }
    modeSwitchDue_ = false;
    Write(kExceptionsModeSwitchLine);
}

bool SourceInstrumenter::UsesClauseFollows(std::string& line, std::size_t& include)
{
    // The interface unit's own uses line goes right after the section keyword, before the blank
    // lines and before a //PROFILE-NO region, which is code the line source copies itself.
    std::vector<std::string> held{"{$IFDEF PROFILE}USES " + options_.intfUses + ";{$ENDIF}"};
    holdForRegion_ = &held;
    bool taken = false;
    for (;;) {
        taken = TakeLine(line, include);
        // An include directive counts as code: a uses clause cannot come from it.
        if (taken && holdForRegion_ && include == kNoInclude && IsBlankLine(scanned_)) {
            held.push_back(line);
            continue;
        }
        break;
    }
    const bool regionCopied = holdForRegion_ == nullptr;
    holdForRegion_ = nullptr;
    if (taken && !regionCopied && FindWord(upper_, "USES") != kNotFound) {
        for (std::size_t i = 1; i < held.size(); ++i)
            Write(held[i]);
        return true;
    }
    for (const std::string& h : held)
        Write(h);
    if (taken)
        pending_ = Pending{line, scanned_, include};
    return false;
}

namespace {

// Whether the raw text has the shapes that UnitDefinesGenerics looks for in its code: the word
// GENERIC in any case, a line with a "<" behind a letter and a ">" after it, or a line with a
// routine keyword and a "<" after it. The scanned code has the text's own characters at the same
// places (the rest blanked), so a text without these shapes defines no generic, and the scan of
// the whole file, the test's cost, is left out for most units.
bool MayDefineGenerics(std::string_view raw)
{
    std::string upper(raw);
    UpperCaseInPlace(upper);
    if (upper.find("GENERIC") != std::string::npos)
        return true;
    for (std::size_t from = 0; from < upper.size();) {
        const std::size_t end = std::min(upper.find('\n', from), upper.size());
        const std::string_view line = std::string_view(upper).substr(from, end - from);
        from = end + 1;
        const std::size_t open = line.find('<');
        if (open == std::string_view::npos)
            continue;
        for (std::size_t angle = open; angle != std::string_view::npos; angle = line.find('<', angle + 1)) {
            if (angle > 0 && IsIdentifierLetter(line[angle - 1]) && line.find('>', angle + 1) != std::string_view::npos)
                return true;
        }
        for (std::string_view keyword : {"PROCEDURE", "FUNCTION", "CONSTRUCTOR", "DESTRUCTOR"}) {
            const std::size_t k = line.find(keyword);
            if (k != std::string_view::npos && line.find('<', k + keyword.size()) != std::string_view::npos)
                return true;
        }
    }
    return false;
}

} // namespace

bool SourceInstrumenter::UnitDefinesGenerics() const
{
    // The new text is collected apart: the file still holds its old text under its name, as
    // its reader loaded it. Only code counts: the word GENERIC in a comment or string makes no
    // generic.
    if (!files_.IsOpen() || !files_.At(0).rewrite.reader)
        return false;
    const std::string_view raw = files_.At(0).rewrite.reader->Bytes();
    if (!MayDefineGenerics(raw))
        return false;
    Scanner codeOnly;
    codeOnly.ResetForFile(options_.definedSymbols, options_.switches);
    std::string text;
    text.reserve(raw.size() + 1); // each line's scanned copy has its length
    std::string scanned;
    for (std::size_t from = 0; from < raw.size();) {
        std::size_t end = raw.find('\n', from);
        if (end == std::string::npos)
            end = raw.size();
        codeOnly.ScanLine(std::string_view(raw).substr(from, end - from), scanned);
        text += scanned;
        text += '\n';
        from = end + 1;
    }
    UpperCaseInPlace(text);
    if (FindKeyword(text, "GENERIC") != kNotFound)
        return true;
    // Delphi syntax: a type with type parameters, "TBox<T> = class".
    for (std::size_t open = text.find('<'); open != std::string::npos; open = text.find('<', open + 1)) {
        if (open == 0 || !IsIdentifierLetter(text[open - 1]))
            continue;
        const std::size_t close = text.find_first_of(">;()\r\n", open + 1);
        if (close == std::string::npos || text[close] != '>')
            continue;
        std::size_t next = close + 1;
        while (next < text.size() && IsBlankChar(text[next]))
            ++next;
        if (next < text.size() && text[next] == '=')
            return true;
    }
    // Delphi syntax: a routine header whose name carries type parameters (Max<T>, TList<T>.Add).
    for (std::string_view keyword : {"PROCEDURE", "FUNCTION", "CONSTRUCTOR", "DESTRUCTOR"}) {
        for (std::size_t p = FindKeyword(text, keyword); p != kNotFound; p = FindKeyword(text, keyword, p + 1)) {
            // Only the name is searched: a search to the file's end per header grows with the
            // square of the file.
            const std::size_t nameStart = p + keyword.size();
            const std::size_t nameEnd = std::min(text.find_first_of("(;:=\r\n", nameStart), text.size());
            if (std::string_view(text).substr(nameStart, nameEnd - nameStart).find('<') != std::string_view::npos)
                return true;
        }
    }
    return false;
}

SourceInstrumenter::UsesSearch SourceInstrumenter::FindUsesClause(std::string& usesLine, std::size_t& usesInclude)
{
    std::string line;
    std::size_t include = kNoInclude;
    bool interfaceSeen = false;
    while (TakeLine(line, include)) {
        const bool implementation = FindWord(upper_, "IMPLEMENTATION") != kNotFound;
        if (implementation)
            implementationSeen_ = true;
        const bool interfaceKeyword = kind_ == FileKind::Unit && include == kNoInclude && !implementationSeen_ &&
                                      !interfaceSeen && FindWord(upper_, "INTERFACE") != kNotFound;
        interfaceSeen = interfaceSeen || interfaceKeyword;
        if (programFile_ && FindLibraryKeyword(upper_) != kNotFound)
            findings_.isLibrary = true;
        WriteModeSwitchIfDue(include);
        if (FindWord(upper_, "USES") != kNotFound) {
            usesLine = line;
            usesInclude = include;
            return UsesSearch::Found;
        }
        WriteHeadLine(line, include);
        // Generic bodies are compiled where they are specialised and reach only the interface
        // part's units: a unit that defines generics needs the interface unit there.
        if (interfaceKeyword && UnitDefinesGenerics()) {
            if (UsesClauseFollows(line, include)) {
                usesLine = line;
                usesInclude = include;
                return UsesSearch::Found;
            }
            return UsesSearch::InterfaceWithoutUses;
        }
        if (!implementation || kind_ != FileKind::Unit || include != kNoInclude)
            continue;
        // A uses clause can only open the implementation part: look at its first code line.
        if (UsesClauseFollows(line, include)) {
            usesLine = line;
            usesInclude = include;
            return UsesSearch::Found;
        }
        return UsesSearch::ImplementationWithoutUses;
    }
    return UsesSearch::EndOfFile;
}

void SourceInstrumenter::RewriteUsesClause(std::string line, std::size_t include, bool collectEntries,
                                           bool programNotLibrary)
{
    std::string entries;
    std::size_t from = FindWord(upper_, "USES");
    from = from == kNotFound ? 0 : from + 4;
    for (;;) {
        const std::size_t semi = upper_.find(';', from);
        if (collectEntries) {
            const std::string code = CodeText(line, scanned_);
            const std::size_t end = semi == std::string::npos ? code.size() : semi;
            if (from < end)
                entries += code.substr(from, end - from);
            entries += ' ';
        }
        if (semi == std::string::npos) {
            Write(line);
            HandleInclude(line, include);
            if (!TakeLine(line, include))
                return;
            from = 0;
            continue;
        }
        if (Cleaning()) {
            Write(line);
        } else {
            Write(line.substr(0, semi) + "{$IFNDEF PROFILE};{$ELSE}{}," + options_.intfUses + ";{$ENDIF}" +
                  line.substr(semi + 1));
            if (programFile_ && programNotLibrary)
                Write("{$IFDEF PROFILE} { Do NOT Delete Chronint(VCL) or Chronintc(CLX) or Chronintf(FMX) !!! } {$ENDIF}");
            ConditionalCompilation& cc = scanner_.Conditionals();
            if (cc.Optimization() && !scanner_.InBraceComment() && !scanner_.InParenComment() &&
                !options_.permitOptimization) {
                Write(kOptimizationOffLine);
                cc.Undefine("O+");
                cc.Define("O-");
            }
        }
        HandleInclude(line, include);
        break;
    }
    if (collectEntries) {
        findings_.dprUses.clear();
        std::size_t start = 0;
        while (start <= entries.size()) {
            std::size_t comma = entries.find(',', start);
            if (comma == std::string::npos)
                comma = entries.size();
            std::string entry = TrimBlanks(std::string_view(entries).substr(start, comma - start));
            if (!entry.empty())
                findings_.dprUses.push_back(std::move(entry));
            start = comma + 1;
        }
    }
}

void SourceInstrumenter::CopyThroughImplementation()
{
    std::string line;
    std::size_t include = kNoInclude;
    while (TakeLine(line, include)) {
        Write(line);
        HandleInclude(line, include);
        if (FindWord(upper_, "IMPLEMENTATION") != kNotFound) {
            implementationSeen_ = true;
            return;
        }
    }
}

int SourceInstrumenter::ProcessProgram(bool isFirstFile)
{
    findings_.isLibrary = false;
    std::string usesLine;
    std::size_t include = kNoInclude;
    if (FindUsesClause(usesLine, include) != UsesSearch::Found)
        return kProgramWithoutUses;
    if (!isFirstFile && !findings_.isLibrary)
        return kFileUnchanged; // only one program is linked with the interface unit
    RewriteUsesClause(usesLine, include, true, !findings_.isLibrary);
    if (Profiling())
        WalkRoutines();
    else
        CopyRest();
    return kFileDone;
}

int SourceInstrumenter::ProcessPackage()
{
    std::string line;
    std::size_t include = kNoInclude;
    while (TakeLine(line, include)) {
        if (FindWord(upper_, "REQUIRES") != kNotFound) {
            Write(line);
            Write("{$IFDEF PROFILE} ChronintPack, {$ENDIF}");
            CopyRest();
            return kFileDone;
        }
        if (FindWord(upper_, "CONTAINS") != kNotFound) {
            Write("{$IFDEF PROFILE}requires ChronintPack; {$ENDIF}");
            Write(line);
            CopyRest();
            return kFileDone;
        }
        Write(line);
        HandleInclude(line, include);
    }
    return kFileUnchanged;
}

int SourceInstrumenter::ProcessUnit()
{
    std::string line;
    std::size_t include = kNoInclude;
    bool unitFound = false;
    while (TakeLine(line, include)) {
        const std::size_t unitPos = FindWord(upper_, "UNIT");
        if (unitPos != kNotFound) {
            if (line.find(';') != std::string::npos) {
                std::size_t b = unitPos + 4;
                while (b < line.size() && IsBlankChar(line[b]))
                    ++b;
                std::size_t e = b;
                while (e < line.size() && !IsBlankChar(line[e]) && line[e] != ';')
                    ++e;
                if (e > b)
                    files_.Top().unitName = line.substr(b, e - b);
            }
            WriteModeSwitchIfDue(include);
            WriteHeadLine(line, include);
            unitFound = true;
            break;
        }
        WriteModeSwitchIfDue(include);
        WriteHeadLine(line, include);
    }
    if (!unitFound)
        return kFileUnchanged;

    std::string usesLine;
    const UsesSearch search = FindUsesClause(usesLine, include);
    if (search == UsesSearch::EndOfFile)
        return kFileUnchanged;
    if (search == UsesSearch::Found) {
        RewriteUsesClause(usesLine, include, false, false);
        if (!implementationSeen_)
            CopyThroughImplementation();
    } else if (search == UsesSearch::InterfaceWithoutUses) {
        CopyThroughImplementation(); // an implementation uses clause stays as it is
    }
    WalkRoutines();
    return kFileDone;
}

} // namespace instrumenter
