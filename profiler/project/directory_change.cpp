/*
 * Compares two readings of the project options to tell whether an instrumented program may no
 * longer fit its settings, and holds the text of the warning.
 */
#include "project/directory_change.h"

#include "formats/result_files.h"
#include "platform/file_system.h"

namespace project {

const char* const kDirectoryChangeMessage = "The change of this parameter resulted in \r"
                                            "change of directory settings. Executing\r"
                                            "your application now might produce wrong\r"
                                            "measurement results (or even no results).\r"
                                            "\r"
                                            "Please re-instrument and re-build it !!!";

bool DirectorySettingsChanged(const ProjectOptions& before, const ProjectOptions& after)
{
    // Without a list file in the old directory, no difference counts. An empty exeDir would make
    // the path start at the root.
    if (before.exeDir.empty() || !platform::FileExists(before.exeDir + "/" + formats::kProcedureListName))
        return false;
    // The list file is looked for in the new exeDir, not in outputDir.
    const bool outputMoved = before.outputDir != after.outputDir &&
                             !platform::FileExists(after.exeDir + "/" + formats::kProcedureListName);
    return outputMoved || before.userLibraryPath != after.userLibraryPath ||
           before.projectSearchPath != after.projectSearchPath || before.excludeText != after.excludeText;
}

} // namespace project
