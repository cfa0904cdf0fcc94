// The serving thread of the control socket and the hand-over of its commands to the online
// window.
#pragma once

#include "chronolib/exports.h"

#include <string>

namespace steuer {

using ControlFunction = int32_t (*)(int32_t);
using StateFunction = void (*)(ProfControlState*);

// Opens the socket and starts the thread; false with the reason in error.
bool StartServing(ControlFunction control, StateFunction state, std::string& error);
// Ends the thread and removes the socket (only in the process that started it: a forked child
// leaves its parent's socket alone).
void StopServing();

// The window's side of the hand-over.
void SetWindowOpen(bool open);
int TakePendingCommand();
void FinishCommand(int result);

// The answer to "status".
std::string StatusText(const ProfControlState& state, long pid, const std::string& program, bool windowOpen);

} // namespace steuer
