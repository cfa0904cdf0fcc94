// Programs that have to be ended before setup copies anything: the profiler (it would go on
// with the program and settings it started with) and a Lazarus IDE (it writes its environment
// options when it ends, which drops a tool entered meanwhile).
#pragma once

namespace setup {

struct RunningPrograms {
    bool profiler = false;
    bool lazarus = false;
    bool Any() const { return profiler || lazarus; }
};

// The current user's running profiler (it holds its single-instance mutex) and Lazarus IDE (one
// running with the same home directory, so using the configuration setup registers with).
RunningPrograms FindRunningPrograms();

} // namespace setup
