// The largest result set the runtime can write, for the viewer benchmarks: 64,000 methods, each
// with 16 callers and 16 callees (the sixteenth being the rest entry), plus never-called methods.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace viewer_bench {

// Generates four files named big in a temporary directory: .tx2, .tx3, .nev for the never-called
// methods and .txt with one line per method. The random generator has a fixed seed, so the figures
// repeat from run to run.
constexpr int kMethods = 64000;

// Groups 320 methods to a unit and 8 to a class: method 1000 gives Unit003;TClass0125;Method01000.
inline std::string Name(int i)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "Unit%03d;TClass%04d;Method%05d", i / 320, i / 8, i);
    return buf;
}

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
    std::ofstream(base + ".tx2", std::ios::binary) << "1;2994;MINMAXON;CALLGRON;synthetic\r\n";
    std::ofstream(base + ".tx3", std::ios::binary) << "2,/src/big.pas;10\r\n";
    std::ofstream nev(base + ".nev", std::ios::binary);
    for (int i = 0; i < 1000; ++i)
        nev << "Never" << i % 50 << ";---;Proc" << i << "\r\n";
    std::ofstream out(base + ".txt", std::ios::binary);
    std::string line;
    for (int i = 0; i < kMethods; ++i) {
        const long long calls = 1 + rng() % 100000;
        const long long net = calls * (50 + rng() % 5000);
        const long long child = net + rng() % 10000000;
        line.assign(i % 97 == 0 ? "+1;" : "1;");
        line += Name(i);
        line += ';';
        line += std::to_string(rng() % 100);
        line += '.';
        line += std::to_string(10 + rng() % 90);
        line += ';';
        line += std::to_string(calls);
        line += ';';
        auto field = [&](long long v) {
            line += std::to_string(v);
            line += ';';
        };
        // Half the mean, mean, twice the mean and total, for net and then child: 10 calls with net
        // 600 give 30, 60, 120 and 600. calls is at least 1, so the divisions are defined.
        for (long long v : {net / calls / 2, net / calls, net / calls * 2, net, child / calls / 2, child / calls,
                            child / calls * 2, child})
            field(v);
        line += "1.00;";
        field(2 + i);
        for (int list = 0; list < 2; ++list) {
            field(16);
            for (int e = 0; e < 16; ++e) {
                // Drawn ids run from 2 to 64001, the range field(2 + i) writes, so they refer to
                // methods in the file.
                field(e == 15 ? 0 : 2 + int(rng() % kMethods));
                field(1 + rng() % 1000);
                field(rng() % 100000000);
            }
        }
        out << line << "\r\n";
    }
    // Set last, as a filled txt marks the set as written. The open streams flush on return, before
    // the caller can read the files.
    txt = base + ".txt";
    return txt;
}

} // namespace viewer_bench
