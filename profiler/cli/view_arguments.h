// The options "profiler view" and "profiler report" share: how times are shown, which methods are
// left out, the history compared with and the language.
#pragma once

#include "cli/args/argument_reader.h"

#include <string>

struct ViewArguments {
    bool cycles = false;     // --cycles
    std::string units;       // --units: "", auto, us, ms, s
    double excludeBelow = 0; // --exclude-below, microseconds
    std::string compare;     // --compare HISTORY.hst
    std::string language;    // --language NAME
};

// Takes the reader's current argument when it is one of those options; a missing or wrong value
// is recorded in the reader. False for any other argument.
bool TakeViewOption(cli::ArgumentReader& reader, ViewArguments& view);

// The usage error of options that exclude each other, or "".
std::string ViewArgumentsConflict(const ViewArguments& view);
