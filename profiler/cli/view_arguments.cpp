/*
 * Matches the reader's current argument against the shared options in turn and stores an accepted
 * value; clashing options are tested separately, since that needs both values.
 */
#include "cli/view_arguments.h"

#include <cstdlib>
#include <optional>
#include <vector>

bool TakeViewOption(cli::ArgumentReader& r, ViewArguments& v)
{
    if (r.Flag("cycles")) {
        v.cycles = true;
    } else if (r.Valued("units")) {
        const char* const wrong = "--units takes auto, us, ms or s";
        // Without a valid word the field keeps its earlier value, yet the result is still true,
        // because the option was recognised.
        if (const std::optional<std::string> units = r.Choice({"auto", "us", "ms", "s"}, wrong, wrong))
            v.units = *units;
    } else if (r.Valued("exclude-below")) {
        const char* const wrong = "--exclude-below takes 1, 10, 100 or 1000";
        // Only the listed words reach atof, so "100" becomes 100.0.
        if (const std::optional<std::string> below = r.Choice({"1", "10", "100", "1000"}, wrong, wrong))
            v.excludeBelow = std::atof(below->c_str());
    } else if (r.Valued("compare")) {
        if (const std::optional<std::string> file = r.Value("--compare needs a history file"))
            v.compare = *file;
    } else if (r.Valued("language")) {
        if (const std::optional<std::string> name = r.Value("--language needs a name"))
            v.language = *name;
    } else {
        return false;
    }
    return true;
}

std::string ViewArgumentsConflict(const ViewArguments& v)
{
    // Even "--units auto" counts here, as only an empty string means unset.
    return v.cycles && !v.units.empty() ? "--cycles and --units exclude each other" : "";
}
