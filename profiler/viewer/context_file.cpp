/*
 * Reads calling contexts, routine names and clock rates from semicolon-separated text, and joins
 * the trees of a run's threads. ReadContextFile builds one node array per run, in which nodes
 * refer to each other by index and node 0 is an added root; MergeThreads makes a new run of the
 * same shape from it. Names and rates are read leniently, skipping lines that do not parse,
 * whereas the context reader gives up at the first bad line.
 */
#include "viewer/context_file.h"

#include "formats/context_file.h"
#include "formats/result_files.h"
#include "formats/result_line.h"
#include "formats/run_header.h"
#include "viewer/line_file.h"

#include <algorithm>
#include <charconv>
#include <string_view>

namespace viewer {
namespace {

template <typename T>
bool ParseNumber(std::string_view text, T& value)
{
    // The whole text has to be a number: 12 passes, while 12x, an empty field or a value too large
    // for T fails. Use value only on success, as 12x still stores 12.
    const auto res = std::from_chars(text.data(), text.data() + text.size(), value);
    return !text.empty() && res.ec == std::errc() && res.ptr == text.data() + text.size();
}

std::vector<std::string_view> Split(std::string_view line)
{
    std::vector<std::string_view> fields;
    size_t start = 0;
    for (;;) {
        const size_t semi = line.find(';', start);
        // Empty fields are kept, so a;;b gives three, because callers pick fields by position. The
        // fields are views into line and must not outlive its text.
        fields.push_back(line.substr(start, semi == std::string_view::npos ? semi : semi - start));
        if (semi == std::string_view::npos)
            return fields;
        start = semi + 1;
    }
}

std::string_view WithoutMarker(std::string_view field)
{
    // from_chars accepts no leading plus or hash sign, so the marker has to go before parsing. A
    // minus goes too: -7 is read as 7.
    if (!field.empty() && (field[0] == '+' || field[0] == '-' || field[0] == '#'))
        field.remove_prefix(1);
    return field;
}

std::string SiblingFile(const std::string& resultFile, const char* extension)
{
    if (resultFile.size() < 4)
        return resultFile;
    return resultFile.substr(0, resultFile.size() - 4) + extension;
}

} // namespace

std::string ContextFileOf(const std::string& resultFile) { return SiblingFile(resultFile, formats::kContextExtension); }

bool ReadContextFile(const std::string& path, std::vector<ContextRun>& runs, std::string& problem)
{
    runs.clear();
    LineFile file;
    if (!file.Open(path)) {
        problem = file.Problem();
        return false;
    }
    std::string_view line;
    int lineNumber = 0;
    auto bad = [&] {
        // Blank lines are counted as well, so the number matches the file. Runs read before the
        // bad line stay in the caller's vector.
        problem = "line " + std::to_string(lineNumber) + " is not a calling-context line";
        return false;
    };
    while (file.ReadLine(line)) {
        ++lineNumber;
        if (line.empty())
            continue;
        const std::vector<std::string_view> f = Split(line);
        if (line[0] == formats::kContextRunMarker) {
            using namespace formats;
            ContextRun run;
            int64_t nodes = 0;
            if (f.size() != kContextRunFields || !ParseNumber(WithoutMarker(f[kContextRunNumber]), run.Run) ||
                !ParseNumber(f[kContextBudget], run.Budget) || !ParseNumber(f[kContextNodeCount], nodes) ||
                !ParseNumber(f[kContextOverflow], run.Overflow))
                return bad();
            run.Nodes.resize(1);
            // The declared count only sizes the reservation, at most 1048576 nodes plus the root,
            // so a wrong number cannot demand a huge allocation; the vector can still grow past
            // it.
            run.Nodes.reserve(size_t(std::clamp<int64_t>(nodes, 0, 1 << 20)) + 1);
            runs.push_back(std::move(run));
            continue;
        }
        using namespace formats;
        int32_t runNumber = 0;
        uint32_t node = 0, parent = 0, routine = 0;
        ContextNode n;
        if (runs.empty() || f.size() != kContextNodeFields || !ParseNumber(f[kNodeRun], runNumber) ||
            runNumber != runs.back().Run || !ParseNumber(f[kNodeNumber], node) || !ParseNumber(f[kNodeParent], parent) ||
            !ParseNumber(f[kNodeRoutine], routine) || !ParseNumber(f[kNodeCalls], n.Calls) ||
            !ParseNumber(f[kNodeNet], n.Net) || !ParseNumber(f[kNodeGross], n.Gross))
            return bad();
        std::vector<ContextNode>& nodes = runs.back().Nodes;
        // Numbered from 1 in file order, every parent before its children.
        if (node != nodes.size() || parent >= node || routine > formats::kContextThreadRoot)
            return bad();
        // A top node becomes its own parent, although it is listed among the root's children. In a
        // merged run such a node has parent 0 instead.
        n.Parent = parent == 0 ? node : parent;
        n.Routine = routine;
        nodes.push_back(std::move(n));
        if (parent != 0)
            nodes[parent].Children.push_back(node);
        else
            nodes[0].Children.push_back(node);
    }
    return true;
}

const ContextRun* FindContextRun(const std::vector<ContextRun>& runs, int32_t run)
{
    for (const ContextRun& r : runs) {
        if (r.Run == run)
            return &r;
    }
    return nullptr;
}

// Nodes are joined when their routine paths below the thread level match: A;B with 2 calls in one
// thread and 3 in another gives one node with 5. A routine calling itself keeps one node per
// level, since the paths differ.
ContextRun MergeThreads(const ContextRun& run)
{
    ContextRun merged;
    merged.Run = run.Run;
    merged.Budget = run.Budget;
    merged.Overflow = run.Overflow;
    merged.Nodes.resize(1);
    // Depth first over the file's tree, every node added into the merged node of its path.
    std::vector<std::pair<uint32_t, uint32_t>> work; // (file node, merged parent)
    // The nodes directly under the root stand for threads, so work starts one level lower and
    // their own figures are left out. Pushing in reverse makes the stack hand siblings out in file
    // order.
    if (!run.Nodes.empty())
        for (auto it = run.Nodes[0].Children.rbegin(); it != run.Nodes[0].Children.rend(); ++it)
            for (auto c = run.Nodes[*it].Children.rbegin(); c != run.Nodes[*it].Children.rend(); ++c)
                work.emplace_back(*c, 0);
    while (!work.empty()) {
        const auto [from, into] = work.back();
        work.pop_back();
        const ContextNode& source = run.Nodes[from];
        // 0 can mean not found, because index 0 is the merged root and never a child.
        uint32_t target = 0;
        for (uint32_t c : merged.Nodes[into].Children) {
            if (merged.Nodes[c].Routine == source.Routine) {
                target = c;
                break;
            }
        }
        if (target == 0) {
            target = uint32_t(merged.Nodes.size());
            ContextNode n;
            n.Parent = into;
            n.Routine = source.Routine;
            merged.Nodes.push_back(std::move(n));
            merged.Nodes[into].Children.push_back(target);
        }
        // Taken only after the push_back above, which may move the nodes and invalidate an earlier
        // reference.
        ContextNode& t = merged.Nodes[target];
        t.Calls += source.Calls;
        t.Net += source.Net;
        t.Gross += source.Gross;
        for (auto c = source.Children.rbegin(); c != source.Children.rend(); ++c)
            work.emplace_back(*c, target);
    }
    // Merged siblings have distinct routines, so their order no longer depends on which thread
    // came first. Only the child lists are sorted; the nodes keep their indices.
    for (ContextNode& n : merged.Nodes)
        std::sort(n.Children.begin(), n.Children.end(),
                  [&](uint32_t a, uint32_t b) { return merged.Nodes[a].Routine < merged.Nodes[b].Routine; });
    return merged;
}

void RoutineNames::Read(const std::string& resultFile)
{
    LineFile file;
    if (!file.Open(resultFile))
        return;
    std::string_view line;
    while (file.ReadLine(line)) {
        const std::vector<std::string_view> f = Split(line);
        uint32_t routine = 0;
        if (f.size() <= formats::kFieldProcedure || !ParseNumber(WithoutMarker(f[formats::kFieldProcedure]), routine))
            continue;
        // The first line naming a routine decides; later ones are ignored.
        parts_.try_emplace(routine, Parts{std::string(f[formats::kFieldUnit]), std::string(f[formats::kFieldClass]),
                                          std::string(f[formats::kFieldMethod])});
    }
}

const RoutineNames::Parts* RoutineNames::Find(uint32_t routine) const
{
    const auto it = parts_.find(routine);
    return it == parts_.end() ? nullptr : &it->second;
}

std::string RoutineNames::Name(uint32_t routine) const
{
    if (routine == kContextOtherPaths)
        return "(other paths)";
    const Parts* p = Find(routine);
    // Applies to every such routine when Read could not open the result, so exports then show
    // numbers in place of names.
    if (!p)
        return "routine " + std::to_string(routine);
    return p->Class == formats::kNoClass ? p->Unit + "." + p->Method : p->Unit + "." + p->Class + "." + p->Method;
}

std::map<int32_t, double> ReadRunClockRates(const std::string& headerFile)
{
    std::map<int32_t, double> rates;
    LineFile file;
    if (!file.Open(headerFile))
        return rates;
    std::string_view line;
    while (file.ReadLine(line)) {
        const std::vector<std::string_view> f = Split(line);
        int32_t run = 0;
        double mhz = 0;
        // When a run appears more than once, its last readable rate stays.
        if (f.size() > formats::kHeaderClockMHz && ParseNumber(WithoutMarker(f[formats::kHeaderRun]), run) &&
            ParseNumber(f[formats::kHeaderClockMHz], mhz))
            rates[run] = mhz;
    }
    return rates;
}

} // namespace viewer
