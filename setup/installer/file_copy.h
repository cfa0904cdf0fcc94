// The setup's file copy: every regular file of a directory whose name matches a pattern ("*" and
// "?" as in a shell, a plain name matches itself) is copied into a target directory with its
// contents, permission bits and modification time, and recorded in CREATE.LOG. Each file is
// written under a temporary name and renamed, so its name never shows a part of it.
#pragma once

#include <string>

#include "installer/setup_run.h"

namespace setup {

// False on the first file that cannot be copied (files copied before it stay, recorded). A
// pattern without matches copies nothing and is no error. `copied` counts the files.
bool CopyMatchingFiles(SetupRun& run, const std::string& fromDir, const std::string& pattern, const std::string& toDir,
                       int* copied = nullptr);

} // namespace setup
