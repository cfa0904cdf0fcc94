// Rewriting one source file without losing what the user wrote. The file is read whole and the
// new text collected in memory; only when it differs is the file touched: a complete copy is made
// under the backup name ("Unit1.pas" -> "Unit1.pas_SAV"), the file is overwritten in place (its
// inode, links, owner and permission bits stay), and the backup is deleted. At every instant the
// original text is complete under the file's name or the backup name (platform/safe_rewrite.h).
//
// Also the time keeping of instrumenting and cleaning runs: a rewritten file's last-write time is
// its noted time plus 2 seconds per instrumentation, and cleaning takes those seconds off again.
#pragma once

#include "instrumenter/run_log.h"
#include "instrumenter/source_text_file.h"
#include "platform/file_system.h"

#include <memory>
#include <string>

namespace instrumenter {

inline constexpr const char* kBackupSuffix = "_SAV";
// Returned when the backup name already exists (a left-over from an interrupted run).
inline constexpr int kBackupExists = -183;
// Returned for a name that is not a regular file (a device, FIFO, directory or dangling link):
// it is never read or rewritten.
inline constexpr int kNotRegularFile = 1009;

enum class RewriteOutcome { Done, Unchanged, Failed };

struct SourceRewrite {
    std::unique_ptr<SourceTextFile> reader; // on the file itself
    std::unique_ptr<SourceTextFile> writer; // collects the new text, same format as the reader
    std::string fileName;
    std::string backupName;
    // The backup name already holds this file's original (made earlier for the same source file):
    // no new backup is made and the existing one is not deleted here.
    bool backupHeld = false;
    // Set by FinishRewrite when the file was rewritten and its backup kept (keepBackup).
    bool backupKept = false;
    // Set by FinishRewrite when it went to the disk (backup, new text): otherwise neither the
    // file nor its backup name changed.
    bool diskTouched = false;
    int errorCode = 0; // 0 good; kBackupExists; kNotRegularFile; kUtf16BigEndian; kSourceTextReadFailed

    bool Ok() const { return errorCode == 0; }
};

std::string BackupName(const std::string& fileName);

// Opens reader and writer; nothing on disk changes. When the backup name exists (and is not
// held) logs "*** Error at renaming of NAME to NAME_SAV" and " --- Break" (names without
// directories), counts an error and returns kBackupExists. A name that is not a regular file
// gives kNotRegularFile, a UTF-16 big-endian file kUtf16BigEndian, an unreadable one
// kSourceTextReadFailed. `loaded`, when given, is a reader the caller has just made on the file
// (rewound): it is taken instead of reading the file again.
SourceRewrite OpenForRewrite(const std::string& fileName, RunLog& log, bool backupHeld = false,
                             std::unique_ptr<SourceTextFile> loaded = nullptr);

// Settles the outcome. Done with a new text that differs: backup, overwrite in place, delete the
// backup (kept instead with keepBackup, for the caller to settle). Done with an equal text,
// unchanged and failed: the file is not touched. False when the backup could not be made or the
// new text not stored; the file then holds its old text again, or, when even that failed, its
// backup stays (errno set).
bool FinishRewrite(SourceRewrite& rewrite, RewriteOutcome outcome, bool keepBackup = false);

// --- time keeping ---
enum class TimeKeeping { Off, Instrument, Clean };

inline constexpr int kSecondsPerInstrumentation = 2;

// The last-write time to set after a rewrite. Instrument: noted + 2 s. Clean: noted minus
// 2 s per instrumentation, where instrumentationCount is the count the file's time marker held
// plus one (1 when the file had no marker, which keeps its time). Off: noted.
platform::FileTime TimeAfterRewrite(const platform::FileTime& noted, TimeKeeping mode, int instrumentationCount);

} // namespace instrumenter
