// Free Pascal's own fcl-image, pasjpeg and paszlib as shipped (units named .pp and .pas, most of
// paszlib without a mode directive) under a small Lazarus project of ours: its .lpi names the
// three directories, a $(TargetCPU)-$(TargetOS) unit output directory and a target in bin/.
// "profiler profile" instruments the lot; the fpc command "profiler options --fpc" prints builds
// it, as does the same command in the compiler's default mode, and in TP mode without the PNG
// part (paszlib's zbase does not compile in TP mode as shipped); every build runs with unchanged
// output and measures routines of the libraries; "profiler clean" gives every file back and the
// session file is never touched.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <vector>

#include "platform/ascii_text.h"
#include "project_test_support.h"

using project_test::CommandResult;
using project_test::CopyFixture;
using project_test::RegistrySandbox;
using project_test::RunCommand;
using project_test::RunProfiler;
using project_test::TempDir;
namespace fs = std::filesystem;

namespace {

const char* const kFpcSource = "/usr/share/fpcsrc/3.2.2/packages";

// Every file below root except the build's output, by path relative to root.
std::map<std::string, std::string> ProjectFiles(const std::string& root)
{
    std::map<std::string, std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        const std::string rel = fs::relative(e.path(), root).string();
        if (e.is_regular_file() && rel.compare(0, 4, "bin/") != 0 && rel.compare(0, 4, "lib/") != 0)
            files[rel] = tempograf_test::ReadFile(e.path().string());
    }
    return files;
}

std::string Replace(std::string s, const std::string& from, const std::string& to)
{
    const std::size_t p = s.find(from);
    if (p != std::string::npos)
        s.replace(p, from.size(), to);
    return s;
}

// Calls per unit (upper case) in a result file.
std::map<std::string, long> CalledUnits(const std::string& resultFile)
{
    std::map<std::string, long> units;
    std::istringstream in(tempograf_test::ReadFile(resultFile));
    std::string line;
    while (std::getline(in, line)) {
        // number;unit;class;method;percent;calls;...
        std::vector<std::string> f;
        std::size_t start = 0;
        for (std::size_t semi; (semi = line.find(';', start)) != std::string::npos; start = semi + 1)
            f.push_back(line.substr(start, semi - start));
        if (f.size() > 5)
            units[platform::AsciiUpperCase(f[1])] += std::atol(f[5].c_str());
    }
    return units;
}

TEST(LazarusLibraries, ProfiledBuiltInThreeModesRunAndCleaned)
{
    if (!fs::exists(kFpcSource))
        GTEST_SKIP() << "fpc-source not installed";
    RegistrySandbox reg;
    TempDir tmp;
    const std::string dir = tmp / "imagecycle";
    CopyFixture("lazarus-libraries", dir);
    for (const char* lib : {"fcl-image", "pasjpeg", "paszlib"})
        fs::copy(std::string(kFpcSource) + "/" + lib + "/src", dir + "/" + lib, fs::copy_options::recursive);
    const std::string program = dir + "/imagecycle.lpr";
    const std::string exe = dir + "/bin/imagecycle";
    const std::string units = dir + "/lib/" + "x86_64-linux";
    const auto originals = ProjectFiles(dir);

    // What the .lpi says, and the command that builds it.
    const CommandResult options = RunProfiler("options '" + program + "'");
    ASSERT_EQ(options.exitCode, 0) << options.out;
    EXPECT_NE(options.out.find("Build mode:                    Default (of Default, Checked)"), std::string::npos)
        << options.out;
    EXPECT_NE(options.out.find("Result file:                   " + exe + ".txt"), std::string::npos) << options.out;
    const CommandResult fpc = RunProfiler("options '" + program + "' --fpc");
    ASSERT_EQ(fpc.exitCode, 0) << fpc.out;
    const std::string command = fpc.out.substr(0, fpc.out.find('\n'));
    EXPECT_NE(command.find(" -MObjFPC "), std::string::npos) << command;
    EXPECT_NE(command.find(" -FU" + units + " "), std::string::npos) << command;
    EXPECT_NE(command.find(" -o" + exe + " "), std::string::npos) << command;

    // The program as it is, for the output every profiled build must give.
    fs::create_directories(units);
    fs::create_directories(dir + "/bin");
    const CommandResult plainBuild = RunCommand("cd '" + dir + "' && " + command);
    ASSERT_EQ(plainBuild.exitCode, 0) << plainBuild.out;
    const CommandResult plain = RunCommand("'" + exe + "'");
    ASSERT_EQ(plain.exitCode, 0) << plain.out;
    ASSERT_NE(plain.out.find("png: 96x64"), std::string::npos) << plain.out;
    fs::remove_all(dir + "/bin");
    fs::remove_all(dir + "/lib");

    // Instrumenting creates the directories the build writes to, as Lazarus does.
    const CommandResult profile = RunProfiler("profile '" + program + "'");
    ASSERT_EQ(profile.exitCode, 0) << profile.out;
    EXPECT_TRUE(fs::exists(dir + "/bin/proflst.asc"));
    EXPECT_TRUE(fs::exists(units));
    const std::string instrumented = tempograf_test::ReadFile(dir + "/paszlib/zdeflate.pas");
    EXPECT_NE(instrumented.find("{$MODESWITCH EXCEPTIONS}"), std::string::npos);

    // Lines of the output without the PNG round trips.
    std::string jpegOnly;
    {
        std::istringstream in(plain.out);
        for (std::string l; std::getline(in, l);) {
            if (l.compare(0, 4, "png:") != 0)
                jpegOnly += l + "\n";
        }
    }
    struct Build {
        const char* name;
        std::string command;
        const std::string& output;
        std::vector<const char*> units;
    };
    const std::vector<const char*> all = {"FPWritePNG", "FPReadJPEG", "ZDeflate",  "Trees",
                                          "JFDctInt",   "Adler",      "imagecycle"};
    const std::vector<Build> builds = {
        {"as printed", command, plain.out, all},
        {"default mode", Replace(command, " -MObjFPC", ""), plain.out, all},
        {"TP mode",
         Replace(command, " -MObjFPC", " -Mtp -dJPEGONLY"),
         jpegOnly,
         {"FPReadJPEG", "FPWriteJPEG", "JFDctInt", "Adler", "imagecycle"}},
    };
    for (const Build& b : builds) {
        SCOPED_TRACE(b.name);
        const std::string& line = b.command;
        fs::remove_all(units);
        fs::create_directories(units);
        fs::remove(exe + ".txt");
        const CommandResult build = RunCommand("cd '" + dir + "' && " + line);
        ASSERT_EQ(build.exitCode, 0) << build.out.substr(build.out.size() > 3000 ? build.out.size() - 3000 : 0);
        const CommandResult run = RunCommand("cd / && '" + exe + "'");
        ASSERT_EQ(run.exitCode, 0) << run.out;
        EXPECT_EQ(run.out, b.output);
        const auto called = CalledUnits(exe + ".txt");
        for (const char* unit : b.units) {
            const std::string key = platform::AsciiUpperCase(unit);
            EXPECT_GT(called.count(key) ? called.at(key) : 0, 0) << unit;
        }
    }

    const CommandResult clean = RunProfiler("clean '" + program + "'");
    ASSERT_EQ(clean.exitCode, 0) << clean.out;
    const auto after = ProjectFiles(dir);
    EXPECT_EQ(after.size(), originals.size());
    for (const auto& [rel, bytes] : originals) {
        const auto it = after.find(rel);
        EXPECT_TRUE(it != after.end() && it->second == bytes) << rel << " did not come back";
    }
}

} // namespace
