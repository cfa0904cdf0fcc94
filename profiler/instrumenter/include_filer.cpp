/*
 * Rewrites a source file and its nested include files in place, with a stack of levels: the source
 * at the bottom, the include being read on top. OpenSource starts the stack, Open finds an include
 * and pushes it, reading and writing go to the top level, and AtEnd pops an include that has run
 * out. Stored includes leave their backups in a shared list until CloseSource, which deletes them
 * when everything succeeded and otherwise puts the old texts back, so a source and its includes
 * change together or not at all. Lookups go through two caches, one for finished searches and one
 * for directory listings.
 */
#include "instrumenter/include_filer.h"

#include "platform/file_system.h"
#include "platform/safe_rewrite.h"
#include "project/path_list.h"

#include <algorithm>
#include <cstring>
#include <unistd.h>
#include <dirent.h>
#include <sys/stat.h>
#include <filesystem>

namespace instrumenter {

namespace {

std::string Slashes(std::string name)
{
    std::replace(name.begin(), name.end(), '\\', '/');
    return name;
}

// Adds a slash only where one is missing: "/" and "x.inc" give "/x.inc", not "//x.inc". An empty
// directory leaves the name relative.
std::string Join(const std::string& dir, const std::string& name)
{
    if (dir.empty())
        return name;
    if (dir.back() == '/')
        return dir + name;
    return dir + "/" + name;
}

// The file that a candidate path names (exactly, else without regard to case), or "".
std::string Existing(const std::string& baseDir, const std::string& name)
{
    // A relative path without base would depend on the profiler's own working directory.
    if (name.empty() || (baseDir.empty() && name.front() != '/'))
        return {};
    std::string found = platform::FindPathCaseInsensitive(baseDir, name);
    if (found.empty() || !platform::FileExists(found))
        return {};
    // "inc/../x.inc" is recorded as "x.inc": the path goes into logs and procedure entries.
    return std::filesystem::path(found).lexically_normal().string();
}

// A dot counts only after the last slash: "inc/x.inc" has an extension, while "v1.2/defs" has
// none, because its dot (2) comes before its slash (4).
bool HasExtension(const std::string& name)
{
    const std::size_t slash = name.rfind('/');
    const std::size_t dot = name.rfind('.');
    return dot != std::string::npos && (slash == std::string::npos || dot > slash);
}

} // namespace

// Unwinds from the innermost include outwards, then puts back the includes that had already been
// stored.
TIncFiler::~TIncFiler()
{
    // Whatever is still open was not finished: nothing more is written, and include files
    // rewritten for it get their old text back.
    while (!levels_.empty()) {
        FinishRewrite(levels_.back().rewrite, RewriteOutcome::Failed);
        if (levels_.back().readOnlyCleared)
            platform::SetWriteProtected(levels_.back().fullPath, true);
        levels_.pop_back();
    }
    RestoreHeldBackups();
}

// True when the file was already rewritten during the current source and its backup is still
// waiting for CloseSource.
bool TIncFiler::HoldsBackupOf(const std::string& path) const
{
    return std::any_of(heldBackups_.begin(), heldBackups_.end(), [&](const HeldBackup& h) { return h.path == path; });
}

// Undoes the includes stored so far. A write-protected file is unprotected just for the restore
// and protected again even if that fails. The list is emptied in either case, so a backup that
// could not be put back is reported by name and not retried.
void TIncFiler::RestoreHeldBackups()
{
    // Latest first: a file rewritten twice has one backup, made before the first rewrite.
    for (auto it = heldBackups_.rbegin(); it != heldBackups_.rend(); ++it) {
        const bool protect = platform::IsWriteProtected(it->path);
        if (protect)
            platform::SetWriteProtected(it->path, false);
        const int err = platform::RestoreFromBackup(it->path, it->backup);
        if (protect)
            platform::SetWriteProtected(it->path, true);
        if (err != 0)
            log_.Error("Can not put back " + it->backup + " (" + std::strerror(err) + "): the old text is there");
    }
    heldBackups_.clear();
}

// Stops at the first backup that can not be deleted, so the order of the list decides which ones
// remain. A backup that is already gone (ENOENT) counts as deleted.
bool TIncFiler::DeleteBackups(const std::vector<HeldBackup>& backups)
{
    for (const HeldBackup& b : backups) {
        if (::unlink(b.backup.c_str()) != 0 && errno != ENOENT) {
            // The backups after it stay too, so that putting them all back gives a consistent set.
            log_.Error("Can not delete " + b.backup + " (" + std::strerror(errno) + ")");
            return false;
        }
    }
    return true;
}

// The listing of one directory, read once and then used for lookups by exact name and by folded
// name. When the directory can not be listed, readable stays false and lookups go to the file
// system instead.
struct TIncFiler::DirectoryNames {
    bool readable = false;
    bool nonAscii = false; // case-insensitive matching of such names is left to the platform
    std::unordered_map<std::string, std::string> exact;  // file names
    std::unordered_map<std::string, std::string> folded; // ASCII-folded name -> first such name
};

namespace {

bool HasNonAscii(const std::string& s)
{
    return std::any_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

// Folds A to Z by hand, so the result does not depend on the locale and other bytes stay as they
// are.
std::string FoldAscii(std::string s)
{
    for (char& c : s) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return s;
}

} // namespace

// Gives the result of Existing from a cached directory listing, to save file system calls when
// many directories are tried for one name. Cases the listing can not answer (a name with a slash,
// "." or "..", non-ASCII letters, a directory that can not be read) are passed on to Existing.
std::string TIncFiler::ExistingCached(const std::string& baseDir, const std::string& name) const
{
    std::string dir = baseDir;
    std::string file = name;
    // A full path is split into directory and file name, so that it shares the cached listing with
    // lookups that give the directory separately.
    if (dir.empty()) {
        if (file.empty() || file.front() != '/')
            return Existing(baseDir, name);
        dir = platform::DirectoryOf(file);
        file = platform::FileNameOf(file);
    }
    if (dir.empty() || file.empty() || file == "." || file == ".." || file.find('/') != std::string::npos ||
        HasNonAscii(file))
        return Existing(baseDir, name);
    auto it = directoryNames_.find(dir);
    if (it == directoryNames_.end()) {
        auto names = std::make_shared<DirectoryNames>();
        if (DIR* d = ::opendir(dir.c_str())) {
            names->readable = true;
            while (const dirent* e = ::readdir(d)) {
                const std::string entry = e->d_name;
                if (entry == "." || entry == "..")
                    continue;
                // Anything but a directory counts, as for a name looked up directly: a device or
                // FIFO named by a directive is found, then refused as not a regular file.
                bool isFile = e->d_type != DT_DIR;
                // The entry type does not settle these two: a link may lead to a directory, and
                // some file systems report no type. stat follows the link, so a dangling one is
                // left out.
                if (e->d_type == DT_LNK || e->d_type == DT_UNKNOWN) {
                    struct stat st {};
                    isFile = ::stat(Join(dir, entry).c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
                }
                if (HasNonAscii(entry))
                    names->nonAscii = true;
                if (!isFile)
                    continue;
                names->exact.emplace(entry, entry);
                auto [f, added] = names->folded.emplace(FoldAscii(entry), entry);
                // Names that differ only in case share one key, and the smallest in byte order
                // wins, so the choice does not depend on the order of readdir. With "Defs.inc" and
                // "DEFS.inc", a search for "defs.inc" gives "DEFS.inc", since 'E' sorts before
                // 'e'.
                if (!added && entry < f->second)
                    f->second = entry;
            }
            ::closedir(d);
        }
        it = directoryNames_.emplace(dir, std::move(names)).first;
    }
    const DirectoryNames& names = *it->second;
    if (!names.readable)
        return Existing(baseDir, name);
    std::string entry;
    // The exact spelling goes first; the folded name is a fallback, used only if the directory has
    // no non-ASCII names.
    if (auto e = names.exact.find(file); e != names.exact.end()) {
        entry = e->second;
    } else if (names.nonAscii) {
        return Existing(baseDir, name);
    } else if (auto f = names.folded.find(FoldAscii(file)); f != names.folded.end()) {
        entry = f->second;
    } else {
        return {};
    }
    return std::filesystem::path(Join(dir, entry)).lexically_normal().string();
}

// Search results hold for one search path and project directory. The cache key does not contain
// these two, so all results must go when either changes.
void TIncFiler::ForgetFoundIncludesOnNewSettings() const
{
    if (settings.searchPath != foundForSearchPath_ || settings.projectDir != foundForProjectDir_) {
        foundIncludes_.clear();
        foundForSearchPath_ = settings.searchPath;
        foundForProjectDir_ = settings.projectDir;
    }
}

// Caches whole searches, failed ones included: an empty path is stored like any other, so a
// missing include is searched once per key.
std::string TIncFiler::FindIncludeFile(const std::string& writtenName, bool* foundNextToSource) const
{
    if (foundNextToSource)
        *foundNextToSource = false;
    // With a source open this check is skipped, as OpenSource has already made it; this covers
    // searches made without one.
    if (levels_.empty())
        ForgetFoundIncludesOnNewSettings();
    // Everything the search reads besides the search path and the project directory.
    std::string key = writtenName;
    // The NUL separators keep the parts apart; without them "ab" + "c" and "a" + "bc" would give
    // the same key.
    key += '\0';
    key += settings.currentSourceDir;
    key += '\0';
    if (!levels_.empty())
        key += platform::DirectoryOf(levels_.front().fullPath);
    key += '\0';
    if (levels_.size() > 1)
        key += platform::DirectoryOf(levels_.back().fullPath);
    auto it = foundIncludes_.find(key);
    if (it == foundIncludes_.end()) {
        FoundInclude found;
        found.path = SearchInDirectories(writtenName, found.nextToSource);
        it = foundIncludes_.emplace(std::move(key), std::move(found)).first;
    }
    if (foundNextToSource)
        *foundNextToSource = it->second.nextToSource;
    return it->second.path;
}

// Tries the directories in a fixed order and returns the first hit. Most places are tried twice:
// directly, then as a path resolved against the project directory. foundNextToSource becomes true
// only for a direct hit in the current source directory or the directory of the open source file.
std::string TIncFiler::SearchInDirectories(const std::string& writtenName, bool& foundNextToSource) const
{
    foundNextToSource = false;
    const std::string name = Slashes(writtenName);
    if (name.empty())
        return {};
    const std::string& projectDir = settings.projectDir;
    auto resolved = [&](const std::string& path) { return project::ResolvePathList(path, projectDir); };

    auto search = [&](const std::string& n, bool* nextToSource) -> std::string {
        std::string found;
        // 1. the name as written, when it is a full path (a relative name would depend on the
        //    profiler's own working directory)
        if (!n.empty() && n.front() == '/' && !(found = ExistingCached("", n)).empty())
            return found;
        // 2./3. the run's current source directory
        if (!settings.currentSourceDir.empty()) {
            if (!(found = ExistingCached(settings.currentSourceDir, n)).empty()) {
                *nextToSource = true;
                return found;
            }
            if (!(found = ExistingCached("", resolved(Join(settings.currentSourceDir, n)))).empty())
                return found;
        }
        // 4./5. the directory of the source file being processed
        if (!levels_.empty()) {
            const std::string dir = platform::DirectoryOf(levels_.front().fullPath);
            if (!(found = ExistingCached(dir, n)).empty()) {
                *nextToSource = true;
                return found;
            }
            if (!(found = ExistingCached("", resolved(Join(dir, n)))).empty())
                return found;
        }
        // the directory of the including file, where the compiler looks first for nested includes
        if (levels_.size() > 1) {
            const std::string dir = platform::DirectoryOf(levels_.back().fullPath);
            if (!(found = ExistingCached(dir, n)).empty())
                return found;
            if (!(found = ExistingCached("", resolved(Join(dir, n)))).empty())
                return found;
        }
        // 6. the search path
        for (const std::string& dir : settings.searchPath) {
            if (!(found = ExistingCached(dir, n)).empty())
                return found;
            if (!(found = ExistingCached("", resolved(Join(dir, n)))).empty())
                return found;
        }
        // 7. the name resolved against the project directory
        return ExistingCached("", resolved(n));
    };

    bool nextToSource = false;
    std::string found = search(name, &nextToSource);
    // Free Pascal completes a name without extension with .inc, .pp or .pas.
    if (found.empty() && !HasExtension(name)) {
        // Each extension goes through all places before the next one is tried: for "defs", a
        // "defs.inc" in the last search directory wins over a "defs.pp" next to the source.
        for (const char* ext : {".inc", ".pp", ".pas"}) {
            nextToSource = false;
            if (!(found = search(name + ext, &nextToSource)).empty())
                break;
        }
    }
    foundNextToSource = nextToSource;
    return found;
}

// Expects an empty stack, since the bottom level is taken to be the source. Returns 0 on success,
// -1 when the file time can not be read, or the error code of the rewrite; on failure no level is
// pushed.
int TIncFiler::OpenSource(const std::string& path, const std::string& unitName)
{
    pushedBack_.reset();
    RestoreHeldBackups();
    includeFailed_ = false;
    ForgetFoundIncludesOnNewSettings();
    FileLevel level;
    if (settings.timeKeeping != TimeKeeping::Off) {
        // The time has to be read before the rewrite starts, because CloseSource derives the new
        // time from it.
        if (!platform::GetFileTime(path, level.notedTime))
            return -1;
        level.timeNoted = true;
    }
    level.rewrite = OpenForRewrite(path, log_);
    if (!level.rewrite.Ok())
        return level.rewrite.errorCode;
    level.fullPath = path;
    level.unitName = unitName;
    levels_.push_back(std::move(level));
    fileStartRequest_ = true;
    return 0;
}

// Finishes the source and settles the fate of all includes stored for it. Returns true when the
// rewrite was finished as asked and, for Done, the backups could be deleted too.
bool TIncFiler::CloseSource(RewriteOutcome outcome)
{
    // Includes still open are stored first, even if the source is to be given up: their backups
    // then join the held ones and are put back below.
    while (Level() > 0)
        Close();
    pushedBack_.reset();
    if (levels_.empty())
        return false;
    FileLevel& level = levels_.front();
    // One include that could not be stored makes the whole source fail, whatever the caller asked
    // for. The extra test below is needed because finishing a rewrite as Failed may itself
    // succeed.
    if (includeFailed_)
        outcome = RewriteOutcome::Failed;
    bool ok = FinishRewrite(level.rewrite, outcome, true) && !includeFailed_;
    if (ok && outcome == RewriteOutcome::Done) {
        if (level.timeNoted)
            platform::SetFileTime(level.fullPath, TimeAfterRewrite(level.notedTime, settings.timeKeeping,
                                                                   level.instrumentationCount));
        // The backups go in an order that leaves a set that cleaning or instrumenting repairs when
        // the run is killed in between and the rest are put back: an instrumented source file with
        // clean include files, never the other way round (cleaning skips a clean source file).
        std::vector<HeldBackup> order = heldBackups_;
        if (level.rewrite.backupKept) {
            const HeldBackup own{level.fullPath, level.rewrite.backupName};
            // With held backups a.inc and b.inc and the source m.pas, the order is a.inc, b.inc,
            // m.pas when includeBackupsFirst is set, else m.pas, a.inc, b.inc.
            if (settings.includeBackupsFirst)
                order.push_back(own);
            else
                order.insert(order.begin(), own);
        }
        heldBackups_.clear();
        ok = DeleteBackups(order);
    } else {
        RestoreHeldBackups();
    }
    levels_.clear();
    includeFailed_ = false;
    return ok;
}

// Returns 0 when the include was pushed and is now the file being read. Any other value means that
// the stack is unchanged and the caller goes on in the including file; -1 also covers excluded
// directories, cycles and too deep nesting.
int TIncFiler::Open(const std::string& name, bool missingIsError)
{
    lastFound_.clear();
    if (levels_.empty() || Level() >= kMaxIncludeLevels)
        return -1;
    bool nextToSource = false;
    const std::string path = FindIncludeFile(name, &nextToSource);
    if (path.empty() && !missingIsError)
        return -1;
    if (path.empty()) {
        std::string line = "*** Can not find: " + name;
        if (!Top().unitName.empty())
            line += " (called by " + Top().unitName + ")";
        log_.Add(line);
        ++log_.errorCount;
        return -1;
    }
    // Set before the checks that follow, so the path is known even if the file is then skipped as
    // excluded or already open.
    lastFound_ = path;
    if (settings.isExcluded && settings.isExcluded(platform::DirectoryOf(path)))
        return -1;
    for (const FileLevel& open : levels_) {
        if (open.fullPath == path)
            return -1; // an include cycle
    }
    FileLevel level;
    // Protection must be off before the rewrite. From here on, each early return has to switch it
    // back on if it was cleared.
    if (platform::IsWriteProtected(path)) {
        if (!settings.processWriteProtected || !platform::SetWriteProtected(path, false))
            return -1;
        level.readOnlyCleared = true;
    }
    if (settings.timeKeeping != TimeKeeping::Off) {
        if (!platform::GetFileTime(path, level.notedTime)) {
            if (level.readOnlyCleared)
                platform::SetWriteProtected(path, true);
            return -1;
        }
        level.timeNoted = true;
    }
    level.fullPath = path;
    level.unitName = name;
    level.instrumentationCount = 1;
    level.outputLines = 0;

    std::string line = "   ---";
    // The indentation shows the nesting: an include of the source (Level() 0) gets one more group
    // of dashes, an include inside that one two.
    for (int k = 0; k <= Level(); ++k)
        line += " ---";
    log_.Add(line + " " + (nextToSource ? name : path));

    // A file included twice by one source is rewritten twice; the last argument says that a backup
    // from the first time is still held.
    level.rewrite = OpenForRewrite(path, log_, HoldsBackupOf(path));
    if (!level.rewrite.Ok()) {
        if (level.readOnlyCleared)
            platform::SetWriteProtected(path, true);
        if (level.rewrite.errorCode == kNotRegularFile)
            log_.Error(path + ": not a regular file");
        else if (level.rewrite.errorCode == kTextStreamReadFailed)
            log_.Error("File " + path + " can not be opened");
        return level.rewrite.errorCode;
    }
    levels_.push_back(std::move(level));
    fileStartRequest_ = true;
    return 0;
}

// Must run after the rewrite is finished, because storing the file changes its time.
void TIncFiler::RestoreAfterClose(FileLevel& level)
{
    if (level.timeNoted)
        platform::SetFileTime(level.fullPath,
                              TimeAfterRewrite(level.notedTime, settings.timeKeeping, level.instrumentationCount));
    if (level.readOnlyCleared)
        platform::SetWriteProtected(level.fullPath, true);
}

// Stores the top include and returns to the file that includes it. The source itself is not closed
// here, so the call returns false when no include is open.
bool TIncFiler::Close()
{
    if (Level() < 1)
        return false;
    pushedBack_.reset();
    FileLevel& level = levels_.back();
    const bool ok = FinishRewrite(level.rewrite, RewriteOutcome::Done, true);
    // Recorded before the result is looked at, so that a kept backup is put back after a failed
    // store too.
    if (level.rewrite.backupKept)
        heldBackups_.push_back({level.fullPath, level.rewrite.backupName});
    if (ok) {
        RestoreAfterClose(level);
    } else {
        includeFailed_ = true;
        log_.Error("Can not store " + level.fullPath + " (" + std::strerror(errno) + ")");
        if (level.readOnlyCleared)
            platform::SetWriteProtected(level.fullPath, true);
    }
    levels_.pop_back();
    return ok;
}

// Not a plain query: an include that has been read to its end is stored and popped here, and the
// test goes on with the including file. Whatever belongs in the include must be written before
// this call. A peeked line still counts as input.
bool TIncFiler::AtEnd()
{
    for (;;) {
        if (pushedBack_)
            return false;
        if (levels_.empty())
            return true;
        const FileLevel& top = levels_.back();
        if (!top.rewrite.reader || !top.rewrite.reader->AtEnd())
            return false;
        if (Level() == 0)
            return true;
        Close();
    }
}

// Reads from the top level only and returns false at its end, without moving on to the including
// file; that step is left to AtEnd.
bool TIncFiler::ReadLine(std::string& line)
{
    if (levels_.empty()) {
        line.clear();
        return false;
    }
    FileLevel& top = levels_.back();
    if (pushedBack_) {
        line = std::move(*pushedBack_);
        pushedBack_.reset();
        top.lineBreak = pushedBackBreak_;
    } else {
        TTextStream* reader = top.rewrite.reader.get();
        if (!reader || reader->AtEnd()) {
            line.clear();
            return false;
        }
        line.assign(reader->ReadLineView());
        top.lineBreak.assign(reader->LastLineBreak());
    }
    ++top.inputLines;
    // The writer takes over the line break of the line just read, so files with mixed line breaks
    // can keep them line by line.
    if (top.rewrite.writer)
        top.rewrite.writer->SetLineBreak(top.lineBreak);
    return true;
}

std::string TIncFiler::ReadLine()
{
    std::string line;
    ReadLine(line);
    return line;
}

// Looks one line ahead within the top level; at the end of an include it gives nullopt even if the
// including file has more lines. The line is counted when ReadLine takes it, not here.
std::optional<std::string> TIncFiler::PeekLine()
{
    if (pushedBack_)
        return pushedBack_;
    if (levels_.empty())
        return std::nullopt;
    TTextStream* reader = levels_.back().rewrite.reader.get();
    if (!reader || reader->AtEnd())
        return std::nullopt;
    pushedBack_ = std::string(reader->ReadLineView());
    // Kept apart from the level's lineBreak, which must go on describing the line read last until
    // the peeked one is taken.
    pushedBackBreak_.assign(reader->LastLineBreak());
    return pushedBack_;
}

// Output goes to the top level, so text meant for the including file has to be written before Open
// or after Close. Without a writer the text is dropped silently.
void TIncFiler::WriteLine(std::string_view text)
{
    if (levels_.empty() || !levels_.back().rewrite.writer)
        return;
    levels_.back().rewrite.writer->WriteLine(text);
    ++levels_.back().outputLines;
}

void TIncFiler::Write(std::string_view text)
{
    if (levels_.empty() || !levels_.back().rewrite.writer)
        return;
    levels_.back().rewrite.writer->Write(text);
}

// Gives true once after a file was opened, source or include, then false until the next one is.
bool TIncFiler::TakeFileStartRequest()
{
    const bool r = fileStartRequest_;
    fileStartRequest_ = false;
    return r;
}

} // namespace instrumenter
