#include "viewer/value_format.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace viewer {

namespace {

// Like "%*.*f" (the same rounding of the exact binary value), without the cost of printf.
std::string Fixed(double x, int decimals, int width = 0)
{
    // Fast path: scale to a whole number of the last decimal. Below 4e8 the scaling errs by less
    // than 1e-7, so away from a half it rounds as the exact decimal expansion does; near a half,
    // and for larger values, the general conversion decides.
    static const double kScale[] = {1, 10, 100, 1000};
    if (decimals >= 0 && decimals <= 3 && std::fabs(x * kScale[decimals]) < (decimals == 0 ? 1e15 : 4e8)) {
        const double scaled = x * kScale[decimals];
        const double whole = std::nearbyint(scaled);
        if (std::fabs(std::fabs(scaled - std::floor(scaled)) - 0.5) > 1e-6) {
            // Digits from the right into a buffer, the decimal point after `decimals` of them.
            char buf[48];
            char* const last = buf + sizeof buf;
            char* p = last;
            uint64_t v = uint64_t(std::fabs(whole));
            int n = 0;
            do {
                if (n == decimals && decimals > 0)
                    *--p = '.';
                *--p = char('0' + v % 10);
                v /= 10;
                ++n;
            } while (v != 0 || n <= decimals);
            if (std::signbit(x))
                *--p = '-';
            while (last - p < width && p > buf)
                *--p = ' ';
            return std::string(p, last);
        }
    }
    char buf[400];
    const auto res = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed, decimals);
    std::string text(buf, res.ec == std::errc() ? res.ptr : buf);
    if (int(text.size()) < width)
        text.insert(0, size_t(width) - text.size(), ' ');
    return text;
}

// "1234.567" -> "1234,567": every character but the last four, then "," and the last three.
std::string GermanDecimal(const std::string& text, int decimals)
{
    const size_t tail = size_t(decimals) + 1;
    if (text.size() < tail || text[text.size() - tail] != '.')
        return text;
    return text.substr(0, text.size() - tail) + "," + text.substr(text.size() - decimals);
}

} // namespace

std::string FormatCount(double x, const ValueFormat& f)
{
    const char sep = f.German ? '.' : ',';
    std::string digits = Fixed(std::nearbyint(x), 0);
    std::string sign;
    if (!digits.empty() && digits[0] == '-') {
        sign = "-";
        digits.erase(0, 1);
    }
    // A separator before every group of three digits, counted from the right.
    std::string out = sign;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += sep;
        out += digits[i];
    }
    return out;
}

std::string FormatTime(double cycles, const ValueFormat& f)
{
    if (f.CyclesMode)
        return FormatCount(cycles, f);
    const double t = cycles / f.ClockMHz;
    double value = t;
    const char* suffix = "";
    const bool fixedUnits = f.TimeUnitMode >= kUnitsUs && f.TimeUnitMode <= kUnitsS;
    switch (f.TimeUnitMode) {
    case kUnitsAuto:
        if (t < 1000) {
            suffix = " \xC2\xB5s";
        } else if (t < 1000000) {
            value = t / 1000;
            suffix = " ms";
        } else {
            const double s = t / 1000000;
            if (s < 60) {
                value = s;
                suffix = "  s ";
            } else {
                const double m = s / 60;
                suffix = "  m ";
                value = m;
                if (m > 60) {
                    value = m / 60;
                    suffix = "  h ";
                }
            }
        }
        break;
    case kUnitsUs: suffix = " \xC2\xB5s"; break;
    case kUnitsMs:
        value = t / 1000;
        suffix = " ms";
        break;
    case kUnitsS:
        value = t / 1000000;
        suffix = " s";
        break;
    default: break;
    }
    std::string text = Fixed(value, 3);
    if (fixedUnits && text.size() >= 4) {
        const std::string decimals = text.substr(text.size() - 4);
        text = FormatCount(std::strtod(text.substr(0, text.size() - 4).c_str(), nullptr), f) + decimals;
    }
    if (f.German)
        text = GermanDecimal(text, 3);
    text += suffix;
    return text;
}

std::string FormatTwoDecimals(double x, const ValueFormat& f, int width)
{
    std::string text = Fixed(x, 2, width);
    return f.German ? GermanDecimal(text, 2) : text;
}

std::string LocalisePointText(const std::string& text, const ValueFormat& f)
{
    return f.German ? GermanDecimal(text, 2) : text;
}

bool IsGermanNumberFormat(const std::string& languageName)
{
    std::string up;
    for (char c : languageName)
        up += (c >= 'a' && c <= 'z') ? char(c - 32) : c;
    return up == "DEUTSCH";
}

} // namespace viewer
