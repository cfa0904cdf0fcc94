// The user's own directories in the IDE's library path and in a project's search path: the IDE's
// directories are removed, $(Config)/$(Platform) expanded and the rest made absolute against the
// project directory. Lists use '/' (a '\' in an option file or the registry is read as '/').
#pragma once

#include <string>

#include "project/dproj_reader.h"

namespace project {

struct IdeDirs {
    int ideNumber = 1;
    std::string ideMacro;   // "$(DELPHI)" or "$(BDS)"
    std::string ideRootDir; // "" when unknown
};

// Reads '\' as '/'.
std::string ToNativeSeparators(std::string path);

// The "User part of library path:" from the IDE's library path text.
std::string ComputeUserLibraryPath(const std::string& ideLibraryPath, const IdeDirs& ide, DprojReader& dproj,
                                   const std::string& projectDir);

// The project search path as the run uses it: absolute directories, the project directory first.
std::string CleanSearchPath(const std::string& searchPath, const IdeDirs& ide, DprojReader& dproj,
                            const std::string& projectDir);

// The output directory as the option file states it, made absolute (empty: the project directory).
std::string ComposeOutputDir(const std::string& outputDir, DprojReader& dproj, const std::string& projectDir);

} // namespace project
