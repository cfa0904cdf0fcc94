#include "chronolib/clock_rate.h"

#include "chronolib/state.h"
#include "platform/clock.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace chrono {
namespace {

constexpr int kNominalRates[] = {
    33,   40,   50,   66,   75,   83,   90,   100,  120,  133,  150,  166,  180,  200,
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

double MeasureClockRate()
{
    const uint32_t first = platform::TickCountMs();
    uint32_t t = first;
    while (t == first)
        t = platform::TickCountMs();
    const int64_t c0 = ReadCounter();
    while (int64_t(platform::TickCountMs()) - int64_t(t) <= 1000) {
    }
    const int64_t c1 = ReadCounter();
    const double rate = std::trunc(double(c1 - c0) / 1000.0 / 1000.0);
    return SnapToNominalRate(rate);
}

} // namespace chrono
