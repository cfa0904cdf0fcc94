// Steuerlib: online control of a running testee. It serves the program's control socket
// (`profiler control`) on a thread of its own and is the online window's way to the runtime:
// both end in the runtime's control export, and while the window is open the socket's commands
// are handed to the window, which carries them out on the program's main thread as its buttons
// do.
#pragma once

#include <cstdint>

#if defined(STEUERLIB_BUILDING) && defined(_WIN32)
#define STEUERLIB_API extern "C" __declspec(dllexport)
#elif defined(STEUERLIB_BUILDING)
#define STEUERLIB_API extern "C" __attribute__((visibility("default")))
#else
#define STEUERLIB_API extern "C"
#endif

// Starts serving the control socket for the runtime loaded as chronolibHandle (the handle its
// loader returned). 1 when served; 0 with a line on stderr when not (no safe directory, ...).
STEUERLIB_API int32_t SteuerStart(void* chronolibHandle);
// Ends serving and removes the socket; before the runtime writes its final results.
STEUERLIB_API void SteuerStop(void);

// The online window opens and closes around the program's main loop; returns the number of
// open online operations.
STEUERLIB_API int32_t SteuerOpen(void);
STEUERLIB_API int32_t SteuerClose(void);
// Carries out a command (1 start, 2 stop, 3 write, 4 clear) on the calling thread: 1 done, 0 the
// runtime does not measure, -1 unknown command or no runtime.
STEUERLIB_API int32_t SteuerCommand(int32_t command);
// The online window's settings from profile.ini beside the program.
struct SteuerWindowSettings {
    int32_t x; // -1: not placed yet
    int32_t y;
    int32_t onTop;
    int32_t wanted; // the activation choice names the window
};
STEUERLIB_API void SteuerGetWindowSettings(SteuerWindowSettings* settings);
STEUERLIB_API void SteuerSaveWindowPosition(int32_t x, int32_t y);
// The window's text (UTF-8) for a key (Caption, Start, Stop, Write, Clear, On, Off) in the
// language of profile.ini.
STEUERLIB_API const char* SteuerText(const char* key);
// For the open window, polled on its thread: the command a control request waits with (taken
// by this call), 0 when none.
STEUERLIB_API int32_t SteuerPendingCommand(void);
// The window's result of the command it took.
STEUERLIB_API void SteuerCommandDone(int32_t result);
