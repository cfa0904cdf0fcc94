// The file processor: turns one source file (and the include files it names) into its
// instrumented, post-mortem or cleaned version. It reads the head of the file and its uses
// clause, walks the routines, inserts the entry and exit statements of every body, measures
// unit sections and marked sections, and writes everything else back unchanged.
//
// The work is spread over several files by subject: line_source.cpp (the line source, steering
// comments, start markers), routine_walk.cpp (routine recognition and nesting), body_writer.cpp
// (entry/exit placement, body processing, message calls), project_files.cpp (heads, uses and
// requires clauses, dispatch), unit_sections.cpp; cleaning.h holds the removal rules.
#pragma once

#include "instrumenter/include_stack.h"
#include "instrumenter/instrument_options.h"
#include "instrumenter/procedure_list.h"
#include "instrumenter/profiling_statements.h"
#include "instrumenter/run_log.h"
#include "instrumenter/scanner.h"
#include "instrumenter/word_tests.h"
#include "platform/file_system.h"

#include <optional>
#include <string>
#include <vector>

namespace instrumenter {

// Text without blanks (code 32 or lower) at either end.
std::string TrimBlanks(std::string_view s);

// FindKeyword behind a plain search: most lines hold none of the words looked for, and the plain
// search is what costs least to say so.
inline std::size_t FindWord(std::string_view upper, std::string_view keyword)
{
    return upper.find(keyword) == std::string_view::npos ? kNotFound : FindKeyword(upper, keyword);
}

// Outcome codes of ProcessSourceFile besides the negative codes of the rewrite transaction.
inline constexpr int kFileDone = 0;
inline constexpr int kFileUnchanged = 1;
inline constexpr int kProgramWithoutUses = 1002;
// Inserted text was changed by hand: the file (and its include files) are left as they are.
inline constexpr int kInsertedTextChanged = 1010;

// What the runs learn from the files they process.
struct FileProcessorFindings {
    int instrumentedRoutines = 0;    // exit statements written
    bool messageLoopWrapped = false; // an Application.Run was wrapped
    bool headerWarning = false;      // a routine-header warning was logged
    bool isLibrary = false;          // the last program file read was a library
    // Entries of the last program file's uses clause, as written ("Unit1 in 'Unit1.pas'").
    std::vector<std::string> dprUses;
};

class SourceInstrumenter {
public:
    // list is null in cleaning runs.
    SourceInstrumenter(const InstrumentOptions& options, IncludeStack& files, ProcedureList* list, RunLog& log);

    // Processes one file: kFileDone, kFileUnchanged (the file is restored byte for byte),
    // kProgramWithoutUses (restored), kInsertedTextChanged (restored), or the rewrite
    // transaction's error code. `loaded`: a rewound reader just made on the file, taken instead
    // of reading it again.
    int ProcessSourceFile(const std::string& path, FileKind kind, bool isFirstFile,
                          std::unique_ptr<SourceTextFile> loaded = nullptr);

    FileProcessorFindings& Findings() { return findings_; }
    Scanner& GetScanner() { return scanner_; }

private:
    struct Nest {
        std::string name;
        std::string klass; // "" or ending with "."
        int number = -1;
        int headerLine = 0;
        // Where the header stands: the body may come from another file (an include file).
        std::string headerFile;
        std::string headerUnit;
        bool measured = false;
    };
    // A line already read and scanned that is to be processed next: the part of a header line
    // from its BEGIN on, or a line that ended the skipping of a structured type.
    struct Pending {
        std::string line;
        std::string scanned;
        std::size_t include = kNoInclude;
    };
    enum class Header { None, Declaration, Found };
    enum class Opening { EndOfFile, NoBody, LocalRoutine, Body, AssemblerBody };

    // --- line source (line_source.cpp) ---
    // The next line to process: a pending line, or NextLine scanned. False at the end of the file.
    bool TakeLine(std::string& line, std::size_t& include);
    // The next line with earlier instrumentation removed and steering comments applied; false at
    // the end of the file.
    bool NextLine(std::string& line);
    // Reads a raw line of the file stack and applies removal; false at the end.
    bool NextCleanLine(std::string& line);
    // "path(line)" of the line last read.
    std::string LinePlace() const;
    // Inserted text changed by hand: logged; the file is then left as it is.
    void ReportChangedInsertion(const std::string& line);
    // A user's line that uses the PROFILE symbol: kept, and named in the log of instrumenting runs.
    void ReportProfileSymbol();
    void WriteStartMarkers();
    // Scans `line` into scanned_/upper_; opens an active include directive after writing the
    // line when writeIncludeLine (returns true when an include was opened).
    std::size_t Scan(const std::string& line);
    bool HandleInclude(const std::string& line, std::size_t includePos);
    void Write(std::string_view text);
    int NextOutputLine() const;
    // Copies the rest of the file through the line source, following include directives.
    void CopyRest();

    // --- routine walk (routine_walk.cpp) ---
    Header RecognizeHeader(const std::string& line, const std::string& upper);
    bool PassesDirectiveTest(const std::string& upper) const;
    bool StartsStructuredType(const std::string& upper) const;
    // Writes an include directive line and opens its file, or copies a structured type that
    // starts on the line; true when the line was handled so.
    bool CopiedAsIncludeOrType(const std::string& line, std::size_t include);
    // Copies a structured type starting with `line`; returns the line that ended the skipping
    // early and must be processed as the current line.
    std::optional<Pending> SkipStructuredType(const std::string& line, std::size_t include);
    // The walk over the rest of a file (after its head); false when it ended early (aborted).
    void WalkRoutines();
    // Writes a header line, splitting off a body that opens on it; false when the whole routine
    // stood on the line (it is then written and its level popped).
    bool WriteHeaderLine(const std::string& line, const std::string& upper);
    Opening FindBodyOpening();
    // Returns false when the body could not be closed (the rest of the file is then copied).
    bool ProcessRoutine();

    // --- bodies (body_writer.cpp) ---
    void WriteEntryStatement(bool isMethod, bool isAssembler, BodyKind kind, int number);
    void WriteExitStatement(bool isAssembler, BodyKind kind, int number);
    void WriteBodyOpening(const std::string& line, bool measured, bool isMethod, bool isAssembler, BodyKind kind,
                          int number);
    void WriteClosingLine(const std::string& line, bool measured, bool isAssembler, BodyKind kind, int number);
    // Processes a body up to its closing line (returned), or nothing when it cannot be closed.
    std::optional<std::string> ProcessBody(bool isAssembler, bool sectionsAllowed);
    // Writes an ordinary body line, routing message calls and wrapping Application.Run.
    void WriteBodyLine(const std::string& line);
    bool IsApplicationRun() const;
    void WrapApplicationRun(const std::string& line);
    std::string TraceText(bool start, BodyKind kind, const std::string& klass, const std::string& name) const;

    // --- heads (project_files.cpp) ---
    int ProcessProgram(bool isFirstFile);
    int ProcessPackage();
    int ProcessUnit();
    enum class UsesSearch { Found, EndOfFile, ImplementationWithoutUses, InterfaceWithoutUses };
    // Copies lines until one holds USES (left in usesLine, scanned). A unit whose implementation
    // part does not start with a uses clause gets the interface unit's own uses line after its
    // IMPLEMENTATION line (ImplementationWithoutUses; the next line is then pending). A unit that
    // defines generics and has no interface uses clause gets it after INTERFACE instead
    // (InterfaceWithoutUses).
    UsesSearch FindUsesClause(std::string& usesLine, std::size_t& usesInclude);
    // After a section keyword: true when the next code line holds USES (left in line, the blank
    // lines before it written); otherwise the interface unit's own uses line is written, then the
    // blank lines, and the code line is left pending.
    bool UsesClauseFollows(std::string& line, std::size_t& include);
    // The file defines generic routines or types with methods (GENERIC, or a header Name<T>).
    bool UnitDefinesGenerics() const;
    // Handles the clause from its USES line to its ending line.
    void RewriteUsesClause(std::string line, std::size_t include, bool collectEntries, bool programNotLibrary);
    void CopyThroughImplementation();
    // Writes a head line, and after a Free Pascal mode directive of a mode without exceptions
    // the guarded mode switch that gives try/finally back.
    void WriteHeadLine(const std::string& line, std::size_t include);
    // Called with every head line before it is written: writes the mode switch line once, before
    // the first code line after the header, when the file has not selected a mode until then.
    void WriteModeSwitchIfDue(std::size_t include);
    std::optional<std::string> CopyUntilFinalization();

    // --- unit sections (unit_sections.cpp) ---
    void ProcessUnitSections(const std::string& keywordLine);
    // Handles one section whose keyword line has been written; returns the FINALIZATION line that
    // ended an initialization part (to be handled next) or nothing.
    std::optional<std::string> ProcessSection(BodyKind kind, int keywordLineNumber);
    // Copies lines until FINALIZATION (returned) or the unit's final END; writes the exit before
    // whichever comes first.
    std::optional<std::string> CloseSectionAtFinalEnd(BodyKind kind, int number, bool stopAtFinalization);

    // --- cleaning (line_source.cpp) ---
    void CleanFile();

    const std::string& UnitName() const;
    std::string CurrentFilePath() const;
    std::vector<std::string> NestNames() const;
    bool Profiling() const { return options_.mode == RunMode::Profiling; }
    bool Cleaning() const { return options_.mode == RunMode::Cleaning; }
    bool PostMortem() const { return options_.mode == RunMode::PostMortem; }
    // A program can die in its initialization or finalization: post-mortem runs take them always.
    bool UnitSectionsTaken() const { return options_.unitSections || PostMortem(); }

    InstrumentOptions options_;
    IncludeStack& files_;
    ProcedureList* list_;
    RunLog& log_;
    Scanner scanner_;
    BlockCounter blocks_;
    FileProcessorFindings findings_;

    FileKind kind_ = FileKind::Unit;
    std::string sourcePath_; // the file ProcessSourceFile was given
    bool programFile_ = false;
    bool implementationSeen_ = false; // IMPLEMENTATION passed: FORWARD, ASSEMBLER, OVERLOAD no longer declare
    bool writeStartMarkers_ = true;
    bool modeSwitchDue_ = false; // no mode directive and no mode switch line yet in the head
    bool headerPassed_ = false;  // the unit, program or library header line has been read
    bool aborted_ = false;
    std::vector<Nest> nest_;
    std::optional<Pending> pending_;
    // Lines to write in front of a //PROFILE-NO region that the line source meets next (the
    // copied region is code: what belongs before the first code line goes before it).
    std::vector<std::string>* holdForRegion_ = nullptr;
    bool insertionChanged_ = false; // ReportChangedInsertion was called for the file
    std::string bodyLine_;          // the line that opens the body just found
    std::size_t keywordColumn_ = 0; // column of the routine keyword of the last header
    std::string scanned_;
    std::string upper_;
    // Off while a unit is cleaned: its lines are copied and only include directives followed, so
    // no keyword is looked for in upper_ (which then is not kept).
    bool upperWanted_ = true;
};

} // namespace instrumenter
