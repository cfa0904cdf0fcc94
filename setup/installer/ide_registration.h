// Registration with the Delphi IDEs in the registry store: the link-package file copied into
// each IDE's bin directory, the Tools-menu entry (Transfer key, named or numbered layout) and the
// link package's entry under "Known IDE Packages" / "Known IDE Assemblies"; and their removal.
#pragma once

#include <string>
#include <vector>

#include "installer/setup_ide_table.h"
#include "installer/setup_run.h"

namespace setup {

// The registration pass over the checked IDE numbers in table order. Failures are logged, set
// the error flag and ask for their forms; after the first failure later IDEs still get their
// link-package file but no Tools-menu entry and no package registration.
void RegisterIdes(SetupRun& run, const std::vector<int>& checkedNumbers, bool toolsMenu);

// The Tools-menu entry of one IDE (true on success or when the IDE is not installed properly).
bool AddToolsEntry(SetupRun& run, const SetupIde& ide);

// Removal records: the Tools-menu entry of IDE number N together with its link-package file
// (found again under the IDE's root); a registry value; the profiler's settings key.
void RemoveToolsEntry(SetupRun& run, int ideNumber);
// Only a value that setup writes (IsSetupRegistryValue) is deleted: false, nothing deleted, for
// any other value a "+" record names.
bool RemoveRegistryValue(SetupRun& run, const std::string& key, const std::string& valueName);
void RemoveProfilerSettings(SetupRun& run);

// True for the values setup writes in an IDE's keys: its link package's entry in the list of IDE
// packages or assemblies (value name: any directory + the row's link-package file) and the values
// of its own Tools-menu key "Transfer\Tempograf". Keys and names compare without case, as the
// registry does.
bool IsSetupRegistryValue(const std::string& key, const std::string& valueName);

// "$SAVEALL $EXENAME /D7" (numbered layout below Delphi 2006) or "$SAVEALL $PROJECT /D7".
std::string ToolsParams(int ideNumber, bool numberedLayout);

} // namespace setup
