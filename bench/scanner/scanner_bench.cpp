// ScanLine with directive evaluation over every line of a tree (Free Pascal's sources by
// default), one core. The files are read and decoded first; only the scanning is timed.
//   scanner_bench [TREE] [REPEATS]
#include "instrumenter/scanner.h"
#include "instrumenter/source_text_file.h"
#include "pascal_tree.h"
#include "platform/file_system.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

using namespace instrumenter;

namespace {

// Loads a source tree into memory and then times the scanner over it. Each readable file becomes
// one File holding its decoded lines in order, and main scans them all once per round with a fresh
// Scanner that is reset at the start of every file. The fastest round gives the printed rates.
// Files that can't be read are missing from the counts as well as from the timing.
struct File {
    std::vector<std::string> lines;
};

} // namespace

int main(int argc, char** argv)
{
    const std::string root = argc > 1 && argv[1][0] ? argv[1] : scanner_bench::DefaultFpcSourceTree();
    // atoi yields 0 for text that is no number, so "abc" and "0" both give one round. Without at
    // least one, best would stay at 1e30.
    const int repeats = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    if (root.empty()) {
        std::fprintf(stderr, "scanner_bench: no tree given and /usr/share/fpcsrc not installed\n");
        return 2;
    }
    const std::vector<std::string> paths = scanner_bench::PascalFiles(root);
    std::vector<File> files;
    files.reserve(paths.size());
    std::size_t fileBytes = 0, lineBytes = 0, lineCount = 0;
    std::string bytes;
    for (const std::string& path : paths) {
        if (!platform::ReadWholeFile(path, bytes))
            continue;
        fileBytes += bytes.size();
        SourceTextFile in = SourceTextFile::FromBytes(path, bytes);
        File f;
        while (!in.AtEnd()) {
            // Copied into a string of its own: the reader is gone after this pass, the timing
            // needs the lines later.
            f.lines.emplace_back(in.ReadLineView());
            lineBytes += f.lines.back().size();
        }
        lineCount += f.lines.size();
        files.push_back(std::move(f));
    }

    ConditionalCompilation::SwitchStates switches;
    switches.fill(2);
    switches['O' - 'A'] = 1;
    switches['R' - 'A'] = 0;
    double best = 1e30;
    std::size_t checksum = 0;
    for (int r = 0; r < repeats; ++r) {
        Scanner sc;
        std::string scanned;
        const auto t0 = std::chrono::steady_clock::now();
        for (const File& f : files) {
            sc.ResetForFile("FPC LINUX UNIX CPUX86_64 CPU64 FPC_HAS_FEATURE_ANSISTRINGS", switches);
            for (const std::string& line : f.lines) {
                // Result and length feed the printed checksum, so the scanning can't be dropped as
                // unused work. It sums over all rounds and therefore changes with REPEATS.
                checksum += sc.ScanLine(line, scanned);
                checksum += scanned.size();
            }
        }
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        best = std::min(best, s);
    }
    std::printf("ScanLine over %zu files, %zu lines, %.1f MB (%.1f MB of line text): best of %d %.3f s\n", files.size(),
                lineCount, fileBytes / 1e6, lineBytes / 1e6, repeats, best);
    std::printf("  %.0f MB/s of source, %.1f million lines/s  (goal: 150 MB/s)   [checksum %zu]\n",
                fileBytes / 1e6 / best, lineCount / 1e6 / best, checksum);
    return 0;
}
