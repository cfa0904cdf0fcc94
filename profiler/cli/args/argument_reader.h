// The command line of a profiler subcommand, read one argument at a time: flags ("--cycles"),
// options with a value ("--units ms" or "--units=ms"), a value from a list, a number, the option
// table's flags with their "--no-" forms, and names (a project, a result file). The first error
// stays and ends the reading; each command keeps its own texts, and UsageError prints them in
// the one form every command uses.
#pragma once

#include "common/option_table.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cli {

// Which arguments are option words rather than names.
enum class OptionWords {
    Dashed,     // begins with '-' and is longer than that: "-" alone is a name
    AnyDash,    // begins with '-', "-" alone too
    DoubleDash, // begins with "--": "-x" is a name
};

class ArgumentReader {
public:
    // argv[0] is the subcommand's name and is not read.
    ArgumentReader(int argc, char** argv, OptionWords words = OptionWords::Dashed);

    // Moves to the next argument. False after the last one and once an error was recorded.
    bool Next();

    const std::string& Arg() const { return arg_; } // the argument as given
    bool Help() const { return arg_ == "--help" || arg_ == "-h"; }
    bool IsOption() const;                // an option word, not a name
    bool IsLong() const { return long_; } // begins with "--"
    // For "--name" and "--name=value": name without the dashes and the value.
    const std::string& Name() const { return name_; }
    bool HasInlineValue() const { return inline_.has_value(); }

    // "--name" exactly (a flag given "=value" is not that flag).
    bool Flag(std::string_view name) const { return long_ && !inline_ && name_ == name; }
    // "--name" or "--name=value": an option that takes a value.
    bool Valued(std::string_view name) const { return long_ && name_ == name; }
    // "--FLAG" or "--no-FLAG" of an option-table flag that one of `runs` reads (common::RunKinds);
    // `on` is false for the "--no-" form. Nullptr for anything else, "=value" included.
    const common::OptionSpec* TableFlag(unsigned runs, bool& on) const;

    // The current option's value: its "=value", else the next argument whatever it looks like
    // (used up). Without one: nothing, and the error `missing` ("--NAME needs a value" when
    // empty) is recorded.
    std::optional<std::string> Value(const std::string& missing = {});
    // A value that must also be non-empty.
    std::optional<std::string> NonEmptyValue(const std::string& missing = {});
    // A value that must be one of words (as written); otherwise `wrong` is recorded.
    std::optional<std::string> Choice(const std::vector<std::string>& words, const std::string& missing,
                                      const std::string& wrong);
    // A whole decimal number from min to max; otherwise `wrong` is recorded.
    std::optional<long> Whole(long min, long max, const std::string& missing, const std::string& wrong);
    // A number (decimal, with fraction or exponent) of at least min; otherwise `wrong`.
    std::optional<double> Number(double min, const std::string& missing, const std::string& wrong);

    // Records an error (the first one stays) and ends the reading.
    void Fail(const std::string& text);
    bool Failed() const { return failed_; }
    const std::string& Error() const { return error_; }

private:
    int argc_;
    char** argv_;
    OptionWords words_;
    int next_ = 1;
    std::string arg_;
    bool long_ = false;
    std::string name_;
    std::optional<std::string> inline_;
    bool failed_ = false;
    std::string error_;
};

// The whole of text as a decimal number from min to max (leading blanks allowed, as strtol).
bool ParseWhole(const std::string& text, long min, long max, long& value);
// The whole of text as a number (as strtod).
bool ParseNumber(const std::string& text, double& value);

// A usage error: "profiler COMMAND: TEXT" (left out when text is empty), then the usage, on
// stderr. Returns the exit code of usage errors, 2.
int UsageError(const std::string& command, const std::string& text, const std::string& usage);
inline constexpr int kUsageExit = 2;

} // namespace cli
