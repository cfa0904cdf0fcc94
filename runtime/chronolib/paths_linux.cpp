/*
 * Matches the suffix case-sensitively: ".exe" passes and ".EXE" does not.
 */
#include "chronolib/paths_platform.h"

namespace chrono {

bool IsExeSuffix(const std::string& lastFour) { return lastFour == ".exe"; }

} // namespace chrono
