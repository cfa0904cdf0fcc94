/*
 * Turns calling contexts into folded-stack text, a speedscope document or a list of JSON nodes.
 * Each export merges the threads with MergeThreads first and converts times at a clock rate given
 * in MHz. The two stack exports share one depth-first walk and leave out paths whose value is not
 * positive, while the JSON list keeps every merged node. The speedscope export needs two passes,
 * because its frame table is written ahead of the profiles that refer to it.
 */
#include "viewer/context_exports.h"

#include "platform/version.h"

#include <cmath>
#include <functional>
#include <unordered_map>

namespace viewer {
namespace {

// Cycles divided by MHz are microseconds, hence the factor 1000: 3000 cycles at 2000 MHz give 1500
// ns. A rate of zero or below gives 0, a value the stack exports skip.
int64_t Nanoseconds(int64_t cycles, double clockMHz)
{
    return clockMHz > 0 ? std::llround(double(cycles) * 1000.0 / clockMHz) : 0;
}

// Visits every node below the root with the routine numbers of its path, depth first.
void ForEachPath(const ContextRun& merged,
                 const std::function<void(const ContextNode&, const std::vector<uint32_t>&)>& visit)
{
    // One vector serves the whole walk: each node pushes its routine before the visit and pops it
    // after its children. A visitor therefore has to copy what it wants to keep.
    std::vector<uint32_t> path;
    std::function<void(uint32_t)> walk = [&](uint32_t index) {
        const ContextNode& n = merged.Nodes[index];
        path.push_back(n.Routine);
        visit(n, path);
        for (uint32_t c : n.Children)
            walk(c);
        path.pop_back();
    };
    // Node 0 is the root and stands for no routine, so paths start at its children.
    if (!merged.Nodes.empty())
        for (uint32_t c : merged.Nodes[0].Children)
            walk(c);
}

} // namespace

std::string FoldedStacks(const ContextRun& run, const RoutineNames& names, double clockMHz, bool calls)
{
    std::string out;
    ForEachPath(MergeThreads(run), [&](const ContextNode& n, const std::vector<uint32_t>& path) {
        const int64_t value = calls ? n.Calls : Nanoseconds(n.Net, clockMHz);
        // Returning skips only this node's line; the walk still goes on to its children.
        if (value <= 0)
            return; // a frame's own time can come out below zero after the corrections
        for (size_t i = 0; i < path.size(); ++i) {
            if (i)
                out += ';';
            out += names.Name(path[i]);
        }
        out += ' ';
        out += std::to_string(value);
        out += '\n';
    });
    return out;
}

std::string SpeedscopeFile(const std::vector<ContextRun>& runs, const RoutineNames& names,
                           const std::unordered_map<int32_t, RoutineLocation>& locations,
                           const std::map<int32_t, double>& clockMHz, double fallbackMHz, const std::string& title)
{
    // Routines are numbered in the order they are first met, across all runs, and samples refer to
    // a frame by its position in this list.
    std::vector<uint32_t> frameRoutines;
    std::unordered_map<uint32_t, size_t> frameOf;
    auto frame = [&](uint32_t routine) {
        const auto [it, added] = frameOf.try_emplace(routine, frameRoutines.size());
        if (added)
            frameRoutines.push_back(routine);
        return it->second;
    };
    struct Profile {
        int32_t run;
        std::vector<std::vector<size_t>> samples;
        std::vector<int64_t> weights;
        int64_t total = 0;
    };
    std::vector<Profile> profiles;
    for (const ContextRun& run : runs) {
        const auto rate = clockMHz.find(run.Run);
        const double mhz = rate != clockMHz.end() ? rate->second : fallbackMHz;
        Profile p{run.Run, {}, {}, 0};
        ForEachPath(MergeThreads(run), [&](const ContextNode& n, const std::vector<uint32_t>& path) {
            const int64_t ns = Nanoseconds(n.Net, mhz);
            if (ns <= 0)
                return;
            std::vector<size_t> stack;
            stack.reserve(path.size());
            for (uint32_t routine : path)
                stack.push_back(frame(routine));
            // Entry i of samples belongs to entry i of weights, so both have to grow together.
            p.samples.push_back(std::move(stack));
            p.weights.push_back(ns);
            p.total += ns;
        });
        profiles.push_back(std::move(p));
    }

    JsonWriter j;
    j.BeginObject();
    j.Key("$schema").String("https://www.speedscope.app/file-format-schema.json");
    j.Key("name").String(title);
    j.Key("exporter").String(std::string("tempograf ") + platform::kVersionText);
    j.Key("activeProfileIndex").Int(0);
    j.Key("shared").BeginObject();
    j.Key("frames").BeginArray();
    for (uint32_t routine : frameRoutines) {
        j.BeginObject();
        j.Key("name").String(names.Name(routine));
        const auto at = locations.find(int32_t(routine));
        if (at != locations.end() && !at->second.File.empty()) {
            j.Key("file").String(at->second.File);
            if (at->second.Line > 0)
                j.Key("line").Int(at->second.Line);
        }
        j.EndObject();
    }
    j.EndArray();
    j.EndObject();
    j.Key("profiles").BeginArray();
    for (const Profile& p : profiles) {
        j.BeginObject();
        j.Key("type").String("sampled");
        j.Key("name").String("run " + std::to_string(p.run));
        j.Key("unit").String("nanoseconds");
        j.Key("startValue").Int(0);
        j.Key("endValue").Int(p.total);
        j.Key("samples").BeginArray();
        for (const auto& stack : p.samples) {
            j.BeginArray();
            for (size_t f : stack)
                j.Int(int64_t(f));
            j.EndArray();
        }
        j.EndArray();
        j.Key("weights").BeginArray();
        for (int64_t w : p.weights)
            j.Int(w);
        j.EndArray();
        j.EndObject();
    }
    j.EndArray();
    j.EndObject();
    return j.Text();
}

void ContextTreeJson(JsonWriter& j, const std::string& resultFile, int32_t run, double clockMHz)
{
    std::vector<ContextRun> runs;
    std::string problem;
    const ContextRun* found = nullptr;
    if (ReadContextFile(ContextFileOf(resultFile), runs, problem))
        found = FindContextRun(runs, run);
    // An unreadable context file and one without this run both end as null, and the text in
    // problem is dropped.
    if (!found) {
        j.Null();
        return;
    }
    RoutineNames names;
    names.Read(resultFile);
    const ContextRun merged = MergeThreads(*found);
    // Cycles per second: at 2000 MHz, 3000000 cycles make 0.0015 seconds. Without a positive rate
    // the seconds are written as 0.
    const double perSecond = clockMHz * 1e6;
    j.BeginObject();
    j.Key("node_budget").Int(merged.Budget);
    j.Key("overflow_calls").Int(merged.Overflow);
    j.Key("nodes").BeginArray();
    // Starts past the root, so a parent of 0 marks an outermost routine. Parents come before their
    // children, since MergeThreads adds a node only once its parent exists.
    for (size_t i = 1; i < merged.Nodes.size(); ++i) {
        const ContextNode& n = merged.Nodes[i];
        j.BeginObject();
        j.Key("node").Int(int64_t(i));
        j.Key("parent").Int(n.Parent);
        j.Key("procedure").Int(n.Routine);
        j.Key("name").String(names.Name(n.Routine));
        j.Key("calls").Int(n.Calls);
        j.Key("own_cycles").Int(n.Net);
        j.Key("own_seconds").Number(perSecond > 0 ? double(n.Net) / perSecond : 0.0);
        j.Key("gross_cycles").Int(n.Gross);
        j.Key("gross_seconds").Number(perSecond > 0 ? double(n.Gross) / perSecond : 0.0);
        j.EndObject();
    }
    j.EndArray();
    j.EndObject();
}

} // namespace viewer
