// End to end: "taktmess AUTO" measures this computer and writes LOCALINDEX to the registry
// store; "profiler report --emulate" then recomputes a run for a computer twice as fast (half
// the index: half the times) and one twice as slow (twice the index: twice the times).
#include "shell/state/local_speed_index.h"
#include "common/settings.h"

#include "support/test_support.h"
#include "viewer/result_files.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

using tempograf_test::BinDir;
using tempograf_test::ReadFile;
using tempograf_test::TempDir;

namespace {

// Runs a command line in `dir`; its exit code, and stdout and stderr in `out`.
int Shell(const std::string& dir, const std::string& command, std::string& out)
{
    const std::string file = dir + "/command.out";
    const int status = std::system(("cd '" + dir + "' && " + command + " > '" + file + "' 2>&1").c_str());
    out = ReadFile(file);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class Taktmess : public testing::Test {
protected:
    void SetUp() override
    {
        ::setenv("XDG_RUNTIME_DIR", dir.Path().c_str(), 1);
        ::setenv("TEMPOGRAF_REGISTRY", dir.File("registry.reg").c_str(), 1);
        common::SetRegistryPath(dir.File("registry.reg"));
    }

    // Runs "taktmess AUTO"; the index it printed, or 0.
    long long MeasureAuto()
    {
        std::string out;
        EXPECT_EQ(Shell(dir.Path(), BinDir() + "/taktmess AUTO", out), 0) << out;
        long long index = 0;
        EXPECT_EQ(std::sscanf(out.c_str(), "Speed index: %lld", &index), 1) << out;
        return index;
    }

    // Own runtime sums in cycles by method name, and the total, as "profiler report --json" gives them.
    std::map<std::string, double> Report(const std::string& options, const std::string& json)
    {
        std::string out;
        EXPECT_EQ(Shell(dir.Path(), BinDir() + "/profiler report r.txt --json " + json + " " + options, out), 0) << out;
        const QJsonObject page = QJsonDocument::fromJson(QByteArray::fromStdString(dir.Read(json))).object();
        std::map<std::string, double> sums;
        for (const QJsonValue& row : page["rows"].toArray())
            sums[row["method"].toString().toStdString()] = row["own"]["sum_cycles"].toDouble();
        sums["total"] = page["total"]["runtime_cycles"].toDouble();
        return sums;
    }

    TempDir dir;
};

TEST_F(Taktmess, WritesLocalIndexThatEmulationScalesBy)
{
    const long long first = MeasureAuto();
    ASSERT_GT(first, 0);
    EXPECT_EQ(common::ReadRegInt("LOCALINDEX", 0), first);

    // A second run measures the same computer. Other processes share it while tests run, so
    // this only catches an index that means nothing; bench/taktmess measures the spread.
    const long long second = MeasureAuto();
    EXPECT_EQ(common::ReadRegInt("LOCALINDEX", 0), second);
    EXPECT_LT(second, first * 3 / 2);
    EXPECT_GT(second, first * 2 / 3);
    std::printf("speed index: %lld, then %lld\n", first, second);

    // An even index, so that half of it is whole: the emulation reads whatever LOCALINDEX holds.
    const long long local = 2 * second;
    ASSERT_TRUE(common::WriteRegString("LOCALINDEX", std::to_string(local)));
    viewer_test::WriteResultSet(
        dir.File("r"), {"1;1000;MINMAXOFF;CALLGROFF;"},
        {viewer_test::ResultLine(viewer_test::MakeMethod("Unit1", "---", "Main", 1, 600000, 2, 400000), 1000000),
         viewer_test::ResultLine(viewer_test::MakeMethod("Unit1", "---", "Work", 10, 400000, 3), 1000000)});

    const auto measured = Report("--cycles", "measured.json");
    const auto faster = Report("--cycles --emulate " + std::to_string(local / 2) + " --mhz 1000", "faster.json");
    const auto slower = Report("--cycles --emulate " + std::to_string(local * 2) + " --mhz 1000", "slower.json");
    const auto same = Report("--cycles --emulate " + std::to_string(local) + " --mhz 1000", "same.json");
    for (const char* name : {"Main", "Work", "total"}) {
        SCOPED_TRACE(name);
        ASSERT_GT(measured.at(name), 0);
        EXPECT_EQ(faster.at(name), measured.at(name) / 2);
        EXPECT_EQ(slower.at(name), measured.at(name) * 2);
        EXPECT_EQ(same.at(name), measured.at(name));
    }
}

// The profiler's start-up: a stale index is reset, the tool beside the program writes a new one;
// without the tool the start-up reports the failure instead of keeping the stale index.
TEST_F(Taktmess, StartUpMeasuresTheLocalIndex)
{
    ASSERT_TRUE(common::WriteRegString("LOCALINDEX", "999999999"));
    ASSERT_TRUE(shell::MeasureLocalSpeedIndex(BinDir()));
    const int index = common::ReadRegInt("LOCALINDEX", 0);
    EXPECT_GT(index, 0);
    EXPECT_NE(index, 999999999);

    EXPECT_FALSE(shell::MeasureLocalSpeedIndex(dir.File("no-such-dir"), 500));
    EXPECT_EQ(common::ReadRegInt("LOCALINDEX", -1), 0);
}

TEST_F(Taktmess, RejectsUnknownArguments)
{
    std::string out;
    EXPECT_EQ(Shell(dir.Path(), BinDir() + "/taktmess --fast", out), 2);
    EXPECT_NE(out.find("usage: taktmess"), std::string::npos) << out;
    EXPECT_EQ(Shell(dir.Path(), BinDir() + "/taktmess --rounds 0", out), 2);
    EXPECT_EQ(common::ReadRegInt("LOCALINDEX", 0), 0); // nothing measured, nothing written
}

} // namespace
