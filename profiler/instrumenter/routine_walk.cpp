// Routine recognition: headers, the declarations before a body (local types and local
// routines), where a body opens, and the nesting of local routines.
#include "instrumenter/source_instrumenter.h"

#include <array>

namespace instrumenter {

namespace {

// RecognizeHeader tries these in this order and takes the first one found, which need not be the
// leftmost on the line.
constexpr std::array<std::string_view, 4> kRoutineKeywords{"FUNCTION", "PROCEDURE", "CONSTRUCTOR", "DESTRUCTOR"};

bool Contains(std::string_view s, std::string_view what) { return s.find(what) != std::string_view::npos; }

// CLASS as the start of a class type. Every occurrence is tried, so that a type named TMyClass
// does not hide the word; "class var", "class threadvar" and "class property" are members.
bool FindClassType(std::string_view upper)
{
    // Each occurrence of CLASS must pass the word test and must not be followed by a member word.
    // In "CLASS VAR X" the word is found but "VAR" makes it a member, so the search goes on behind
    // it.
    std::size_t from = 0;
    while (true) {
        const std::size_t p = upper.find("CLASS", from);
        if (p == std::string_view::npos)
            return false;
        if (PassesWordTest(upper, p, 5, WordTest::ClassType)) {
            std::string_view rest = upper.substr(p + 5);
            while (!rest.empty() && IsBlankChar(rest.front()))
                rest.remove_prefix(1);
            bool member = false;
            for (std::string_view w : {"VAR", "THREADVAR", "PROPERTY"}) {
                // The word must end here, so that a longer identifier beginning with VAR does not
                // turn a class type into a member.
                if (rest.substr(0, w.size()) == w && (rest.size() == w.size() || !IsIdentifierLetter(rest[w.size()])))
                    member = true;
            }
            if (!member)
                return true;
        }
        from = p + 1;
    }
}

} // namespace

// Tells whether a header, or a line standing after one, says that no body follows. RecognizeHeader
// uses it for directives on the header's line, FindBodyOpening for those on a line of their own.
bool SourceInstrumenter::PassesDirectiveTest(const std::string& upper) const
{
    static constexpr std::array<std::string_view, 4> kDirectives{"EXTERNAL", "FORWARD", "ASSEMBLER", "OVERLOAD"};
    for (std::string_view word : kDirectives) {
        const std::size_t p = upper.find(word);
        if (p == std::string::npos)
            continue;
        // Only the first directive found decides. EXTERNAL and FORWARD never have a body here;
        // ASSEMBLER and OVERLOAD declare only in the interface part.
        const bool external = word == "EXTERNAL";
        if (!external && word != "FORWARD" && implementationSeen_)
            return false;
        const bool beforeOk = p == 0 || IsBlankChar(upper[p - 1]) || upper[p - 1] == ';';
        const std::size_t e = p + word.size();
        // A quote may follow EXTERNAL or OVERLOAD without a blank, as in EXTERNAL'LIB.DLL'. After
        // the other words only a blank, a semicolon or the end of the line counts.
        const bool afterOk = e >= upper.size() || IsBlankChar(upper[e]) || upper[e] == ';' ||
                             ((external || word == "OVERLOAD") && upper[e] == '\'');
        return beforeOk && afterOk;
    }
    return false;
}

// Found has side effects: it pushes a level on nest_ and sets keywordColumn_. The caller must then
// call WriteHeaderLine, which completes that level or removes it again. None and Declaration leave
// nest_ as it was.
SourceInstrumenter::Header SourceInstrumenter::RecognizeHeader(const std::string& lineIn, const std::string& upperIn)
{
    // The shortest keyword, FUNCTION, has eight letters, so a line of seven or fewer cannot hold a
    // header.
    if (lineIn.size() <= 7)
        return Header::None;
    std::size_t kpos = kNotFound;
    std::size_t klen = 0;
    for (std::string_view kw : kRoutineKeywords) {
        const std::size_t p = FindRoutineKeyword(upperIn, kw);
        if (p != kNotFound) {
            kpos = p;
            klen = kw.size();
            break;
        }
    }
    if (kpos == kNotFound)
        return Header::None;

    // Columns found in upper are used in line as well, so both copies must grow by the same number
    // of bytes. Scanning and upper-casing keep the length, which makes the appended parts match.
    std::string line = lineIn;
    std::string upper = upperIn;
    if (!Contains(upper, ";") && !Contains(upper, ":")) {
        // The header goes on in the next line: read it along for the analysis only.
        if (std::optional<std::string> next = files_.PeekLine()) {
            const std::string trimmed = TrimBlanks(*next);
            // The peeked line goes through a copy of the scanner, so that an open comment or
            // directive in it does not change the state with which the line is scanned when its
            // turn comes.
            Scanner probe = scanner_;
            std::string scanned;
            probe.ScanLine(trimmed, scanned);
            line += trimmed;
            upper += UpperCase(scanned);
        }
    }
    // A "=" or ":" before the keyword marks a procedural type or variable, such as "TFunc =
    // function(X: Integer): Integer;", not a routine.
    for (std::size_t i = 0; i < kpos; ++i) {
        if (upper[i] == '=' || upper[i] == ':')
            return Header::None;
    }
    if (PassesDirectiveTest(upper))
        return Header::Declaration;
    const std::size_t afterKw = kpos + klen;
    if (afterKw >= upper.size() || !IsBlankChar(upper[afterKw]))
        return Header::None;
    if (kpos > 0) {
        const char b = upper[kpos - 1];
        if (!IsBlankChar(b) && b != ':' && b != ';')
            return Header::None;
    }
    const std::size_t classPos = upper.find("CLASS ");
    const bool classMethod = classPos != std::string::npos && classPos < kpos;

    // Blanks between keyword and name are skipped in line rather than upper, because the name goes
    // into the procedure list as the user spelled it.
    std::size_t n = afterKw;
    while (n < line.size() && IsBlankChar(line[n]))
        ++n;
    std::size_t e = n;
    // A comment or directive right after the name ("Release{$IFDEF X}(...){$ENDIF}") is not
    // part of it: no identifier holds "{" or "/".
    while (e < line.size() && !IsBlankChar(line[e]) && line[e] != '(' && line[e] != ':' && line[e] != ';' &&
           line[e] != '{' && line[e] != '/')
        ++e;
    const std::string name = line.substr(n, e - n);
    // "procedure of object" puts OF where a name would stand; it belongs to a type, not to a
    // routine.
    if (name.empty() || UpperCase(name) == "OF")
        return Header::None;

    Nest level;
    // A local routine named without a class takes the class of the routine that holds it, so this
    // must be read before the new level is pushed.
    const std::string enclosingClass = nest_.empty() ? std::string() : nest_.back().klass;
    const std::size_t dot = name.find('.');
    // After CLASS the name is kept whole, dot included: "class procedure TFoo.Bar" gives the name
    // "TFoo.Bar" and the enclosing class, which is empty at the top level.
    if (classMethod) {
        level.klass = enclosingClass;
        level.name = name;
    } else if (dot != std::string::npos) {
        // The class part keeps its dot: "TForm1.Create" splits into "TForm1." and "Create". The
        // first dot decides, so "TOuter.TInner.Go" gives "TOuter." and "TInner.Go".
        level.klass = name.substr(0, dot + 1);
        level.name = name.substr(dot + 1);
        const std::string method = UpperCase(level.name);
        // This only warns and counts an error; the routine is still recognized and goes on like
        // the others.
        if (method == "WNDPROC" || method == "DEFAULTHANDLER") {
            const std::string indent(9, ' ');
            log_.Add(log_.Text("Logform2", "Warning: .Wndproc or .DefaultHandler is measured ! This"));
            log_.Add(indent + log_.Text("Logform3", "causes counting CPU cycles even the application"));
            log_.Add(indent + log_.Text("Logform4", "is idle! It is better to exclude these methods"));
            log_.Add(indent + log_.Text("Logform5", "from measurement by //PROFILE-NO before and"));
            log_.Add(indent + log_.Text("Logform6", "//PROFILE-YES behind these methods."));
            ++log_.errorCount;
            findings_.headerWarning = true;
        }
        if (level.name.empty()) {
            const int counter = list_ ? list_->NextRoutineNumber() : 0;
            level.name = "??? " + std::to_string(counter) + " ???";
            log_.Add("*** " + log_.Text("Logform7", "Declarations split into 2 lines can not be evaluated !"));
            log_.Add(log_.Text("Logform8", "- see file PROFLST.ASC line:") + " " + std::to_string(counter) + " -");
            log_.Add(log_.Text("Logform9", "- please write the declaration in one line -"));
            ++log_.errorCount;
            findings_.headerWarning = true;
        }
    } else {
        level.klass = enclosingClass;
        level.name = name;
    }
    // WriteHeaderLine indents a split-off body opening to this column.
    keywordColumn_ = kpos;
    nest_.push_back(std::move(level));
    return Header::Found;
}

// Tells whether the line opens a type whose members follow on later lines. RECORD answers true
// even when END stands on the same line; SkipStructuredType deals with that case. The other types
// must not be finished here: "TFoo = class(TBar);" gives false, "TFoo = class(TBar)" gives true.
bool SourceInstrumenter::StartsStructuredType(const std::string& upper) const
{
    if (FindWord(upper, "RECORD") != kNotFound)
        return true;
    const bool other = FindWord(upper, "OBJECT") != kNotFound || FindWord(upper, "INTERFACE") != kNotFound ||
                       FindClassType(upper);
    if (!other)
        return false;
    if (Contains(upper, "OF") && Contains(upper, ";"))
        return false; // class of
    if (Contains(upper, "(") && Contains(upper, ")") && Contains(upper, ";"))
        return false; // complete on its line
    if (FindWord(upper, "END") != kNotFound)
        return false;
    return true;
}

// Copies a type through the line with its END, calling itself for types nested inside, so that an
// inner END does not close the outer type. A returned line was read but not written, and the
// caller must see that it is processed; nullopt means everything read has been written.
std::optional<SourceInstrumenter::Pending> SourceInstrumenter::SkipStructuredType(const std::string& first,
                                                                                  std::size_t firstInclude)
{
    // Taken before the loop, because upper_ then follows each line that TakeLine delivers.
    const bool record = FindWord(upper_, "RECORD") != kNotFound;
    Write(first);
    HandleInclude(first, firstInclude);
    if (record && FindWord(upper_, "END") != kNotFound)
        return std::nullopt;
    // For a type other than a record, the line after the header may hold just the semicolon that
    // ends the declaration, as "TFoo = class(TBar)" followed by ";". No END will come then, so the
    // line is handed back instead of searching on.
    bool nextOfHeader = !record;
    std::string line;
    std::size_t include = kNoInclude;
    while (TakeLine(line, include)) {
        if (nextOfHeader) {
            nextOfHeader = false;
            const std::size_t semi = upper_.find(';');
            if (semi != std::string::npos && IsBlankLine(std::string_view(upper_).substr(0, semi)))
                return Pending{line, scanned_, include};
        }
        // Inside a routine, BEGIN opens that routine's body. Copying on to the next END would
        // swallow the body, so the line goes back unwritten.
        if (!nest_.empty() && FindWord(upper_, "BEGIN") != kNotFound)
            return Pending{line, scanned_, include};
        if (StartsStructuredType(upper_)) {
            // A line handed back by the inner type ends the outer one too and is passed up
            // unchanged.
            if (std::optional<Pending> p = SkipStructuredType(line, include))
                return p;
            continue;
        }
        Write(line);
        HandleInclude(line, include);
        if (FindWord(upper_, "END") != kNotFound)
            return std::nullopt;
    }
    return std::nullopt;
}

// Shared first step of WalkRoutines and FindBodyOpening. True means the line is dealt with and the
// caller takes the next one; a line handed back by SkipStructuredType waits in pending_. An
// include comes first, so its line is not tested for types or headers.
bool SourceInstrumenter::CopiedAsIncludeOrType(const std::string& line, std::size_t include)
{
    if (include != kNoInclude) {
        Write(line);
        HandleInclude(line, include);
        return true;
    }
    if (StartsStructuredType(upper_)) {
        if (std::optional<Pending> p = SkipStructuredType(line, include))
            pending_ = std::move(p);
        return true;
    }
    return false;
}

// Needs the level that RecognizeHeader just pushed. False means the routine is finished and its
// level removed; true means the search for its body can begin.
bool SourceInstrumenter::WriteHeaderLine(const std::string& line, const std::string& upper)
{
    // The position is recorded before anything of the header is written, since writing moves the
    // output line on.
    nest_.back().headerLine = NextOutputLine();
    nest_.back().headerFile = CurrentFilePath();
    nest_.back().headerUnit = UnitName();
    // A counter of its own keeps this look at the header out of blocks_, which FindBodyOpening
    // counts with.
    BlockCounter counter;
    const bool any = counter.CountBlocks(upper);
    if (any && counter.depth <= 0) {
        // The whole routine stands on this line: it is not measured.
        Write(line);
        nest_.pop_back();
        return false;
    }
    // The body opens on the header's line, so the line is split and the opener comes back as a
    // line of its own. "procedure A; begin X;" has its opener at column 13: "procedure A;" is
    // written and "begin X;" waits in pending_.
    if (counter.depth > 0 && counter.firstOpener != kNotFound && counter.firstOpener <= line.size()) {
        std::string head = line.substr(0, counter.firstOpener);
        while (!head.empty() && IsBlankChar(head.back()))
            head.pop_back();
        Write(head);
        const std::size_t indent = keywordColumn_ < counter.firstOpener ? keywordColumn_ : 0;
        Pending carried;
        carried.line = std::string(indent, ' ') + line.substr(counter.firstOpener);
        // Line and scanned text are cut and indented alike, so that columns found in one still fit
        // the other.
        carried.scanned = std::string(indent, ' ') + scanned_.substr(counter.firstOpener);
        pending_ = std::move(carried);
        return true;
    }
    Write(line);
    return true;
}

// Walks the routines at the top level and copies what lies between them. Each header found is
// handed to ProcessRoutine, which reads on through the same input up to the routine's end, local
// routines included.
void SourceInstrumenter::WalkRoutines()
{
    std::string line;
    std::size_t include = kNoInclude;
    while (TakeLine(line, include)) {
        if (CopiedAsIncludeOrType(line, include))
            continue;
        if (UnitSectionsTaken() &&
            (FindWord(upper_, "INITIALIZATION") != kNotFound || FindWord(upper_, "FINALIZATION") != kNotFound)) {
            ProcessUnitSections(line);
            CopyRest();
            return;
        }
        if (programFile_ && Profiling() && IsApplicationRun()) {
            WrapApplicationRun(line);
            continue;
        }
        if (RecognizeHeader(line, upper_) == Header::Found) {
            // The switch line goes out ahead of the header, and the conditional state is set to
            // match, because the inserted line is written without being scanned.
            if (scanner_.Conditionals().Optimization() && !options_.permitOptimization) {
                Write(kOptimizationOffLine);
                scanner_.Conditionals().Undefine("O+");
                scanner_.Conditionals().Define("O-");
            }
            if (!WriteHeaderLine(line, upper_))
                continue;
            // False means that no closing line was found for a body; the rest of the file is then
            // copied without looking for more routines.
            if (!ProcessRoutine()) {
                CopyRest();
                return;
            }
            continue;
        }
        Write(line);
    }
}

// Copies lines until the routine's body or a local routine begins, or it is clear that no body
// comes. For Body and AssemblerBody the opening line is not yet written but left in bodyLine_,
// since ProcessRoutine has to put the measuring code there. With LocalRoutine the new level is
// already on nest_.
SourceInstrumenter::Opening SourceInstrumenter::FindBodyOpening()
{
    std::string line;
    std::size_t include = kNoInclude;
    while (TakeLine(line, include)) {
        if (CopiedAsIncludeOrType(line, include))
            continue;
        const Header header = RecognizeHeader(line, upper_);
        if (header == Header::Found) {
            if (!WriteHeaderLine(line, upper_))
                continue;
            return Opening::LocalRoutine;
        }
        if (header == Header::Declaration) {
            Write(line); // a local routine declared here, defined elsewhere
            continue;
        }
        // A directive on a line below the header, such as "forward;", ends the routine here.
        if (PassesDirectiveTest(upper_)) {
            Write(line);
            return Opening::NoBody;
        }
        const std::size_t asmPos = FindWord(upper_, "ASM");
        const std::size_t beginPos = FindWord(upper_, "BEGIN");
        // The word that comes first decides: "ASM" alone opens an assembler body, "BEGIN ASM" an
        // ordinary one.
        const bool assembler = asmPos != kNotFound && (beginPos == kNotFound || beginPos > asmPos);
        if (assembler && !options_.assembler) {
            Write(line);
            if (FindWord(upper_, "END") == kNotFound) {
                std::string copied;
                while (NextLine(copied)) {
                    // Each copied line must be scanned, because the test for END reads upper_ and
                    // comments may run over several lines.
                    Scan(copied);
                    Write(copied);
                    if (copied.size() >= 3 && FindWord(upper_, "END") != kNotFound)
                        break;
                }
            }
            return Opening::NoBody;
        }
        // Three characters are the least that can open a body, as "asm" does.
        if (line.size() >= 3 && blocks_.CountBlocks(upper_, assembler)) {
            if (blocks_.depth <= 0) {
                Write(line);
                return Opening::NoBody;
            }
            bodyLine_ = line;
            return assembler ? Opening::AssemblerBody : Opening::Body;
        }
        Write(line);
    }
    return Opening::EndOfFile;
}

// Processes the routine on top of nest_, whose header is already written, and removes its level on
// each way out. A local routine is handled by a recursive call. False is passed up through all
// levels to WalkRoutines.
bool SourceInstrumenter::ProcessRoutine()
{
    const std::size_t level = nest_.size() - 1;
    Opening opening = Opening::EndOfFile;
    for (;;) {
        // A local routine's body has used the same counter, so it starts afresh before each
        // search.
        blocks_.Reset();
        opening = FindBodyOpening();
        if (opening == Opening::LocalRoutine) {
            // Local routines are completed before the body of the routine that holds them.
            if (!ProcessRoutine()) {
                nest_.resize(level);
                return false;
            }
            continue;
        }
        break;
    }
    // Not a failure: the lines are written already, and at the end of the file the caller's next
    // TakeLine ends the walk.
    if (opening == Opening::EndOfFile || opening == Opening::NoBody) {
        nest_.resize(level);
        return true;
    }
    nest_.resize(level + 1);
    const bool assembler = opening == Opening::AssemblerBody;
    ProcedureList::EntryResult entry;
    if (list_) {
        // Written only after the local routines are complete, so these enter the list before the
        // routine that holds them. The position is that of the header, kept by WriteHeaderLine,
        // not of the body.
        entry = list_->WriteEntry(nest_[level].headerUnit, nest_[level].klass, NestNames(), static_cast<int>(level),
                                  nest_[level].headerFile, nest_[level].headerLine);
    }
    nest_[level].number = entry.number;
    nest_[level].measured = entry.measured;

    const std::string opener = bodyLine_;
    WriteBodyOpening(opener, entry.measured, entry.isMethod, assembler, BodyKind::Routine, entry.number);
    const bool sectionsAllowed = level == 0 || options_.localRoutines;
    std::optional<std::string> closing = ProcessBody(assembler, sectionsAllowed);
    if (!closing) {
        nest_.resize(level);
        return false;
    }
    WriteClosingLine(*closing, entry.measured, assembler, BodyKind::Routine, entry.number);
    if ((entry.measured || entry.leftOut) && list_) {
        // A routine left out still counts for the overload suffixes of the next ones, so that
        // their names stay those of the deactivation list.
        if (level == 0)
            list_->AddClosedTopLevel(entry.upperName);
        // The number moves on only for a measured routine and after its closing line, which still
        // carries the same number as the opening.
        if (entry.measured)
            list_->AdvanceNumber();
    }
    nest_.resize(level);
    return true;
}

} // namespace instrumenter
