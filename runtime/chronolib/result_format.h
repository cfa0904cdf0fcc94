// Text forms of the result files: the split of a routine name into unit, class and method,
// rounded values and percentages, and the backup-copy prefix.
#pragma once

#include <string>
#include <string_view>

namespace chrono {

struct NameParts {
    std::string unit;
    std::string className;
    std::string method;
};

// "Unit-TFoo.Bar" gives Unit / TFoo / Bar; without "-" the unit is "No Unit"; without "."
// after it the class is "---".
NameParts SplitRoutineName(std::string_view name);
// |value| rounded to a whole number, halves upward.
std::string RoundedText(double value);
// |value| with exactly two decimals, halves upward.
std::string PercentText(double value);
// base + "-" + user + "-" + YYMMDD + "-" + hhmm + "." (the user part left out when empty).
std::string BackupPrefix(const std::string& base, const std::string& user, int year, int month,
                         int day, int hour, int minute);

} // namespace chrono
