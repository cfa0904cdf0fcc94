// The Shell sort by which the result writer orders records and caller lists: halving gaps,
// pairs swapped while the earlier one compares greater. Equal keys keep no particular order,
// but the order is the same on every run, so result files are reproducible.
#pragma once

#include <cstdint>
#include <utility>

namespace chrono {

// Sorts items[begin, end); greater(a, b) is true when a must move behind b.
template <typename T, typename Greater>
void ShellSort(T* items, int64_t begin, int64_t end, Greater greater)
{
    const int64_t length = end - begin;
    for (int64_t gap = length / 2; gap > 0; gap /= 2) {
        for (int64_t i = begin + gap; i < end; ++i) {
            for (int64_t j = i - gap; j >= begin && greater(items[j], items[j + gap]); j -= gap)
                std::swap(items[j], items[j + gap]);
        }
    }
}

} // namespace chrono
