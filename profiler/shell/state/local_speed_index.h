// The local speed index at the profiler's start-up: the speed-index tool beside the program is
// started with "AUTO" and writes LOCALINDEX to the registry store, which the viewer's emulation
// divides by.
#pragma once

#include <string>

namespace shell {

// Sets LOCALINDEX to "0", starts programDir + "/taktmess AUTO" and waits in 50 ms steps until
// LOCALINDEX reads non-zero. False when the tool cannot be started or has written nothing 5000
// ms after its start; the main window then tells the user that emulation is not possible and
// unchecks it. Blocks for the tool's measurement (about half a second on a quiet computer).
bool MeasureLocalSpeedIndex(const std::string& programDir, int timeoutMs = 5000);

} // namespace shell
