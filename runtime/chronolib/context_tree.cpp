/*
 * Owns the pool behind the calling-context trees and does the lookups that ContextEnter cannot
 * answer from a node's cached last child. Nodes link by index and are handed out in rising order,
 * none returned singly, so the clearing loops can stop at pool.used. StartContexts has to succeed
 * first, since the lookup expects its pool.
 */
#include "chronolib/context_tree.h"

#include <cstdlib>
#include <cstring>

namespace chrono {

bool g_contexts;
ContextPool g_contextPool;

namespace {

void InitFixedNodes()
{
    ContextPool& pool = g_contextPool;
    for (uint32_t s = 0; s < kSlotCount; ++s) {
        pool.nodes[ContextRoot(s)] = ContextNode{ContextRoot(s), 0, 0, 0, kNoRoutine, 0, 0, 0};
        // Names the root as parent but is not linked as its child, so a sibling walk never reaches
        // it.
        pool.nodes[ContextOther(s)] = ContextNode{ContextRoot(s), 0, 0, 0, kOtherPathsRoutine, 0, 0, 0};
    }
    pool.used = kFixedContextNodes;
    pool.overflow = 0;
}

} // namespace

bool StartContexts(uint32_t budget)
{
    StopContexts();
    ContextPool& pool = g_contextPool;
    // calloc: pages of the pool that no path reaches are never touched.
    pool.nodes = static_cast<ContextNode*>(std::calloc(size_t(kFixedContextNodes) + budget, sizeof(ContextNode)));
    pool.open = static_cast<uint32_t(*)[kStackEntries]>(std::calloc(kSlotCount, sizeof *pool.open));
    if (!pool.nodes || !pool.open) {
        StopContexts();
        return false;
    }
    pool.budget = budget;
    pool.capacity = kFixedContextNodes + budget;
    InitFixedNodes();
    // Set last, so entries that test the flag find both arrays in place.
    g_contexts = true;
    return true;
}

void StopContexts()
{
    ContextPool& pool = g_contextPool;
    g_contexts = false;
    std::free(pool.nodes);
    std::free(pool.open);
    pool = ContextPool{};
}

void ClearContextTree()
{
    if (!g_contextPool.nodes)
        return;
    // Only the nodes handed out were written.
    std::memset(static_cast<void*>(g_contextPool.nodes), 0, sizeof(ContextNode) * g_contextPool.used);
    InitFixedNodes();
}

void ClearContextFigures()
{
    ContextPool& pool = g_contextPool;
    for (uint32_t i = 0; i < pool.used; ++i) {
        pool.nodes[i].calls = 0;
        pool.nodes[i].net = 0;
        pool.nodes[i].gross = 0;
    }
    pool.overflow = 0;
}

void ClearContextRoutine(uint32_t routine)
{
    ContextPool& pool = g_contextPool;
    for (uint32_t i = kFixedContextNodes; i < pool.used; ++i) {
        if (pool.nodes[i].routine == routine) {
            pool.nodes[i].calls = 0;
            pool.nodes[i].net = 0;
            pool.nodes[i].gross = 0;
        }
    }
}

uint32_t FindContextSlow(uint32_t s, uint32_t parent, uint32_t n, bool recursive)
{
    ContextPool& pool = g_contextPool;
    ContextNode* const nodes = pool.nodes;
    const uint32_t other = ContextOther(s);
    // Below an overflowed path everything stays in this node, so it never gains children and each
    // further entry adds to the overflow.
    if (parent == other) {
        pool.overflow += 1;
        return other;
    }
    // With A calling B calling A, the walk climbs from B's node to A's and returns that; a root,
    // numbered below kFixedContextNodes, ends it.
    if (recursive) {
        // The routine is open on this slot's stack; when its node is on the path, fold into it.
        for (uint32_t x = parent; x >= kFixedContextNodes; x = nodes[x].parent) {
            if (nodes[x].routine == n)
                return x;
        }
    }
    for (uint32_t c = nodes[parent].firstChild; c != 0; c = nodes[c].nextSibling) {
        if (nodes[c].routine == n) {
            nodes[parent].lastChild = c;
            return c;
        }
    }
    if (pool.used >= pool.capacity) {
        pool.overflow += 1;
        return other;
    }
    // The new node goes to the head of the child list, so it must take the old firstChild before
    // that is overwritten.
    const uint32_t c = pool.used++;
    nodes[c] = ContextNode{parent, 0, nodes[parent].firstChild, 0, uint16_t(n), 0, 0, 0};
    nodes[parent].firstChild = c;
    nodes[parent].lastChild = c;
    return c;
}

} // namespace chrono
