#define STEUERLIB_BUILDING
#include "steuerlib/online_control.h"

#include <atomic>

namespace {
std::atomic<int32_t> g_open{0};
}

STEUERLIB_API int32_t SteuerOpen(void)
{
    return ++g_open;
}

STEUERLIB_API int32_t SteuerClose(void)
{
    int32_t now = g_open.load();
    while (now > 0 && !g_open.compare_exchange_weak(now, now - 1)) {
    }
    return now > 0 ? now - 1 : 0;
}
