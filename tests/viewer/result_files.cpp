/*
 * Builds the result sets that the viewer tests load. Methods are made by hand or taken from the
 * ready call graph, ResultLine derives averages and percentages and has the formats library lay
 * out the text, and WriteResultSet puts the lines into files sharing one base name. The path it
 * returns is what the tests hand to the viewer as the result file.
 */
#include "result_files.h"

#include "formats/result_files.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace viewer_test {

Method MakeMethod(const std::string& unit, const std::string& cls, const std::string& method, int64_t calls,
                  int64_t net, int proc, int64_t child)
{
    Method m;
    m.unit = unit;
    m.cls = cls;
    m.method = method;
    m.calls = calls;
    m.net = net;
    m.proc = proc;
    m.child = child;
    return m;
}

// An edge stands in two places, as a callee of one method and a caller of the other, with equal
// calls and time. The sums must agree too: BubbleSort has 600 + 350 = 950, which is the child time
// of Run, and 50 + 950 makes the total of 1000.
std::vector<Method> SortersCallGraph()
{
    Method main = MakeMethod("Main", "---", "Run", 1, 50, 2, 950);
    main.callees = {{3, 1, 950}};
    Method bubble = MakeMethod("Sorters", "TFast", "BubbleSort", 1, 600, 3, 350);
    bubble.callers = {{2, 1, 950}};
    bubble.callees = {{4, 2000, 250}, {5, 100, 100}};
    Method less = MakeMethod("Sorters", "TFix", "Less", 2000, 250, 4);
    less.callers = {{3, 2000, 250}};
    Method swap = MakeMethod("Sorters", "TFix", "Swap", 100, 100, 5);
    swap.callers = {{3, 100, 100}};
    return {main, bubble, less, swap};
}

std::string SortersContexts()
{
    return "#1;1000000;5;0\r\n"
           "1;1;0;65535;0;0;0\r\n"
           "1;2;1;2;1;50;1000\r\n"
           "1;3;2;3;1;600;950\r\n"
           "1;4;3;4;2000;250;250\r\n"
           "1;5;3;5;100;100;100\r\n";
}

// The calls are a divisor here, so a method needs at least one.
std::string ResultLine(const Method& m, int64_t total)
{
    const int64_t gross = m.net + m.child;
    // A total of 0 gives 0 percent instead of a division by zero. With net 10, child 30 and total
    // 10 the shares are 100 and 400 percent.
    auto share = [total](int64_t v) { return total > 0 ? double(v) * 100 / double(total) : 0.0; };
    formats::ResultLine l;
    l.run = m.run;
    l.unit = m.unit;
    l.className = m.cls;
    l.method = m.method;
    l.percent = m.percent.value_or(share(m.net));
    l.calls = m.calls;
    const double avg = double(m.net) / double(m.calls);
    const double avgGross = double(gross) / double(m.calls);
    // No separate extremes are kept: with minmax set, the first and third values repeat the
    // average, otherwise they are 0.
    l.own = {m.minmax ? avg : 0, avg, m.minmax ? avg : 0, double(m.net)};
    l.total = {m.minmax ? avgGross : 0, avgGross, m.minmax ? avgGross : 0, double(gross)};
    l.totalPercent = m.percentChild.value_or(share(gross));
    l.recursive = m.recursive;
    l.procedure = m.proc;
    l.callers = m.callers;
    l.callees = m.callees;
    std::string s;
    formats::AppendResultLine(s, l);
    return s;
}

// A text ending in CR LF yields no empty last line, and an unended rest is kept as a line: "a", CR
// LF, "b" gives two entries. Empty text gives none.
std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find("\r\n", start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

std::string WriteResultSet(const std::string& base, const std::vector<std::string>& headers,
                           const std::vector<std::string>& lines, const std::vector<std::string>* nev)
{
    auto join = [](const std::vector<std::string>& v) {
        std::string s;
        for (const auto& l : v)
            s += l + "\r\n";
        return s;
    };
    WriteFile(base + formats::kRunHeaderExtension, join(headers));
    WriteFile(base + formats::kResultExtension, join(lines));
    // The location file has fixed content, whatever the methods are. It must exist, because the
    // viewer refuses a result set without it.
    WriteFile(base + formats::kLocationExtension, "2,/src/unit1.pas;10\r\n");
    if (nev)
        WriteFile(base + formats::kNeverCalledExtension, join(*nev));
    return base + formats::kResultExtension;
}

} // namespace viewer_test
