// The runtime's messages: one stderr line each ("Tempograf: " + text). Fatal conditions end the
// process with kFatalExitCode right after their message.
#pragma once

#include <string>

namespace chrono {

// Exit code of a process ended by the runtime (fatal message or post-mortem report).
constexpr int kFatalExitCode = 70;

void ShowRuntimeMessage(const std::string& text);
[[noreturn]] void FatalMessage(const std::string& text) __attribute__((cold));
// Releases the runtime lock first when the caller holds it (multi-thread mode).
[[noreturn]] void FatalMessageUnlocking(const char* text) __attribute__((cold, noinline));

} // namespace chrono
