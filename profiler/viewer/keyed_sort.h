// The viewer's Shell sort over records whose sort keys were copied out of the records first, so
// that the sort does not walk the large records. Keys compare with ">" (pairs lexicographically).
#pragma once

#include "formats/shell_sort.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace viewer {

template <typename Key>
struct Keyed {
    Key key;
    int32_t index;
};

// The order (positions 1..n, [0] unused) that the Shell sort of records 1..n by keys[1..n] gives.
template <typename Key>
std::vector<int32_t> ShellSortedOrder(const std::vector<Key>& keys, int n)
{
    std::vector<Keyed<Key>> items(size_t(n) + 1);
    for (int p = 1; p <= n; ++p)
        items[size_t(p)] = {keys[size_t(p)], p};
    if (n > 1)
        formats::ShellSort(items.begin() + 1, items.begin() + n + 1,
                           [](const Keyed<Key>& a, const Keyed<Key>& b) { return a.key > b.key; });
    std::vector<int32_t> order(size_t(n) + 1, 0);
    for (int p = 1; p <= n; ++p)
        order[size_t(p)] = items[size_t(p)].index;
    return order;
}

// The k records that the Shell sort by keys[1..n] leaves at positions n, n-1, ..., n-k+1 (largest
// first). When those k keys are distinct and larger than every other key, the sort has no choice
// in placing them, so selecting them gives the same records; otherwise the whole sort runs.
template <typename Key>
std::vector<int32_t> ShellSortedTop(const std::vector<Key>& keys, int n, int k)
{
    k = std::min(k, n);
    std::vector<int32_t> top;
    if (k <= 0)
        return top;
    std::vector<int32_t> idx(static_cast<size_t>(n));
    for (int p = 1; p <= n; ++p)
        idx[size_t(p - 1)] = p;
    const int take = std::min(n, k + 1);
    auto larger = [&](int32_t a, int32_t b) { return keys[size_t(a)] > keys[size_t(b)]; };
    std::partial_sort(idx.begin(), idx.begin() + take, idx.end(), larger);
    bool unique = true;
    for (int i = 0; i + 1 < take && unique; ++i)
        unique = keys[size_t(idx[size_t(i)])] > keys[size_t(idx[size_t(i) + 1])];
    if (unique) {
        top.assign(idx.begin(), idx.begin() + k);
        return top;
    }
    const std::vector<int32_t> order = ShellSortedOrder(keys, n);
    for (int r = 0; r < k; ++r)
        top.push_back(order[size_t(n - r)]);
    return top;
}

} // namespace viewer
