// Whole-tree check: every .pas, .pp and .inc file of a tree goes through reader and writer and
// must come back byte for byte; every line must scan (with directive evaluation, and with the
// include-only scan of cleaning) to a copy of its own length.
//   scanner_fpcsrc_roundtrip [TREE]      (default: Free Pascal's sources under /usr/share/fpcsrc)
#include "instrumenter/scanner.h"
#include "instrumenter/source_text_file.h"
#include "pascal_tree.h"
#include "platform/file_system.h"

#include <cstdio>
#include <map>

using namespace instrumenter;

// Sends each file through a reader and a paired writer, line by line, and compares the writer's
// encoded bytes with the bytes read from disk. The same pass runs two scanners over each line and
// checks the length of their copies. Results are gathered per file and end in totals and an exit
// code: 0 for a clean tree, 1 for any failure, 2 when there is no tree to check.
int main(int argc, char** argv)
{
    const std::string root = argc > 1 && argv[1][0] ? argv[1] : scanner_bench::DefaultFpcSourceTree();
    if (root.empty()) {
        std::fprintf(stderr, "scanner_fpcsrc_roundtrip: no tree given and /usr/share/fpcsrc not installed\n");
        return 2;
    }
    const std::vector<std::string> files = scanner_bench::PascalFiles(root);
    ConditionalCompilation::SwitchStates switches;
    switches.fill(2);
    std::size_t bytesTotal = 0, lines = 0, failures = 0, includes = 0, unreadable = 0;
    std::map<std::string, std::size_t> encodings;
    std::string bytes, scanned;
    for (const std::string& path : files) {
        if (!platform::ReadWholeFile(path, bytes)) {
            ++unreadable;
            std::printf("UNREADABLE %s\n", path.c_str());
            continue;
        }
        bytesTotal += bytes.size();
        SourceTextFile in = SourceTextFile::FromBytes(path, bytes);
        ++encodings[platform::EncodingName(in.Format().encoding)];
        SourceTextFile out(path + ".out", SourceTextFile::kWriter);
        // The writer takes over the reader's format before the first line; the byte comparison
        // below depends on both using the same one.
        out.TakeFormatFrom(in);
        Scanner sc;
        sc.ResetForFile("FPC LINUX UNIX CPUX86_64 CPU64 FPC_HAS_FEATURE_ANSISTRINGS", switches);
        Scanner cleaning;
        bool lineFault = false;
        while (!in.AtEnd()) {
            const std::string_view line = in.ReadLineView();
            ++lines;
            // Set anew for each line, after reading and before writing it, so that a file with
            // mixed line breaks also comes back unchanged.
            out.SetLineBreak(in.LastLineBreak());
            out.WriteLine(line);
            const std::size_t at = sc.ScanLine(line, scanned);
            // A reported position must lie inside the line: for a line of 10 characters 0 to 9
            // pass and 10 is a fault.
            if (scanned.size() != line.size() || (at != kNoInclude && at >= line.size()))
                lineFault = true;
            if (at != kNoInclude)
                ++includes;
            // Overwrites scanned, so the checks on the first scan have to come before this call.
            cleaning.ScanLineForIncludes(line, scanned);
            if (scanned.size() != line.size())
                lineFault = true;
        }
        const bool identical = out.EncodedBytes() == bytes;
        out.Discard();
        if (!identical || lineFault) {
            ++failures;
            std::printf("FAIL %s%s%s\n", path.c_str(), identical ? "" : " (round trip differs)",
                        lineFault ? " (scan length)" : "");
        }
    }
    std::printf("files %zu, bytes %zu, lines %zu, active include directives %zu\n", files.size(), bytesTotal, lines,
                includes);
    for (const auto& [name, count] : encodings)
        std::printf("  %-13s %zu files\n", name.c_str(), count);
    std::printf("byte-identical round trip and scan: %zu of %zu files, %zu failures, %zu unreadable\n",
                files.size() - failures - unreadable, files.size(), failures, unreadable);
    // An empty file list counts as a failure too, otherwise a mistyped tree would pass without a
    // single check.
    return failures || unreadable || files.empty() ? 1 : 0;
}
