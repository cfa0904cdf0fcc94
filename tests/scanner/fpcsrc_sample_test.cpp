// Real Object Pascal: a sample of Free Pascal's own sources goes through reader and writer byte
// for byte, and every line scans to a copy of its own length. (bench/scanner checks the whole tree.)
#include "instrumenter/scanner.h"
#include "instrumenter/source_text_file.h"
#include "pascal_tree.h" // bench/scanner: the same file list as the whole-tree check
#include "platform/file_system.h"

#include <gtest/gtest.h>

#include <vector>

using namespace instrumenter;

TEST(FpcSources, SampleRoundTripsAndScans)
{
    const std::string root = scanner_bench::DefaultFpcSourceTree();
    if (root.empty())
        GTEST_SKIP() << "Free Pascal sources (fpc-source) are not installed";
    const std::vector<std::string> files = scanner_bench::PascalFiles(root);
    ASSERT_GT(files.size(), 1000u);

    ConditionalCompilation::SwitchStates switches;
    switches.fill(2);
    std::size_t checked = 0;
    std::string scanned;
    for (std::size_t k = 0; k < files.size(); k += 60) {
        const std::string& path = files[k];
        std::string bytes;
        ASSERT_TRUE(platform::ReadWholeFile(path, bytes)) << path;
        SourceTextFile in = SourceTextFile::FromBytes(path, bytes);
        SourceTextFile out(path + ".out", SourceTextFile::kWriter);
        out.TakeFormatFrom(in);
        Scanner sc;
        sc.ResetForFile("FPC LINUX UNIX CPUX86_64 CPU64", switches);
        while (!in.AtEnd()) {
            const std::string line = in.ReadLine();
            out.SetLineBreak(in.LastLineBreak());
            out.WriteLine(line);
            const std::size_t include = sc.ScanLine(line, scanned);
            ASSERT_EQ(scanned.size(), line.size()) << path << ": " << line;
            ASSERT_TRUE(include == kNoInclude || include < line.size()) << path << ": " << line;
        }
        ASSERT_EQ(out.EncodedBytes(), bytes) << path;
        out.Discard();
        ++checked;
    }
    EXPECT_GT(checked, 140u);
}
