#include "chronolib/process_barrier.h"

#include "platform/clock.h"

#include <linux/membarrier.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace chrono {

void BarrierOnAllThreads()
{
    static const bool expedited = ::syscall(SYS_membarrier, MEMBARRIER_CMD_REGISTER_PRIVATE_EXPEDITED, 0, 0) == 0;
    if (expedited && ::syscall(SYS_membarrier, MEMBARRIER_CMD_PRIVATE_EXPEDITED, 0, 0) == 0)
        return;
    if (::syscall(SYS_membarrier, MEMBARRIER_CMD_GLOBAL, 0, 0) == 0)
        return;
    // No membarrier (an old kernel or a filter): a store leaves a processor's store buffer
    // within nanoseconds; a millisecond is ample.
    platform::SleepMs(1);
}

} // namespace chrono
