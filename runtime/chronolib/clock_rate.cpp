#include "chronolib/clock_rate.h"

#include "chronolib/state.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace chrono {
namespace {

constexpr int kNominalRates[] = {33,   40,   50,   66,   75,   83,   90,   100,  120,  133,  150,  166,  180,  200,
                                 233,  266,  300,  333,  350,  366,  400,  433,  450,  466,  500,  533,  550,  566,
                                 600,  650,  700,  750,  800,  900,  1000, 1100, 1200, 1300, 1400, 1500, 1600, 1700,
                                 1800, 1900, 2100, 2200, 2300, 2400, 2500, 2600, 2700, 2800, 2900, 3000};

} // namespace

double SnapToNominalRate(double measuredMHz)
{
    for (int nominal : kNominalRates) {
        if (std::fabs(nominal - measuredMHz) < 3.0)
            return nominal;
    }
    return measuredMHz;
}

namespace {

struct ClockPair {
    int64_t cycles;
    int64_t nanoseconds;
};

// A counter value and the nanosecond clock at the same moment: of a few tries, the one whose
// two clock reads lay closest together, so that a preemption between the reads cannot shift it.
ClockPair ReadClockPair()
{
    ClockPair best{0, 0};
    int64_t narrowest = INT64_MAX;
    for (int i = 0; i < 8; ++i) {
        const int64_t before = ReferenceNanoseconds();
        const int64_t cycles = ReadCounter();
        const int64_t after = ReferenceNanoseconds();
        if (after - before < narrowest) {
            narrowest = after - before;
            best = ClockPair{cycles, before + (after - before) / 2};
        }
    }
    return best;
}

constexpr int64_t kWindowNanoseconds = int64_t(10) * 1000 * 1000;

} // namespace

double MeasureClockRate()
{
    // Against the system's reference clock, whose readings are exact to well under a
    // microsecond: 10 ms give the rate to about a thousandth of a MHz (repeated windows agree
    // that closely), where the millisecond tick needed a whole second, time that every measured
    // program waited at its start.
    const ClockPair first = ReadClockPair();
    while (ReferenceNanoseconds() - first.nanoseconds < kWindowNanoseconds) {
    }
    const ClockPair last = ReadClockPair();
    const double cyclesPerMicrosecond = double(last.cycles - first.cycles) * 1000.0 /
                                        double(last.nanoseconds - first.nanoseconds);
    return SnapToNominalRate(std::trunc(cyclesPerMicrosecond));
}

} // namespace chrono
