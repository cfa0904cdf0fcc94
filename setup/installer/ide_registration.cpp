/*
 * Ties the profiler to the chosen IDEs and undoes it again: a link-package file in the IDE's Bin
 * directory, a Tools-menu entry and a value in its package list. RegisterIdes drives the
 * installation, copying the file before it calls AddToolsEntry and PackageRegistration;
 * RemoveToolsEntry and RemoveRegistryValue are the way back. The Tools menu has two layouts, told
 * apart by the Transfer key's Order value: when it is not empty, entries are named subkeys listed
 * there, otherwise they are numbered values bounded by Count. Both directions build their keys
 * with the same helpers, so removal looks where installation wrote.
 */
#include "installer/ide_registration.h"

#include <filesystem>

#include "platform/ascii_text.h"
#include "platform/file_system.h"
#include "platform/registry_store.h"
#include "installer/file_copy.h"
#include "common/settings.h"

namespace setup {

namespace fs = std::filesystem;

namespace {

constexpr const char* kTitle = "Tempograf";

std::string ProfilerPath(const SetupRun& run) { return run.installDir + "/profiler"; }

// Case is ignored, so an entry titled "TEMPOGRAF" is also recognized, both for reuse and for
// removal.
bool IsTempograf(const std::string& title) { return platform::AsciiUpperCase(title) == "TEMPOGRAF"; }

// Drops the read's success. Code that must tell a missing value from an empty one calls ReadValue
// itself, as the shifting in RemoveToolsEntry does.
std::string Read(const SetupRun& run, const std::string& key, const std::string& name)
{
    std::string v;
    run.store.ReadValue(key, name, v);
    return v;
}

// Count of the numbered layout: an integer value or a string holding a number; 0 otherwise.
int ReadCount(const SetupRun& run, const std::string& key, bool& isDword)
{
    // Asked before the read, so the type is known even when 0 is returned; WriteCount needs it to
    // keep Count in the type it was found in.
    isDword = run.store.IsDwordValue(key, "Count");
    std::string v;
    if (!run.store.ReadValue(key, "Count", v))
        return 0;
    // "12" gives 1, then 1 * 10 + 2 = 12. One character that is no digit, as in "-1", makes the
    // whole count 0.
    int n = 0;
    for (char c : v) {
        if (c < '0' || c > '9')
            return 0;
        n = n * 10 + (c - '0');
    }
    return n;
}

bool WriteCount(SetupRun& run, const std::string& key, int count, bool isDword)
{
    return isDword ? run.store.WriteDwordValue(key, "Count", uint32_t(count))
                   : run.store.WriteValue(key, "Count", std::to_string(count));
}

// The values that make up one entry; numbered slot 2 holds Params2, Path2, WorkingDir2 and Title2.
// The empty-slot test, the shifting and the deletion all go by this list, so a value added to
// AddToolsEntry belongs here too.
const char* const kSlotValues[] = {"Params", "Path", "WorkingDir", "Title"};

// The IDE's list of packages (or assemblies) the link package is registered in.
std::string PackageListKey(const SetupIde& ide)
{
    return UserIdeKey(ide) + (ide.assemblies ? "\\Known IDE Assemblies" : "\\Known IDE Packages");
}

// The named layout's key of the Tools-menu entry, all of it setup's.
std::string NamedToolKey(const SetupIde& ide) { return UserIdeKey(ide) + "\\Transfer\\" + kTitle; }

bool PackageRegistration(SetupRun& run, const SetupIde& ide, const std::string& bin)
{
    const std::string key = PackageListKey(ide);
    const std::string failure = SetupText("NoNav1", "   Cannot install Tempograf navigation interface for Delphi") +
                                ide.suffix + SetupText("NoNav2", " !!!");
    // A missing list ends the step only for packages; with assemblies the code goes on to the
    // write.
    if (!run.store.KeyExists(key) && !ide.assemblies) {
        run.Log(failure);
        run.errorFlag = true;
        run.Show(Notice::NoNavigation);
        return false;
    }
    const std::string value = bin + "/" + LinkPackageFile(ide);
    if (!run.store.WriteValue(key, value, "Interface for Tempograf viewer")) {
        run.Log(failure);
        run.errorFlag = true;
        return false;
    }
    // One value is written but two records are made: the second spells the same file through the
    // IDE's directory macro, so the removal also covers a value in that form.
    run.createLog.Add("+" + key + ";" + value);
    run.createLog.Add("+" + key + ";" + (ide.group == 0 ? "$(DELPHI)" : "$(BDS)") + "/bin/" + LinkPackageFile(ide));
    return true;
}

} // namespace

// The number after /D is the IDE's. IDE 7 gets "$SAVEALL $EXENAME /D7" in the numbered layout and
// "$SAVEALL $PROJECT /D7" in the named one; from 10 on both use $PROJECT.
std::string ToolsParams(int ideNumber, bool numberedLayout)
{
    return std::string(numberedLayout && ideNumber < 10 ? "$SAVEALL $EXENAME /D" : "$SAVEALL $PROJECT /D") +
           std::to_string(ideNumber);
}

bool AddToolsEntry(SetupRun& run, const SetupIde& ide)
{
    const std::string transfer = UserIdeKey(ide) + "\\Transfer";
    if (!run.store.KeyExists(transfer)) {
        run.Log(SetupText("NoTools1", "   Cannot add Tempograf into Delphi") + std::to_string(ide.number) +
                SetupText("NoTools2", " Tools-Menu !!!"));
        run.errorFlag = true;
        run.Show(Notice::NoToolsEntry);
        return false;
    }
    const std::string order = Read(run, transfer, "Order");
    const std::string path = ProfilerPath(run);
    const std::string workingDir = run.installDir + "/";
    // Named layout: the entry has a subkey of its own, and Order decides whether it is listed.
    if (!order.empty()) {
        bool ok = run.store.WriteValues(NamedToolKey(ide), {{"Params", ToolsParams(ide.number, false)},
                                                            {"Path", path},
                                                            {"WorkingDir", workingDir},
                                                            {"Title", kTitle}});
        // A name already in Order is left where it is, so a reinstall does not list it twice.
        if (ok && platform::FindNoCase(order, "TEMPOGRAF") == std::string::npos)
            ok = run.store.WriteValue(transfer, "Order", order + ";" + kTitle);
        if (!ok)
            run.Log(SetupText("NotProper1", "   Delphi ") + std::to_string(ide.number) +
                    SetupText("NotProper2", " is not installed properly, aborted !"));
        return true;
    }
    bool isDword = false;
    const int count = ReadCount(run, transfer, isDword);
    int slot = -1;
    // An earlier entry of ours is looked for through all slots first, so a reinstall overwrites it
    // even if an empty slot comes before it.
    for (int i = 0; i < count && slot < 0; ++i) {
        if (IsTempograf(Read(run, transfer, "Title" + std::to_string(i))))
            slot = i;
    }
    // Next choice is the first slot whose four values are all empty; one filled value is enough to
    // keep a slot from being taken.
    for (int i = 0; i < count && slot < 0; ++i) {
        bool empty = true;
        for (const char* name : kSlotValues)
            empty = empty && Read(run, transfer, name + std::to_string(i)).empty();
        if (empty)
            slot = i;
    }
    const bool newSlot = slot < 0;
    // With Count 3 and no slot to reuse, the entry becomes number 3, since slots start at 0, and
    // Count then goes to 4.
    if (newSlot)
        slot = count;
    const std::string n = std::to_string(slot);
    bool ok = run.store.WriteValues(transfer, {{"Params" + n, ToolsParams(ide.number, true)},
                                               {"Path" + n, path},
                                               {"WorkingDir" + n, workingDir},
                                               {"Title" + n, kTitle}});
    // Count is raised after the values are written, so it does not cover a slot whose write
    // failed.
    if (ok && newSlot)
        ok = WriteCount(run, transfer, count + 1, isDword);
    if (!ok)
        run.Log(SetupText("NotProper1", "   Delphi ") + std::to_string(ide.number) +
                SetupText("NotProper2", " is not installed properly, aborted !"));
    return true;
}

void RegisterIdes(SetupRun& run, const std::vector<int>& checkedNumbers, bool toolsMenu)
{
    if (toolsMenu)
        run.Log(SetupText("RegTools", "Installing Tempograf in the Tools menu of Delphi"));
    run.Log(SetupText("RegNav", "Installing the navigation interface for Tempograf"));
    run.Log(SetupText("RegCopy", " Copying files to:"));
    bool stepFailed = false;
    for (const SetupIde& ide : SetupIdeTable) {
        bool checked = false;
        for (int n : checkedNumbers)
            checked = checked || n == ide.number;
        // The table sets the order, not the selection, and a number given twice still registers
        // its IDE once.
        if (!checked)
            continue;
        const std::string root = ReadIdeRoot(run.store, ide);
        if (root.empty())
            continue;
        const std::string bin = IdeSubdirectory(root, "Bin");
        const std::string lib = IdeSubdirectory(root, "Lib");
        // Interface units of old versions in the IDE's library directory would be found before
        // the ones the profiler copies beside a project.
        for (const char* old : {"Chronint.pas", "Chronint.dcu", "Chronintc.pas", "Chronintc.dcu"}) {
            std::error_code ec;
            fs::remove(lib + "/" + old, ec);
        }
        // Not a file record: the IDE's "-N" record removes the file, from outside the install
        // directory where file records are never acted on.
        int copied = 0;
        const bool recording = run.createLog.Recording();
        run.createLog.SetRecording(false);
        // A pattern without a match is no error for the copy, so the count is what reveals that
        // the link package is absent from the setup directory.
        const bool ok = CopyMatchingFiles(run, run.setupDir, LinkPackageFile(ide), bin, &copied) && copied == 1;
        // Puts back the earlier state rather than true, so recording that was already paused stays
        // paused.
        run.createLog.SetRecording(recording);
        if (ok) {
            run.Log("   " + bin);
        } else {
            run.Log(SetupText("NoCopy1", "   Can not copy navigation interface for Delphi ") + ide.name +
                    SetupText("NoCopy2", " !!!"));
            run.errorFlag = true;
            stepFailed = true;
        }
        if (!stepFailed && toolsMenu && !AddToolsEntry(run, ide))
            stepFailed = true;
        if (!stepFailed && !PackageRegistration(run, ide, bin))
            stepFailed = true;
    }
}

// Undoes AddToolsEntry and the link-package copy for one IDE; a number not in the table does
// nothing. The file goes first, so it is removed even when the Transfer key no longer exists.
void RemoveToolsEntry(SetupRun& run, int ideNumber)
{
    const SetupIde* ide = FindSetupIde(ideNumber);
    if (!ide)
        return;
    // The link-package file: only that name, in the IDE's bin directory.
    const std::string root = ReadIdeRoot(run.store, *ide);
    if (!root.empty()) {
        std::error_code ec;
        fs::remove(IdeSubdirectory(root, "Bin") + "/" + LinkPackageFile(*ide), ec);
    }
    const std::string transfer = UserIdeKey(*ide) + "\\Transfer";
    if (!run.store.KeyExists(transfer))
        return;
    std::string order = Read(run, transfer, "Order");
    if (!order.empty()) {
        const size_t p = platform::FindNoCase(order, "TEMPOGRAF");
        if (p != std::string::npos) {
            // Ten characters are the nine of the name and the ";" after it: "A;Tempograf;B"
            // becomes "A;B". As the last name it leaves "A;", whose trailing ";" is dropped next.
            order.erase(p == 0 ? 0 : p, 10);
            if (!order.empty() && order.back() == ';')
                order.pop_back();
            run.store.WriteValue(transfer, "Order", order);
        }
        run.store.DeleteKey(NamedToolKey(*ide));
        return;
    }
    bool isDword = false;
    int count = ReadCount(run, transfer, isDword);
    int slot = -1;
    for (int i = 0; i < count && slot < 0; ++i) {
        if (IsTempograf(Read(run, transfer, "Title" + std::to_string(i))))
            slot = i;
    }
    if (slot < 0)
        return;
    // Moves every later slot down by one to close the gap. A value missing in the upper slot is
    // deleted in the lower one, or the removed entry's value would survive there.
    for (int j = slot; j + 1 < count; ++j) {
        for (const char* name : kSlotValues) {
            std::string v;
            if (run.store.ReadValue(transfer, name + std::to_string(j + 1), v))
                run.store.WriteValue(transfer, name + std::to_string(j), v);
            else
                run.store.DeleteValue(transfer, name + std::to_string(j));
        }
    }
    // Deletes the last slot, now a duplicate or the removed entry itself, then goes on down while
    // the slot below is wholly empty. With Count 3 and slot 1 removed, slot 2 goes and Count
    // becomes 2, provided slot 1 now holds something.
    do {
        --count;
        for (const char* name : kSlotValues)
            run.store.DeleteValue(transfer, name + std::to_string(count));
        bool emptyBelow = count > 0;
        for (const char* name : kSlotValues)
            emptyBelow = emptyBelow && Read(run, transfer, name + std::to_string(count - 1)).empty();
        if (!emptyBelow)
            break;
    } while (count > 0);
    if (count == 0)
        run.store.DeleteValue(transfer, "Count");
    else
        WriteCount(run, transfer, count, isDword);
}

// Tells whether a logged value is one that setup writes. Case is ignored, and the first table
// entry whose key matches decides.
bool IsSetupRegistryValue(const std::string& key, const std::string& valueName)
{
    const std::string upperKey = platform::AsciiUpperCase(key);
    const std::string upperName = platform::AsciiUpperCase(valueName);
    for (const SetupIde& ide : SetupIdeTable) {
        if (upperKey == platform::AsciiUpperCase(PackageListKey(ide))) {
            // Only the file name after the last separator is compared, so the full path and the
            // macro form both pass; a name without any separator does not.
            const size_t cut = upperName.find_last_of("/\\");
            return cut != std::string::npos &&
                   upperName.substr(cut + 1) == platform::AsciiUpperCase(LinkPackageFile(ide));
        }
        if (upperKey == platform::AsciiUpperCase(NamedToolKey(ide))) {
            for (const char* name : kSlotValues) {
                if (upperName == platform::AsciiUpperCase(name))
                    return true;
            }
            return false;
        }
    }
    return false;
}

bool RemoveRegistryValue(SetupRun& run, const std::string& key, const std::string& valueName)
{
    // An edited log must not make the removal take another program's value.
    if (!IsSetupRegistryValue(key, valueName))
        return false;
    // A key that is already gone is no failure: the result says whether the value is setup's, not
    // whether something was deleted.
    if (run.store.KeyExists(key))
        run.store.DeleteValue(key, valueName);
    return true;
}

void RemoveProfilerSettings(SetupRun& run) { run.store.DeleteKey(common::kTempografKey); }

} // namespace setup
