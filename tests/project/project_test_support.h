// Shared helpers of the project tests: temporary directories, fixture copies and a registry
// store of their own with seeded IDE installations (the user's real store is never touched).
#pragma once

#include "support/test_support.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/registry_store.h"
#include "project/ide_table.h"
#include "common/settings.h"

#include <sys/wait.h>

namespace project_test {

namespace fs = std::filesystem;

// The shared scratch directory, with the spelling these tests use.
class TempDir : public tempograf_test::TempDir {
public:
    const std::string& path() const { return Path(); }
    std::string operator/(const std::string& name) const { return File(name); }
};

inline std::string FixtureDir(const std::string& name)
{
    return std::string(TEMPOGRAF_SOURCE_DIR) + "/tests/project/fixtures/" + name;
}

// Copies a fixture folder to dest (created) and returns dest.
inline std::string CopyFixture(const std::string& name, const std::string& dest)
{
    fs::create_directories(dest);
    fs::copy(FixtureDir(name), dest, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    return dest;
}

inline void WriteFile(const std::string& path, const std::string& bytes)
{
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// A registry store in a temporary file for the lifetime of the object.
class RegistrySandbox {
public:
    RegistrySandbox() : path_(dir_ / "registry.reg")
    {
        setenv("TEMPOGRAF_REGISTRY", path_.c_str(), 1);
        common::SetRegistryPath(path_);
    }
    // The store stays selected after the sandbox ends: a missing file reads as empty, and no
    // later test can reach the user's real store by accident.

    void Set(const std::string& key, const std::string& name, const std::string& value)
    {
        platform::RegistryStore(path_).WriteValue(key, name, value);
    }
    static std::string IdeKey(int ideNumber)
    {
        const project::IdeInfo* ide = project::FindIde(ideNumber);
        return std::string(project::IdeKeyIsMachineWide(ide->group) ? "HKEY_LOCAL_MACHINE\\" : "HKEY_CURRENT_USER\\") +
               project::IdeRegistryKey(ide->group, ide->version);
    }
    static std::string UserIdeKey(int ideNumber)
    {
        const project::IdeInfo* ide = project::FindIde(ideNumber);
        return "HKEY_CURRENT_USER\\" + project::IdeRegistryKey(ide->group, ide->version);
    }
    // An IDE root under the sandbox with its registry RootDir; the navigation package in its bin
    // folder when `navlink` names one ("" leaves it out).
    std::string InstallIde(int ideNumber, const std::string& navlink = "Navlink.bpl")
    {
        const std::string root = dir_ / ("ide" + std::to_string(ideNumber));
        fs::create_directories(root + "/bin");
        if (!navlink.empty())
            WriteFile(root + "/bin/" + navlink, "package");
        Set(IdeKey(ideNumber), "RootDir", root);
        return root;
    }
    const std::string& path() const { return path_; }
    const TempDir& dir() const { return dir_; }

private:
    TempDir dir_;
    std::string path_;
};

struct CommandResult {
    int exitCode = -1;
    std::string out; // stdout and stderr together
};

// Runs a shell command line (the tests quote their own temporary paths, which hold no quotes).
inline CommandResult RunCommand(const std::string& command)
{
    CommandResult r;
    FILE* p = popen((command + " 2>&1").c_str(), "r");
    if (!p)
        return r;
    std::array<char, 4096> buf;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0)
        r.out.append(buf.data(), n);
    const int status = pclose(p);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

#ifdef TEMPOGRAF_BIN_DIR
inline CommandResult RunProfiler(const std::string& args)
{
    return RunCommand(std::string(TEMPOGRAF_BIN_DIR) + "/profiler " + args);
}
#endif

} // namespace project_test
