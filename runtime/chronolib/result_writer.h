// The steps of ProfAppendResults that online control's write shares.
#pragma once

#include "platform/named_mutex.h"

#include <cstdint>

namespace chrono {

// Waits for the viewer's result-file interlock, at most 5 s; held until interlock is released.
void WaitForInterlock(platform::NamedMutex& interlock);

// Appends one run (unless post-mortem mode), resets the statistics and, when final, makes the
// backup copies. The caller keeps the measuring threads out of the tables. Returns the run's
// number when its lines were appended, 0 when no routine had been called (the run number is used
// up all the same), -1 when the files could not be written.
int32_t AppendRunAndReset(bool final);

} // namespace chrono
