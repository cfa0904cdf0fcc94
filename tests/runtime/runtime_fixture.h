// Drives the runtime's exports the way the inserted statements do, against files in a
// temporary directory that stands in for the testee's executable directory. The counter
// advances by 10 cycles per read (the testable build), so times are exact.
#pragma once

#include "chronolib/context_tree.h"
#include "chronolib/context_writer.h"
#include "chronolib/exports.h"
#include "chronolib/paths.h"
#include "chronolib/state.h"
#include "formats/profile_ini.h"
#include "formats/result_files.h"
#include "formats/result_line.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace runtime_test {

inline std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

inline std::string CrLf(const std::vector<std::string>& lines)
{
    std::string s;
    for (const auto& l : lines)
        s += l + "\r\n";
    return s;
}

// Lines of a result file split into ";"-separated fields (the empty field after the last ";"
// dropped).
inline std::vector<std::vector<std::string>> Fields(const std::string& bytes)
{
    std::vector<std::vector<std::string>> out;
    std::stringstream lines(bytes);
    std::string line;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::vector<std::string> fields;
        std::string field;
        std::stringstream fs(line);
        while (std::getline(fs, field, ';'))
            fields.push_back(field);
        out.push_back(fields);
    }
    return out;
}

class RuntimeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/chronolib-test-XXXXXX";
        dir_ = ::mkdtemp(tmpl);
        exe_ = dir_ + "/testee";
        chrono::SetExecutablePathForTesting(exe_);
        // The result-file interlock lives in the runtime directory: keep it per test.
        ::setenv("XDG_RUNTIME_DIR", dir_.c_str(), 1);
        ProfSetStartKorrEnter(0);
        ProfSetStopKorrEnter(0);
        ProfSetStartKorrExit(0);
        ProfSetStopKorrExit(0);
        ProfSetThreadKorr(0, 0);
        ProfSetStopContinueTime(0, 0);
        ProfSetKorrSpread(0);
        chrono::g_fakeClock = 0;
        chrono::g_fakeClockStep = 10;
        chrono::g_clockMHz = 0;
        ProfSetComment("");
    }

    void TearDown() override
    {
        ProfUnInitTimer();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    void WriteIni(const std::vector<std::string>& keys)
    {
        std::vector<std::string> lines{std::string("[") + formats::ini::kSection + "]"};
        lines.insert(lines.end(), keys.begin(), keys.end());
        WriteFile(dir_ + "/" + formats::kProfileIniName, CrLf(lines));
    }
    void WriteList(const std::vector<std::string>& lines)
    {
        WriteFile(dir_ + "/" + formats::kProcedureListName, CrLf(lines));
    }
    void Start()
    {
        ProfGlobalInit1();
        ProfGlobalInit2();
    }
    static void Enter(uint32_t n, void* self = nullptr)
    {
        ProfStop();
        ProfEnter(self, n);
    }
    static void Leave(uint32_t n) { ProfExit(n); }

    std::string File(const std::string& ext) const { return ReadFile(exe_ + ext); }
    // The result line of a routine in the .txt file (empty when it has none).
    std::vector<std::string> Line(const std::string& method, int run = 1) const
    {
        for (const auto& f : Fields(File(".txt"))) {
            if (f.size() > 3 && f[3] == method) {
                std::string r = f[0];
                if (!r.empty() && r[0] == '+')
                    r.erase(0, 1);
                if (r == std::to_string(run))
                    return f;
            }
        }
        return {};
    }

    std::string dir_;
    std::string exe_;
};

// For calling contexts: the node budget back to the runtime's own after each test.
class ContextRuntimeTest : public RuntimeTest {
protected:
    void TearDown() override
    {
        chrono::SetContextBudgetForTesting(chrono::kContextBudget);
        RuntimeTest::TearDown();
    }
};

// The fields of a result line by the names these tests give them.
enum Field {
    kRun = formats::kFieldRun,
    kUnit = formats::kFieldUnit,
    kClass = formats::kFieldClass,
    kMethod = formats::kFieldMethod,
    kNetPercent = formats::kFieldPercent,
    kCalls = formats::kFieldCalls,
    kMinNet = formats::kFieldOwnMin,
    kAvgNet = formats::kFieldOwnAvg,
    kMaxNet = formats::kFieldOwnMax,
    kNet = formats::kFieldOwnSum,
    kMinGross = formats::kFieldTotalMin,
    kAvgGross = formats::kFieldTotalAvg,
    kMaxGross = formats::kFieldTotalMax,
    kTotal = formats::kFieldTotalSum,
    kTotalPercent = formats::kFieldTotalPercent,
    kNumber = formats::kFieldProcedure,
    kCallerCount = formats::kFieldCallerCount,
};

} // namespace runtime_test
