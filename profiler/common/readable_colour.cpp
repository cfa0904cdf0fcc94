#include "common/readable_colour.h"

#include <algorithm>
#include <cmath>

namespace common {

namespace {

double Linear(uint8_t channel)
{
    const double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

uint8_t Mix(uint8_t from, uint8_t to, double t) { return uint8_t(std::lround(from + (double(to) - double(from)) * t)); }

Rgb MixTowards(Rgb from, Rgb to, double t)
{
    return {Mix(from.R, to.R, t), Mix(from.G, to.G, t), Mix(from.B, to.B, t)};
}

} // namespace

double RelativeLuminance(Rgb c) { return 0.2126 * Linear(c.R) + 0.7152 * Linear(c.G) + 0.0722 * Linear(c.B); }

double ContrastRatio(Rgb a, Rgb b)
{
    const double la = RelativeLuminance(a);
    const double lb = RelativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

Rgb ReadableOn(Rgb wanted, Rgb background, double minRatio)
{
    if (ContrastRatio(wanted, background) >= minRatio)
        return wanted;
    // Towards the end of the scale that stands out more against this background; one of white
    // and black always reaches 4.5:1.
    const Rgb white{255, 255, 255}, black{0, 0, 0};
    const Rgb target = ContrastRatio(white, background) >= ContrastRatio(black, background) ? white : black;
    // The contrast grows with the mix: the least mix that is enough, found by halving.
    double low = 0, high = 1;
    for (int step = 0; step < 20; ++step) {
        const double mid = (low + high) / 2;
        if (ContrastRatio(MixTowards(wanted, target, mid), background) >= minRatio)
            high = mid;
        else
            low = mid;
    }
    // Rounding to whole channels may land just below the ratio: step on until it holds.
    for (double t = high; t < 1; t += 1.0 / 255) {
        const Rgb mixed = MixTowards(wanted, target, t);
        if (ContrastRatio(mixed, background) >= minRatio)
            return mixed;
    }
    return target;
}

} // namespace common
