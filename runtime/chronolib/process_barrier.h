// Every thread of the process passes a full memory barrier before BarrierOnAllThreads returns,
// so that a plain store another thread made before it is visible to the caller, and that thread's
// loads after it see the caller's stores made before it. The platform's own call (membarrier on
// Linux, FlushProcessWriteBuffers on Windows).
#pragma once

namespace chrono {

void BarrierOnAllThreads();

} // namespace chrono
