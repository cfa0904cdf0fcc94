// The exported interface of libchronolib.so and Chronolib.dll, C linkage, names as the interface
// unit binds them.
// Arguments and results use the platform's C calling convention.
#pragma once

#include <cstdint>

#if defined(CHRONOLIB_BUILDING) && defined(_WIN32)
#define CHRONOLIB_API extern "C" __declspec(dllexport)
#elif defined(CHRONOLIB_BUILDING)
#define CHRONOLIB_API extern "C" __attribute__((visibility("default")))
#else
#define CHRONOLIB_API extern "C"
#endif

// Measuring path.
CHRONOLIB_API int64_t ProfStop(void);
CHRONOLIB_API void ProfEnter(void* identity, uint32_t stampAndRoutine);
CHRONOLIB_API void ProfExit(uint32_t routine);
CHRONOLIB_API void StopCounting(void);
CHRONOLIB_API void ContinueCounting(void);

// Activation.
CHRONOLIB_API void ProfActivate(void);
CHRONOLIB_API void ProfDeActivate(void);
CHRONOLIB_API bool ProfIstAktiv(void);

// Post-mortem mode.
CHRONOLIB_API void PomoEnter(uint32_t routine);
CHRONOLIB_API void PomoExit(uint32_t routine);
CHRONOLIB_API void PomoExceStr(const char* text);

// Results.
CHRONOLIB_API void ProfAppendResults(bool final);
CHRONOLIB_API void ProfResultatLoeschen(void);
CHRONOLIB_API void ProfSetComment(const char* text);

// Lifecycle.
CHRONOLIB_API bool ProfGlobalInit1(void);
CHRONOLIB_API void ProfGlobalInit2(void);
CHRONOLIB_API void ProfUnInitTimer(void);
CHRONOLIB_API int32_t ProfIsInitialised(void);
CHRONOLIB_API int32_t ProfMustBeUnInitialised(void);

// Time base and corrections.
CHRONOLIB_API int64_t GetMHZ(void);
CHRONOLIB_API void ProfSetStartKorrEnter(int32_t value);
CHRONOLIB_API void ProfSetStopKorrEnter(int32_t value);
CHRONOLIB_API void ProfSetStartKorrExit(int32_t value);
CHRONOLIB_API void ProfSetStopKorrExit(int32_t value);
CHRONOLIB_API void ProfSetThreadKorr(int32_t entryValue, int32_t exitValue);
// What the calibration's corrections are worth: the uncertainty of one call's corrected time,
// cycles (written with every run; absent from older interface units, which leave it 0).
CHRONOLIB_API void ProfSetKorrSpread(int32_t cyclesPerCall);
CHRONOLIB_API void ProfSetStopContinueTime(int32_t stopValue, int32_t continueValue);
CHRONOLIB_API int64_t ProfGetStopAct(void);
CHRONOLIB_API int64_t ProfGetEntryTime(int32_t depth);
CHRONOLIB_API int64_t ProfGetSingleRuntime(uint32_t routine);
CHRONOLIB_API void ProfResetSingleRuntime(uint32_t routine);
CHRONOLIB_API void ProfOpenCalcQPCTime(void);
CHRONOLIB_API void ProfCloseCalcQPCTime(void);

// Online control: commands from a thread of their own while the program measures (Steuerlib).
enum ProfControlCommand : int32_t {
    kProfControlStart = 1,
    kProfControlStop = 2,
    kProfControlWrite = 3, // a new run, as ProfAppendResults(false)
    kProfControlClear = 4,
};
struct ProfControlState {
    int32_t active;         // measurement on
    int32_t multiThread;    // thread slots and the lock in use
    int32_t threads;        // threads measured in the current run
    int32_t runsWritten;    // runs appended to the result files so far
    int64_t calls;          // calls counted in the current run
    const char* resultBase; // the result files' path without extension
};
// 1 when done, 0 when the runtime does not measure (not initialised, post-mortem mode), -1 for
// an unknown command or a write that failed. A write that appended run N returns
// kProfControlNothingWritten + N; kProfControlNothingWritten alone when no routine had been
// called since the last run (nothing appended; the run number is used up as by
// ProfAppendResults).
constexpr int32_t kProfControlNothingWritten = 1;
CHRONOLIB_API int32_t ProfControl(int32_t command);
CHRONOLIB_API void ProfGetControlState(ProfControlState* state);
