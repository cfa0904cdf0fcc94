#include "shell/state/local_speed_index.h"

#include "platform/clock.h"
#include "platform/program_start.h"
#include "common/settings.h"

namespace shell {

namespace {

constexpr int kStepMs = 50;

// Waits while LOCALINDEX reads non-zero (`nonZero` false) or until it does; false on timeout.
bool WaitForIndex(bool nonZero, int timeoutMs)
{
    const uint64_t start = platform::MonotonicMs();
    while ((common::ReadRegInt("LOCALINDEX", 0) != 0) != nonZero) {
        if (platform::MonotonicMs() - start > uint64_t(timeoutMs))
            return false;
        platform::SleepMs(kStepMs);
    }
    return true;
}

} // namespace

bool MeasureLocalSpeedIndex(const std::string& programDir, int timeoutMs)
{
    // The store may be unwritable: do not wait for ever for the "0" to show.
    if (!common::WriteRegString("LOCALINDEX", "0") || !WaitForIndex(false, timeoutMs))
        return false;
    std::string error;
    if (!platform::StartDetached({programDir + "/taktmess", "AUTO"}, error))
        return false;
    return WaitForIndex(true, timeoutMs);
}

} // namespace shell
