/*
 * Carries out one profiling, post-mortem or cleaning run over the source directories of a project.
 * Execute takes the project lock, collects the directories, looks for left backups, copies or
 * deletes the runtime files, and then sends the files one at a time through ProcessFile to the
 * source processor. The project file goes first, because the units named in its uses clause form a
 * list from which later files are struck off; what remains is processed at the end. A false from a
 * processing step travels up through the loops and makes Execute leave out Finish. The directory
 * list, counters, log buffer and report are members shared by these steps, so a Run object serves
 * one run.
 */
#include "instrumenter/instrumentation_run.h"
#include "formats/result_files.h"

#include "instrumenter/backup_recovery.h"
#include "instrumenter/cleaning.h"
#include "instrumenter/include_stack.h"
#include "instrumenter/project_lock.h"
#include "instrumenter/scanner.h"
#include "instrumenter/source_instrumenter.h"
#include "instrumenter/source_text_file.h"
#include "platform/ascii_text.h"
#include "platform/file_system.h"
#include "project/path_list.h"
#include "project/project_options.h"
#include "common/option_table.h"
#include "common/replaced_texts.h"
#include "common/settings.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <dirent.h>
#include <filesystem>
#include <thread>

namespace instrumenter {

namespace {

namespace fs = std::filesystem;

// ASCII letters are compared without regard to case. The length test comes first because the
// subtraction for substr would wrap around on a name shorter than the suffix.
bool EndsWithNoCase(const std::string& s, std::string_view suffix)
{
    return s.size() >= suffix.size() &&
           platform::AsciiUpperCase(s.substr(s.size() - suffix.size())) == platform::AsciiUpperCase(suffix);
}

std::string WithoutTrailingSlash(std::string dir)
{
    // The length test keeps a lone "/" as it is, while "/a//" becomes "/a".
    while (dir.size() > 1 && (dir.back() == '/' || dir.back() == '\\'))
        dir.pop_back();
    return dir;
}

std::string Join(const std::string& dir, const std::string& name)
{
    // An empty directory gives the bare name, not a path from the root.
    if (dir.empty() || dir.back() == '/')
        return dir + name;
    return dir + "/" + name;
}

// The excluded directories: "dir" excludes that directory, "dir/*" (or "dir\*") also everything below it.
struct Exclusions {
    // Both lists hold resolved paths without trailing slash, the form that Excludes brings its
    // argument to before comparing. The comparison regards case.
    std::vector<std::string> exact;
    std::vector<std::string> trees;

    bool Excludes(const std::string& dirIn) const
    {
        const std::string dir = WithoutTrailingSlash(dirIn);
        for (const std::string& e : exact) {
            if (dir == e)
                return true;
        }
        for (const std::string& t : trees) {
            // The character after the prefix must be a slash: the tree "/p/lib" covers "/p/lib"
            // and "/p/lib/x" but not "/p/library".
            if (dir == t || (dir.size() > t.size() && dir.compare(0, t.size(), t) == 0 && dir[t.size()] == '/'))
                return true;
        }
        return false;
    }
};

// Joins the project's list and the global one with a single ";" between them, then sorts each
// entry into the exact or the tree list. Relative entries are resolved against projectDir.
Exclusions BuildExclusions(const std::string& excludeText, const std::string& globalExclude, const std::string& projectDir)
{
    std::string text = excludeText;
    if (!globalExclude.empty()) {
        if (!text.empty() && text.back() != ';')
            text += ';';
        text += globalExclude;
    }
    Exclusions ex;
    for (std::string entry : project::PathListEntries(text)) {
        bool tree = false;
        if (entry.size() >= 2 && entry.back() == '*' &&
            (entry[entry.size() - 2] == '/' || entry[entry.size() - 2] == '\\')) {
            tree = true;
            entry.resize(entry.size() - 2);
        }
        // Backslashes are turned before resolving, so that entries written the Windows way compare
        // equal to the "/" paths of the collected directories.
        std::replace(entry.begin(), entry.end(), '\\', '/');
        std::string resolved = project::ResolvePathList(entry, projectDir);
        resolved = WithoutTrailingSlash(resolved);
        (tree ? ex.trees : ex.exact).push_back(resolved);
    }
    return ex;
}

// Key for comparing paths without regard to ASCII case. It is meant for comparison alone; the
// paths that are opened keep their spelling.
std::string NoCaseKey(const std::string& s) { return platform::AsciiUpperCase(s); }

// Tells the files that CopyRuntimeFiles brings into the project directory from the project's own
// sources, so that they are not instrumented or counted as project files.
bool IsOwnInterfaceFile(const std::string& name)
{
    const std::string u = platform::AsciiUpperCase(name);
    return u == "CHRONINT.PAS" || u == "CHRONINTC.PAS" || u == "CHRONINTF.PAS" || u == "SPURINTERFACE.PAS" ||
           u == "CHRONINTPACK.DPK";
}

bool IsProgramName(const std::string& name)
{
    // A .dpk does not count as a program, so packages are processed among the other files of their
    // directory.
    const std::string upper = platform::AsciiUpperCase(name);
    return upper.find(".DPR") != std::string::npos || upper.find(".LPR") != std::string::npos;
}

// Copies a file keeping its modification time.
bool CopyKeepingDate(const std::string& from, const std::string& to)
{
    if (!platform::CopyWholeFile(from, to))
        return false;
    platform::FileTime t;
    // The copy counts as good even when its time cannot be read or set; a false return means that
    // the content was not copied.
    if (platform::GetFileTime(from, t))
        platform::SetFileTime(to, t);
    return true;
}

// A file that cannot be read counts as different. DeleteRuntimeFiles relies on this: in doubt the
// file stays.
bool SameContent(const std::string& a, const std::string& b)
{
    std::string x, y;
    return platform::ReadWholeFile(a, x) && platform::ReadWholeFile(b, y) && x == y;
}

// State of one run. The input and the callbacks are held by reference and must outlive the object.
// Directories, counters and report are added to and not reset, so Execute or QuietDirectories is
// meant to be called once per object.
class Run {
public:
    Run(const RunInput& input, const RunCallbacks& cb)
        : in_(input), cb_(cb), ini_{input.project.profileIniPath}, files_(log_)
    {
    }

    RunReport Execute();
    // The directories to process, collected without a word (for RunDirectories).
    std::vector<std::string> QuietDirectories();

private:
    std::string T(const std::string& key, const std::string& english) const
    {
        // Without a text callback the English text is used, so a caller need not supply
        // translations.
        return cb_.text ? cb_.text(key, english) : english;
    }
    // A log text that names Delphi's files: a Free Pascal project's replacement where it has one.
    std::string ProjectT(const char* key, const char* english) const
    {
        const common::KeyedLine k =
            common::ProjectKey("MainForm", key, english, project::IsFreePascalProject(in_.project));
        return T(k.key, k.english);
    }
    void Emit(const std::string& line)
    {
        // The line is kept in the report whether or not a log callback is set, so the caller can
        // read the whole log afterwards.
        report_.log.push_back(line);
        if (cb_.log)
            cb_.log(line);
    }
    void Status(const std::string& text)
    {
        if (cb_.status)
            cb_.status(text);
    }
    void Notice(const std::string& text)
    {
        if (cb_.notice)
            cb_.notice(text);
    }
    void Error(const std::string& text) { log_.Error(text); }
    bool Cleaning() const { return in_.mode == RunMode::Cleaning; }
    bool Profiling() const { return in_.mode == RunMode::Profiling; }
    void Pause() const
    {
        if (in_.pauseMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(in_.pauseMs));
    }

    // The report of a run that ends before its end.
    RunReport EndedEarly();
    // What the file processor inserts, from the mode and the options.
    InstrumentOptions FileOptions() const;
    void CopyRuntimeFiles();
    void DeleteRuntimeFiles();
    bool CollectDirectories();
    // Stops the run when an earlier one left backups in the directories to process.
    bool LeftBackupsFound();
    // The procedure list of a profiling or post-mortem run; false when it cannot be opened.
    bool OpenProcedureList();
    // Each of these is false when the run must end.
    bool ProcessDirectories();
    bool ProcessFirstDirectory(const std::string& dir, const std::vector<std::string>& names);
    bool ProcessPendingUses();
    bool ProcessFile(const std::string& dir, const std::string& name, bool firstDirectory);
    // Whether a file is left out before it is opened (logged when it cannot be instrumented);
    // writeProtected tells about a file that is not.
    bool LeftOut(const std::string& path, const std::string& name, bool firstDirectory, bool& writeProtected);
    // The first two lines of a file and its size; false (logged) when it cannot be read. The
    // reader is kept, rewound, for the file processor: the file is read once.
    bool ReadHead(const std::string& path, const std::string& name, std::string& first, std::string& second,
                  std::uint64_t& size, std::unique_ptr<SourceTextFile>& reader);
    bool EnoughDiskSpace(const std::string& dir, const std::string& path, std::uint64_t size);
    // Logs and reports what the file processor's result code means; false when the run must end.
    bool FileResult(int code, const std::string& path);
    bool NumberLimitReached();
    void BuildPendingUses();
    void Finish();
    void DeleteResultFiles();

    const RunInput& in_;
    const RunCallbacks& cb_;
    // The project's profile.ini as the run was started: a run never reads the settings layer's
    // current project, which the window may change on its own thread.
    const common::ProfileIniFile ini_;
    // Held from the start to the end of the run.
    ProjectLock lock_;
    // Declared before files_, which is constructed with a reference to it. Moving it below files_
    // would hand over a log that is not yet constructed.
    RunLog log_;
    IncludeStack files_;
    std::unique_ptr<SourceInstrumenter> processor_;
    ProcedureList list_;
    RunReport report_;
    // While set, log lines collect in buffer_ instead of going out. It is used around the
    // directory collection and around each processed file, where it is not yet known whether or
    // where the lines are to appear.
    bool buffering_ = false;
    std::vector<std::string> buffer_;

    std::vector<std::string> dirs_; // to process, with trailing "/"
    // Index in dirs_ of the first directory that came from the library path; npos when there is
    // none, which no loop index reaches.
    std::size_t libraryStart_ = std::string::npos;
    // Resolved search directories with trailing "/", without duplicates. Excluded and nonexistent
    // ones are in it too, unlike in dirs_, as it serves the include search and not the file loop.
    std::vector<std::string> uniqueSearch_;
    Exclusions exclusions_;
    // Files listed while collecting, the full scale of the progress display. seen_ need not reach
    // it exactly: files left out are not counted there, and pending units from other directories
    // come on top.
    int total_ = 0;
    int seen_ = 0;
    // Set after the first file has gone through the processor; files skipped before that do not
    // count as the first one.
    bool firstFileDone_ = false;
    // Set when the program files of the first directory are through. Until then LeftOut does not
    // strike program names off pendingUses_.
    bool programFilesDone_ = false;
    // Full paths of units that the project file names with an "in" clause and that have not yet
    // had their turn. BuildPendingUses fills it, LeftOut strikes off, ProcessPendingUses works
    // through the rest.
    std::vector<std::string> pendingUses_;
};

// The interface unit includes these beside it.
const char* const kInterfaceIncludes[] = {"ChronintMode.inc",      "ChronintIntf.inc",   "ChronintImpl.inc",
                                          "ChronintCalibrate.inc", "ChronintOnline.inc", "ChronintTail.inc"};

// Collects source and target pairs first and copies them in one loop. A failed copy is logged as
// an error, but the run goes on.
void Run::CopyRuntimeFiles()
{
    const project::ProjectOptions& p = in_.project;
    std::vector<std::pair<std::string, std::string>> copies;
    const std::string runtimeDir = project::RuntimeFilesDirectory(in_.programDir, in_.target);
    for (const std::string& lib : project::RuntimeFileNames(in_.target))
        copies.emplace_back(Join(runtimeDir, lib), Join(p.exeDir, lib));
    const std::string unit = InterfaceUnitName(in_.settings.library) + ".pas";
    copies.emplace_back(Join(in_.programDir, unit), Join(p.projectDir, unit));
    for (const char* inc : kInterfaceIncludes) {
        // A missing include file is passed over without a word, whereas a missing unit or runtime
        // library shows up as a failed copy.
        if (platform::FileExists(Join(in_.programDir, inc)))
            copies.emplace_back(Join(in_.programDir, inc), Join(p.projectDir, inc));
    }
    // A SpurInterface.pas that is already in the project is not overwritten. Mode, trace and
    // library are tested as in FileOptions, which then adds SpurInterface to the uses clauses;
    // change the two together, or the sources name a unit that was not copied.
    if (in_.mode == RunMode::PostMortem && in_.settings.trace && in_.settings.library == ClassLibrary::Vcl &&
        !platform::FileExists(Join(p.projectDir, "SpurInterface.pas")))
        copies.emplace_back(Join(in_.programDir, "SpurInterface.pas"), Join(p.projectDir, "SpurInterface.pas"));
    if (in_.settings.packages)
        copies.emplace_back(Join(in_.programDir, "ChronintPack.dpk"), Join(p.projectDir, "ChronintPack.dpk"));
    for (const auto& [from, to] : copies) {
        if (!platform::DirectoryExists(platform::DirectoryOf(to)))
            continue; // the output directory is reported when the procedure list is opened
        if (!CopyKeepingDate(from, to))
            Error(T("Logform15x", "Can not copy") + " " + from + " -> " + to);
    }
}

// Counterpart of CopyRuntimeFiles for cleaning. It goes through the units of all three class
// libraries whatever the settings say, since the earlier run may have used another library than
// the one set now.
void Run::DeleteRuntimeFiles()
{
    const project::ProjectOptions& p = in_.project;
    std::vector<std::string> paths;
    const std::pair<const char*, const char*> units[] = {{"Chronint", "chronint"},
                                                         {"Chronintc", "chronintc"},
                                                         {"Chronintf", "chronintf"}};
    for (const auto& [base, lower] : units) {
        paths.push_back(Join(p.projectDir, std::string(base) + ".pas"));
        paths.push_back(Join(p.projectDir, std::string(base) + ".dcu"));
        // What Free Pascal compiles the unit to beside its source: named as the source is, or
        // in lower case.
        for (const char* name : {base, lower}) {
            // On a case-sensitive file system "Chronint.ppu" and "chronint.ppu" are two files,
            // hence both spellings.
            paths.push_back(Join(p.projectDir, std::string(name) + ".ppu"));
            paths.push_back(Join(p.projectDir, std::string(name) + ".o"));
        }
    }
    paths.push_back(Join(p.projectDir, "ChronintPack.dpk"));
    for (const char* inc : kInterfaceIncludes)
        paths.push_back(Join(p.projectDir, inc));
    // Cleaning does not know the target the program was built for: every runtime's files go.
    for (const project::RuntimeTarget target :
         {project::RuntimeTarget::Host, project::RuntimeTarget::Win64, project::RuntimeTarget::Win32}) {
        for (const std::string& lib : project::RuntimeFileNames(target))
            paths.push_back(Join(p.exeDir, lib));
    }
    for (const std::string& path : paths) {
        if (platform::FileExists(path))
            std::remove(path.c_str());
    }
    // The trace unit only when it is the copy the profiler brought: a user's own stays.
    const std::string spur = Join(p.projectDir, "SpurInterface.pas");
    // Must be compared before the removal. A copy that was edited differs and stays, together with
    // its compiled files.
    if (platform::FileExists(spur) && SameContent(spur, Join(in_.programDir, "SpurInterface.pas"))) {
        std::remove(spur.c_str());
        for (const char* f : {"SpurInterface.ppu", "SpurInterface.o", "spurinterface.ppu", "spurinterface.o"}) {
            const std::string compiled = Join(p.projectDir, f);
            if (platform::FileExists(compiled))
                std::remove(compiled.c_str());
        }
    }
}

// Turns the project directory, the search path and, if asked for, the library path into dirs_,
// uniqueSearch_, total_ and libraryStart_. A missing directory or an undefined variable is logged
// and passed over; false comes back for a path that cannot be resolved. The project directory
// comes first, so dirs_[0] is that directory unless it is excluded or does not exist.
bool Run::CollectDirectories()
{
    const project::ProjectOptions& p = in_.project;
    const std::string projectDir = WithoutTrailingSlash(p.projectDir);
    std::vector<std::string> search;
    for (const std::string& e : project::PathListEntries(project::NormalizePathList(p.projectSearchPath)))
        search.push_back(e);
    // Index in search of the first library entry. It stays npos without the library path, and then
    // the test i >= libFrom below does not hold for any entry.
    std::size_t libFrom = std::string::npos;
    if (in_.settings.libraryPath) {
        libFrom = search.size();
        for (const std::string& e : project::PathListEntries(project::NormalizePathList(p.userLibraryPath)))
            search.push_back(e);
    }
    // Inserting at the front moves every entry up by one, so the library start must move too: with
    // two search entries it goes from 2 to 3. npos has to stay npos; adding 1 would wrap it to 0
    // and make everything library.
    if (search.empty() || WithoutTrailingSlash(search.front()) != projectDir)
        search.insert(search.begin(), projectDir), libFrom = libFrom == std::string::npos ? libFrom : libFrom + 1;

    // Search entries may name environment variables and the IDE's own ones: "$(MYLIB)/src".
    project::MacroSources macros;
    macros.ideVariable = project::IdeVariableReader(p.ideEnvKey);
    // Logs the undefined variable but does not stop the collection; the entry itself is dropped by
    // the "!(" test in the loop.
    macros.undefined = [this](const std::string& name) {
        Error("Environment variable not defined: " + name);
        log_.Add(" ");
    };
    bool projectTaken = false;
    for (std::size_t i = 0; i < search.size(); ++i) {
        std::string entry = search[i];
        if (entry.find("$(") != std::string::npos)
            entry = project::ExpandEnvMacros(entry, macros);
        if (entry.find("!(") != std::string::npos)
            continue; // an undefined environment variable
        std::string resolved = entry;
        std::replace(resolved.begin(), resolved.end(), '\\', '/');
        // Ends the collection at once. Execute then processes no directory, as it tests this
        // result before ProcessDirectories.
        if (!project::ResolveRelative(resolved, projectDir)) {
            const std::string text = T("StatusBar4", "Cannnot resolve pathname:") + " " + entry;
            Status(text);
            Error(text);
            Notice(text);
            return false;
        }
        resolved = WithoutTrailingSlash(project::MakeAbsolute(resolved, projectDir));
        const std::string dir = resolved + "/";
        // Done before the tests for exclusion and existence, so that the include search still gets
        // directories whose files are not processed.
        if (std::find(uniqueSearch_.begin(), uniqueSearch_.end(), dir) == uniqueSearch_.end())
            uniqueSearch_.push_back(dir);
        if (exclusions_.Excludes(resolved))
            continue;
        // The project directory may appear again, for example as ".", which differs as text from
        // the entry put in front but resolves to the same path. It is taken once.
        if (resolved == projectDir) {
            if (projectTaken)
                continue;
            projectTaken = true;
        } else if (std::find(dirs_.begin(), dirs_.end(), dir) != dirs_.end()) {
            continue;
        }
        if (platform::DirectoryExists(resolved)) {
            // Taken before the push_back below, so with three directories collected the value 3 is
            // the index of the one about to be added. Library entries that are excluded, missing
            // or already listed do not set it.
            if (i >= libFrom && libraryStart_ == std::string::npos)
                libraryStart_ = dirs_.size();
            // Uses the same listing and options as ProcessDirectories, so that the scale fits the
            // files visited later.
            total_ +=
                static_cast<int>(ListSourceFiles(resolved, in_.settings.packages, in_.settings.writeProtected).size());
            dirs_.push_back(dir);
        } else {
            // When resolving changed the entry, both forms are logged, so that the user can find
            // the entry in the project settings.
            if (resolved != WithoutTrailingSlash(entry)) {
                Error(T("StatusBar4", "Cannnot resolve pathname:") + " " + entry + " (Debug: " + resolved + ")");
            } else {
                Error(T("Logform14", "Directory does not exist:") + " " + resolved);
            }
            Status(report_.log.empty() ? std::string() : report_.log.back());
            log_.Add(" ");
        }
    }
    return true;
}

// The order of the tests matters: a file is struck off the pending list before its type and write
// protection are looked at, so a file refused for these is not tried a second time from that list.
// Write-protected files are left out without a log line.
bool Run::LeftOut(const std::string& path, const std::string& name, bool firstDirectory, bool& writeProtected)
{
    const std::string upperName = platform::AsciiUpperCase(name);
    // These names are refused for instrumenting but not for cleaning, which may still have to take
    // inserted text out of them.
    if (!Cleaning() && (upperName == "RTLVCLOPTIMIZE.PAS" || upperName == "VCLFIXPACK.PAS" ||
                        upperName.find("FASTMM") != std::string::npos)) {
        Error(path + " " + T("Logform20", "can not be instrumented"));
        return true;
    }
    // Programs are processed in the first directory only; those in other directories belong to
    // other projects or are reached through no uses clause.
    if (!firstDirectory && IsProgramName(name))
        return true;
    if (programFilesDone_ || !IsProgramName(name)) {
        // Compared without regard to case, because the pending path comes from a uses clause and
        // its spelling may differ from that of the listing.
        pendingUses_.erase(std::remove_if(pendingUses_.begin(), pendingUses_.end(),
                                          [&](const std::string& f) { return NoCaseKey(f) == NoCaseKey(path); }),
                           pendingUses_.end());
    }
    if (!platform::IsRegularFile(path, writeProtected)) {
        Error(path + ": not a regular file");
        return true;
    }
    return writeProtected && !in_.settings.writeProtected;
}

// False means that the file could not be read, and ends the run. Any other error code leaves both
// lines empty and still returns true, so that the caller goes on with the file.
bool Run::ReadHead(const std::string& path, const std::string& name, std::string& first, std::string& second,
                   std::uint64_t& size, std::unique_ptr<SourceTextFile>& reader)
{
    reader = std::make_unique<SourceTextFile>(path, SourceTextFile::kReader);
    if (reader->ErrorCode() == kSourceTextReadFailed) {
        Error("File " + name + " " + T("Logform15", "can not be opened"));
        return false;
    }
    size = reader->FileSize();
    if (reader->ErrorCode() == kSourceTextGood) {
        first = reader->ReadLine();
        // A file of one line leaves second empty, which matches none of the markers looked for.
        if (!reader->AtEnd())
            second = reader->ReadLine();
        // The processor takes the reader as if it were new; without the rewind it would miss the
        // first two lines.
        reader->Rewind();
    }
    return true;
}

bool Run::EnoughDiskSpace(const std::string& dir, const std::string& path, std::uint64_t size)
{
    std::uint64_t free = 0;
    // Room for twice the file plus 2048 bytes: a file of 10000 bytes needs 22048. Above 1000000000
    // bytes the size counts once, so 1000000001 bytes need 1000002049.
    const std::uint64_t needed = (size > 1000000000ULL ? size : 2 * size) + 2048;
    // A free space that cannot be determined is treated like too little and ends the run.
    if (platform::FreeDiskSpace(dir, free) && free >= needed)
        return true;
    Status("Not enough free disk space");
    Error("Error: Not enough free disk space");
    log_.Add("*** File : " + path);
    Notice("Not enough free disk space for instrumenting");
    return false;
}

// Decides which results end the run: a backup that already exists and any code not listed here.
// The other problems concern one file; they are reported and the next file follows.
bool Run::FileResult(int code, const std::string& path)
{
    bool goOn = true;
    if (code == kFileDone) {
        ++report_.filesChanged;
    } else if (code == kFileUnchanged) {
    } else if (code == kProgramWithoutUses) {
        const std::string text = ProjectT("StatusBar5", "DPR file without Uses-Statement:") + " " + path;
        Status(text);
        Error(text);
    } else if (code == kInsertedTextChanged) {
        // The lines are named in the log; the file stays as it is and the run fails.
        ++report_.filesWithChangedInsertions;
        Status("Inserted text changed by hand, file left as it is: " + path);
    } else if (code == kNotRegularFile) {
        Error(path + ": not a regular file");
    } else if (code == kUtf16BigEndian) {
        const std::string text = T("StatusBar13", "UCS 2 Big Endian not supported:") + " " + path;
        Status(text);
        Error(text);
    } else if (code == kBackupExists) {
        const std::string text = T("StatusBar6", "Error at renaming of") + " " + path;
        Status(text);
        Error(text);
        goOn = false;
    } else {
        const std::string text = T("StatusBar7", "Error") + " " + std::to_string(code) + " at: " + path;
        Status(text);
        Error(text);
        goOn = false;
    }
    // Finish, which otherwise sets the progress back to 0, is not reached after a false.
    if (!goOn && cb_.progress)
        cb_.progress(0, total_, "");
    return goOn;
}

// Cleaning opens no procedure list, so it is asked for nothing there. The three lines form one
// message and raise the error count once.
bool Run::NumberLimitReached()
{
    if (Cleaning() || !list_.NumberLimitReached())
        return false;
    const std::string l1 = T("MsgBox1", "More than 64000 procedures");
    const std::string l2 = T("MsgBox2", "your application is too large for profiler !");
    const std::string l3 = T("MsgBox3", "Do not forget to clean your sources.");
    log_.Add("*** " + l1);
    log_.Add("*** " + l2);
    log_.Add("*** " + l3);
    ++log_.errorCount;
    Notice(l1 + "\n" + l2 + "\n" + l3);
    return true;
}

// Takes one file from the first checks to its logged result. True means go on, also for a file
// that was skipped; false ends the run. dir must end in "/", as the path is formed by plain
// concatenation.
bool Run::ProcessFile(const std::string& dir, const std::string& name, bool firstDirectory)
{
    const std::string path = dir + name;
    // Compares the exact path. The project file is treated as a program whatever its extension,
    // and its uses clause feeds the pending list.
    const bool isProjectFile = firstDirectory && path == in_.project.projectFilePath;
    bool protectedFile = false;
    if (LeftOut(path, name, firstDirectory, protectedFile))
        return true;
    std::string first, second;
    std::uint64_t size = 0;
    std::unique_ptr<SourceTextFile> reader;
    if (!ReadHead(path, name, first, second, size, reader))
        return false;
    Pause();
    if (!EnoughDiskSpace(dir, path, size))
        return false;
    Pause();
    // Counted before the marker tests, so files skipped by them still move the progress.
    ++seen_;
    if (cb_.progress)
        cb_.progress(seen_, total_, path);

    // The mark may stand anywhere in the first two lines and in any case. It holds for cleaning as
    // well as for instrumenting.
    if (platform::AsciiUpperCase(first).find("//PROFILE-NO") != std::string::npos ||
        platform::AsciiUpperCase(second).find("//PROFILE-NO") != std::string::npos)
        return true;
    // A file without a start marker in its first two lines is not touched by cleaning.
    if (Cleaning() && !IsStartMarkerLine(first) && !IsStartMarkerLine(second))
        return true;

    // Placed after all early returns, so that each path from here reaches the line that puts the
    // protection back.
    if (protectedFile)
        platform::SetWriteProtected(path, false);
    files_.settings.currentSourceDir = dir;
    // Same rule as in FileOptions: the include stack and the processor must agree on how file
    // times are kept.
    files_.settings.timeKeeping =
        in_.settings.keepFileTimes ? (Cleaning() ? TimeKeeping::Clean : TimeKeeping::Instrument) : TimeKeeping::Off;

    // The heading with the file name is logged before the result is known, so the file's lines are
    // held back until then.
    buffering_ = true;
    buffer_.clear();
    log_.Add("   --- " + name);
    const bool firstFile = !firstFileDone_;
    const int code = processor_->ProcessSourceFile(path, FileKindOf(path, isProjectFile), firstFile, std::move(reader));
    firstFileDone_ = true;
    ++report_.filesProcessed;
    buffering_ = false;
    // The heading is the first line in the buffer. Dropping it for an unchanged file keeps the log
    // short, while messages about that file still appear.
    if (code == kFileUnchanged && !buffer_.empty())
        buffer_.erase(buffer_.begin());
    for (const std::string& l : buffer_)
        Emit(l);
    buffer_.clear();
    if (protectedFile)
        platform::SetWriteProtected(path, true);

    // Comes after the protection is restored, because either test may end the run. The limit is
    // not looked at when the result has already ended it.
    if (!FileResult(code, path) || NumberLimitReached())
        return false;
    // The findings hold the uses clause of the project file at this point. Doing it right after
    // the first file lets the files that follow be struck off the list.
    if (firstFile && isProjectFile)
        BuildPendingUses();
    return true;
}

// Picks the units that the project file names with a path, as the directory loop may not reach
// them. Units that are not found, belong to the IDE, are write-protected without the option, or
// are excluded are left out silently.
void Run::BuildPendingUses()
{
    const project::ProjectOptions& p = in_.project;
    for (const std::string& entry : processor_->Findings().dprUses) {
        const std::string upper = platform::AsciiUpperCase(entry);
        // Traced for "Main in 'ui/Main.pas'": " IN" is found at 4, the quotes at 8 and 20, and the
        // 11 characters from 9 on give "ui/Main.pas".
        std::size_t in = upper.find(" IN");
        if (in == std::string::npos)
            in = upper.find("\tIN");
        if (in == std::string::npos)
            continue; // a unit found by the compiler's search: the directories cover it
        const std::size_t q1 = entry.find('\'', in);
        // Without an opening quote the second search is skipped and q2 stays npos, so a single
        // test covers both missing quotes.
        const std::size_t q2 = q1 == std::string::npos ? q1 : entry.find('\'', q1 + 1);
        if (q2 == std::string::npos)
            continue;
        std::string name = entry.substr(q1 + 1, q2 - q1 - 1);
        name = project::ExpandEnvMacros(name, project::MacroSources{});
        std::string found = platform::FindPathCaseInsensitive(p.projectDir, name);
        if (found.empty() || !platform::FileExists(found))
            continue;
        // Removes "." and ".." parts, so that the path can match the directory plus name that
        // LeftOut compares it with.
        found = fs::path(found).lexically_normal().string();
        if (!p.ideRootDir.empty()) {
            bool ideDir = false;
            for (const char* sub : {"lib", "source", "ocx", "objrepos"}) {
                // The "/" at the end keeps a directory such as "library" from being taken for
                // "lib".
                const std::string prefix = Join(p.ideRootDir, sub) + "/";
                if (NoCaseKey(found).rfind(NoCaseKey(prefix), 0) == 0)
                    ideDir = true;
            }
            if (ideDir)
                continue;
        }
        if (platform::IsWriteProtected(found) && !in_.settings.writeProtected)
            continue;
        if (exclusions_.Excludes(platform::DirectoryOf(found)))
            continue;
        const bool duplicate = std::any_of(pendingUses_.begin(), pendingUses_.end(),
                                           [&](const std::string& f) { return NoCaseKey(f) == NoCaseKey(found); });
        if (!duplicate)
            pendingUses_.push_back(found);
    }
}

void Run::DeleteResultFiles()
{
    const project::ProjectOptions& p = in_.project;
    auto remove = [&](const std::string& path) {
        // Logged when the file existed and was really deleted, so the log lists what is gone.
        if (platform::FileExists(path) && std::remove(path.c_str()) == 0)
            log_.Add(T("Logform17", "Deleted") + " " + path);
    };
    if (in_.settings.deleteResults && !p.resultFilePath.empty()) {
        std::string base = p.resultFilePath;
        // Cuts the result extension off, so that each extension of the list can be added to the
        // same base. A path with another ending is used whole.
        if (EndsWithNoCase(base, formats::kResultExtension))
            base.resize(base.size() - std::strlen(formats::kResultExtension));
        for (const char* ext : formats::kDeletedResultExtensions)
            remove(base + ext);
    }
    if (in_.settings.deleteSystemFiles) {
        remove(Join(p.exeDir, formats::kProcedureListName));
        remove(Join(p.exeDir, formats::kProfileIniName));
    }
    if (in_.settings.deleteHistory) {
        // With the error code, a directory that cannot be opened gives an empty loop instead of an
        // exception.
        std::error_code ec;
        std::vector<std::string> history;
        for (const auto& e : fs::directory_iterator(p.exeDir, ec)) {
            if (e.is_regular_file() && EndsWithNoCase(e.path().filename().string(), ".hst") &&
                !platform::IsWriteProtected(e.path().string()))
                history.push_back(e.path().string());
        }
        // The names are gathered before deleting, so the directory does not change under the
        // iterator, and sorted, so that the log order does not depend on the file system.
        std::sort(history.begin(), history.end());
        for (const std::string& h : history)
            remove(h);
    }
}

// Closing work of a run that got through all its files: settings or result files, warnings,
// summary. The warnings raise the error count, so they must come before the summary that prints
// it.
void Run::Finish()
{
    const RunSettings& s = in_.settings;
    Status(T("StatusBar8", "Finishing"));
    if (Cleaning()) {
        DeleteResultFiles();
    } else {
        // One rewrite of the whole file: a run killed meanwhile leaves the old text.
        platform::IniValues values = common::ProfileIniAtRunEnd(ini_, s, in_.mode == RunMode::PostMortem,
                                                                in_.project.excludeText, true, in_.stamp.value);
        // The testee's online window follows "No Online operation window": stored as a click on
        // the box stores it, so that a run from the command line reaches the window too.
        std::pair<std::string, std::string> onlineWindow;
        if (Profiling() && common::OptionIniValue(s, common::Option::NoOnlineWindow, onlineWindow))
            values.push_back(onlineWindow);
        ini_.Write(values);

        // Threads were met in the sources while the thread option is off. This counts as a
        // warning, hence the raised error count.
        if (processor_->GetScanner().ThreadsSeen() && !s.threads) {
            const std::string l1 = T("MsgBox9", "If your application contains threads, you should");
            const std::string l2 = T("MsgBox10", "check the option \"Testee contains threads\" !!!");
            const std::string l3 = T("MsgBox11", "Otherwise the results might be wrong.");
            log_.Add("");
            log_.Add("*** " + l1);
            log_.Add("*** " + l2);
            log_.Add("*** " + l3);
            ++log_.errorCount;
            Notice(l1 + "\n" + l2 + "\n" + l3);
        }
    }
    if (log_.errorCount > 0)
        Notice(T("MsgBox14", "See Log for Warnings !!!"));
    if (Profiling() && !processor_->Findings().messageLoopWrapped) {
        // Both halves need the online window switched on; it is then enough that it stays on top
        // or that activation is 0.
        if ((s.onTop && !s.noOnlineWindow) || (!s.noOnlineWindow && s.activation == 0)) {
            ++log_.errorCount;
            log_.Add("");
            log_.Add(T("Logform23", "Online operation window NOT possible for Console applications !!!"));
        }
    }
    // A cleaning run instruments nothing: it counts the files it gave back.
    const std::string summary = Cleaning() ? " " + std::to_string(report_.filesChanged) + "  " +
                                                 T("StatusBar14", "files cleaned")
                                           : " " + std::to_string(processor_->Findings().instrumentedRoutines) + "  " +
                                                 T("StatusBar9", "methods instrumented !");
    // Built after the checks above, so that it includes the warnings they counted.
    const std::string errors = " " + T("LogForm21", "No of errors/warnings:") + " " + std::to_string(log_.errorCount);
    Status(log_.errorCount > 0 ? summary + errors : summary);
    log_.Add("");
    log_.Add(summary);
    if (Profiling() && list_.EntriesLeftOut() > 0)
        log_.Add(" " + std::to_string(list_.EntriesLeftOut()) + "  " +
                 T("Logform29", "methods not instrumented (deactivated):") + " " + in_.project.swoFilePath);
    if (log_.errorCount > 0)
        log_.Add(errors);
    if (cb_.progress)
        cb_.progress(0, total_, "");
}

// Needs dirs_ filled and must run before the runtime files are copied or deleted: its message
// promises that nothing has been changed. Unfinished copies are removed first and do not stop the
// run.
bool Run::LeftBackupsFound()
{
    // A run killed while it copied a backup left its source intact: the copy is only litter.
    for (const std::string& copy : RemoveUnfinishedBackupCopies(dirs_))
        log_.Add(T("Logform17", "Deleted") + " " + copy);
    report_.leftBackups = FindLeftBackups(dirs_);
    if (report_.leftBackups.empty())
        return false;
    for (const std::string& b : report_.leftBackups)
        Error("Backup left by an earlier run: " + b);
    log_.Add("*** Nothing has been changed. The backups hold the text of their sources before that run:");
    log_.Add("*** \"profiler recover " + in_.project.projectFilePath + "\" puts them back, then run again.");
    Status("Backups of an earlier run found (_SAV files)");
    return true;
}

// Takes no lock and leaves log_.add unset. The result of the collection is ignored: after a path
// that cannot be resolved, the directories found up to there are returned.
std::vector<std::string> Run::QuietDirectories()
{
    exclusions_ = BuildExclusions(in_.project.excludeText, in_.project.globalExclude,
                                  WithoutTrailingSlash(in_.project.projectDir));
    CollectDirectories();
    return dirs_;
}

// Leaves the started flag as it stands, so the caller sets it beforehand where it matters.
RunReport Run::EndedEarly()
{
    report_.endedEarly = true;
    report_.errors = log_.errorCount;
    return report_;
}

InstrumentOptions Run::FileOptions() const
{
    const project::ProjectOptions& p = in_.project;
    const RunSettings& s = in_.settings;
    InstrumentOptions o;
    o.mode = in_.mode;
    o.intf = InterfaceUnitName(s.library);
    // With the trace unit, both units go into the uses clauses, while the inserted calls keep the
    // qualifier in intf. The condition must match the one under which CopyRuntimeFiles brings
    // SpurInterface.pas.
    o.intfUses = (in_.mode == RunMode::PostMortem && s.trace && s.library == ClassLibrary::Vcl)
                     ? "SpurInterface, Chronint"
                     : o.intf;
    o.stampHex = in_.stamp.Hex();
    o.trace = in_.mode == RunMode::PostMortem && s.trace;
    o.unitSections = s.unitSections;
    o.localRoutines = s.localRoutines;
    o.assembler = s.assembler;
    o.permitOptimization = s.permitOptimization;
    o.timeKeeping = s.keepFileTimes ? (Cleaning() ? TimeKeeping::Clean : TimeKeeping::Instrument) : TimeKeeping::Off;
    o.definedSymbols = p.definedSymbols;
    o.switches = p.switchState;
    return o;
}

bool Run::OpenProcedureList()
{
    const project::ProjectOptions& p = in_.project;
    ProcedureList::Options lo;
    // Cleaning does not come here, so anything but post-mortem is profiling.
    lo.mode = in_.mode == RunMode::PostMortem ? ListMode::PostMortem : ListMode::Profiling;
    lo.library = in_.settings.library;
    lo.exeDir = p.exeDir;
    lo.outputDir = p.outputDir;
    lo.measureLocalRoutines = in_.settings.localRoutines;
    // "and do not instrument in future": the routines that the runtime switched off are
    // left without statements from now on.
    if (lo.mode == ListMode::Profiling && in_.settings.deactivateAndDelete)
        lo.leftOutList = p.swoFilePath;
    if (!list_.Open(lo, log_))
        return false;
    log_.Add(ProjectT("ExeAusgabe1", "Output directory for Delphi and") + " " +
             ProjectT("ExeAusgabe2", "Tempograf (from project file)") + " :");
    log_.Add("   " + p.exeDir);
    // The output directory is named when it differs, so that the usual case takes one line.
    if (p.outputDir != p.exeDir)
        log_.Add("   (" + p.outputDir + ")");
    log_.Add("");
    return true;
}

// Puts the project file in front because its uses clause has to be known before the units are
// processed. Programs other than the project file are dropped unless severalPrograms is set.
bool Run::ProcessFirstDirectory(const std::string& dir, const std::vector<std::string>& found)
{
    const project::ProjectOptions& p = in_.project;
    // The project's program file first, then the other programs (when asked for), then the rest.
    const std::string projectFile = platform::FileNameOf(p.projectFilePath);
    std::vector<std::string> names, programs, others;
    for (const std::string& n : found) {
        if (n == projectFile)
            continue;
        if (IsOwnInterfaceFile(n))
            continue;
        (IsProgramName(n) ? programs : others).push_back(n);
    }
    // The project file is added by its existence on disk, not by the listing, so its extension
    // does not matter. Its directory must be this one, because ProcessFile forms the path from dir
    // and name.
    if (platform::FileExists(p.projectFilePath) &&
        WithoutTrailingSlash(platform::DirectoryOf(p.projectFilePath)) == WithoutTrailingSlash(dir))
        names.push_back(projectFile);
    if (in_.settings.severalPrograms)
        names.insert(names.end(), programs.begin(), programs.end());
    // Index of the first file that is not a program: 3 for the project file and two further
    // programs.
    const std::size_t programCount = names.size();
    names.insert(names.end(), others.begin(), others.end());
    bool goOn = true;
    for (std::size_t i = 0; goOn && i < names.size(); ++i) {
        if (i == programCount)
            programFilesDone_ = true;
        // Asked before each file, so a file under way is finished and not left half rewritten. An
        // abort ends the run like a failure.
        if (cb_.abortRequested && cb_.abortRequested()) {
            goOn = false;
            break;
        }
        goOn = ProcessFile(dir, names[i], true);
    }
    // Covers a directory without further files, where the loop does not reach programCount.
    programFilesDone_ = true;
    return goOn;
}

bool Run::ProcessDirectories()
{
    const RunSettings& s = in_.settings;
    const std::string projectDir = WithoutTrailingSlash(in_.project.projectDir);
    bool goOn = true;
    for (std::size_t d = 0; goOn && d < dirs_.size(); ++d) {
        const std::string& dir = dirs_[d];
        // Must be told before the first library file is processed. libraryStart_ is npos without
        // library directories, and then this does not happen.
        if (d == libraryStart_ && !Cleaning())
            list_.EnterLibraryPhase();
        log_.Add(T("Logform13", "Directory:") + " " + dir);
        // Checked again, as a directory may have gone since it was collected. This is logged and
        // does not end the run.
        if (!platform::DirectoryExists(dir)) {
            Error(T("Logform14", "Directory does not exist:") + " " + dir);
            continue;
        }
        const std::vector<std::string> names = ListSourceFiles(dir, s.packages, s.writeProtected);
        if (d == 0) {
            goOn = ProcessFirstDirectory(dir, names);
            continue;
        }
        for (const std::string& n : names) {
            if (!goOn)
                break;
            if (cb_.abortRequested && cb_.abortRequested()) {
                goOn = false;
                break;
            }
            // Here a file with such a name is skipped in the project directory alone; in another
            // directory it is treated like any source.
            if (IsOwnInterfaceFile(n) && WithoutTrailingSlash(dir) == projectDir)
                continue;
            goOn = ProcessFile(dir, n, false);
        }
    }
    return goOn;
}

bool Run::ProcessPendingUses()
{
    if (pendingUses_.empty())
        return true;
    log_.Add(ProjectT("Logform16", "Not yet processed files named in the Uses-statement of the DPR-file:"));
    // A copy, because ProcessFile strikes each file off pendingUses_ through LeftOut and would
    // invalidate the loop's iterator.
    const std::vector<std::string> pending = pendingUses_;
    for (const std::string& f : pending) {
        if (cb_.abortRequested && cb_.abortRequested())
            return false;
        // Not the first directory, so a program file named in a uses clause is left out.
        if (!ProcessFile(platform::DirectoryOf(f) + "/", platform::FileNameOf(f), false))
            return false;
    }
    return true;
}

// The order protects the project: lock, collection and the search for left backups come before the
// first change to the runtime files. The returns through EndedEarly happen before any source is
// processed; after that point, success leads to Finish and failure to a short closing.
RunReport Run::Execute()
{
    const project::ProjectOptions& p = in_.project;
    const RunSettings& s = in_.settings;
    // Installed before the lock is taken, since Take is already given the log.
    log_.add = [this](const std::string& line) {
        if (buffering_)
            buffer_.push_back(line);
        else
            Emit(line);
    };
    log_.text = cb_.text;

    // Nothing is looked at or changed before the project is this run's alone.
    if (const std::string refusal = lock_.Take(p.projectDir, log_); !refusal.empty()) {
        log_.Error(refusal);
        Notice(refusal);
        return EndedEarly();
    }
    if (!Cleaning())
        project::MarkProfileIni(p);
    // Cleaning gets no procedure list. Otherwise the processor gets the address now, and the list
    // is opened further down, before the first file is processed.
    processor_ = std::make_unique<SourceInstrumenter>(FileOptions(), files_, Cleaning() ? nullptr : &list_, log_);

    // The directories are collected before anything is changed, so that backups left by an
    // interrupted run stop this one first; their log lines appear at their usual place.
    const std::string projectDir = WithoutTrailingSlash(p.projectDir);
    exclusions_ = BuildExclusions(p.excludeText, p.globalExclude, projectDir);
    buffering_ = true;
    const bool collected = CollectDirectories();
    buffering_ = false;
    std::vector<std::string> collectLog;
    // Takes the lines out of the buffer, because ProcessFile clears it for its own use; they are
    // written after the run's heading.
    collectLog.swap(buffer_);
    if (LeftBackupsFound())
        return EndedEarly();

    if (Cleaning())
        DeleteRuntimeFiles();
    else
        CopyRuntimeFiles();

    std::vector<std::string> projectFiles = ListSourceFiles(projectDir, s.packages, s.writeProtected);
    // CopyRuntimeFiles may just have put the interface unit here. Without removing it, a project
    // directory without sources would seem to have some.
    projectFiles.erase(std::remove_if(projectFiles.begin(), projectFiles.end(), IsOwnInterfaceFile), projectFiles.end());
    if (projectFiles.empty() && !platform::FileExists(p.projectFilePath)) {
        Status(T("StatusBar3", "No files found"));
        // For cleaning the run counts as started, as the runtime files have already been deleted.
        report_.started = Cleaning();
        return EndedEarly();
    }
    if (!Cleaning() && !OpenProcedureList())
        return EndedEarly();
    report_.started = true;
    log_.Add(" " + (Cleaning()                        ? T("Logform10", "Cleaning:")
                    : in_.mode == RunMode::PostMortem ? T("Logform12", "Post Mortem:")
                                                      : T("Logform11", "Profiling:")));
    log_.Add("===========");

    for (const std::string& line : collectLog)
        Emit(line);
    // The include stack needs these before the first source is opened; the settings that change
    // with each file are set in ProcessFile.
    files_.settings.projectDir = projectDir;
    files_.settings.searchPath = uniqueSearch_;
    files_.settings.processWriteProtected = s.writeProtected;
    files_.settings.isExcluded = [this](const std::string& dir) { return exclusions_.Excludes(dir); };
    if (cb_.progress)
        cb_.progress(0, total_, "");
    // Evaluated from left to right: a failed collection processes nothing, and the pending units
    // are left when a directory ended the run.
    const bool goOn = collected && ProcessDirectories() && ProcessPendingUses();

    if (!Cleaning()) {
        report_.entriesWritten = list_.EntriesWritten();
        report_.routinesLeftOut = list_.EntriesLeftOut();
        list_.Close();
    }
    if (goOn) {
        Finish();
    } else {
        report_.endedEarly = true;
        // Files processed before the end carry this run's stamp, so an existing profile.ini gets
        // the same stamp although Finish is left out.
        if (!Cleaning() && ini_.Exists())
            ini_.Write("PROFDATE", in_.stamp.Decimal());
    }
    report_.errors = log_.errorCount;
    report_.instrumentedRoutines = processor_->Findings().instrumentedRoutines;
    return report_;
}

} // namespace

std::string InterfaceUnitName(ClassLibrary library)
{
    // Without a default label, a compiler can warn when a library is added to the enumeration. Vcl
    // and any other value fall through to the name after the switch.
    switch (library) {
    case ClassLibrary::Clx: return "Chronintc";
    case ClassLibrary::Fmx: return "Chronintf";
    case ClassLibrary::Vcl: break;
    }
    return "Chronint";
}

// Returns bare file names, sorted. A directory that cannot be opened gives an empty list, the same
// as one without sources.
std::vector<std::string> ListSourceFiles(const std::string& dir, bool packages, bool writeProtected)
{
    std::vector<std::string> names;
    DIR* d = opendir(dir.c_str());
    if (!d)
        return names;
    while (dirent* e = readdir(d)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..")
            continue;
        // Free Pascal names units .pp and .p as often as .pas, and Lazarus programs .lpr.
        const bool match = EndsWithNoCase(name, ".dpr") || EndsWithNoCase(name, ".pas") ||
                           EndsWithNoCase(name, ".pp") || EndsWithNoCase(name, ".p") || EndsWithNoCase(name, ".lpr") ||
                           (packages && EndsWithNoCase(name, ".dpk"));
        if (!match)
            continue;
        bool isProtected = false;
        // Sorts out directories and the like whose name ends like a source file, and finds out the
        // write protection for the test below.
        if (!platform::IsRegularFile(Join(dir, name), isProtected))
            continue;
        if (!writeProtected && isProtected)
            continue;
        names.push_back(name);
    }
    closedir(d);
    // readdir gives no fixed order. Names are ordered without regard to case; "Unit.pas" and
    // "unit.pas" tie there and are then ordered by their exact spelling, so every run visits the
    // files in the same order.
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        const std::string ua = platform::AsciiUpperCase(a);
        const std::string ub = platform::AsciiUpperCase(b);
        return ua != ub ? ua < ub : a < b;
    });
    return names;
}

RunReport RunInstrumentation(const RunInput& input, const RunCallbacks& callbacks)
{
    Run run(input, callbacks);
    return run.Execute();
}

std::vector<std::string> RunDirectories(const RunInput& input)
{
    // A named object, because Run keeps a reference to it; a temporary would be gone after the
    // constructor.
    const RunCallbacks quiet;
    Run run(input, quiet);
    return run.QuietDirectories();
}

} // namespace instrumenter
