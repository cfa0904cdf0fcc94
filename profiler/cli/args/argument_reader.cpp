/*
 * Walks argv one argument at a time: Next splits an argument into name and inline value, and the
 * other methods test or read that state. Value may use up the following argument by moving the
 * index Next works with, and the list and number readers check what Value returns. The first
 * failure is kept and makes Next return false, so a caller's loop ends and the caller then asks
 * for the error.
 */
#include "cli/args/argument_reader.h"

#include <cstdio>
#include <cstdlib>

namespace cli {

ArgumentReader::ArgumentReader(int argc, char** argv, OptionWords words) : argc_(argc), argv_(argv), words_(words) {}

bool ArgumentReader::Next()
{
    if (failed_ || next_ >= argc_)
        return false;
    arg_ = argv_[next_++];
    long_ = arg_.compare(0, 2, "--") == 0;
    name_.clear();
    inline_.reset();
    if (long_) {
        name_ = arg_.substr(2);
        // Only the first '=' splits: "--socket=a=b" gives the name "socket" and the value "a=b",
        // while "--socket=" gives an empty value, not a missing one.
        if (const std::size_t eq = name_.find('='); eq != std::string::npos) {
            inline_ = name_.substr(eq + 1);
            name_.resize(eq);
        }
    }
    return true;
}

bool ArgumentReader::IsOption() const
{
    switch (words_) {
    case OptionWords::Dashed: return arg_.size() > 1 && arg_[0] == '-';
    case OptionWords::AnyDash: return !arg_.empty() && arg_[0] == '-';
    case OptionWords::DoubleDash: return long_;
    }
    return false;
}

const common::OptionSpec* ArgumentReader::TableFlag(unsigned runs, bool& on) const
{
    if (!long_ || inline_)
        return nullptr;
    std::string flag = name_;
    // "--no-cycles" looks up "cycles" with `on` false; `on` is set even when the lookup then finds
    // nothing.
    on = flag.compare(0, 3, "no-") != 0;
    if (!on)
        flag.erase(0, 3);
    const common::OptionSpec* spec = common::FindOptionByFlag(flag);
    return spec && (spec->runs & runs) ? spec : nullptr;
}

std::optional<std::string> ArgumentReader::Value(const std::string& missing)
{
    if (inline_)
        return inline_;
    if (next_ < argc_)
        return std::string(argv_[next_++]);
    Fail(missing.empty() ? "--" + name_ + " needs a value" : missing);
    return std::nullopt;
}

std::optional<std::string> ArgumentReader::NonEmptyValue(const std::string& missing)
{
    std::optional<std::string> v = Value(missing);
    // Catches "--units=" and an empty next argument, both of which Value accepts.
    if (v && v->empty()) {
        Fail(missing.empty() ? "--" + name_ + " needs a value" : missing);
        return std::nullopt;
    }
    return v;
}

std::optional<std::string> ArgumentReader::Choice(const std::vector<std::string>& words, const std::string& missing,
                                                  const std::string& wrong)
{
    std::optional<std::string> v = Value(missing);
    if (!v)
        return v;
    for (const std::string& w : words) {
        if (*v == w)
            return v;
    }
    Fail(wrong);
    return std::nullopt;
}

std::optional<long> ArgumentReader::Whole(long min, long max, const std::string& missing, const std::string& wrong)
{
    const std::optional<std::string> v = Value(missing);
    long n = 0;
    if (!v)
        return std::nullopt;
    if (!ParseWhole(*v, min, max, n)) {
        Fail(wrong);
        return std::nullopt;
    }
    return n;
}

std::optional<double> ArgumentReader::Number(double min, const std::string& missing, const std::string& wrong)
{
    const std::optional<std::string> v = Value(missing);
    double n = 0;
    if (!v)
        return std::nullopt;
    // Written as !(n >= min) because strtod reads "nan", and a NaN would pass a test for n < min.
    if (!ParseNumber(*v, n) || !(n >= min)) {
        Fail(wrong);
        return std::nullopt;
    }
    return n;
}

void ArgumentReader::Fail(const std::string& text)
{
    if (failed_)
        return;
    failed_ = true;
    error_ = text;
}

bool ParseWhole(const std::string& text, long min, long max, long& value)
{
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    // Empty text needs its own test: strtol returns 0 for it with `end` at the terminator, as
    // after a fully read number. "12x" stops at 'x' and is refused, and `value` stays untouched.
    if (text.empty() || *end || v < min || v > max)
        return false;
    value = v;
    return true;
}

bool ParseNumber(const std::string& text, double& value)
{
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    if (text.empty() || *end)
        return false;
    value = v;
    return true;
}

int UsageError(const std::string& command, const std::string& text, const std::string& usage)
{
    if (!text.empty())
        std::fprintf(stderr, "profiler %s: %s\n", command.c_str(), text.c_str());
    std::fputs(usage.c_str(), stderr);
    return kUsageExit;
}

} // namespace cli
