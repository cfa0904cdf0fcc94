// Texts of counts, times and percentages. The runtime writes every time in CPU cycles; these
// functions turn them into the texts that every table, the call graph and the exports show.
#pragma once

#include <cstdint>
#include <string>

namespace viewer {

enum TimeUnitMode : uint8_t { kUnitsAuto = 0, kUnitsUs = 1, kUnitsMs = 2, kUnitsS = 3 };

struct ValueFormat {
    bool CyclesMode = false;
    uint8_t TimeUnitMode = kUnitsAuto;
    double ClockMHz = 1.0; // cycles per microsecond
    bool German = false;   // "." for thousands and "," for decimals
};

// Whole number (rounded) with thousands separators: 1234567 -> "1,234,567".
std::string FormatCount(double x, const ValueFormat& f);
// A cycle count as time text (or as count in cycles mode): "472.472 µs", "2.500  s ".
std::string FormatTime(double cycles, const ValueFormat& f);
// Exactly two decimals, optionally right-aligned in `width`; "," as decimal point in German.
std::string FormatTwoDecimals(double x, const ValueFormat& f, int width = 0);
// A "12.34" text of a result file with its decimal point as the number format wants it.
std::string LocalisePointText(const std::string& text, const ValueFormat& f);

// True when the language name selects the German number format.
bool IsGermanNumberFormat(const std::string& languageName);

} // namespace viewer
