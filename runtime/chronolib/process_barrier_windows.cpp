#include "chronolib/process_barrier.h"

#include <windows.h>

namespace chrono {

void BarrierOnAllThreads()
{
    // Interrupts every processor that runs one of the process's threads, as membarrier does.
    ::FlushProcessWriteBuffers();
}

} // namespace chrono
