#include "instrumenter/source_rewrite.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace instrumenter {

namespace {

// Windows' "file exists" code, which the run reports as a left-over backup.
constexpr int kErrorAlreadyExists = 183;

// Moves a file without ever replacing an existing target. Returns 0 or errno.
int MoveNoReplace(const std::string& from, const std::string& to)
{
#ifdef RENAME_NOREPLACE
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
#endif
    // File systems without the flag: a hard link fails on an existing target.
    if (::link(from.c_str(), to.c_str()) != 0) {
        if (errno == EEXIST)
            return EEXIST;
        // No hard links here either: test, then rename.
        struct stat st;
        if (::lstat(to.c_str(), &st) == 0)
            return EEXIST;
        return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
    }
    return ::unlink(from.c_str()) == 0 ? 0 : errno;
}

std::string NameOnly(const std::string& path)
{
    return platform::FileNameOf(path);
}

} // namespace

std::string BackupName(const std::string& fileName) { return fileName + kBackupSuffix; }

SourceRewrite OpenForRewrite(const std::string& fileName, RunLog& log)
{
    SourceRewrite r;
    r.fileName = fileName;
    r.backupName = BackupName(fileName);

    if (const int err = MoveNoReplace(fileName, r.backupName); err != 0) {
        log.Add("*** " + log.Text("StatusBar6", "Error at renaming of") + " " + NameOnly(fileName) + " to " +
                NameOnly(r.backupName));
        log.Add(" --- " + log.Text("LogForm1", "Break"));
        ++log.errorCount;
        r.errorCode = err == EEXIST ? -kErrorAlreadyExists : -err;
        return r;
    }

    r.reader = std::make_unique<TTextStream>(r.backupName, TTextStream::kReader);
    if (r.reader->ErrorCode() != kTextStreamGood) {
        r.errorCode = r.reader->ErrorCode();
        r.reader.reset();
        // Give the file its name back; it has not been touched.
        if (MoveNoReplace(r.backupName, fileName) != 0)
            r.errorCode = -EIO;
        return r;
    }
    r.writer = std::make_unique<TTextStream>(fileName, TTextStream::kWriter);
    r.writer->TakeFormatFrom(*r.reader);
    return r;
}

bool FinishRewrite(SourceRewrite& r, RewriteOutcome outcome)
{
    if (!r.writer) {
        if (r.reader)
            r.reader->Close();
        return false;
    }
    // A new file equal to the old one is not written: the backup goes back instead, which
    // keeps the file's inode and spares creating and deleting a file (most include files).
    if (outcome == RewriteOutcome::Done && r.reader && r.writer->StoresFileOf(*r.reader))
        outcome = RewriteOutcome::Unchanged;
    if (r.reader)
        r.reader->Close();

    if (outcome == RewriteOutcome::Unchanged) {
        r.writer->Discard();
        r.writer.reset();
        r.reader.reset();
        return MoveNoReplace(r.backupName, r.fileName) == 0;
    }

    const bool stored = r.writer->Close();
    r.writer.reset();
    r.reader.reset();
    if (!stored)
        return false; // the backup keeps the text as it was
    struct stat st;
    if (::stat(r.backupName.c_str(), &st) == 0)
        ::chmod(r.fileName.c_str(), st.st_mode & 07777);
    if (outcome == RewriteOutcome::Failed)
        return true;
    return std::remove(r.backupName.c_str()) == 0;
}

platform::FileTime TimeAfterRewrite(const platform::FileTime& noted, TimeKeeping mode, int instrumentationCount)
{
    switch (mode) {
    case TimeKeeping::Off:
        return noted;
    case TimeKeeping::Instrument:
        return platform::AddSeconds(noted, kSecondsPerInstrumentation);
    case TimeKeeping::Clean: {
        const int earlier = instrumentationCount > 1 ? instrumentationCount - 1 : 0;
        return platform::AddSeconds(noted, -static_cast<int64_t>(kSecondsPerInstrumentation) * earlier);
    }
    }
    return noted;
}

} // namespace instrumenter
