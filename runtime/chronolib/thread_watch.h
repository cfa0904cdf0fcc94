// After measurement was switched off, another thread may still be inside an entry or exit that
// began before. This waits until none can be: each thread has run another tenth of a millisecond
// since (an entry or exit takes well under a microsecond) or is found outside them. Gives up after
// two seconds.
#pragma once

namespace chrono {

void WaitUntilOtherThreadsAreOutside();

} // namespace chrono
