// The one Shell sort behind every sort of the viewer. Ties come out in the order this exact gap
// sequence produces, which the tables rely on; do not replace it with another algorithm.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace viewer {

// Sorts positions first..last of `order` so that no element is "greater" than its successor.
// The elements are record indices, or records carrying their own sort keys.
template <typename T, typename Greater>
void ShellSort(std::vector<T>& order, int first, int last, Greater greater)
{
    if (last <= first)
        return;
    int gap = (last - first + 1) / 2;
    while (gap >= 1) {
        for (int i = first + gap; i <= last; ++i) {
            int j = i - gap;
            while (j >= first) {
                if (greater(order[size_t(j)], order[size_t(j + gap)])) {
                    std::swap(order[size_t(j)], order[size_t(j + gap)]);
                    j -= gap;
                } else {
                    break;
                }
            }
        }
        if (gap < 2)
            break;
        gap /= 2;
    }
}

} // namespace viewer
