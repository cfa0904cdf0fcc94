#include "chronolib/run_quality.h"

#include "chronolib/messages.h"
#include "chronolib/out_file.h"
#include "chronolib/state.h"

#include "platform/cpu_wait.h"

#include <cstdio>

namespace chrono {
namespace {

// The threads whose waits count; a thread that has ended keeps the wait last read. Threads
// beyond the table are not counted (the runtime measures at most 32 at a time).
struct ThreadWait {
    uint32_t id;
    int64_t base; // the wait read when the current run started (or the thread was noted)
    int64_t last; // the wait last read
};
constexpr int kWaitThreads = 256;
ThreadWait g_waits[kWaitThreads];
int g_waitCount = 0;
int64_t g_runStartNs = 0;
__thread bool t_waitNoted __attribute__((tls_model("initial-exec")));

} // namespace

void NoteMeasuredThread()
{
    if (t_waitNoted)
        return;
    t_waitNoted = true;
    int64_t wait = 0;
    if (g_waitCount >= kWaitThreads || !platform::CurrentThreadCpuWaitNs(wait))
        return;
    g_waits[g_waitCount++] = ThreadWait{CurrentThread(), wait, wait};
}

void StartRunQuality()
{
    for (int i = 0; i < g_waitCount; ++i) {
        ThreadWait& w = g_waits[i];
        int64_t now;
        if (platform::ThreadCpuWaitNs(w.id, now))
            w.last = now;
        w.base = w.last;
    }
    g_runStartNs = platform::MonotonicNs();
}

formats::RunQuality TakeRunQuality(uint32_t run, int64_t calls)
{
    formats::RunQuality q;
    q.run = run;
    q.calls = calls;
    q.correctionPerCall = g_corrections.PerCall();
    q.spreadPerCall = g_corrections.spreadPerCall;
    for (int i = 0; i < g_waitCount; ++i) {
        ThreadWait& w = g_waits[i];
        int64_t now;
        if (platform::ThreadCpuWaitNs(w.id, now))
            w.last = now;
        const int64_t waited = w.last > w.base ? w.last - w.base : 0;
        q.waitNs += waited;
        if (waited > q.waitMaxNs)
            q.waitMaxNs = waited;
    }
    q.threads = g_waitCount;
    const int64_t now = platform::MonotonicNs();
    q.wallNs = g_runStartNs > 0 && now > g_runStartNs ? now - g_runStartNs : 0;
    q.waitKnown = g_waitCount > 0; // none where the system keeps no waits
    StartRunQuality();
    return q;
}

bool AppendRunQuality(const std::string& path, const formats::RunQuality& q)
{
    OutFile txq;
    if (!txq.Open(path, OutFile::Mode::Append)) {
        ShowRuntimeMessage("ERROR writing to result file [" + path + "]: " + txq.Problem());
        return false;
    }
    txq.WriteLine(formats::RunQualityLine(q));
    if (!txq.Close()) {
        ShowRuntimeMessage("ERROR writing to result file [" + path + "]: " + txq.Problem());
        return false;
    }
    return true;
}

std::string WaitWarning(const formats::RunQuality& q)
{
    if (!formats::WaitWarningDue(q))
        return {};
    char line[256];
    std::snprintf(line, sizeof line,
                  "Run %lld: the measured program waited %.1f %% of the run (%.2f s) for a processor while "
                  "other programs ran; its times include that wait",
                  static_cast<long long>(q.run), formats::WaitPercent(q), double(q.waitMaxNs) / 1e9);
    return line;
}

} // namespace chrono
