// The one Shell sort behind the result files' order and every table of the viewer: gaps halved
// from half the length down to 1, a pair swapped back while the earlier one is "greater". Equal
// keys come out in the order this exact gap sequence gives, which the result files and the tables
// show: do not replace it with another algorithm.
#pragma once

#include <utility>

namespace formats {

// Sorts [first, last) so that no element is greater than its successor; greater(a, b) is true
// when a must stand behind b.
template <typename RandomIt, typename Greater>
void ShellSort(RandomIt first, RandomIt last, Greater greater)
{
    const auto length = last - first;
    for (auto gap = length / 2; gap > 0; gap /= 2) {
        for (auto i = gap; i < length; ++i) {
            for (auto j = i - gap; j >= 0 && greater(first[j], first[j + gap]); j -= gap) {
                using std::swap;
                swap(first[j], first[j + gap]);
            }
        }
    }
}

} // namespace formats
