/*
 * Checks the number texts that the format functions give for a ValueFormat, which holds the choice
 * of cycles or time, the unit, the clock and the German separators. Fmt packs those four settings,
 * and tables of cases list the exact strings, padding blanks included. The last test runs a fixed
 * pseudo-random series through the functions and compares each text with that of snprintf.
 */
#include "viewer/value_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <vector>

using namespace viewer;

namespace {

// The micro sign as its two UTF-8 bytes, so the expected texts do not depend on the encoding of
// the source.
const std::string kMu = "\xC2\xB5";

// At a clock of 1 MHz a number of cycles equals the same number of microseconds, which many cases
// below rely on.
ValueFormat Fmt(bool cycles, uint8_t units, double mhz, bool german)
{
    ValueFormat f;
    f.CyclesMode = cycles;
    f.TimeUnitMode = units;
    f.ClockMHz = mhz;
    f.German = german;
    return f;
}

TEST(FormatCount, SeparatesThousands)
{
    // A half goes to the even neighbour, so 2.5 gives 2, and a minus sign is not counted as a
    // digit: -123456 gets no comma straight after the sign.
    struct Case {
        double x;
        bool german;
        const char* text;
    } cases[] = {
        {1234567, false, "1,234,567"},
        {999, false, "999"},
        {1234567, true, "1.234.567"},
        {1000, false, "1,000"},
        {0, false, "0"},
        {123456, false, "123,456"},
        {-1234567, false, "-1,234,567"},
        {-123456, false, "-123,456"},
        {2.5, false, "2"},
        {1234.6, false, "1,235"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatCount(c.x, Fmt(false, 0, 1, c.german)), c.text) << c.x;
}

TEST(FormatTime, AutomaticAndFixedUnits)
{
    // Cycles divided by MHz give microseconds: 3,660,000,000,000 at 1000 MHz is 3660 s or 61
    // minutes, shown as 1.017 h. In automatic mode the one-letter units are padded with blanks to
    // both sides, while a fixed unit such as seconds is not.
    struct Case {
        double cycles;
        double mhz;
        uint8_t units;
        bool german;
        std::string text;
    } cases[] = {
        {472.4716, 1, kUnitsAuto, false, "472.472 " + kMu + "s"},
        {2500000, 1, kUnitsAuto, false, "2.500  s "},
        {90000000, 1, kUnitsAuto, false, "1.500  m "},
        {1234567.8, 1, kUnitsMs, false, "1,234.568 ms"},
        {1234567.8, 1, kUnitsMs, true, "1.234,568 ms"},
        {999999, 1000, kUnitsAuto, false, "999.999 " + kMu + "s"},
        {1000000, 1000, kUnitsAuto, false, "1.000 ms"},
        // exactly sixty minutes stays in minutes
        {3600000000000.0, 1000, kUnitsAuto, false, "60.000  m "},
        {3660000000000.0, 1000, kUnitsAuto, false, "1.017  h "},
        {12345, 1000, kUnitsUs, false, "12.345 " + kMu + "s"},
        {5000000000.0, 1000, kUnitsS, false, "5.000 s"},
        {1234567890, 1, kUnitsUs, false, "1,234,567,890.000 " + kMu + "s"},
        {1234.5678, 1, kUnitsAuto, true, "1,235 ms"},
        {1234567.5678, 1, kUnitsAuto, true, "1,235  s "},
        {12, 1, 7, false, "12.000"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatTime(c.cycles, Fmt(false, c.units, c.mhz, c.german)), c.text) << c.cycles;
}

TEST(FormatTime, CyclesModeHasNoSuffix)
{
    // Unit and clock are set but must have no effect in cycles mode; only the separator follows
    // the language.
    EXPECT_EQ(FormatTime(1234, Fmt(true, kUnitsMs, 1000, false)), "1,234");
    EXPECT_EQ(FormatTime(1234, Fmt(true, kUnitsAuto, 1000, true)), "1.234");
}

TEST(FormatTwoDecimals, GermanDecimalComma)
{
    EXPECT_EQ(FormatTwoDecimals(12.345678, Fmt(false, 0, 1, false)), "12.35");
    EXPECT_EQ(FormatTwoDecimals(12.34, Fmt(false, 0, 1, true)), "12,34");
    // The last argument is a minimum width, filled with blanks on the left: 5.00 has four
    // characters and gets one.
    EXPECT_EQ(FormatTwoDecimals(5, Fmt(false, 0, 1, false), 5), " 5.00");
    EXPECT_EQ(LocalisePointText("12.34", Fmt(false, 0, 1, true)), "12,34");
    EXPECT_EQ(LocalisePointText("100.00", Fmt(false, 0, 1, false)), "100.00");
}

TEST(GermanNumberFormat, ChosenByLanguageName)
{
    EXPECT_TRUE(IsGermanNumberFormat("deutsch"));
    EXPECT_TRUE(IsGermanNumberFormat("DEUTSCH"));
    EXPECT_FALSE(IsGermanNumberFormat("ENGLISH"));
    // The whole name must match, not just its beginning.
    EXPECT_FALSE(IsGermanNumberFormat("DEUTSCH2"));
}

} // namespace

namespace {

// The number texts must round exactly as printf does, also where a value lies near a half.
TEST(FormatTwoDecimals, RoundsLikePrintf)
{
    std::vector<double> values = {0.005,        0.015,       0.125,       2.675,          1.005,
                                  0.0,          -0.0,        -0.004,      -2.5,           99.995,
                                  1e11 + 0.125, 399999.9995, 400000.0005, 123456789.4995, 4.0000000000000005e5};
    // A fixed start value makes the series the same on each run, so a failure can be repeated.
    uint64_t state = 12345;
    for (int i = 0; i < 20000; ++i) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        // The top 53 bits over 2^53 give a fraction from 0 up to but not including 1, which a
        // double holds exactly.
        const double mantissa = double(state >> 11) / double(1ull << 53);
        // A remainder of 0 to 17 less 4 gives powers of ten from -4 to 13.
        const int exponent = int((state >> 3) % 18) - 4;
        values.push_back(mantissa * std::pow(10.0, exponent) * ((state & 1) ? -1 : 1));
        // Thousandths plus 0.0005 land next to the rounding point of the third decimal, where a
        // shortcut in the rounding would show.
        values.push_back(std::round(mantissa * 1e6) / 1000.0 + 0.0005);
    }
    ValueFormat f;
    f.ClockMHz = 1;
    f.TimeUnitMode = 7; // no unit suffix: value in microseconds
    for (double v : values) {
        char two[64], three[64];
        std::snprintf(two, sizeof two, "%.2f", v);
        std::snprintf(three, sizeof three, "%.3f", v);
        ASSERT_EQ(FormatTwoDecimals(v, f), two) << v;
        ASSERT_EQ(FormatTime(v, f), three) << v;
    }
}

} // namespace
