// What the installation copies from the setup directory. Later deliverables (user guides,
// further language files) add a line here; a pattern that matches nothing is skipped.
#pragma once

#include <string>
#include <vector>

namespace setup {

// Patterns copied into the install directory, in this order.
const std::vector<std::string>& InstallFilePatterns();

// The example project: its files, found in the setup directory's subfolder below, copied into
// the example directory's PROFILE-ME folder.
inline constexpr const char* kExampleSourceFolder = "examples/profile-me";
const std::vector<std::string>& ExampleFilePatterns();

inline constexpr const char* kSetupProgram = "setup";

} // namespace setup
