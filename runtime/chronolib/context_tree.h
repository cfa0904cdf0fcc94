// Calling contexts: per thread slot a tree whose node is (parent node, routine), with the calls,
// net and gross figures that the pair accounting adds to the routine, added to the node of the
// path it was reached by. The nodes come from one pool allocated when the runtime starts with
// the option on; the measuring path only takes nodes from it, never allocates.
// Recursion: a routine that is already on the node path above folds into its node there, so a
// path never names a routine twice and recursion depth costs no nodes.
// Budget: when the pool is used up, a new path's invocations are counted in the slot's
// "(other paths)" node, and their number is reported as the overflow.
#pragma once

#include "chronolib/state.h"

#include <cstdint>

namespace chrono {

constexpr uint32_t kContextBudget = 1000000;   // nodes for paths, besides the fixed ones
constexpr uint16_t kOtherPathsRoutine = 65534; // the routine field of an "(other paths)" node

struct ContextNode {
    uint32_t parent;
    uint32_t firstChild; // 0: none (node 0 is a root, never anyone's child)
    uint32_t nextSibling;
    uint32_t lastChild; // the child found last: the common path's lookup
    uint16_t routine;   // kNoRoutine for a slot's root
    int64_t calls;
    int64_t net;
    int64_t gross;
};

struct ContextPool {
    ContextNode* nodes = nullptr;
    uint32_t used = 0;     // nodes handed out, the fixed ones included
    uint32_t capacity = 0; // fixed nodes + budget
    uint32_t budget = 0;
    int64_t overflow = 0; // invocations counted in "(other paths)" since the last reset
    // The node of every open stack entry, per slot, indexed like the stacks.
    uint32_t (*open)[kStackEntries] = nullptr;
};

extern bool g_contexts;
extern ContextPool g_contextPool;

// Node numbers of the fixed nodes: slot s's root and its "(other paths)" node.
constexpr uint32_t ContextRoot(uint32_t slot) { return slot; }
constexpr uint32_t ContextOther(uint32_t slot) { return kSlotCount + slot; }
constexpr uint32_t kFixedContextNodes = 2 * kSlotCount;

// Allocates the pool (budget nodes for paths) and switches the option on; false, with the
// option off, when the memory is not there.
bool StartContexts(uint32_t budget);
void StopContexts();
// Forgets every path (only while no invocation is open: after a run was written).
void ClearContextTree();
// Zeroes every node's figures and the overflow, keeping the paths (open entries keep their nodes).
void ClearContextFigures();
// Zeroes the figures of the nodes of one routine.
void ClearContextRoutine(uint32_t routine);

// The node of routine n entered at depth d+1 of slot s, whose caller's node is open[s][d].
// Slow part of the lookup (sibling walk, recursion fold, new node).
uint32_t FindContextSlow(uint32_t s, uint32_t parent, uint32_t n, bool recursive);

CHRONO_ALWAYS_INLINE void ContextEnter(uint32_t s, int d, uint32_t n, bool recursive, bool counts)
{
    ContextPool& pool = g_contextPool;
    uint32_t* open = pool.open[s];
    if (d == 0)
        open[0] = ContextRoot(s);
    const uint32_t parent = open[d];
    const uint32_t cached = pool.nodes[parent].lastChild;
    uint32_t node;
    if (CHRONO_LIKELY(cached != 0 && pool.nodes[cached].routine == n && !recursive))
        node = cached;
    else
        node = FindContextSlow(s, parent, n, recursive);
    open[d + 1] = node;
    if (counts)
        pool.nodes[node].calls += 1;
}

// The node of the invocation open at depth d of slot s.
CHRONO_ALWAYS_INLINE ContextNode& OpenContext(uint32_t s, int d)
{
    return g_contextPool.nodes[g_contextPool.open[s][d]];
}

} // namespace chrono
