// Reads every file of a tree (default: Free Pascal's sources) through the code-page layer and
// writes it back in memory; reports the number of files per detected encoding and every file
// whose bytes differ. Exit code 0 when all files are byte-identical.
//   fpcsrc_roundtrip [DIR]
#include "platform/encoding.h"
#include "platform/file_system.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

// Exit code 2 means that the root is not a directory; 1 stands for a mismatch, an unreadable file
// or a walk that broke off.
int main(int argc, char** argv)
{
    const std::string root = argc > 1 ? argv[1] : "/usr/share/fpcsrc";
    std::error_code ec;
    if (!std::filesystem::is_directory(root, ec)) {
        std::fprintf(stderr, "fpcsrc_roundtrip: %s is not a directory\n", root.c_str());
        return 2;
    }
    size_t files = 0, mismatches = 0, unreadable = 0, lossy = 0;
    unsigned long long bytesTotal = 0;
    std::map<std::string, size_t> byEncoding;
    double codecSeconds = 0;
    auto it = std::filesystem::recursive_directory_iterator(root, ec);
    for (; !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        // is_regular_file follows links, so links need a test of their own; otherwise a file could
        // be counted again under a second name.
        if (!it->is_regular_file(ec) || it->is_symlink(ec))
            continue;
        const std::string path = it->path().string();
        std::string bytes;
        if (!platform::ReadWholeFile(path, bytes)) {
            ++unreadable;
            std::printf("unreadable: %s\n", path.c_str());
            continue;
        }
        ++files;
        bytesTotal += bytes.size();
        // The clock starts after the file has been read, so the rate printed at the end covers
        // decoding and encoding without disk time.
        const auto start = std::chrono::steady_clock::now();
        const platform::DecodedText d = platform::DecodeText(bytes);
        std::string back;
        const bool exact = platform::EncodeText(d.text, d.encoding, back, d.trailing);
        codecSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // Counts what EncodeText itself reports, apart from the byte comparison below. This number
        // is printed but has no influence on the exit code.
        if (!exact)
            ++lossy;
        ++byEncoding[platform::EncodingName(d.encoding)];
        if (back != bytes) {
            ++mismatches;
            std::printf("MISMATCH (%s): %s\n", platform::EncodingName(d.encoding), path.c_str());
        }
    }
    // An error ends the loop early, so the totals below then cover just the part walked until that
    // point.
    if (ec)
        std::fprintf(stderr, "fpcsrc_roundtrip: walking %s: %s\n", root.c_str(), ec.message().c_str());
    std::printf("%s: %zu files, %llu bytes, %zu mismatches, %zu unreadable, %zu reported lossy\n", root.c_str(), files,
                bytesTotal, mismatches, unreadable, lossy);
    // Without any file the time stays 0, and the division would have no meaning.
    if (codecSeconds > 0)
        std::printf("  decode + encode: %.2f s, %.0f MB/s\n", codecSeconds, double(bytesTotal) / 1e6 / codecSeconds);
    for (const auto& [name, count] : byEncoding)
        std::printf("  %-13s %zu\n", name.c_str(), count);
    return mismatches == 0 && unreadable == 0 && !ec ? 0 : 1;
}
