/*
 * Turns one request line into its answer and passes commands between the serving thread and the
 * online window. AnswerRequest answers status from the runtime's state and sends the other
 * commands through Execute. Execute leaves a command in g_handoff, where the window polls with
 * TakePendingCommand and reports with FinishCommand, or else calls the control function itself.
 * The mutex in g_handoff guards its fields, and one condition variable signals both steps, taken
 * and done. There is a single slot, so requests have to come one at a time.
 */
#include "steuerlib/control_requests.h"

#include "formats/result_files.h"
#include "platform/control_socket.h"
#include "platform/file_system.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace steuer {
namespace {

// Indexed by command code. The empty entry only fills index 0, which AnswerRequest rejects as
// unknown before it gets here.
const char* const kDone[] = {"", "measurement started", "measurement stopped", "results written", "statistics cleared"};

// Hand-over to the window: the serving thread leaves a command, the window's timer takes it and
// reports the result.
struct Handoff {
    std::mutex mutex;
    std::condition_variable changed;
    bool windowOpen = false;
    // 0 means that no command waits, so 0 can't serve as a command code.
    int pending = 0;
    bool taken = false;
    bool done = false;
    int result = 0;
};
Handoff g_handoff;

// A command goes to the open window, which runs it on the program's main thread; a window that
// does not take it within three seconds (a main thread busy in the program) leaves it to this
// thread. Returns the result and whether the window ran it.
int Execute(int command, ControlFunction control, bool& byWindow)
{
    byWindow = false;
    {
        std::unique_lock<std::mutex> lock(g_handoff.mutex);
        if (g_handoff.windowOpen) {
            g_handoff.pending = command;
            g_handoff.taken = false;
            g_handoff.done = false;
            // Both waits count from this moment: a window that takes the command after 2 seconds
            // has 58 left to finish it.
            const auto now = std::chrono::steady_clock::now();
            g_handoff.changed.wait_until(lock, now + std::chrono::seconds(3), [] { return g_handoff.taken; });
            if (g_handoff.taken) {
                g_handoff.changed.wait_until(lock, now + std::chrono::seconds(60), [] { return g_handoff.done; });
                byWindow = true;
                g_handoff.taken = false;
                return g_handoff.done ? g_handoff.result : 0;
            }
            // Withdraws the command while the lock is still held. Otherwise the window could take
            // it later and run it a second time, after this thread has done so.
            g_handoff.pending = 0;
        }
    }
    // Runs with the mutex released, so a long command doesn't block the window's calls into the
    // hand-over.
    return control(command);
}

} // namespace

std::string AnswerRequest(const std::string& request, ControlFunction control, StateFunction state, long pid,
                          const std::string& program)
{
    std::string line = request;
    // Clients may end lines with CR LF or trailing blanks: "status \r" becomes "status" before the
    // lookup.
    while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
        line.pop_back();
    const int command = platform::ControlCommandCode(line);
    if (command == 0)
        return "ERROR unknown command: " + line + "\n";
    if (command == platform::kControlStatus) {
        ProfControlState current{};
        state(&current);
        bool windowOpen;
        {
            std::lock_guard<std::mutex> lock(g_handoff.mutex);
            windowOpen = g_handoff.windowOpen;
        }
        return "OK\n" + StatusText(current, pid, program, windowOpen);
    }
    bool byWindow = false;
    const int result = Execute(command, control, byWindow);
    // A write's result also carries its run number, counted up from kProfControlNothingWritten: a
    // result 3 above that constant is reported as "run 3".
    if (result >= 1) {
        std::string done = kDone[command];
        // A write names the run it appended itself: a later one may have followed already.
        if (command == kProfControlWrite && result == kProfControlNothingWritten)
            done = "nothing to write (no call measured since the last run)";
        else if (command == kProfControlWrite)
            done += " (run " + std::to_string(result - kProfControlNothingWritten) + ")";
        return "OK " + done + (byWindow ? ", by the online window\n" : "\n");
    } else if (result == 0)
        return "ERROR the program does not measure (post-mortem mode, or the runtime has ended)\n";
    else
        return "ERROR command not carried out\n";
}

void SetWindowOpen(bool open)
{
    std::lock_guard<std::mutex> lock(g_handoff.mutex);
    g_handoff.windowOpen = open;
}

int TakePendingCommand()
{
    std::lock_guard<std::mutex> lock(g_handoff.mutex);
    const int command = g_handoff.pending;
    // Clearing the slot and setting taken under one lock hands each command out once, and moves
    // Execute from its short wait to the wait for the result.
    if (command != 0) {
        g_handoff.pending = 0;
        g_handoff.taken = true;
        g_handoff.changed.notify_all();
    }
    return command;
}

void FinishCommand(int result)
{
    std::lock_guard<std::mutex> lock(g_handoff.mutex);
    g_handoff.result = result;
    g_handoff.done = true;
    g_handoff.changed.notify_all();
}

std::string StatusText(const ProfControlState& state, long pid, const std::string& program, bool windowOpen)
{
    std::string text;
    text += "program: " + program + " (process " + std::to_string(pid) + ")\n";
    text += std::string("measurement: ") + (state.active ? "active" : "inactive") + "\n";
    text += "threads: " + std::to_string(state.threads) +
            (state.multiThread ? " (multi-thread mode)\n" : " (single-thread mode)\n");
    text += "calls so far: " + std::to_string(state.calls) + "\n";
    text += "runs written: " + std::to_string(state.runsWritten) + "\n";
    std::string files;
    // A null base counts as empty, and an empty base skips the file checks; otherwise bare
    // extensions would be looked up in the current directory.
    const std::string base = state.resultBase ? state.resultBase : "";
    for (const char* ext : formats::kResultSetExtensions) {
        if (!base.empty() && platform::FileExists(base + ext))
            files += (files.empty() ? "" : ", ") + base + ext;
    }
    text += "result files: " + (files.empty() ? std::string("none yet") : files) + "\n";
    text += std::string("online window: ") + (windowOpen ? "open" : "none") + "\n";
    return text;
}

} // namespace steuer
