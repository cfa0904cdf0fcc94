/*
 * Makes a scratch directory with a unique name under the system's temporary directory, clears it
 * away when the object goes, and writes, reads and looks for files by path. Contents pass in
 * binary mode, so line ends arrive unchanged. Writing creates the parent directories first;
 * reading a file that cannot be opened gives an empty string.
 */
#include "test_files.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

namespace scanner_test {

TempDir::TempDir()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "tempograf-scanner-XXXXXX").string();
    // mkdtemp writes the final name over the six X in the string's own buffer, so path_ is taken
    // from it only after the call.
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir()
{
    std::error_code ec;
    // Write-protected test files must not keep their directory alive.
    for (auto& e : std::filesystem::recursive_directory_iterator(path_, ec))
        std::filesystem::permissions(e.path(), std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path_, ec);
}

void WriteBytes(const std::string& path, const std::string& bytes)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

bool Exists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

} // namespace scanner_test
