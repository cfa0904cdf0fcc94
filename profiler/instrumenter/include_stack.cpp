/*
 * Presents a source file and its nested include files as one stream of lines while they are
 * rewritten, and lets the whole set succeed or fail together. OpenSource puts the source at the
 * bottom of levels_, Open adds include files on top, and reading and writing work on the top
 * entry. AtEnd closes finished include files, so that reading goes on in the including one. A
 * closed include file is already stored, but its backup is held until CloseSource, which deletes
 * the backups on success and otherwise puts the old texts back. Search outcomes are kept until
 * settings or written files may change them.
 */
#include "instrumenter/include_stack.h"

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

// Include names may be written with backslashes, which do not separate directories here.
std::string Slashes(std::string name)
{
    std::replace(name.begin(), name.end(), '\\', '/');
    return name;
}

std::string Join(const std::string& dir, const std::string& name)
{
    if (dir.empty())
        return name;
    if (dir.back() == '/')
        return dir + name;
    return dir + "/" + name;
}

// A dot in a directory part does not count: "inc.d/foo" and "../foo" have no extension, so
// SearchInDirectories tries the usual ones for them.
bool HasExtension(const std::string& name)
{
    const std::size_t slash = name.rfind('/');
    const std::size_t dot = name.rfind('.');
    return dot != std::string::npos && (slash == std::string::npos || dot > slash);
}

} // namespace

IncludeStack::~IncludeStack()
{
    // Whatever is still open was not finished: nothing more is written, and include files
    // rewritten for it get their old text back.
    while (!levels_.empty()) {
        FinishRewrite(levels_.back().rewrite, RewriteOutcome::Failed);
        // Open lifted this protection, and an unfinished run must not leave the file writable.
        if (levels_.back().readOnlyCleared)
            platform::SetWriteProtected(levels_.back().fullPath, true);
        levels_.pop_back();
    }
    RestoreHeldBackups();
}

// Lets Open tell whether this run already holds a backup of the file, as when the same file is
// included twice.
bool IncludeStack::HoldsBackupOf(const std::string& path) const
{
    return std::any_of(heldBackups_.begin(), heldBackups_.end(), [&](const HeldBackup& h) { return h.path == path; });
}

void IncludeStack::RestoreHeldBackups()
{
    // Latest first: a file rewritten twice has one backup, made before the first rewrite.
    for (auto it = heldBackups_.rbegin(); it != heldBackups_.rend(); ++it) {
        // Close has set a lifted protection again by now, so it is taken off for the restore and
        // put back after it.
        const bool protect = platform::IsWriteProtected(it->path);
        if (protect)
            platform::SetWriteProtected(it->path, false);
        const int err = platform::RestoreFromBackup(it->path, it->backup);
        NoteWritten(it->backup);
        NoteWritten(it->path);
        if (protect)
            platform::SetWriteProtected(it->path, true);
        // A failure is reported and the loop goes on, so that the other files still get their old
        // text.
        if (err != 0)
            log_.Error("Can not put back " + it->backup + " (" + std::strerror(err) + "): the old text is there");
    }
    heldBackups_.clear();
}

bool IncludeStack::DeleteBackups(const std::vector<HeldBackup>& backups)
{
    for (const HeldBackup& b : backups) {
        // A backup that is already gone counts as deleted.
        if (::unlink(b.backup.c_str()) != 0 && errno != ENOENT) {
            // The backups after it stay too, so that putting them all back gives a consistent set.
            log_.Error("Can not delete " + b.backup + " (" + std::strerror(errno) + ")");
            return false;
        }
        NoteWritten(b.backup);
    }
    return true;
}

std::string IncludeStack::ExistingCached(const std::string& baseDir, const std::string& name) const
{
    // A relative path without base would depend on the profiler's own working directory.
    if (name.empty() || (baseDir.empty() && name.front() != '/'))
        return {};
    const std::string found = directories_.FindFile(baseDir, name);
    // "inc/../x.inc" is recorded as "x.inc": the path goes into logs and procedure entries.
    return found.empty() ? found : std::filesystem::path(found).lexically_normal().string();
}

void IncludeStack::NoteWritten(const std::string& path)
{
    if (path.empty() || !directories_.Noted(path))
        return;
    // A kept outcome can only have changed for a searched name of this spelling: never one that
    // a source names in practice (backups end in "_SAV"), but then no outcome is trusted.
    if (searchedNames_.count(platform::FoldNameCase(platform::FileNameOf(path))))
        foundIncludes_.clear();
}

// A rewrite that left the disk alone changes no directory, so nothing has to be noted and the kept
// search outcomes stay.
void IncludeStack::NoteWritten(const SourceRewrite& rewrite)
{
    if (!rewrite.diskTouched)
        return;
    NoteWritten(rewrite.backupName);
    NoteWritten(rewrite.fileName);
}

// The key in FindIncludeFile leaves out the search path and the project directory, so without this
// check an outcome found under the former settings would be returned after a change.
void IncludeStack::ForgetFoundIncludesOnNewSettings() const
{
    if (settings.searchPath != foundForSearchPath_ || settings.projectDir != foundForProjectDir_) {
        foundIncludes_.clear();
        foundForSearchPath_ = settings.searchPath;
        foundForProjectDir_ = settings.projectDir;
    }
}

std::string IncludeStack::FindIncludeFile(const std::string& writtenName, bool* foundNextToSource) const
{
    if (foundNextToSource)
        *foundNextToSource = false;
    // With a source file open the check is skipped, as OpenSource has made it. The search path and
    // the project directory must therefore stay the same until CloseSource.
    if (levels_.empty())
        ForgetFoundIncludesOnNewSettings();
    // Everything the search reads besides the search path and the project directory.
    std::string key = writtenName;
    // A path can not contain NUL, so the parts of the key can not run together: "a" with "bc" and
    // "ab" with "c" stay different.
    key += '\0';
    key += settings.currentSourceDir;
    key += '\0';
    if (!levels_.empty())
        key += platform::DirectoryOf(levels_.front().fullPath);
    key += '\0';
    // With only the source open this part stays empty, just as the search then has no separate
    // including file to look beside.
    if (levels_.size() > 1)
        key += platform::DirectoryOf(levels_.back().fullPath);
    auto it = foundIncludes_.find(key);
    if (it == foundIncludes_.end()) {
        // A search without result is kept too, as an empty path, so a missing file does not cost a
        // full search at each mention.
        FoundInclude found;
        found.path = SearchInDirectories(writtenName, found.nextToSource);
        it = foundIncludes_.emplace(std::move(key), std::move(found)).first;
    }
    if (foundNextToSource)
        *foundNextToSource = it->second.nextToSource;
    return it->second.path;
}

std::string IncludeStack::SearchInDirectories(const std::string& writtenName, bool& foundNextToSource) const
{
    foundNextToSource = false;
    const std::string name = Slashes(writtenName);
    if (name.empty())
        return {};
    const std::string& projectDir = settings.projectDir;
    auto resolved = [&](const std::string& path) { return project::ResolvePathList(path, projectDir); };

    auto search = [&](const std::string& n, bool* nextToSource) -> std::string {
        // NoteWritten compares written files with these names to decide whether the kept outcomes
        // still hold.
        searchedNames_.insert(platform::FoldNameCase(platform::FileNameOf(n)));
        std::string found;
        // 1. the name as written, when it is a full path (a relative name would depend on the
        //    profiler's own working directory)
        if (!n.empty() && n.front() == '/' && !(found = ExistingCached("", n)).empty())
            return found;
        // 2./3. the run's current source directory
        if (!settings.currentSourceDir.empty()) {
            // Only a plain hit in one of the two source directories counts as next to the source;
            // Open then logs the name as written instead of the path.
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
        // Each extension goes through all directories before the next is tried, so foo.inc in the
        // last search directory wins over foo.pp beside the source.
        for (const char* ext : {".inc", ".pp", ".pas"}) {
            nextToSource = false;
            if (!(found = search(name + ext, &nextToSource)).empty())
                break;
        }
    }
    foundNextToSource = nextToSource;
    return found;
}

// Starts the run for one source file. Returns 0, -1 when its time can not be read, or the error
// code of OpenForRewrite; on failure no level is added. The source before it must have been closed
// with CloseSource, since levels_.front() is taken for the source throughout.
int IncludeStack::OpenSource(const std::string& path, const std::string& unitName, std::unique_ptr<SourceTextFile> loaded)
{
    pushedBack_.reset();
    RestoreHeldBackups();
    includeFailed_ = false;
    ForgetFoundIncludesOnNewSettings();
    FileLevel level;
    if (settings.timeKeeping != TimeKeeping::Off) {
        // The time has to be read before the rewrite changes it.
        if (!platform::GetFileTime(path, level.notedTime))
            return -1;
        level.timeNoted = true;
    }
    level.rewrite = OpenForRewrite(path, log_, false, std::move(loaded));
    if (!level.rewrite.Ok())
        return level.rewrite.errorCode;
    level.fullPath = path;
    level.unitName = unitName;
    levels_.push_back(std::move(level));
    fileStartRequest_ = true;
    return 0;
}

// Decides the run for all its files. Include files still open are closed first; then any outcome
// but Done, or a file that could not be stored, gives the include files their old text back.
// Returns false when no source is open.
bool IncludeStack::CloseSource(RewriteOutcome outcome)
{
    while (Level() > 0)
        Close();
    pushedBack_.reset();
    if (levels_.empty())
        return false;
    FileLevel& level = levels_.front();
    // An include file that could not be stored fails the source too, or the source's new text
    // would stand beside an include file it does not match.
    if (includeFailed_)
        outcome = RewriteOutcome::Failed;
    bool ok = FinishRewrite(level.rewrite, outcome, true) && !includeFailed_;
    NoteWritten(level.rewrite);
    if (ok && outcome == RewriteOutcome::Done) {
        if (level.timeNoted)
            platform::SetFileTime(level.fullPath,
                                  TimeAfterRewrite(level.notedTime, settings.timeKeeping, level.instrumentationCount));
        // The backups go in an order that leaves a set that cleaning or instrumenting repairs when
        // the run is killed in between and the rest are put back: an instrumented source file with
        // clean include files, never the other way round (cleaning skips a clean source file).
        std::vector<HeldBackup> order = heldBackups_;
        // For a source S whose include files A and B were closed in this order, the backups go S,
        // A, B, or A, B, S with includeBackupsFirst.
        if (level.rewrite.backupKept) {
            const HeldBackup own{level.fullPath, level.rewrite.backupName};
            if (settings.includeBackupsFirst)
                order.push_back(own);
            else
                order.insert(order.begin(), own);
        }
        // Emptied before the deletion, so that neither the destructor nor the next OpenSource puts
        // old text over finished files.
        heldBackups_.clear();
        ok = DeleteBackups(order);
    } else {
        RestoreHeldBackups();
    }
    levels_.clear();
    includeFailed_ = false;
    return ok;
}

// Returns 0 when reading now goes on in the include file. Otherwise the result is -1 or the error
// code of OpenForRewrite, no level is added and the caller stays in the current file. A missing
// file is logged and counted only with missingIsError.
int IncludeStack::Open(const std::string& name, bool missingIsError)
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
    // Set before the refusals below, so that the path is recorded even when the file is excluded,
    // already open or can not be opened.
    lastFound_ = path;
    if (settings.isExcluded && settings.isExcluded(platform::DirectoryOf(path)))
        return -1;
    // Paths are compared as text. ExistingCached has normalised those of include files, so
    // "/d/inc/../a.inc" and "/d/a.inc" meet as one.
    for (const FileLevel& open : levels_) {
        if (open.fullPath == path)
            return -1; // an include cycle
    }
    FileLevel level;
    // Once the protection is lifted, each failing return below has to set it again.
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
    for (int k = 0; k <= Level(); ++k)
        line += " ---";
    log_.Add(line + " " + (nextToSource ? name : path));

    // OpenForRewrite is told about a backup held from an earlier rewrite in this run, since that
    // one has the text from before the run and is the one to put back.
    level.rewrite = OpenForRewrite(path, log_, HoldsBackupOf(path));
    if (!level.rewrite.Ok()) {
        if (level.readOnlyCleared)
            platform::SetWriteProtected(path, true);
        if (level.rewrite.errorCode == kNotRegularFile)
            log_.Error(path + ": not a regular file");
        else if (level.rewrite.errorCode == kSourceTextReadFailed)
            log_.Error("File " + path + " can not be opened");
        return level.rewrite.errorCode;
    }
    levels_.push_back(std::move(level));
    fileStartRequest_ = true;
    return 0;
}

// Runs only after the file is stored, because storing it changes the time and needs the protection
// off.
void IncludeStack::RestoreAfterClose(FileLevel& level)
{
    if (level.timeNoted)
        platform::SetFileTime(level.fullPath,
                              TimeAfterRewrite(level.notedTime, settings.timeKeeping, level.instrumentationCount));
    if (level.readOnlyCleared)
        platform::SetWriteProtected(level.fullPath, true);
}

// Stores the top include file and returns to the including one. The source itself is refused here,
// as only CloseSource knows its outcome. The new text is now on disk while the run is still
// undecided, so the backup moves to heldBackups_.
bool IncludeStack::Close()
{
    if (Level() < 1)
        return false;
    pushedBack_.reset();
    FileLevel& level = levels_.back();
    const bool ok = FinishRewrite(level.rewrite, RewriteOutcome::Done, true);
    NoteWritten(level.rewrite);
    if (level.rewrite.backupKept)
        heldBackups_.push_back({level.fullPath, level.rewrite.backupName});
    if (ok) {
        RestoreAfterClose(level);
    } else {
        // Remembered for CloseSource, which then fails the whole run; until then the including
        // file can be read on.
        includeFailed_ = true;
        log_.Error("Can not store " + level.fullPath + " (" + std::strerror(errno) + ")");
        if (level.readOnlyCleared)
            platform::SetWriteProtected(level.fullPath, true);
    }
    levels_.pop_back();
    return ok;
}

// More than a query: an include file that is read to its end is closed here and the including file
// is looked at next. Callers ask this before each ReadLine, which by itself stops at the end of
// the top file.
bool IncludeStack::AtEnd()
{
    for (;;) {
        // The last line of a file may wait here with its reader already at the end; closing the
        // file now would lose that line.
        if (pushedBack_)
            return false;
        if (levels_.empty())
            return true;
        const FileLevel& top = levels_.back();
        if (!top.rewrite.reader || !top.rewrite.reader->AtEnd())
            return false;
        // The source stays open at its end, because CloseSource needs it to apply the outcome.
        if (Level() == 0)
            return true;
        Close();
    }
}

bool IncludeStack::ReadLine(std::string& line)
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
        SourceTextFile* reader = top.rewrite.reader.get();
        if (!reader || reader->AtEnd()) {
            line.clear();
            return false;
        }
        line.assign(reader->ReadLineView());
        top.lineBreak.assign(reader->LastLineBreak());
    }
    ++top.inputLines;
    // Text written from here on takes the line break of the line just read, so a file with mixed
    // line breaks keeps them.
    if (top.rewrite.writer)
        top.rewrite.writer->SetLineBreak(top.lineBreak);
    return true;
}

// Gives an empty string at the end as well as for an empty line, so only AtEnd tells the two
// apart.
std::string IncludeStack::ReadLine()
{
    std::string line;
    ReadLine(line);
    return line;
}

// Reads one line ahead and keeps it for the next ReadLine; asking again gives the same line, and
// inputLines counts it only when it is read. At the end of the top file the result is nullopt,
// even if the including file has more. One slot serves all levels, so a peeked line has to be read
// before Open.
std::optional<std::string> IncludeStack::PeekLine()
{
    if (pushedBack_)
        return pushedBack_;
    if (levels_.empty())
        return std::nullopt;
    SourceTextFile* reader = levels_.back().rewrite.reader.get();
    if (!reader || reader->AtEnd())
        return std::nullopt;
    pushedBack_ = std::string(reader->ReadLineView());
    // Kept apart from the level's lineBreak, which must go on describing the line in work until
    // the peeked one is read.
    pushedBackBreak_.assign(reader->LastLineBreak());
    return pushedBack_;
}

// Writes to the file on top, so output meant for the including file has to come before Open or
// after Close. Without a writer the text is dropped and not counted.
void IncludeStack::WriteLine(std::string_view text)
{
    if (levels_.empty() || !levels_.back().rewrite.writer)
        return;
    levels_.back().rewrite.writer->WriteLine(text);
    ++levels_.back().outputLines;
}

// Leaves outputLines alone, since no line is completed here.
void IncludeStack::Write(std::string_view text)
{
    if (levels_.empty() || !levels_.back().rewrite.writer)
        return;
    levels_.back().rewrite.writer->Write(text);
}

// True on the first call after OpenSource or Open added a file, then false until the next one is
// added.
bool IncludeStack::TakeFileStartRequest()
{
    const bool r = fileStartRequest_;
    fileStartRequest_ = false;
    return r;
}

} // namespace instrumenter
