// A Lazarus configuration directory as Lazarus makes it at its first start: the directory, and an
// environmentoptions.xml copied from the secondary configuration (the distribution's defaults),
// so that setup can enter its tool before Lazarus has ever run.
#pragma once

#include <string>

namespace setup {

// Where Lazarus reads the distribution's default options on Linux.
inline constexpr const char* kLazarusSecondaryConfig = "/etc/lazarus";

// What Lazarus starts a missing environmentoptions.xml with: the secondary configuration's file,
// else an empty set of options.
std::string FirstStartEnvironmentOptions(const std::string& secondaryDir);

// Creates dir (with its missing levels) and its environmentoptions.xml from the secondary
// configuration; an existing file is left alone (false). createdDirectory tells whether dir was
// made.
bool CreateLazarusConfig(const std::string& dir, const std::string& secondaryDir, bool& createdDirectory);

} // namespace setup
