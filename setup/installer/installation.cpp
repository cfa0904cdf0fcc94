#include "installer/installation.h"

#include <algorithm>
#include <filesystem>
#include <unistd.h>

#include "installer/create_log.h"
#include "installer/desktop_entry.h"
#include "installer/file_copy.h"
#include "installer/ide_registration.h"
#include "installer/install_files.h"
#include "installer/install_paths.h"
#include "installer/lazarus_tools.h"
#include "installer/running_programs.h"
#include "platform/ascii_text.h"
#include "platform/environment.h"
#include "platform/file_system.h"
#include "platform/ini_file.h"
#include "platform/registry_store.h"
#include "common/editor_link.h"
#include "common/settings.h"

namespace setup {

namespace fs = std::filesystem;

std::vector<DetectedIde> DetectIdes(const platform::RegistryStore& store, const std::string& setupDir)
{
    std::vector<DetectedIde> out;
    for (const SetupIde& ide : SetupIdeTable) {
        const std::string root = ReadIdeRoot(store, ide);
        bool enabled = !root.empty() && platform::DirectoryExists(root);
        const bool linkFile = platform::FileExists(setupDir + LinkPackageFile(ide));
        if (ide.number >= 11)
            enabled = enabled && linkFile;
        const bool visible = ide.number < 15 || (ide.number != 17 && ide.number >= 13) || (ide.number == 17 && linkFile);
        out.push_back({&ide, enabled, visible});
    }
    return out;
}

std::vector<std::string> FindLazarusConfigs(const std::string& given)
{
    const std::string dir = given.empty() ? platform::HomeDirectory() + "/.lazarus" : NormalisePath(given);
    // A directory without the options file is still offered when a Lazarus program is found,
    // because RegisterLazarus can then create the first configuration.
    if (platform::FileExists(dir + "/" + kLazarusOptionsFile) || !FindLazarusProgram().empty())
        return {dir};
    return {};
}

std::string FindLazarusProgram()
{
    const std::string path = platform::GetEnv("PATH");
    for (const char* name : {"lazarus-ide", "startlazarus", "lazarus"}) {
        size_t from = 0;
        while (from <= path.size()) {
            size_t colon = path.find(':', from);
            if (colon == std::string::npos)
                colon = path.size();
            const std::string dir = path.substr(from, colon - from);
            std::string candidate = (dir.empty() ? "." : dir) + "/" + name;
            if (::access(candidate.c_str(), X_OK) == 0 && platform::FileExists(candidate))
                return candidate;
            from = colon + 1;
        }
    }
    return {};
}

bool HasCreateLog(const std::string& dir) { return platform::FileExists(dir + "/" + kCreateLogName); }

namespace {

bool CopyList(SetupRun& run, const std::string& from, const std::vector<std::string>& patterns, const std::string& to)
{
    // Stops at the first copy that fails. A pattern that matches nothing does not count as a
    // failure.
    for (const std::string& p : patterns) {
        if (!CopyMatchingFiles(run, from, p, to))
            return false;
    }
    return true;
}

// Whether the log being written already holds a record of this Lazarus configuration file.
// The directory is recorded before its files, so that an installation cut short still leaves
// it to the removal (which takes it only once it is empty).
bool CopyWindowsRuntime(SetupRun& run, const std::string& setupDir, const std::string& installDir)
{
    for (const RuntimeFolder& folder : WindowsRuntimeFolders(setupDir, installDir)) {
        std::string made = folder.to;
        if (!NormaliseAndCreate(made))
            return false;
        run.Log("   " + folder.to);
        run.createLog.Add(folder.to + "/*.*");
        if (!CopyList(run, folder.from, folder.files, folder.to))
            return false;
    }
    return true;
}

// Whether the log being written already holds a record of this Lazarus configuration file.
bool HasLazarusRecord(const CreateLogWriter& log, const std::string& file)
{
    for (const std::string& line : log.Records()) {
        const LogRecord r = ParseLogRecord(line);
        if (r.kind == RecordKind::LazarusTool && ParseLazarusRecord(r.path).file == file)
            return true;
    }
    return false;
}

void RegisterLazarus(SetupRun& run, const InstallOptions& o)
{
    bool registered = false;
    for (const std::string& dir : o.lazarusConfigs) {
        LazarusRecord record;
        record.file = dir + "/" + kLazarusOptionsFile;
        if (!platform::FileExists(record.file)) {
            // Lazarus is installed but has not run yet: its first start would make this.
            record.createdFile = CreateLazarusConfig(dir, o.lazarusSecondaryConfig, record.createdDirectory);
            if (record.createdFile)
                run.Log(SetupText("LazCreated", "Lazarus configuration created as at Lazarus's first start: ") +
                        record.file);
        }
        std::string xml;
        if (!platform::ReadWholeFile(record.file, xml)) {
            run.Log(SetupText("LazNone", "   No Lazarus configuration in ") + dir);
            continue;
        }
        const std::string profiler = run.installDir + "/profiler";
        if (HasLazarusTool(xml, profiler)) {
            // Still this installation's tool: recorded again, as the log before had it when it did.
            if (!HasLazarusRecord(run.createLog, record.file))
                run.createLog.Add(FormatLazarusRecord(record), true);
            run.Log(SetupText("LazDone", "Tempograf is already a Lazarus external tool in ") + record.file);
            registered = true;
            continue;
        }
        const LazarusTool tool{"Tempograf", profiler, kLazarusToolParams, run.installDir + "/"};
        if (!AddLazarusTool(xml, tool, record.createdElement) || !platform::ReplaceFileAtomically(record.file, xml)) {
            run.Log(SetupText("LazFail", "   Cannot add Tempograf to the Lazarus tools in ") + record.file);
            run.errorFlag = true;
            if (record.createdFile)
                run.createLog.Add(FormatLazarusRecord(record), true); // the removal takes the file out
            continue;
        }
        run.createLog.Add(FormatLazarusRecord(record), true);
        run.Log(SetupText("LazAdded", "Tempograf added to the Lazarus external tools in ") + record.file);
        registered = true;
    }
    const std::string cfi = run.installDir + "/profiler.cfi";
    if (registered && !o.lazarusProgram.empty())
        platform::IniWriteString(cfi, common::kProfilerSection, common::kLazarusKey, o.lazarusProgram);
    if (!o.editorCommand.empty())
        platform::IniWriteString(cfi, common::kProfilerSection, common::kEditorKey, o.editorCommand);
}

void AddDesktopEntry(SetupRun& run, bool german)
{
    std::string dir = ApplicationsDirectory();
    const std::string file = dir + "/" + kDesktopFileName;
    // The folder may not exist yet on a new account, so it is created before the entry is written.
    if (NormaliseAndCreate(dir) && platform::WriteWholeFile(file, DesktopEntryText(run.installDir, german))) {
        run.createLog.Add("=" + file, true);
        run.Log(SetupText("StartOk", "Setup program has added Tempograf to ") + dir);
        return;
    }
    run.Log(SetupText("StartFail", "Setup program failed to add Tempograf to ") + dir);
    run.Show(Notice::NoStartMenu);
    // A failure here does not end the installation; the user gets the notice and the error flag.
    run.errorFlag = true;
}

// Whether a record of the log being replaced still names something of this installation's, so
// that the new log keeps it for the removal.
bool StillOwned(const SetupRun& run, const LogRecord& r)
{
    std::error_code ec;
    switch (r.kind) {
    case RecordKind::Empty: return false;
    case RecordKind::File: return fs::exists(fs::symlink_status(r.path, ec));
    case RecordKind::Directory: return fs::is_directory(fs::symlink_status(r.path, ec));
    case RecordKind::RegistryValue: // the IDE may register the link package's value later
        return IsSetupRegistryValue(r.key, r.valueName);
    case RecordKind::ToolsEntry: return FindSetupIde(r.ideNumber) != nullptr;
    case RecordKind::LazarusTool: {
        std::string xml;
        return platform::ReadWholeFile(ParseLazarusRecord(r.path).file, xml) &&
               HasLazarusTool(xml, run.installDir + "/profiler");
    }
    case RecordKind::DesktopEntry: return IsDesktopEntryOf(r.path, run.installDir);
    }
    return false;
}

bool SameDirectory(const std::string& a, const std::string& b)
{
    std::error_code ec;
    // The first test sees through links and different spellings but fails when a directory does
    // not exist yet, as before a first installation. The text comparison then decides.
    return fs::equivalent(a, b, ec) || NormalisePath(a) == NormalisePath(b);
}

// The questions and checks before anything is installed: "" to go on, else the status the
// installation ends with. sameDir tells whether it goes into setup's own directory.
std::string RefusalBeforeStart(InstallOptions& o, const std::string& setupDir, const ConfirmFunction& confirm,
                               const StartNoteFunction& startNote, bool& sameDir)
{
    std::string aborted = SetupText("Aborted", "Installation aborted");
    // With no IDE at all the program is installed all the same; only its IDE steps are skipped.
    if (o.delphiOffered && o.ides.empty() && o.lazarusConfigs.empty())
        return SetupText("NoSelect", " You did not select a Delphi version !");
    if (startNote && FindRunningPrograms().Any() && !startNote(StartNoteForm()))
        return aborted;
    sameDir = false;
    if (SameDirectory(o.installDir, setupDir)) {
        const std::string q = SetupText("SameDir1", "You are installing Tempograf into it's source directory !") +
                              "\n                    " + SetupText("SameDir2", "Do you want to continue ?");
        if (!confirm || !confirm(q))
            return aborted;
        sameDir = true;
    }
    if (!NormaliseAndCreate(o.installDir) || (o.examples && !NormaliseAndCreate(o.exampleDir)))
        return SetupText("WrongDir", "   Wrong Directory name, abort");
    return {};
}

void LogAccessError(SetupRun& run, const std::string& installDir)
{
    run.Log(SetupText("ErrAccess", "Error accessing ") + installDir + SetupText("ErrAbort", ", Installation aborted"));
}

// The program's files and setup itself into the installation directory, recorded in the new
// CREATE.LOG, which then replaces the old one. False (logged) when the installation must end.
bool CopyProgram(SetupRun& run, CreateLogWriter& createLog, const InstallOptions& o, const std::string& setupDir,
                 bool sameDir)
{
    const std::string createLogPath = o.installDir + "/" + kCreateLogName;
    std::vector<std::string> earlier;
    ReadLogLines(createLogPath, earlier);
    if (!createLog.Create(createLogPath)) {
        LogAccessError(run, o.installDir);
        return false;
    }
    // Installing over an installation: what the one before set up and this one may not set up
    // again (other IDEs or Lazarus configurations, examples elsewhere) is still undone by the
    // removal. Written first, so that a run cut short keeps them too.
    for (const std::string& line : earlier) {
        if (StillOwned(run, ParseLogRecord(line)))
            createLog.Add(line);
    }
    const std::string copyError = SetupText("ErrCopy", "Error when copying files, Installation aborted");
    if (!sameDir) {
        run.Log(SetupText("CopyFiles", "Copying files to installation directory:"));
        run.Log("   " + o.installDir);
        if (!CopyList(run, setupDir, InstallFilePatterns(), o.installDir) ||
            !CopyWindowsRuntime(run, setupDir, o.installDir)) {
            run.Log("   ");
            run.Log(copyError);
            return false;
        }
    }
    createLog.Add(o.installDir + "/profiler.cfi");
    if (!sameDir) {
        createLog.SetRecording(false);
        const bool ok = CopyMatchingFiles(run, setupDir, kSetupProgram, o.installDir);
        createLog.SetRecording(true);
        if (!ok) {
            run.Log("   ");
            run.Log(copyError);
            return false;
        }
    }
    // The program is in place: from here on the new log is the one that undoes it.
    if (!createLog.Commit()) {
        LogAccessError(run, o.installDir);
        return false;
    }
    return true;
}

// The example project and the DLL examples; a failure is logged and counted, the installation
// goes on.
void CopyExamples(SetupRun& run, CreateLogWriter& createLog, const InstallOptions& o, const std::string& setupDir)
{
    const std::string copyError = SetupText("ErrCopy", "Error when copying files, Installation aborted");
    const std::string p = o.exampleDir + "/PROFILE-ME";
    std::string made = p;
    run.Log(SetupText("CopyExa", "Copying example application #1 to:"));
    run.Log("   " + p);
    if (!NormaliseAndCreate(made) || !CopyList(run, setupDir + "/" + kExampleSourceFolder, ExampleFilePatterns(), p)) {
        run.Log("   ");
        run.Log(copyError);
        run.errorFlag = true;
    }
    createLog.Add(p + "/*.*");
    const std::string d = o.exampleDir + "/DLL-EXAMPLES";
    made = d;
    run.Log(SetupText("CopyDll", "Copying DLL examples (compressed) to:"));
    run.Log("   " + d);
    if (!NormaliseAndCreate(made) || !CopyMatchingFiles(run, setupDir, "DLLSUPP.ZIP", d)) {
        run.Log("   ");
        run.Log(copyError);
        run.errorFlag = true;
    }
    createLog.Add(d + "/*.*");
    createLog.Add(o.exampleDir + "/*.*");
}

} // namespace

InstallResult Install(platform::RegistryStore& store, InstallOptions o,
                      const std::function<void(const std::string&)>& say, const ConfirmFunction& confirm,
                      const StartNoteFunction& startNote)
{
    InstallResult result;
    const std::string setupDir = NormalisePath(o.setupDir);
    bool sameDir = false;
    if (const std::string refusal = RefusalBeforeStart(o, setupDir, confirm, startNote, sameDir); !refusal.empty()) {
        result.status = refusal;
        return result;
    }
    CreateLogWriter createLog;
    SetupRun run{store, createLog, say, o.installDir, setupDir + "/", false, {}};
    result.status = SetupText("Processing", "Processing files ...");
    run.Log(SetupText("CreateDir", "Creating directory for Tempograf:"));
    run.Log("   " + o.installDir);
    if (!CopyProgram(run, createLog, o, setupDir, sameDir)) {
        result.status = SetupText("Aborted", "Installation aborted");
        return result;
    }
    const std::string cfi = o.installDir + "/profiler.cfi";
    platform::IniWriteString(cfi, common::kProfilerSection, "CLASSIC", o.classicColours ? "1" : "0");
    platform::IniWriteString(cfi, common::kProfilerSection, "LANGUAGE", o.german ? "DEUTSCH" : "ENGLISH");
    if (o.examples)
        CopyExamples(run, createLog, o, setupDir);
    if (!o.ides.empty())
        RegisterIdes(run, o.ides, o.toolsMenu);
    RegisterLazarus(run, o);
    if (o.desktopEntry)
        AddDesktopEntry(run, o.german);
    for (const SetupIde& ide : SetupIdeTable) {
        for (int n : o.ides) {
            if (n == ide.number)
                createLog.Add("-" + std::to_string(n));
        }
    }
    createLog.Close();
    run.Log("   ");
    run.Log(SetupText("Finished", "Installation finished"));
    run.Log("   ");
    run.Log(SetupText("Fin1", "In the installation directory the file CREATE.LOG"));
    run.Log(SetupText("Fin2", "is stored. It contains the names of all files that"));
    run.Log(SetupText("Fin3", "have been copied to your system"));
    result.finished = true;
    result.errorFlag = run.errorFlag;
    result.notices = run.notices;
    result.status = SetupText("FinStatus", " Installation finished ");
    return result;
}

namespace {

// A directory setup made goes once the files setup wrote into it are gone; what else it holds
// (the user's own files, what profiling the example left there) keeps it.
void RemoveDirectoryIfEmpty(SetupRun& run, const std::string& dir)
{
    std::error_code ec;
    // A link is left alone, since the directory it points to may be somebody else's.
    if (fs::is_symlink(dir, ec) || !fs::is_directory(dir, ec))
        return;
    // remove takes only an empty directory and fails on any other. Do not exchange it for
    // remove_all, which would delete the user's files.
    if (!fs::remove(dir, ec))
        run.Log(SetupText("KeptUser", "   Kept (holds files that setup did not write): ") + dir);
}

// Deepest first, so that a directory's subdirectories are gone before it is tried.
void RemoveDirectories(SetupRun& run, std::vector<std::string> dirs)
{
    auto depth = [](const std::string& p) { return std::count(p.begin(), p.end(), '/'); };
    std::stable_sort(dirs.begin(), dirs.end(),
                     [&](const std::string& a, const std::string& b) { return depth(a) > depth(b); });
    for (const std::string& dir : dirs)
        RemoveDirectoryIfEmpty(run, dir);
}

void UndoLazarusTool(SetupRun& run, const std::string& recordPath, const std::string& secondaryConfig)
{
    const LazarusRecord record = ParseLazarusRecord(recordPath);
    // The path comes from the log, so a record that names any other kind of file is ignored.
    if (platform::FileNameOf(record.file) != kLazarusOptionsFile)
        return;
    std::string xml;
    if (!platform::ReadWholeFile(record.file, xml))
        return;
    // A file setup made goes back to what it was made from, so that it can go as a whole.
    if (RemoveLazarusTool(xml, run.installDir + "/profiler", record.createdElement || record.createdFile) &&
        platform::ReplaceFileAtomically(record.file, xml))
        run.Log(SetupText("LazRemoved", "Tempograf removed from the Lazarus external tools in ") + record.file);
    // Lazarus has not run since (it rewrites the file): nothing of the user's is in it.
    if (!record.createdFile || xml != FirstStartEnvironmentOptions(secondaryConfig))
        return;
    // Reached only when the remaining text equals a fresh configuration. That text depends on
    // secondaryConfig: with another value than at installation the comparison fails and the file
    // stays, without the tool.
    std::error_code ec;
    fs::remove(record.file, ec);
    // The directory goes only if setup made it and nothing else has been put there since.
    if (record.createdDirectory)
        RemoveDirectoryIfEmpty(run, platform::DirectoryOf(record.file));
}

} // namespace

UninstallResult Uninstall(platform::RegistryStore& store, const std::string& installDirIn,
                          const std::function<void(const std::string&)>& say, const std::string& lazarusSecondaryConfig)
{
    UninstallResult result;
    const std::string installDir = NormalisePath(installDirIn);
    const std::string logPath = installDir + "/" + kCreateLogName;
    std::vector<std::string> lines;
    if (!ReadLogLines(logPath, lines)) {
        result.message = SetupText("NoLog1", "File ") + logPath + SetupText("NoLog2", " not found, uninstall manually");
        return result;
    }
    CreateLogWriter none;
    SetupRun run{store, none, say, installDir, installDir + "/", false, {}};
    const std::string kept = SetupText("Kept", "   Kept (outside the installation directory): ");
    // Directories after every file record: only the files setup wrote leave them.
    std::vector<std::string> directories;
    for (const std::string& line : lines) {
        const LogRecord r = ParseLogRecord(line);
        std::error_code ec;
        switch (r.kind) {
        case RecordKind::Empty: break;
        case RecordKind::RegistryValue:
            if (!RemoveRegistryValue(run, r.key, r.valueName))
                run.Log(SetupText("KeptForeign", "   Kept (not written by setup): ") + r.key + ";" + r.valueName);
            break;
        case RecordKind::ToolsEntry: RemoveToolsEntry(run, r.ideNumber); break;
        case RecordKind::LazarusTool: UndoLazarusTool(run, r.path, lazarusSecondaryConfig); break;
        case RecordKind::DesktopEntry:
            if (IsDesktopEntryOf(r.path, installDir))
                fs::remove(r.path, ec);
            else
                run.Log(kept + r.path);
            break;
        case RecordKind::Directory:
            if (IsInsideDirectory(installDir, r.path))
                directories.push_back(r.path);
            else
                run.Log(kept + r.path);
            break;
        case RecordKind::File:
            if (IsInsideDirectory(installDir, r.path))
                fs::remove(r.path, ec);
            else
                run.Log(kept + r.path);
            break;
        }
    }
    RemoveDirectories(run, directories);
    std::error_code ec;
    fs::remove(logPath, ec);
    RemoveProfilerSettings(run);
    // Linux lets a running program delete its own file: no second stage from a copy is needed.
    fs::remove(installDir + "/" + kSetupProgram, ec);
    RemoveDirectoryIfEmpty(run, installDir);
    result.done = true;
    result.message = SetupText("UnInstLab", "Tempograf successfully deinstalled");
    run.Log(result.message);
    return result;
}

} // namespace setup
