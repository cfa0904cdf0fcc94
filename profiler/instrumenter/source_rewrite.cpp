/*
 * Pairs a reader on a source file with a writer that collects the new text in memory, then settles
 * the pair in one step. The caller opens with OpenForRewrite, goes on only when the result is Ok,
 * fills the writer from the reader and ends with FinishRewrite, which uses up both streams. Until
 * that last call nothing on disk changes, provided the writer is not destroyed while still open,
 * since its destructor stores the file.
 */
#include "instrumenter/source_rewrite.h"

#include "platform/safe_rewrite.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace instrumenter {

std::string BackupName(const std::string& fileName) { return fileName + kBackupSuffix; }

SourceRewrite OpenForRewrite(const std::string& fileName, RunLog& log, bool backupHeld,
                             std::unique_ptr<SourceTextFile> loaded)
{
    SourceRewrite r;
    r.fileName = fileName;
    r.backupName = BackupName(fileName);
    r.backupHeld = backupHeld;

    struct stat st;
    // lstat looks at the name itself, so even a dangling symbolic link counts as an existing
    // backup.
    if (!backupHeld && ::lstat(r.backupName.c_str(), &st) == 0) {
        log.Add("*** " + log.Text("StatusBar6", "Error at renaming of") + " " + platform::FileNameOf(fileName) +
                " to " + platform::FileNameOf(r.backupName));
        log.Add(" --- " + log.Text("LogForm1", "Break"));
        ++log.errorCount;
        r.errorCode = kBackupExists;
        return r;
    }
    // Tested before reading, because opening a FIFO could block. A missing file passes this test
    // and gets its error code from the reader below.
    if (::stat(fileName.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        r.errorCode = kNotRegularFile;
        return r;
    }
    // A loaded reader counts only when its name is the same string; otherwise the file is read
    // afresh.
    r.reader = loaded && loaded->IsReader() && loaded->FileName() == fileName
                   ? std::move(loaded)
                   : std::make_unique<SourceTextFile>(fileName, SourceTextFile::kReader);
    if (r.reader->ErrorCode() != kSourceTextGood) {
        r.errorCode = r.reader->ErrorCode();
        if (r.errorCode == kSourceTextReadFailed && ::stat(fileName.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
            r.errorCode = kNotRegularFile; // replaced between the two looks
        r.reader.reset();
        return r;
    }
    r.writer = std::make_unique<SourceTextFile>(fileName, SourceTextFile::kWriter);
    r.writer->TakeFormatFrom(*r.reader);
    return r;
}

bool FinishRewrite(SourceRewrite& r, RewriteOutcome outcome, bool keepBackup)
{
    if (!r.writer) {
        if (r.reader)
            r.reader->Close();
        return false;
    }
    // A new text equal to the old one is not written: the file is not touched at all.
    if (outcome == RewriteOutcome::Done && r.reader && r.writer->StoresFileOf(*r.reader))
        outcome = RewriteOutcome::Unchanged;
    // Closing empties the reader's text, so this has to come after the comparison above.
    if (r.reader)
        r.reader->Close();
    if (outcome != RewriteOutcome::Done) {
        // Without the discard, the writer's destructor would store the unwanted text over the
        // file.
        r.writer->Discard();
        r.writer.reset();
        r.reader.reset();
        return true;
    }

    // The bytes are taken first because Discard empties the collected text.
    const std::string bytes = r.writer->EncodedBytes();
    r.writer->Discard();
    r.writer.reset();
    r.reader.reset();
    r.diskTouched = true;
    if (!r.backupHeld) {
        if (const int err = platform::MakeBackupCopy(r.fileName, r.backupName); err != 0) {
            errno = err;
            return false; // the file has not been touched
        }
    }
    if (const int err = platform::OverwriteInPlace(r.fileName, bytes); err != 0) {
        // A held backup is put back by whoever holds it.
        if (!r.backupHeld)
            platform::RestoreFromBackup(r.fileName, r.backupName);
        // Set after the restore, whose own system calls could change errno, so the caller sees why
        // the overwrite failed.
        errno = err;
        return false;
    }
    if (r.backupHeld)
        return true;
    if (keepBackup) {
        r.backupKept = true;
        return true;
    }
    return ::unlink(r.backupName.c_str()) == 0;
}

platform::FileTime TimeAfterRewrite(const platform::FileTime& noted, TimeKeeping mode, int instrumentationCount)
{
    switch (mode) {
    case TimeKeeping::Off: return noted;
    case TimeKeeping::Instrument: return platform::AddSeconds(noted, kSecondsPerInstrumentation);
    case TimeKeeping::Clean: {
        // A count of 3 means 2 earlier instrumentations, so 4 seconds come off; a count of 1 or
        // less leaves the time as noted.
        const int earlier = instrumentationCount > 1 ? instrumentationCount - 1 : 0;
        return platform::AddSeconds(noted, -static_cast<int64_t>(kSecondsPerInstrumentation) * earlier);
    }
    }
    return noted;
}

} // namespace instrumenter
