// The largest result set the runtime can write, for the viewer benchmarks: 64,000 methods, each
// with 16 callers and 16 callees (the sixteenth being the rest entry) but every 97th, which is
// called from nowhere, plus never-called methods.
#pragma once

#include "formats/result_files.h"
#include "formats/result_line.h"
#include "formats/run_header.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace viewer_bench {

// Generates a synthetic result set in the temporary directory and hands its path to the viewer
// benchmarks. The header, location and never-called files are written first, then one result line
// per method with random figures and call lists. The random generator has a fixed seed, so every
// process writes the same figures and timings stay comparable. A static path makes later calls in
// the process return at once.
constexpr int kMethods = 64000;

// Writes the result set once per process; returns the .txt path.
inline const std::string& ResultSet()
{
    static std::string txt;
    if (!txt.empty())
        return txt;
    const std::string dir = (std::filesystem::temp_directory_path() / "tempograf-viewer-bench").string();
    std::filesystem::create_directories(dir);
    const std::string base = dir + "/big";
    std::mt19937 rng(4711);
    formats::RunHeader header;
    header.run = 1;
    header.clockMHz = 2994;
    header.minMax = true;
    header.callGraph = true;
    header.comment = "synthetic";
    std::ofstream(base + formats::kRunHeaderExtension, std::ios::binary) << formats::RunHeaderLine(header) << "\r\n";
    std::ofstream(base + formats::kLocationExtension, std::ios::binary) << "2,/src/big.pas;10\r\n";
    std::ofstream nev(base + formats::kNeverCalledExtension, std::ios::binary);
    for (int i = 0; i < 1000; ++i)
        nev << formats::NeverCalledLine({"Never" + std::to_string(i % 50), formats::kNoClass, "Proc" + std::to_string(i)})
            << "\r\n";
    std::ofstream out(base + formats::kResultExtension, std::ios::binary);
    std::string line;
    std::vector<formats::CallGroup> lists[2];
    for (int i = 0; i < kMethods; ++i) {
        const long long calls = 1 + rng() % 100000;
        // A whole multiple of calls, so net / calls below is exact: 10 calls at 51 give net 510
        // and own figures 25, 51, 102 and 510.
        const long long net = calls * (50 + rng() % 5000);
        const long long child = net + rng() % 10000000;
        char name[64];
        // 320 methods share a unit and 8 a class, which makes 200 units of 40 classes each. Method
        // 63999 lands in Unit199 and TClass7999.
        std::snprintf(name, sizeof name, "Unit%03d", i / 320);
        const std::string unit = name;
        std::snprintf(name, sizeof name, "TClass%04d", i / 8);
        const std::string cls = name;
        std::snprintf(name, sizeof name, "Method%05d", i);
        formats::ResultLine l;
        l.run = 1;
        l.unit = unit;
        l.className = cls;
        l.method = name;
        // Drawn in a statement of its own: with both draws in one expression their order would be
        // up to the compiler, and the data with it.
        const long long percent = rng() % 100;
        l.percent = double(percent) + double(10 + rng() % 90) / 100;
        l.calls = calls;
        l.own = {double(net / calls / 2), double(net / calls), double(net / calls * 2), double(net)};
        l.total = {double(child / calls / 2), double(child / calls), double(child / calls * 2), double(child)};
        l.totalPercent = 1;
        // Numbers run from 2 to 64001, the same range the random call entries below draw from, so
        // every entry except the rest entry (routine 0) names an existing method.
        l.procedure = 2 + i;
        for (auto& list : lists) {
            list.clear();
            for (int e = 0; e < 16; ++e) {
                formats::CallGroup g;
                g.routine = e == 15 ? 0 : 2 + int(rng() % kMethods);
                g.calls = 1 + rng() % 1000;
                g.time = rng() % 100000000;
                list.push_back(g);
            }
        }
        // Every 97th method is a start point: called from nowhere.
        if (i % 97 != 0)
            l.callers = lists[0];
        l.callees = lists[1];
        // AppendResultLine adds to the string, so the previous method's line has to be cleared
        // first.
        line.clear();
        formats::AppendResultLine(line, l);
        out << line << "\r\n";
    }
    txt = base + formats::kResultExtension;
    return txt;
}

} // namespace viewer_bench
