/*
 * Appends one run of the calling-context pool to a text file. Nodes whose subtree holds no figures
 * are left out, and the rest are numbered before the header line goes out, since it carries their
 * count. The pool is only read here.
 */
#include "chronolib/context_writer.h"

#include "chronolib/context_tree.h"
#include "chronolib/messages.h"
#include "chronolib/out_file.h"

#include "formats/context_file.h"

#include <vector>

namespace chrono {
namespace {

uint32_t g_budget = kContextBudget;

static_assert(kNoRoutine == formats::kContextThreadRoot, "a slot's root node is written with its routine field");
static_assert(kOtherPathsRoutine == formats::kContextOtherPaths);

} // namespace

void SetContextBudgetForTesting(uint32_t budget) { g_budget = budget; }

uint32_t ContextBudget() { return g_budget; }

bool AppendContextRun(const std::string& path, uint32_t run)
{
    const ContextPool& pool = g_contextPool;
    const ContextNode* const nodes = pool.nodes;
    // Children always come after their parents in the pool: one backward pass marks the nodes
    // whose subtree holds figures, one forward pass numbers them.
    std::vector<uint32_t> number(pool.used, 0);
    // Going backward, a child is done before its parent, so a mark climbs to the root in a single
    // pass; a root is its own parent.
    for (uint32_t i = pool.used; i-- > 0;) {
        const ContextNode& n = nodes[i];
        if (n.calls != 0 || n.net != 0 || n.gross != 0)
            number[i] = 1;
        if (number[i] && n.parent != i)
            number[n.parent] = 1;
    }
    uint32_t written = 0;
    // Numbers start at 1 because 0 stands for an omitted node and, in the file, for no parent:
    // marks 1, 0, 1 become 1, 0, 2.
    for (uint32_t i = 0; i < pool.used; ++i) {
        if (number[i])
            number[i] = ++written;
    }
    OutFile cct;
    if (!cct.Open(path, OutFile::Mode::Append)) {
        ShowRuntimeMessage("ERROR writing to result file [" + path + "]");
        return false;
    }
    cct.WriteLine(formats::ContextRunLine(run, pool.budget, written, pool.overflow));
    for (uint32_t i = 0; i < pool.used; ++i) {
        if (!number[i])
            continue;
        const ContextNode& n = nodes[i];
        // A child never gets 0 here, as the first pass marked its parent too.
        const uint32_t parent = n.parent == i ? 0 : number[n.parent];
        cct.WriteLine(formats::ContextNodeLine(run, number[i], parent, n.routine, n.calls, n.net, n.gross));
    }
    if (!cct.Close()) {
        ShowRuntimeMessage("ERROR writing to result file [" + path + "]");
        return false;
    }
    return true;
}

} // namespace chrono
