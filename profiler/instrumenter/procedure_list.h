// The procedure list proflst.asc: one line per measured body, "number,unit-class.name;file;line",
// that ties routine numbers to names for the runtime, the viewer and the activation-method form.
// Written as UTF-8 without byte-order mark, CR LF after every line; built in memory during a run
// and stored at once when the run closes it.
#pragma once

#include "instrumenter/run_log.h"
#include "common/option_table.h"

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace instrumenter {

inline constexpr int kFirstProfilingNumber = 2; // 1 is the header's message-processing routine
inline constexpr int kFirstPostMortemNumber = 0;
inline constexpr int kFirstLibraryNumber = 63999; // library routines count down from here
inline constexpr int kMaxRoutineNumber = 63999;
inline constexpr int kMaxTableRecords = 64001;

enum class ListMode { Profiling, PostMortem };
using ClassLibrary = common::ClassLibrary; // the option table's class-library choice

// --- run stamp ---
// Made once per profiler start: milliseconds since local midnight / 4000 * 2 (even, < 43200).
struct RunStamp {
    std::uint16_t value = 0;

    static RunStamp FromMillisecondsSinceMidnight(std::uint32_t ms);
    // "$" + high byte + low byte as upper-case hex pairs + "0000" (the stamp shifted left 16 bits).
    std::string Hex() const;
    std::string Decimal() const;
};
// The stamp of this program start (computed on first use from the local time).
const RunStamp& ProgramRunStamp();
std::string RunStampHex();
std::string RunStampDecimal();

// --- the table of an existing list ---
struct SortEintrag {
    std::string key; // upper-cased unit padded to 40, class padded so both fill 80, then the name
    std::string unit;
    std::string klass; // without its dot; "---" when the entry has no class
    std::string name;  // with overload suffix and local path
    std::string place; // ";" + file + ";" + line
    int position = 0;  // 0-based order in the file
    int number = 0;
    bool activating = false;
};

struct ProcedureTable {
    std::vector<SortEintrag> records; // sorted by key once more than one
    std::string header;               // the line of routine 1 (message processing), when present
    // Whether a record with these fields (compared upper-cased; empty class as "---") is marked.
    bool IsActivating(std::string_view unit, std::string_view klass, std::string_view name) const;
};

// Reads a list into the table (sorted by key). Returns the number of records, or -1 when the file
// cannot be opened or a line has no ";" after its number (the table is then empty). The header
// line (number 1) is kept aside in `header`; reading stops after kMaxTableRecords records.
int ReadProcedureList(const std::string& path, ProcedureTable& table);
int ParseProcedureList(std::string_view bytes, ProcedureTable& table);
// The line of a record as written back: "+"?number "," unit "-" [class "."] name place.
std::string TableLine(const SortEintrag& record);
// Writes the header (when the table has one) and the records sorted by number, one line each, CR
// LF. The header names routine 1 for the runtime and the viewer, so a write-back keeps it.
bool WriteProcedureListFromTable(const std::string& path, const ProcedureTable& table);

// Full path of the list in an output directory (the directory is used as it is).
std::string ProcedureListPath(const std::string& exeDir);
// The header line for routine 1 (profiling runs), outputDir as the project states it.
std::string HeaderLine(ClassLibrary library, const std::string& outputDir);

// --- the writer ---
class ProcedureList {
public:
    struct Options {
        ListMode mode = ListMode::Profiling;
        ClassLibrary library = ClassLibrary::Vcl;
        std::string exeDir;    // where the list is stored
        std::string outputDir; // as the project states it (header and failure log)
        bool measureLocalRoutines = false;
        // The deactivation list (".swo") whose routines get no statements ("and do not
        // instrument in future"); empty for none. Read by Open; a missing file leaves none out.
        std::string leftOutList;
    };

    // OpenProcedureList: loads an existing list's marks, deletes the old file, starts the new list
    // (with the header in profiling mode). When the directory does not exist or the list cannot
    // be created there: logs "*** Directory does not exist: " + exeDir (and "   (" + outputDir +
    // ")" when it differs), counts an error and returns false.
    bool Open(const Options& options, RunLog& log);
    // CloseProcedureList: stores the list. False when that failed.
    bool Close();
    bool IsOpen() const { return open_; }

    int NextRoutineNumber() const { return counter_; }
    // Moves the counter after a measured body (up, or down in the library phase).
    void AdvanceNumber();
    // Moves the counter past the last number written when no close moved it yet (a body that
    // never closed: a missing //PROFILE-END, a truncated file), so that no number is given twice.
    void ReleaseOpenNumber();
    // From now on numbers count down from 63999; the upward value is kept for the limit test.
    void EnterLibraryPhase();
    bool InLibraryPhase() const { return libraryPhase_; }
    // The run must stop: above 63999, or in the library phase the two counters met.
    bool NumberLimitReached() const;

    struct EntryResult {
        bool measured = false;
        bool isMethod = false;
        int number = -1;       // the number written (when measured)
        bool leftOut = false;  // named in the deactivation list: no statements, no number
        std::string upperName; // upper-cased unit + "-" + class + outermost name
    };
    // Decides whether the body is measured (level 0, local routines with the option, forced) and
    // writes its entry. names[0] is the outermost routine, names[level] the body itself; klass is
    // "" or ends with ".". An empty outermost name is written as "??? " + number + " ???".
    EntryResult WriteEntry(const std::string& unit, const std::string& klass, const std::vector<std::string>& names,
                           int level, const std::string& file, int line, bool force = false);
    // unit + "-INITIALIZATION" / "-FINALIZATION" entry of a unit section (always measured).
    int WriteSectionEntry(const std::string& unit, std::string_view section, const std::string& file, int line);

    // "//PROFILE-ACTIVATE" met at this nesting level: the next entry at the level gets "+".
    void RequestActivation(int level);
    // A top-level body has been closed: its upperName counts for the overload suffixes.
    void AddClosedTopLevel(const std::string& upperName);
    // A new source file starts: the overload list is emptied.
    void StartFile();

    const std::string& Text() const { return text_; }
    const ProcedureTable& PreviousTable() const { return previous_; }
    int EntriesWritten() const { return entries_; }
    // Routines that the deactivation list left out in this run.
    int EntriesLeftOut() const { return leftOutCount_; }

private:
    void AppendLine(std::string_view line);
    bool WasActivating(const std::string& qualified) const;

    Options options_;
    bool open_ = false;
    std::string path_;
    std::string text_;
    ProcedureTable previous_;
    int counter_ = kFirstProfilingNumber;
    bool counterWritten_ = false; // an entry carries counter_
    int savedUpward_ = 0;
    bool libraryPhase_ = false;
    std::set<int> activationRequests_;
    // How often each upper-cased top-level name has been closed in the file: a unit of
    // thousands of routines asks for each of them.
    std::unordered_map<std::string, int> closedTopLevel_;
    int entries_ = 0;
    std::unordered_set<std::string> leftOut_;
    int leftOutCount_ = 0;
};

// The routine names of a deactivation list: one per line as in proflst.asc (CR LF or LF);
// lines shorter than two characters are no names, as the runtime reads the list.
std::unordered_set<std::string> ParseDeactivationList(std::string_view bytes);

} // namespace instrumenter
