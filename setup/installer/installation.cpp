#include "installer/installation.h"

#include <filesystem>
#include <unistd.h>

#include "installer/create_log.h"
#include "installer/desktop_entry.h"
#include "installer/file_copy.h"
#include "installer/ide_registration.h"
#include "installer/install_files.h"
#include "installer/install_paths.h"
#include "installer/lazarus_tools.h"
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
        const bool visible = ide.number < 15 || (ide.number != 17 && ide.number >= 13) ||
                             (ide.number == 17 && linkFile);
        out.push_back({&ide, enabled, visible});
    }
    return out;
}

std::vector<std::string> FindLazarusConfigs(const std::string& given)
{
    const std::string dir = given.empty() ? platform::HomeDirectory() + "/.lazarus" : NormalisePath(given);
    if (platform::FileExists(dir + "/" + kLazarusOptionsFile))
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
            const std::string candidate = (dir.empty() ? "." : dir) + "/" + name;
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
    for (const std::string& p : patterns) {
        if (!CopyMatchingFiles(run, from, p, to))
            return false;
    }
    return true;
}

void RegisterLazarus(SetupRun& run, const InstallOptions& o)
{
    bool registered = false;
    for (const std::string& dir : o.lazarusConfigs) {
        const std::string file = dir + "/" + kLazarusOptionsFile;
        std::string xml;
        if (!platform::ReadWholeFile(file, xml)) {
            run.Log(SetupText("LazNone", "   No Lazarus configuration in ") + dir);
            continue;
        }
        const std::string profiler = run.installDir + "/profiler";
        if (HasLazarusTool(xml, profiler)) {
            run.Log(SetupText("LazDone", "Tempograf is already a Lazarus external tool in ") + file);
            registered = true;
            continue;
        }
        bool created = false;
        const LazarusTool tool{"Tempograf", profiler, kLazarusToolParams, run.installDir + "/"};
        if (!AddLazarusTool(xml, tool, created) || !platform::ReplaceFileAtomically(file, xml)) {
            run.Log(SetupText("LazFail", "   Cannot add Tempograf to the Lazarus tools in ") + file);
            run.errorFlag = true;
            continue;
        }
        run.createLog.Add(std::string(created ? ">+" : ">") + file, true);
        run.Log(SetupText("LazAdded", "Tempograf added to the Lazarus external tools in ") + file);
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
    if (NormaliseAndCreate(dir) && platform::WriteWholeFile(file, DesktopEntryText(run.installDir, german))) {
        run.createLog.Add("=" + file, true);
        run.Log(SetupText("StartOk", "Setup program has added Tempograf to ") + dir);
        return;
    }
    run.Log(SetupText("StartFail", "Setup program failed to add Tempograf to ") + dir);
    run.Show(Notice::NoStartMenu);
    run.errorFlag = true;
}

bool SameDirectory(const std::string& a, const std::string& b)
{
    std::error_code ec;
    return fs::equivalent(a, b, ec) || NormalisePath(a) == NormalisePath(b);
}

} // namespace

InstallResult Install(platform::RegistryStore& store, InstallOptions o,
                      const std::function<void(const std::string&)>& say, const ConfirmFunction& confirm)
{
    InstallResult result;
    const std::string aborted = SetupText("Aborted", "Installation aborted");
    if (o.ides.empty() && o.lazarusConfigs.empty()) {
        result.status = SetupText("NoSelect", " You did not select a Delphi version !");
        return result;
    }
    const std::string setupDir = NormalisePath(o.setupDir);
    bool sameDir = false;
    if (SameDirectory(o.installDir, setupDir)) {
        const std::string q = SetupText("SameDir1", "You are installing Tempograf into it's source directory !") +
                              "\n                    " + SetupText("SameDir2", "Do you want to continue ?");
        if (!confirm || !confirm(q)) {
            result.status = aborted;
            return result;
        }
        sameDir = true;
    }
    if (!NormaliseAndCreate(o.installDir) || (o.examples && !NormaliseAndCreate(o.exampleDir))) {
        result.status = SetupText("WrongDir", "   Wrong Directory name, abort");
        return result;
    }
    CreateLogWriter createLog;
    SetupRun run{store, createLog, say, o.installDir, setupDir + "/", false, {}};
    result.status = SetupText("Processing", "Processing files ...");
    run.Log(SetupText("CreateDir", "Creating directory for Tempograf:"));
    run.Log("   " + o.installDir);
    const std::string createLogPath = o.installDir + "/" + kCreateLogName;
    if (!createLog.Create(createLogPath)) {
        result.status = aborted;
        run.Log(SetupText("ErrAccess", "Error accessing ") + o.installDir + SetupText("ErrAbort", ", Installation aborted"));
        return result;
    }
    const std::string copyError = SetupText("ErrCopy", "Error when copying files, Installation aborted");
    if (!sameDir) {
        run.Log(SetupText("CopyFiles", "Copying files to installation directory:"));
        run.Log("   " + o.installDir);
        if (!CopyList(run, setupDir, InstallFilePatterns(), o.installDir)) {
            run.Log("   ");
            run.Log(copyError);
            result.status = aborted;
            return result;
        }
    }
    const std::string cfi = o.installDir + "/profiler.cfi";
    createLog.Add(cfi);
    if (!sameDir) {
        createLog.SetRecording(false);
        const bool ok = CopyMatchingFiles(run, setupDir, kSetupProgram, o.installDir);
        createLog.SetRecording(true);
        if (!ok) {
            run.Log("   ");
            run.Log(copyError);
            result.status = aborted;
            return result;
        }
    }
    platform::IniWriteString(cfi, common::kProfilerSection, "CLASSIC", o.classicColours ? "1" : "0");
    platform::IniWriteString(cfi, common::kProfilerSection, "LANGUAGE", o.german ? "DEUTSCH" : "ENGLISH");
    if (o.examples) {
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

void RemoveDirectoryRecord(SetupRun& run, const std::string& dir)
{
    std::error_code ec;
    if (fs::is_symlink(dir, ec) || !fs::is_directory(dir, ec))
        return;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code e2;
        if (it->is_symlink(e2) || it->is_regular_file(e2)) {
            platform::SetWriteProtected(it->path().string(), false);
            fs::remove(it->path(), e2);
        }
    }
    fs::remove(dir, ec); // only when it became empty
    (void)run;
}

void UndoLazarusTool(SetupRun& run, const std::string& record)
{
    const bool created = record.rfind("+", 0) == 0;
    const std::string file = created ? record.substr(1) : record;
    if (platform::FileNameOf(file) != kLazarusOptionsFile)
        return;
    std::string xml;
    if (!platform::ReadWholeFile(file, xml))
        return;
    if (RemoveLazarusTool(xml, run.installDir + "/profiler", created) && platform::ReplaceFileAtomically(file, xml))
        run.Log(SetupText("LazRemoved", "Tempograf removed from the Lazarus external tools in ") + file);
}

} // namespace

UninstallResult Uninstall(platform::RegistryStore& store, const std::string& installDirIn,
                          const std::function<void(const std::string&)>& say)
{
    UninstallResult result;
    const std::string installDir = NormalisePath(installDirIn);
    const std::string logPath = installDir + "/" + kCreateLogName;
    std::string bytes;
    if (!platform::ReadWholeFile(logPath, bytes)) {
        result.message = SetupText("NoLog1", "File ") + logPath + SetupText("NoLog2", " not found, uninstall manually");
        return result;
    }
    CreateLogWriter none;
    SetupRun run{store, none, say, installDir, installDir + "/", false, {}};
    const std::string kept = SetupText("Kept", "   Kept (outside the installation directory): ");
    size_t pos = 0;
    while (pos < bytes.size()) {
        size_t lf = bytes.find('\n', pos);
        if (lf == std::string::npos)
            lf = bytes.size();
        const LogRecord r = ParseLogRecord(std::string_view(bytes).substr(pos, lf - pos));
        pos = lf + 1;
        std::error_code ec;
        switch (r.kind) {
        case RecordKind::Empty:
            break;
        case RecordKind::RegistryValue:
            RemoveRegistryValue(run, r.key, r.valueName);
            break;
        case RecordKind::ToolsEntry:
            RemoveToolsEntry(run, r.ideNumber);
            break;
        case RecordKind::LazarusTool:
            UndoLazarusTool(run, r.path);
            break;
        case RecordKind::DesktopEntry:
            if (IsDesktopEntryOf(r.path, installDir))
                fs::remove(r.path, ec);
            else
                run.Log(kept + r.path);
            break;
        case RecordKind::Directory:
            if (IsInsideDirectory(installDir, r.path))
                RemoveDirectoryRecord(run, r.path);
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
    std::error_code ec;
    fs::remove(logPath, ec);
    RemoveProfilerSettings(run);
    // Linux lets a running program delete its own file: no second stage from a copy is needed.
    fs::remove(installDir + "/" + kSetupProgram, ec);
    fs::remove(installDir, ec); // only when nothing else is left in it
    result.done = true;
    result.message = SetupText("UnInstLab", "Tempograf successfully deinstalled");
    run.Log(result.message);
    return result;
}

} // namespace setup
