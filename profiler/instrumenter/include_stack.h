// The stack of open files while one source file is processed: level 0 is the source file, every
// further level an include file opened from a directive. Each level is rewritten through its own
// backup transaction (source_rewrite.h); reading and writing always go to the top level. The
// backups of include files rewritten for a source file are kept until the source file is
// settled: when it is not rewritten after all (unchanged, damaged, failed), they are put back.
//
// The line source: ReadLine takes a pushed-back line (PeekLine) first, otherwise the top level's
// next line. AtEnd closes include levels that are used up and goes on in the including file.
#pragma once

#include "instrumenter/run_log.h"
#include "instrumenter/source_rewrite.h"
#include "platform/directory_cache.h"

#include <functional>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace instrumenter {

// Deepest include nesting; an include directive below it is left alone (a guard against
// include cycles, which the compiler rejects anyway).
inline constexpr int kMaxIncludeLevels = 30;

struct IncludeSettings {
    std::string currentSourceDir;        // directory of the run that holds the file being processed
    std::string projectDir;              // base of relative paths
    std::vector<std::string> searchPath; // unique search directories, in order
    // Whether a directory is excluded from instrumentation (the run's excluded-directory rule);
    // unset: nothing is excluded.
    std::function<bool(const std::string& directory)> isExcluded;
    bool processWriteProtected = false;
    TimeKeeping timeKeeping = TimeKeeping::Off;
    // When a source file is settled, its include files' backups are deleted before its own
    // (cleaning) or after it (instrumenting).
    bool includeBackupsFirst = false;
};

struct FileLevel {
    SourceRewrite rewrite;
    std::string fullPath; // as found on disk
    // Unit name for procedure entries: the unit's name at level 0, the include file name as
    // written in the directive at include levels.
    std::string unitName;
    // Lines written to this level's new file so far (WriteLine calls); the next WriteLine writes
    // line outputLines + 1.
    int outputLines = 0;
    // Instrumentation count for the time marker: 1, or the marker's count + 1 (set by the caller).
    int instrumentationCount = 1;
    bool timeNoted = false;
    platform::FileTime notedTime;
    bool readOnlyCleared = false;
    // Break of the line last delivered by ReadLine.
    std::string lineBreak;
    // Lines of this level delivered by ReadLine so far: the number of the line last read.
    int inputLines = 0;
};

class IncludeStack {
public:
    explicit IncludeStack(RunLog& log) : log_(log) {}
    ~IncludeStack(); // closes what is still open as failed: nothing more is written, include backups go back

    IncludeSettings settings;

    // Level 0. Notes the time stamp when time keeping is on (-1 when that fails), then opens the
    // backup transaction; returns its error code (0 good). unitName is the unit's name. `loaded`:
    // a rewound reader just made on the file, taken instead of reading it again.
    int OpenSource(const std::string& path, const std::string& unitName,
                   std::unique_ptr<SourceTextFile> loaded = nullptr);
    // Closes every include level, then settles level 0 with the outcome and, when the file was
    // rewritten (done) and time keeping is on, sets its time. The include files rewritten meanwhile
    // keep their new text when level 0 was settled as done, otherwise they get their old text
    // back. False when a transaction failed (an include level's included).
    bool CloseSource(RewriteOutcome outcome);

    // Opens the include file `name` (as written in the directive) as a new level: 0 on success,
    // negative when the file is not processed (missing or not a regular file: logged and
    // counted; excluded, write-protected without the option, nesting too deep: silently). Candidates in order: the
    // name when absolute; current source directory + name; the same resolved; the level-0 file's
    // directory + name; the same resolved; the including file's directory + name (nested
    // includes, as the compiler finds them); each search directory + name; the name resolved
    // against the project directory. Each is found exactly first, then without regard to case;
    // "\" reads as "/".
    // A name that cannot be found is logged and counted as an error unless missingIsError is
    // off (cleaning follows includes of inactive branches too, which need not exist).
    int Open(const std::string& name, bool missingIsError = true);
    // Closes the top include level: stores its new file (its backup kept until CloseSource), sets
    // its time (time keeping) and write protection back. False when storing failed.
    bool Close();

    // True when no line is pushed back and the top level is used up; include levels at their end
    // are closed on the way down.
    bool AtEnd();
    // The next line (UTF-8, without break); "" at the end.
    std::string ReadLine();
    bool ReadLine(std::string& line);
    // Reads the next line of the top level into the pushed-back slot and returns it; nullopt at
    // the top level's end (no level is closed by peeking).
    std::optional<std::string> PeekLine();
    void WriteLine(std::string_view text);
    void Write(std::string_view text);

    bool IsOpen() const { return !levels_.empty(); }
    int Level() const { return static_cast<int>(levels_.size()) - 1; } // 0 = source file, -1 = none
    FileLevel& Top() { return levels_.back(); }
    const FileLevel& Top() const { return levels_.back(); }
    FileLevel& At(int level) { return levels_.at(static_cast<std::size_t>(level)); }

    // Set when a file or include file has been opened and its start markers are due; the caller
    // takes it once.
    bool TakeFileStartRequest();
    // The path that Open found for the last include name ("" when none).
    const std::string& LastFoundPath() const { return lastFound_; }

    // The candidate search alone: the path found, or "" (no logging). The search path and the
    // project directory count as they were at OpenSource while a file is open.
    std::string FindIncludeFile(const std::string& name, bool* foundNextToSource = nullptr) const;

private:
    void RestoreAfterClose(FileLevel& level);
    // The candidate test with the names of each directory read once per include stack: a run looks for
    // the same include names (most of them, for other platforms, existing nowhere) in the same
    // search directories thousands of times. An include stack serves one run, and its listings are read
    // when the first include is searched, so they hold what the run wrote before (the interface
    // unit, proflst.asc, the runtime libraries); what it writes at its end (profile.ini) comes
    // after the last search. In between, the run changes directories only through this filer's
    // rewrites: a source is overwritten in place (its name stays), and the backup that appears
    // and goes beside it is noted (NoteWritten), as is a source put back from its backup. The
    // backup's temporary name lives only within one call that searches nothing.
    std::string ExistingCached(const std::string& baseDir, const std::string& name) const;
    void NoteWritten(const std::string& path);
    void NoteWritten(const SourceRewrite& rewrite);
    mutable platform::DirectoryCache directories_;
    // The last path components searched, folded: a noted change of such a name drops the
    // outcomes kept below.
    mutable std::unordered_set<std::string> searchedNames_;
    // The outcome of each search, by name and the directories it depends on: a run opens the
    // same include names from many files. Emptied when the search path or project directory
    // differ from those of the last OpenSource (or search without open file).
    struct FoundInclude {
        std::string path;
        bool nextToSource = false;
    };
    mutable std::unordered_map<std::string, FoundInclude> foundIncludes_;
    mutable std::vector<std::string> foundForSearchPath_;
    mutable std::string foundForProjectDir_;
    void ForgetFoundIncludesOnNewSettings() const;
    std::string SearchInDirectories(const std::string& writtenName, bool& nextToSource) const;

    // Include files rewritten for the open source file, with their backups.
    struct HeldBackup {
        std::string path;
        std::string backup;
    };
    std::vector<HeldBackup> heldBackups_;
    bool includeFailed_ = false;
    bool HoldsBackupOf(const std::string& path) const;
    // Puts the held backups back; logs a backup that could not be put back.
    void RestoreHeldBackups();
    // Deletes backups in order up to the first that cannot be deleted (logged; false).
    bool DeleteBackups(const std::vector<HeldBackup>& backups);

    RunLog& log_;
    std::vector<FileLevel> levels_;
    std::optional<std::string> pushedBack_;
    std::string pushedBackBreak_;
    bool fileStartRequest_ = false;
    std::string lastFound_;
};

} // namespace instrumenter
