// Rewriting one source file without losing what the user wrote: the file is moved to a backup
// ("Unit1.pas" -> "Unit1.pas_SAV"), read from there, and a new file of the same name is written
// in the same format. FinishRewrite settles the outcome: done deletes the backup, unchanged puts
// the backup back (bytes and time stamp untouched), failed leaves both files.
//
// Also the time keeping of instrumenting and cleaning runs: a rewritten file's last-write time is
// its noted time plus 2 seconds per instrumentation, and cleaning takes those seconds off again.
#pragma once

#include "instrumenter/run_log.h"
#include "instrumenter/text_stream.h"
#include "platform/file_system.h"

#include <memory>
#include <string>

namespace instrumenter {

inline constexpr const char* kBackupSuffix = "_SAV";
// Returned when the backup name already exists (a left-over from an interrupted run).
inline constexpr int kBackupExists = -183;

enum class RewriteOutcome { Done, Unchanged, Failed };

struct SourceRewrite {
    std::unique_ptr<TTextStream> reader; // on the backup
    std::unique_ptr<TTextStream> writer; // on the file's own name, same format as the reader
    std::string fileName;
    std::string backupName;
    int errorCode = 0; // 0 good; negative system error (kBackupExists); kUtf16BigEndian; kTextStreamReadFailed

    bool Ok() const { return errorCode == 0; }
};

std::string BackupName(const std::string& fileName);

// Moves the file to its backup and opens reader and writer. On a failed move logs
// "*** Error at renaming of NAME to NAME_SAV" and " --- Break" (names without directories),
// counts an error and returns the negative errno. A UTF-16 big-endian file is moved back and
// gives kUtf16BigEndian; an unreadable backup is moved back and gives kTextStreamReadFailed.
SourceRewrite OpenForRewrite(const std::string& fileName, RunLog& log);

// Closes reader and writer (the writer stores the new file) and settles the outcome as above.
// Done with a new text equal to the old one is settled as unchanged: the file is not written.
// The new file gets the backup's permission bits. False when storing, deleting or moving back
// failed; the backup then stays.
bool FinishRewrite(SourceRewrite& rewrite, RewriteOutcome outcome);

// --- time keeping ---
enum class TimeKeeping { Off, Instrument, Clean };

inline constexpr int kSecondsPerInstrumentation = 2;

// The last-write time to set after a rewrite. Instrument: noted + 2 s. Clean: noted minus
// 2 s per instrumentation, where instrumentationCount is the count the file's time marker held
// plus one (1 when the file had no marker, which keeps its time). Off: noted.
platform::FileTime TimeAfterRewrite(const platform::FileTime& noted, TimeKeeping mode,
                                    int instrumentationCount);

} // namespace instrumenter
