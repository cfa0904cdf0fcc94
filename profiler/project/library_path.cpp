#include "project/library_path.h"

#include <strings.h>
#include <vector>

#include "platform/file_system.h"
#include "project/path_list.h"

namespace project {

std::string ToNativeSeparators(std::string path)
{
    for (char& c : path) {
        if (c == '\\')
            c = '/';
    }
    return path;
}

namespace {

std::string TrimTrailingSemicolons(std::string s)
{
    while (!s.empty() && s.back() == ';')
        s.pop_back();
    return s;
}

// Directories named in option files or the IDE's settings often differ in case from the disk
// (written on Windows): an entry that does not exist as written takes the case of the one that
// does. Entries still holding macros are left for the run to expand.
std::string WithDiskCase(const std::string& dir)
{
    if (dir.empty() || dir.find("$(") != std::string::npos || platform::DirectoryExists(dir))
        return dir;
    const std::string found = platform::FindPathCaseInsensitive("", dir);
    return !found.empty() && platform::DirectoryExists(found) ? found : dir;
}

std::string ListWithDiskCase(const std::string& list)
{
    std::string out;
    bool first = true;
    for (const std::string& entry : PathListEntries(list)) {
        if (!first)
            out += ';';
        out += WithDiskCase(entry);
        first = false;
    }
    return out;
}

} // namespace

std::string ComputeUserLibraryPath(const std::string& ideLibraryPath, const IdeDirs& ide, DprojReader& dproj,
                                   const std::string& projectDir)
{
    std::string list = ToNativeSeparators(ideLibraryPath);
    list = RemovePathEntries(list, ide.ideMacro + "/");
    list = RemovePathEntries(list, "$(BDSCOMMONDIR)/");
    list = RemovePathEntries(list, "$(BDSLIB)/");
    list = RemovePathEntries(list, "$(BDSINCLUDE)/");
    // Without a known root the item would be "/" alone, which is part of every Linux path.
    if (!ide.ideRootDir.empty())
        list = RemovePathEntries(list, ide.ideRootDir + "/");
    list = dproj.ExpandConfigMacros(list);
    if (list.empty())
        return list;
    list = TrimTrailingSemicolons(NormalizePathList(list));
    list = ResolvePathList(list, projectDir);
    return ListWithDiskCase(NormalizePathList(list));
}

std::string CleanSearchPath(const std::string& searchPath, const IdeDirs& ide, DprojReader& dproj,
                            const std::string& projectDir)
{
    std::string list = ToNativeSeparators(searchPath);
    const bool rootKnown = !ide.ideRootDir.empty();
    for (const char* word : {"lib", "source", "ocx"}) {
        list = RemovePathEntries(list, ide.ideMacro + "/" + word);
        if (rootKnown)
            list = RemovePathEntries(list, ide.ideRootDir + "/" + word);
    }
    list = RemovePathEntries(list, ide.ideMacro + "/objrepos");
    if (ide.ideNumber > 5) {
        for (const char* word : {"lib", "source", "ocx"}) {
            list = RemovePathEntries(list, std::string("$(DELPHI)/") + word);
            if (rootKnown)
                list = RemovePathEntries(list, ide.ideRootDir + "/" + word);
        }
        list = RemovePathEntries(list, "$(DELPHI)/objrepos");
    }
    if (rootKnown)
        list = RemovePathEntries(list, ide.ideRootDir + "/objrepos");
    list = RemoveSubstIdeDirs(list, ide.ideRootDir);
    list = dproj.ExpandConfigMacros(list);

    std::string dir = NormalizePathList(projectDir);
    if (list.empty())
        return dir;
    list = ResolvePathList(NormalizePathList(list), projectDir);
    // The project directory leads the list; where the option file names it elsewhere it moves to
    // the front, so that a run always starts in the project directory.
    std::string composed = dir;
    for (const std::string& entry : PathListEntries(list)) {
        if (entry.empty() || strcasecmp(entry.c_str(), dir.c_str()) == 0)
            continue;
        composed += ";" + WithDiskCase(entry);
    }
    return TrimTrailingSemicolons(composed);
}

std::string ComposeOutputDir(const std::string& outputDir, DprojReader& dproj, const std::string& projectDir)
{
    std::string dir = dproj.ExpandConfigMacros(ToNativeSeparators(outputDir));
    if (dir.empty())
        return NormalizePathList(projectDir);
    dir = TrimTrailingSemicolons(NormalizePathList(dir));
    if (dir.empty())
        return NormalizePathList(projectDir);
    return WithDiskCase(ResolvePathList(dir, projectDir));
}

} // namespace project
