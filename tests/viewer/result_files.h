// Result sets for the viewer tests, written byte for byte as the runtime writes them.
#pragma once

#include "formats/result_line.h"
#include "support/test_support.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace viewer_test {

using tempograf_test::TempDir;

using Entry = formats::CallGroup; // procedure number, calls, time

// One method of a result line; the derived fields (averages, percentages) are computed from
// calls, net and child sums like the runtime does.
struct Method {
    int64_t run = 1;
    std::string unit, cls, method;
    int64_t calls = 1;
    int64_t net = 0;   // net time sum
    int64_t child = 0; // child time sum (field 14 = net + child)
    int proc = 2;
    bool recursive = false;
    std::vector<Entry> callers;
    std::vector<Entry> callees;
    bool minmax = false;
    std::optional<double> percent;      // the own percentage when given, else computed against `total`
    std::optional<double> percentChild; // the percentage incl. child methods likewise
};

// A method of run 1 with its names, calls, net and child sums and procedure number.
Method MakeMethod(const std::string& unit, const std::string& cls, const std::string& method, int64_t calls,
                  int64_t net, int proc, int64_t child = 0);

// Main calls BubbleSort, which calls Less and Swap (run 1, total 1000): every part of a call graph,
// Less called most, BubbleSort costing most.
std::vector<Method> SortersCallGraph();
// The calling contexts (.cct) of that run at 1000 MHz: Run(net 50) calls BubbleSort(600), which
// calls Less 2000 times (250) and Swap 100 times (100); 1000 cycles in all.
std::string SortersContexts();

// The result line of a method as the runtime writes it; `total` is T of the percentages.
std::string ResultLine(const Method& m, int64_t total);

// Writes base.tx2 (header lines), base.txt (result lines), base.tx3 and, when nev is given, base.nev,
// every line ended by CR LF. Returns the .txt path.
std::string WriteResultSet(const std::string& base, const std::vector<std::string>& headers,
                           const std::vector<std::string>& lines, const std::vector<std::string>* nev = nullptr);

using tempograf_test::ReadFile;
using tempograf_test::WriteFile;
std::vector<std::string> SplitLines(const std::string& text); // at CR LF

} // namespace viewer_test
