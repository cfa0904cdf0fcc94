// The subcommands' argument reader: flags, values in both spellings, choices, numbers, the option
// table's flags and their "--no-" forms, names, and the first error ending the reading.
#include "cli/args/argument_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using cli::ArgumentReader;
using cli::OptionWords;

namespace {

// A small command over the reader: what it read, one word per argument, or "error: TEXT".
std::string Read(const std::vector<std::string>& args, OptionWords words = OptionWords::Dashed)
{
    std::vector<std::string> storage = {"demo"};
    storage.insert(storage.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& s : storage)
        argv.push_back(s.data());
    ArgumentReader r(int(argv.size()), argv.data(), words);
    std::string out;
    auto put = [&](const std::string& word) { out += (out.empty() ? "" : " ") + word; };
    while (r.Next()) {
        bool on = true;
        if (r.Help()) {
            put("help");
        } else if (r.Flag("cycles")) {
            put("cycles");
        } else if (r.Valued("units")) {
            const char* const wrong = "--units takes auto, us, ms or s";
            if (const auto v = r.Choice({"auto", "us", "ms", "s"}, wrong, wrong))
                put("units=" + *v);
        } else if (r.Valued("passes")) {
            if (const auto n = r.Whole(1, 1000, "--passes needs a number", "--passes must be from 1 to 1000"))
                put("passes=" + std::to_string(*n));
        } else if (r.Valued("limit")) {
            if (const auto n = r.Number(0, "--limit needs a percentage", "--limit takes 0 or more"))
                put("limit=" + std::to_string(*n));
        } else if (r.Valued("name")) {
            if (const auto v = r.Value())
                put("name=" + *v);
        } else if (r.Valued("label")) {
            if (const auto v = r.NonEmptyValue())
                put("label=" + *v);
        } else if (const common::OptionSpec* spec = r.TableFlag(common::kProfileRun, on)) {
            put(std::string(spec->flag) + (on ? "=1" : "=0"));
        } else if (r.IsOption()) {
            r.Fail("unknown option '" + r.Arg() + "'");
        } else {
            put("[" + r.Arg() + "]");
        }
    }
    return r.Failed() ? "error: " + r.Error() : out;
}

TEST(ArgumentReader, ReadsEachKindOfArgument)
{
    const struct {
        std::vector<std::string> args;
        std::string read;
    } cases[] = {
        {{}, ""},
        {{"--help"}, "help"},
        {{"-h"}, "help"},
        {{"--cycles"}, "cycles"},
        // A value as the next argument or after "=".
        {{"--units", "ms"}, "units=ms"},
        {{"--units=ms"}, "units=ms"},
        {{"--name", "a=b"}, "name=a=b"},
        {{"--name=a=b"}, "name=a=b"},
        {{"--name=", "x"}, "name= [x]"},
        {{"--name", "--cycles"}, "name=--cycles"}, // the next argument, whatever it looks like
        {{"--name", ""}, "name="},
        // Whole numbers, decimal only, in their range.
        {{"--passes", "1"}, "passes=1"},
        {{"--passes=1000"}, "passes=1000"},
        {{"--passes", "+7"}, "passes=7"},
        // Numbers with fraction or exponent, from the minimum up.
        {{"--limit", "2.5"}, "limit=2.500000"},
        {{"--limit=1e2"}, "limit=100.000000"},
        {{"--limit", "0"}, "limit=0.000000"},
        // The option table's flags that the run reads, as written (the table says what a flag
        // inverts), and their "--no-" forms.
        {{"--threads"}, "threads=1"},
        {{"--no-threads"}, "threads=0"},
        {{"--no-online-window"}, "online-window=0"},
        {{"--calling-contexts", "--no-call-graph"}, "calling-contexts=1 call-graph=0"},
        // Names; "-" alone is a name.
        {{"a.lpr", "-", "b"}, "[a.lpr] [-] [b]"},
        {{"/D5"}, "[/D5]"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Read(c.args), c.read) << testing::PrintToString(c.args);
}

TEST(ArgumentReader, UsageErrorsAndTheFirstOneStays)
{
    const struct {
        std::vector<std::string> args;
        std::string error;
    } cases[] = {
        {{"--bogus"}, "unknown option '--bogus'"},
        {{"-x"}, "unknown option '-x'"},
        {{"--"}, "unknown option '--'"},
        {{"--help=1"}, "unknown option '--help=1'"},
        {{"--cycles=1"}, "unknown option '--cycles=1'"}, // a flag takes no value
        // A missing value: the command's text, or "--NAME needs a value".
        {{"--units"}, "--units takes auto, us, ms or s"},
        {{"--name"}, "--name needs a value"},
        {{"--label="}, "--label needs a value"},
        {{"--label", ""}, "--label needs a value"},
        // A value outside the list, as written (no other case, nothing empty).
        {{"--units", "hours"}, "--units takes auto, us, ms or s"},
        {{"--units", "MS"}, "--units takes auto, us, ms or s"},
        {{"--units="}, "--units takes auto, us, ms or s"},
        // Whole numbers: out of range, not decimal, not whole, too large for any range.
        {{"--passes"}, "--passes needs a number"},
        {{"--passes", "0"}, "--passes must be from 1 to 1000"},
        {{"--passes", "1001"}, "--passes must be from 1 to 1000"},
        {{"--passes", "0x5"}, "--passes must be from 1 to 1000"},
        {{"--passes", "5.0"}, "--passes must be from 1 to 1000"},
        {{"--passes", "5x"}, "--passes must be from 1 to 1000"},
        {{"--passes", ""}, "--passes must be from 1 to 1000"},
        {{"--passes", "99999999999999999999999"}, "--passes must be from 1 to 1000"},
        // Numbers: below the minimum, not a number at all.
        {{"--limit", "-0.5"}, "--limit takes 0 or more"},
        {{"--limit", "nan"}, "--limit takes 0 or more"},
        {{"--limit", "5%"}, "--limit takes 0 or more"},
        {{"--limit="}, "--limit takes 0 or more"},
        // Table flags: not read by this run, with a value, unknown.
        {{"--trace"}, "unknown option '--trace'"},
        {{"--delete-results"}, "unknown option '--delete-results'"},
        {{"--threads=1"}, "unknown option '--threads=1'"},
        {{"--no-such"}, "unknown option '--no-such'"},
        {{"--no-"}, "unknown option '--no-'"},
        // The first error stays and nothing after it is read.
        {{"--bogus", "--units"}, "unknown option '--bogus'"},
        {{"--units", "hours", "--help"}, "--units takes auto, us, ms or s"},
        {{"a", "--passes", "0", "--other"}, "--passes must be from 1 to 1000"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Read(c.args), "error: " + c.error) << testing::PrintToString(c.args);
}

TEST(ArgumentReader, WhichArgumentsAreOptionWords)
{
    const struct {
        std::vector<std::string> args;
        OptionWords words;
        std::string read;
    } cases[] = {
        {{"-"}, OptionWords::Dashed, "[-]"},
        {{"-"}, OptionWords::AnyDash, "error: unknown option '-'"},
        {{"-x"}, OptionWords::AnyDash, "error: unknown option '-x'"},
        {{"-x"}, OptionWords::DoubleDash, "[-x]"},
        {{"-"}, OptionWords::DoubleDash, "[-]"},
        {{"--x"}, OptionWords::DoubleDash, "error: unknown option '--x'"},
        {{"-h"}, OptionWords::DoubleDash, "help"},
        {{""}, OptionWords::AnyDash, "[]"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Read(c.args, c.words), c.read) << testing::PrintToString(c.args) << " " << int(c.words);
}

TEST(ArgumentReader, UsageErrorIsOneFormOnStderr)
{
    const struct {
        std::string text;
        std::string shown;
    } cases[] = {
        {"no project given", "profiler demo: no project given\nusage: profiler demo X\n"},
        {"", "usage: profiler demo X\n"}, // the usage alone
    };
    for (const auto& c : cases) {
        testing::internal::CaptureStderr();
        const int code = cli::UsageError("demo", c.text, "usage: profiler demo X\n");
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.shown);
        EXPECT_EQ(code, 2);
    }
}

} // namespace
