/*
 * Finds backups by their file names, puts each one back over its source or deletes it when the
 * source already holds the same text, and clears away half-made copies of backups. The path of the
 * source is derived from the backup's name alone, so the suffix ties the two together. Searching
 * and settling are separate steps: the search returns paths, and each path is then settled on its
 * own with a result that can be turned into a log line. No state is kept between calls.
 */
#include "instrumenter/backup_recovery.h"

#include "instrumenter/source_rewrite.h"
#include "platform/file_system.h"
#include "platform/safe_rewrite.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace instrumenter {

namespace {

// Needs at least one character before the suffix. A file named just like the suffix is not a
// backup, since no source name would be left.
bool EndsWith(const std::string& s, const std::string& suffix)
{
    return s.size() > suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::string Join(const std::string& dir, const std::string& name)
{
    return dir.empty() || dir.back() == '/' ? dir + name : dir + "/" + name;
}

// The six characters are counted in UnfinishedCopies, so the name pattern used for making the
// copies and this test must agree.
constexpr const char* kUnfinished = ".tmp-"; // + six characters of mkstemp

// Names in dir that are unfinished copies of a backup; with `of`, only of that backup name.
std::vector<std::string> UnfinishedCopies(const std::string& dir, const std::string& of)
{
    std::vector<std::string> paths;
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (!d)
        return paths;
    const std::string marker = std::string(kBackupSuffix) + kUnfinished;
    while (const dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        const std::size_t at = name.rfind(marker);
        // The marker must have a name before it and exactly six characters behind it.
        // "Unit1.pas_SAV.tmp-a1B2c3" has the marker at 9, and 9 + 9 + 6 is its length 24; a longer
        // or shorter tail is left alone.
        if (at == std::string::npos || at == 0 || name.size() != at + marker.size() + 6)
            continue;
        // Compares the name up to and including the backup suffix as a whole, so copies for
        // another file whose name merely begins alike are not taken.
        if (of.empty() || name.compare(0, at + std::string(kBackupSuffix).size(), of) == 0)
            paths.push_back(Join(dir, name));
    }
    ::closedir(d);
    return paths;
}

// Failures to delete are ignored: by now the backup is settled, and a leftover copy does not
// change that result.
void RemoveUnfinishedCopies(const std::string& backup)
{
    for (const std::string& p : UnfinishedCopies(platform::DirectoryOf(backup), platform::FileNameOf(backup)))
        ::unlink(p.c_str());
}

} // namespace

std::vector<std::string> FindLeftBackups(const std::vector<std::string>& directories)
{
    std::vector<std::string> found;
    for (const std::string& dir : directories) {
        DIR* d = ::opendir(dir.c_str());
        // A directory that can not be opened adds nothing and is not reported to the caller.
        if (!d)
            continue;
        while (const dirent* e = ::readdir(d)) {
            const std::string name = e->d_name;
            if (EndsWith(name, kBackupSuffix))
                found.push_back(Join(dir, name));
        }
        ::closedir(d);
    }
    // A directory given twice yields each name twice. std::unique drops neighbours only, so the
    // sort has to come first.
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    return found;
}

std::vector<std::string> RemoveUnfinishedBackupCopies(const std::vector<std::string>& directories)
{
    std::vector<std::string> removed;
    for (const std::string& dir : directories) {
        for (const std::string& p : UnfinishedCopies(dir, "")) {
            // Just the paths that were really deleted are returned, so the list can be reported as
            // it is.
            if (::unlink(p.c_str()) == 0)
                removed.push_back(p);
        }
    }
    return removed;
}

BackupRecovery RecoverBackup(const std::string& backup)
{
    BackupRecovery r;
    r.backup = backup;
    // Cuts the suffix by length: "Unit1.pas_SAV" gives "Unit1.pas". The caller must pass a path
    // that ends with the suffix, as FindLeftBackups returns them.
    r.source = backup.substr(0, backup.size() - std::string(kBackupSuffix).size());
    std::string saved;
    // The backup is read before the source is touched. On this return the action still has its
    // initial value Failed.
    if (platform::ReadRegularFile(backup, saved) != platform::ReadStatus::Ok) {
        r.error = "the backup is not a readable regular file";
        return r;
    }
    struct stat st;
    // lstat looks at the name itself, so a symbolic link counts as existing even when its target
    // is gone.
    const bool sourceExists = ::lstat(r.source.c_str(), &st) == 0;
    if (sourceExists) {
        std::string current;
        const platform::ReadStatus status = platform::ReadRegularFile(r.source, current);
        // A link with a missing target reads as Missing although the name is taken. It is refused
        // here and not handled as a missing source, which would put a file in the place of the
        // link.
        if (status == platform::ReadStatus::NotRegular ||
            (status == platform::ReadStatus::Missing && S_ISLNK(st.st_mode))) {
            r.error = r.source + " is not a regular file";
            return r;
        }
        // A source that exists but did not read as Ok does not count as equal and goes on to the
        // restore.
        if (status == platform::ReadStatus::Ok && current == saved) {
            if (::unlink(backup.c_str()) != 0) {
                r.error = std::strerror(errno);
                return r;
            }
            RemoveUnfinishedCopies(backup);
            r.action = RecoveryAction::Removed;
            return r;
        }
    }
    // The protection is lifted for the restore and set again whether it succeeded or not, so a
    // failed attempt leaves the source protected as before.
    const bool protect = sourceExists && platform::IsWriteProtected(r.source);
    if (protect)
        platform::SetWriteProtected(r.source, false);
    const int err = platform::RestoreFromBackup(r.source, backup);
    if (protect)
        platform::SetWriteProtected(r.source, true);
    if (err != 0) {
        r.error = std::strerror(err);
        return r;
    }
    RemoveUnfinishedCopies(backup);
    // Set last, after every way to fail. sourceExists was taken before the restore, since
    // afterwards the name exists in both cases.
    r.action = sourceExists ? RecoveryAction::Restored : RecoveryAction::RestoredMissing;
    return r;
}

std::string DescribeRecovery(const BackupRecovery& r)
{
    switch (r.action) {
    case RecoveryAction::Restored: return "Restored " + r.source + " from " + platform::FileNameOf(r.backup);
    case RecoveryAction::RestoredMissing:
        return "Restored missing " + r.source + " from " + platform::FileNameOf(r.backup);
    case RecoveryAction::Removed:
        return "Deleted " + r.backup + " (" + platform::FileNameOf(r.source) + " holds the same text)";
    case RecoveryAction::Failed: break;
    }
    // Reached through Failed, the one action that does not return inside the switch.
    return "*** Can not put back " + r.backup + ": " + r.error;
}

} // namespace instrumenter
