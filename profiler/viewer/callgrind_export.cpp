#include "viewer/callgrind_export.h"

#include "platform/version.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <tuple>
#include <utility>
#include <vector>

namespace viewer {

namespace {

struct Call {
    int to = 0; // record index; 0: the unlisted callees
    int64_t calls = 0;
    int64_t cycles = 0;
    int64_t ns = 0;
};

struct Function {
    std::string name;
    int file = 0; // file number
    int32_t line = 0;
    int64_t calls = 0;
    int64_t self = 0;
    int64_t incl = 0;
    std::vector<Call> out; // in record order of the callees, the unlisted ones last
};

// `total` split in proportion to `weights` (whole units, largest remainders first), so that the
// parts add up to `total` exactly and none exceeds its weight when total <= sum of the weights.
std::vector<int64_t> Apportion(int64_t total, const std::vector<int64_t>& weights)
{
    std::vector<int64_t> parts(weights.size(), 0);
    __int128 sum = 0;
    for (int64_t w : weights)
        sum += std::max<int64_t>(w, 0);
    if (total <= 0 || sum <= 0)
        return parts;
    std::vector<std::pair<__int128, size_t>> remainders;
    int64_t given = 0;
    for (size_t i = 0; i < weights.size(); ++i) {
        const __int128 scaled = __int128(total) * std::max<int64_t>(weights[i], 0);
        parts[i] = int64_t(scaled / sum);
        given += parts[i];
        remainders.push_back({scaled % sum, i});
    }
    std::stable_sort(remainders.begin(), remainders.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    for (size_t k = 0; given < total && k < remainders.size(); ++k, ++given)
        ++parts[remainders[k].second];
    return parts;
}

// Takes `amount` off the listed call costs, each in proportion to its size.
void Lower(std::vector<Call*>& calls, int64_t amount)
{
    std::vector<int64_t> weights;
    weights.reserve(calls.size());
    for (const Call* c : calls)
        weights.push_back(c->cycles);
    int64_t sum = 0;
    for (int64_t w : weights)
        sum += w;
    const std::vector<int64_t> cut = Apportion(std::min(amount, sum), weights);
    for (size_t i = 0; i < calls.size(); ++i)
        calls[i]->cycles -= cut[i];
}

// Strongly connected components of the calls between methods (Tarjan's algorithm, without
// recursion so that a deep graph cannot exhaust the stack). A call between two methods of one
// component lies inside a recursion.
std::vector<int> Components(const std::vector<Function>& f)
{
    const size_t n = f.size();
    std::vector<int> index(n, -1), low(n, 0), component(n, -1);
    std::vector<char> onStack(n, 0);
    std::vector<int> stack;
    std::vector<std::pair<int, size_t>> work;
    int next = 0, components = 0;
    for (size_t start = 1; start < n; ++start) {
        if (index[start] >= 0)
            continue;
        work.push_back({int(start), 0});
        while (!work.empty()) {
            const int v = work.back().first;
            if (index[size_t(v)] < 0) {
                index[size_t(v)] = low[size_t(v)] = next++;
                stack.push_back(v);
                onStack[size_t(v)] = 1;
            }
            const size_t i = work.back().second;
            if (i < f[size_t(v)].out.size()) {
                ++work.back().second;
                const int w = f[size_t(v)].out[i].to;
                if (w < 1)
                    continue;
                if (index[size_t(w)] < 0)
                    work.push_back({w, 0});
                else if (onStack[size_t(w)])
                    low[size_t(v)] = std::min(low[size_t(v)], index[size_t(w)]);
                continue;
            }
            if (low[size_t(v)] == index[size_t(v)]) {
                int w = 0;
                do {
                    w = stack.back();
                    stack.pop_back();
                    onStack[size_t(w)] = 0;
                    component[size_t(w)] = components;
                } while (w != v);
                ++components;
            }
            work.pop_back();
            if (!work.empty()) {
                const int parent = work.back().first;
                low[size_t(parent)] = std::min(low[size_t(parent)], low[size_t(v)]);
            }
        }
    }
    return component;
}

std::string FunctionName(const MethodRecord& r)
{
    return r.Unit + "." + (r.Class == "---" ? std::string() : r.Class + ".") + r.Method;
}

int64_t Whole(double x) { return int64_t(std::llround(x)); }

// A call as a list names it; `side` 0 for the callee's caller list, 1 for the caller's callee list.
struct ListedCall {
    int from, to, side;
    int64_t calls, time;
};

// The profile text, appended without temporaries (a large run writes millions of lines). Names of
// files and functions are written in full once and by number after that.
class Writer {
public:
    Writer(std::string& out, std::vector<std::string> files, std::vector<std::string> functions)
        : out_(out), files_(std::move(files)), functions_(std::move(functions)), fileNamed_(files_.size(), 0),
          functionNamed_(functions_.size(), 0)
    {
    }
    void Number(int64_t v)
    {
        char buf[24];
        const auto res = std::to_chars(buf, buf + sizeof buf, v);
        out_.append(buf, res.ptr);
    }
    void File(const char* key, int id) { Ref(key, id, files_, fileNamed_); }
    void Fn(const char* key, int id) { Ref(key, id, functions_, functionNamed_); }
    // A position and two costs.
    void Cost(int64_t position, int64_t cycles, int64_t ns)
    {
        Number(position);
        out_ += ' ';
        Number(cycles);
        out_ += ' ';
        Number(ns);
        out_ += '\n';
    }

private:
    void Ref(const char* key, int id, const std::vector<std::string>& names, std::vector<char>& named)
    {
        out_ += key;
        out_ += '(';
        Number(id);
        out_ += ')';
        if (!named[size_t(id)]) {
            named[size_t(id)] = 1;
            out_ += ' ';
            out_ += names[size_t(id)];
        }
        out_ += '\n';
    }

    std::string& out_;
    std::vector<std::string> files_;
    std::vector<std::string> functions_;
    std::vector<char> fileNamed_;
    std::vector<char> functionNamed_;
};

// Cycles into nanoseconds at the run's clock rate; list times as the tables show them.
struct Scale {
    double nsPerCycle = 0;
    double emulationFactor = 0; // 0: no emulation
    int64_t Ns(int64_t cycles) const { return Whole(double(cycles) * nsPerCycle); }
    // Under emulation the tables show scaled times; the lists hold measured ones.
    int64_t Listed(int64_t cycles) const
    {
        return emulationFactor != 0 ? Whole(double(cycles) * emulationFactor) : cycles;
    }
};

// The methods as functions, and the names of functions and files by number: the records'
// indices, then the two pseudo functions; file 1 is theirs.
struct Functions {
    std::vector<Function> f;
    std::vector<std::string> fnNames;
    std::vector<std::string> fileNames = {"", "???"};
    int outsideFn = 0, unlistedFn = 0;
    static constexpr int kUnknownFile = 1;
};

Functions MakeFunctions(const LoadedRun& run, const std::unordered_map<int32_t, RoutineLocation>& locations)
{
    const int n = run.MethodCount;
    Functions fs;
    fs.outsideFn = n + 1;
    fs.unlistedFn = n + 2;
    fs.f.resize(size_t(n) + 1);
    fs.fnNames.resize(size_t(n) + 3);
    fs.fnNames[size_t(fs.outsideFn)] = kOutsideCallers;
    fs.fnNames[size_t(fs.unlistedFn)] = kUnlistedCallees;
    std::unordered_map<std::string, int> seen, fileIds;
    for (int i = 1; i <= n; ++i) {
        const MethodRecord& r = run.Rec(i);
        Function& fn = fs.f[size_t(i)];
        fn.name = FunctionName(r);
        if (seen[fn.name]++ > 0)
            fn.name += " (" + std::to_string(r.ProcNumber) + ")";
        fs.fnNames[size_t(i)] = fn.name;
        const auto at = locations.find(r.ProcNumber);
        const std::string& file = at != locations.end() && !at->second.File.empty() ? at->second.File : r.Unit;
        const auto [id, added] = fileIds.try_emplace(file, int(fs.fileNames.size()));
        if (added)
            fs.fileNames.push_back(file);
        fn.file = id->second;
        fn.line = at != locations.end() ? at->second.Line : 0;
        fn.calls = Whole(double(r.Calls));
        fn.self = Whole(r.Own.Sum);
        fn.incl = Whole(r.Child.Sum);
    }
    return fs;
}

// Every call between two loaded methods that either list names (the lists keep 15 entries and
// fold the rest, so a call may be named on one side only), as the callers' calls.
void AddListedCalls(std::vector<Function>& f, const LoadedRun& run, const Scale& scale)
{
    const int n = run.MethodCount;
    std::vector<ListedCall> calls;
    auto add = [&](int from, int to, int side, const CallGraphEntry& e) {
        if (from >= 1 && from <= n && to >= 1 && to <= n && from != to)
            calls.push_back({from, to, side, e.Calls, scale.Listed(e.Time)});
    };
    for (int i = 1; i <= n; ++i) {
        const MethodRecord& r = run.Rec(i);
        for (int e = 0; e < std::min(r.CallerCount, kRestEntry); ++e)
            add(r.Callers[size_t(e)].Ref, i, 0, r.Callers[size_t(e)]);
        for (int e = 0; e < std::min(r.CalleeCount, kRestEntry); ++e)
            add(i, r.Callees[size_t(e)].Ref, 1, r.Callees[size_t(e)]);
    }
    // In caller order, callees in record order; a call both lists name is taken from the callee's.
    std::sort(calls.begin(), calls.end(), [](const ListedCall& a, const ListedCall& b) {
        return std::tie(a.from, a.to, a.side) < std::tie(b.from, b.to, b.side);
    });
    for (size_t k = 0; k < calls.size(); ++k)
        if (k == 0 || calls[k].from != calls[k - 1].from || calls[k].to != calls[k - 1].to)
            f[size_t(calls[k].from)].out.push_back({calls[k].to, calls[k].calls, calls[k].time, 0});
}

// Time in callees that no list names goes to the unlisted callees (how often they were called
// is not known; the file says once).
void AddUnlistedCallees(std::vector<Function>& f, const Scale& scale)
{
    for (size_t i = 1; i < f.size(); ++i) {
        Function& fn = f[i];
        int64_t listedSum = 0;
        for (const Call& c : fn.out)
            listedSum += c.cycles;
        const int64_t child = std::max<int64_t>(0, fn.incl - fn.self);
        if (listedSum < child) {
            fn.out.push_back({0, 1, child - listedSum, 0});
            fn.out.back().ns = scale.Ns(child - listedSum);
        }
    }
}

// The calls reaching a method are the listed ones and, for the calls no list names, one from
// outside (returned per method); their costs add up to the method's runtime incl. called
// methods, which is what the tools show as its inclusive cost. Inside a recursion the lists count
// nested time once per level: that surplus comes off the calls from within the recursion first.
std::vector<Call> BalanceIncomingCalls(std::vector<Function>& f, const Scale& scale)
{
    const size_t n = f.size() - 1;
    std::vector<std::vector<std::pair<int, Call*>>> in(n + 1);
    for (size_t i = 1; i <= n; ++i)
        for (Call& c : f[i].out)
            if (c.to >= 1)
                in[size_t(c.to)].push_back({int(i), &c});
    std::vector<Call> outside(n + 1);
    std::vector<int> component;
    for (size_t i = 1; i <= n; ++i) {
        const Function& fn = f[i];
        int64_t inCalls = 0, inCycles = 0;
        std::vector<Call*> inside, all;
        for (const auto& [from, c] : in[i]) {
            inCalls += c->calls;
            inCycles += c->cycles;
            all.push_back(c);
        }
        Call& o = outside[i];
        o = {int(i), std::max<int64_t>(0, fn.calls - inCalls), 0, 0};
        if (inCycles > fn.incl) {
            if (component.empty())
                component = Components(f);
            int64_t insideSum = 0;
            for (const auto& [from, c] : in[i])
                if (component[size_t(from)] == component[i]) {
                    inside.push_back(c);
                    insideSum += c->cycles;
                }
            const int64_t surplus = inCycles - fn.incl;
            Lower(inside, surplus);
            Lower(all, surplus - std::min(surplus, insideSum));
        } else if (inCycles < fn.incl) {
            if (o.calls > 0 || all.empty()) {
                o.cycles = fn.incl - inCycles;
            } else {
                // Every call is listed and yet time is missing (rounding under emulation): the
                // largest call takes it, so that the calls keep their counts.
                Call* largest = *std::max_element(all.begin(), all.end(),
                                                  [](const Call* a, const Call* b) { return a->cycles < b->cycles; });
                largest->cycles += fn.incl - inCycles;
            }
        }
        std::vector<int64_t> weights;
        weights.reserve(all.size() + 1);
        for (const Call* c : all)
            weights.push_back(c->cycles);
        weights.push_back(o.cycles);
        const std::vector<int64_t> parts = Apportion(scale.Ns(fn.incl), weights);
        for (size_t k = 0; k < all.size(); ++k)
            all[k]->ns = parts[k];
        o.ns = parts.back();
    }
    return outside;
}

void WriteHeader(std::string& out, const LoadedRun& run, const ViewOptions& options, int64_t totalNs)
{
    auto line = [&](const std::string& text) {
        out += text;
        out += '\n';
    };
    char mhz[64];
    std::snprintf(mhz, sizeof mhz, "%g", FormatOf(run, options).ClockMHz);
    const std::string& result = options.ResultFileName;
    line("# callgrind format");
    line("version: 1");
    line(std::string("creator: Tempograf ") + platform::kVersionText);
    line("cmd: " + (result.size() > 4 ? result.substr(0, result.size() - 4) : result));
    line("part: " + std::to_string(run.CurrentRun));
    line("desc: Run: " + std::to_string(run.CurrentRun) + " (runs " + std::to_string(run.FirstRun) + ".." +
         std::to_string(run.LastRun) + "), comment: " + run.Comment);
    line(std::string("desc: Clock rate: ") + mhz + " MHz");
    line("positions: line");
    line("event: Cycles : CPU cycles");
    line("event: ns : Time in nanoseconds");
    line("events: Cycles ns");
    line("summary: " + std::to_string(run.TotalRuntime) + " " + std::to_string(totalNs));
    line("");
}

// Each function with its own cost and its calls, then the calls that no list names.
void WriteFunctions(std::string& out, Functions&& fs, const std::vector<Call>& outside, const Scale& scale)
{
    const std::vector<Function>& f = fs.f;
    const int n = int(f.size()) - 1;
    const int outsideFn = fs.outsideFn, unlistedFn = fs.unlistedFn;
    Writer w(out, std::move(fs.fileNames), std::move(fs.fnNames));
    // A callee in the caller's file needs no "cfi=" (callgrind_annotate takes the caller's file
    // as it shows it then; it shortens "fl=" names, never "cfi=" names).
    auto callLines = [&](const Call& c, int fromFile, int32_t fromLine) {
        const bool method = c.to >= 1;
        const int file = method ? f[size_t(c.to)].file : Functions::kUnknownFile;
        if (file != fromFile)
            w.File("cfi=", file);
        w.Fn("cfn=", method ? c.to : unlistedFn);
        out += "calls=";
        w.Number(c.calls);
        out += ' ';
        w.Number(method ? f[size_t(c.to)].line : 0);
        out += '\n';
        w.Cost(fromLine, c.cycles, c.ns);
    };
    for (int i = 1; i <= n; ++i) {
        const Function& fn = f[size_t(i)];
        w.File("fl=", fn.file);
        w.Fn("fn=", i);
        w.Cost(fn.line, fn.self, scale.Ns(fn.self));
        for (const Call& c : fn.out)
            callLines(c, fn.file, fn.line);
    }
    bool outsideNamed = false;
    for (int i = 1; i <= n; ++i) {
        const Call& c = outside[size_t(i)];
        if (c.calls == 0)
            continue;
        if (!outsideNamed) {
            w.File("fl=", Functions::kUnknownFile);
            w.Fn("fn=", outsideFn);
            outsideNamed = true;
        }
        callLines(c, Functions::kUnknownFile, 0);
    }
}

} // namespace

std::string CallgrindProfile(const LoadedRun& run, const ViewOptions& options,
                             const std::unordered_map<int32_t, RoutineLocation>& locations)
{
    const Scale scale{1000.0 / FormatOf(run, options).ClockMHz, options.EmulationFactor};
    Functions fs = MakeFunctions(run, locations);
    AddListedCalls(fs.f, run, scale);
    AddUnlistedCallees(fs.f, scale);
    const std::vector<Call> outside = BalanceIncomingCalls(fs.f, scale);

    int64_t selfNs = 0;
    for (size_t i = 1; i < fs.f.size(); ++i)
        selfNs += scale.Ns(fs.f[i].self);
    const int64_t totalNs = std::max(scale.Ns(run.TotalRuntime), selfNs);
    size_t callCount = 0;
    for (const Function& fn : fs.f)
        callCount += fn.out.size();
    std::string out;
    out.reserve(size_t(run.MethodCount) * 120 + callCount * 64 + 4096);
    WriteHeader(out, run, options, totalNs);
    WriteFunctions(out, std::move(fs), outside, scale);
    return out;
}

} // namespace viewer
