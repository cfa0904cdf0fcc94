// Steuerlib: online control of a running testee. On this platform there is no control window;
// the library only keeps the state the interface unit reports, so that a testee built for
// online operation runs unchanged.
#pragma once

#include <cstdint>

#if defined(STEUERLIB_BUILDING)
#define STEUERLIB_API extern "C" __attribute__((visibility("default")))
#else
#define STEUERLIB_API extern "C"
#endif

// Called around the program's main loop; returns the number of open online operations.
STEUERLIB_API int32_t SteuerOpen(void);
STEUERLIB_API int32_t SteuerClose(void);
