// The exports for outside tools: the callgrind profile (read back by our own reader for its sums
// and by callgrind_annotate for what users see), the JSON page (parsed by Qt's JSON reader), the
// regression check either side of its limit, and the .tx3 location reader.
#include "result_files.h"
#include "viewer/callgrind_export.h"
#include "viewer/details_sort.h"
#include "viewer/json_export.h"
#include "viewer/regression_check.h"
#include "viewer/routine_locations.h"
#include "viewer/run_navigation.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>

using namespace viewer;
using namespace viewer_test;

namespace {

// What a callgrind reader adds up per function: self cost, the cost of the calls it makes, and
// the calls and cost that reach it.
struct Sums {
    int64_t self = 0, selfNs = 0, out = 0, inCalls = 0, inCost = 0;
};

struct Profile {
    std::map<std::string, Sums> fn;
    std::map<std::pair<std::string, std::string>, std::pair<int64_t, int64_t>> calls; // calls, cycles
    int64_t summary = 0;
    std::set<std::string> headers;
};

std::string Resolve(std::map<std::string, std::string>& ids, const std::string& spec)
{
    static const std::regex compressed(R"(^\((\d+)\)(?: (.*))?$)");
    std::smatch m;
    if (!std::regex_match(spec, m, compressed))
        return spec;
    if (m[2].matched)
        ids[m[1]] = m[2];
    return ids[m[1]];
}

Profile ReadProfile(const std::string& text)
{
    Profile p;
    std::map<std::string, std::string> fnIds;
    std::istringstream in(text);
    std::string line, current, callee;
    int64_t pendingCalls = -1;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        const size_t colon = line.find(": ");
        if (colon != std::string::npos && line.find('=') == std::string::npos) {
            p.headers.insert(line.substr(0, colon));
            if (line.rfind("summary: ", 0) == 0)
                p.summary = std::stoll(line.substr(9));
            continue;
        }
        if (line.rfind("fn=", 0) == 0) {
            current = Resolve(fnIds, line.substr(3));
        } else if (line.rfind("cfn=", 0) == 0) {
            callee = Resolve(fnIds, line.substr(4));
        } else if (line.rfind("calls=", 0) == 0) {
            pendingCalls = std::stoll(line.substr(6));
        } else if (line.find('=') == std::string::npos) {
            std::istringstream cost(line);
            int64_t position = 0, cycles = 0, ns = 0;
            cost >> position >> cycles >> ns;
            if (pendingCalls >= 0) {
                p.fn[current].out += cycles;
                p.fn[callee].inCalls += pendingCalls;
                p.fn[callee].inCost += cycles;
                auto& c = p.calls[{current, callee}];
                c.first += pendingCalls;
                c.second += cycles;
                pendingCalls = -1;
            } else {
                p.fn[current].self += cycles;
                p.fn[current].selfNs += ns;
            }
        }
    }
    return p;
}

std::string FnName(const MethodRecord& r) { return r.Unit + "." + (r.Class == "---" ? "" : r.Class + ".") + r.Method; }

Method M(const std::string& method, int proc, int64_t calls, int64_t net, int64_t child = 0)
{
    return MakeMethod("Unit1", "---", method, calls, net, proc, child);
}

// Main calling `callee` `calls` times, `time` cycles in all (the callee's own runtime).
std::vector<Method> MainCalls(const std::string& callee, int64_t mainNet, int64_t calls, int64_t time)
{
    Method main = M("Main", 2, 1, mainNet, time);
    main.callees = {{3, calls, time}};
    Method c = M(callee, 3, calls, time);
    c.callers = {{2, calls, time}};
    return {main, c};
}

// Main -> A -> B -> A -> C, as the runtime lists it: A's runtime incl. called methods (200) is the
// outer A's; the lists count the inner A (30 own, 20 in C) in Main -> A and again in B -> A.
std::vector<Method> MutualRecursion()
{
    Method main = M("Main", 2, 1, 10, 200);
    main.callees = {{3, 1, 200}};
    Method a = M("A", 3, 2, 130, 70);
    a.recursive = true;
    a.callers = {{2, 1, 200}, {4, 1, 50}};
    a.callees = {{4, 1, 100}, {5, 1, 20}};
    Method b = M("B", 4, 1, 50, 50);
    b.callers = {{3, 1, 100}};
    b.callees = {{3, 1, 50}};
    Method c = M("C", 5, 1, 20);
    c.callers = {{3, 1, 20}};
    return {main, a, b, c};
}

class ExportFixture : public ::testing::Test {
protected:
    int32_t Load(const std::vector<Method>& methods, const std::string& header = "1;1000;MINMAXOFF;CALLGRON;",
                 double otherIndex = 0, double localIndex = 0, double excludeBelowUs = 0)
    {
        int64_t total = 0;
        std::vector<std::string> lines;
        for (const Method& m : methods)
            total += m.net;
        for (const Method& m : methods)
            lines.push_back(ResultLine(m, total));
        model = ViewerSession();
        model.Options.SetFileNames(WriteResultSet(dir.File("r"), {header}, lines));
        if (!history.empty()) {
            WriteFile(dir.File("old.hst"), history);
            model.Options.HistoryFileName = dir.File("old.hst");
            model.Options.CompareHistory = true;
        }
        RunButtons b;
        return StartViewing(model, true, otherIndex, localIndex, 0, excludeBelowUs, b);
    }
    Profile Exported() { return ReadProfile(CallgrindProfile(model.Run, model.Options, {})); }

    // Every method: self cost = own runtime; the calls reaching it add up to its calls and to its
    // runtime incl. called methods (what the tools show as inclusive); outside recursions
    // (`outgoing`) its self cost plus the calls it makes is that runtime too.
    void ExpectDetailsAgree(const Profile& p, bool outgoing)
    {
        for (int i = 1; i <= model.Run.MethodCount; ++i) {
            const MethodRecord& r = model.Run.Rec(i);
            SCOPED_TRACE(FnName(r));
            ASSERT_TRUE(p.fn.count(FnName(r)));
            const Sums& s = p.fn.at(FnName(r));
            EXPECT_EQ(s.self, int64_t(r.Own.Sum));
            EXPECT_EQ(s.inCalls, r.Calls);
            EXPECT_EQ(s.inCost, int64_t(r.Child.Sum));
            if (outgoing) {
                EXPECT_EQ(s.self + s.out, int64_t(r.Child.Sum));
            }
        }
        EXPECT_EQ(p.summary, model.Run.TotalRuntime);
    }

    TempDir dir;
    ViewerSession model;
    std::string history;
};

TEST_F(ExportFixture, CallgrindHeaderSelfCostsAndExactCalls)
{
    // Main calls A twice and B once; A calls B four times.
    Method main = M("Main", 2, 1, 100, 900);
    main.callees = {{3, 2, 800}, {4, 1, 100}};
    Method a = M("A", 3, 2, 400, 400);
    a.callers = {{2, 2, 800}};
    a.callees = {{4, 4, 400}};
    Method b = M("B", 4, 5, 500);
    b.callers = {{3, 4, 400}, {2, 1, 100}};
    ASSERT_EQ(Load({main, a, b}, "1;2000;MINMAXOFF;CALLGRON;nightly"), 0);
    dir.Write("r.tx3", "2,/src/unit1.pas;7\r\n3,/src/u;x.pas;21\r\n4,/src/unit1.pas;40\r\n");
    const std::string text =
        CallgrindProfile(model.Run, model.Options, ReadRoutineLocations(LocationFileOf(model.Options.ResultFileName)));
    EXPECT_EQ(text.rfind("# callgrind format\nversion: 1\n", 0), 0u);
    for (const char* h : {"events: Cycles ns\n", "part: 1\n", "positions: line\n", "summary: 1000 500\n", "nightly"})
        EXPECT_NE(text.find(h), std::string::npos) << h;
    // Own runtime at the header line of the method's source file; 2000 MHz: 2 cycles a nanosecond.
    EXPECT_NE(text.find("fl=(2) /src/u;x.pas\nfn=(1) Unit1.A\n21 400 200\n"), std::string::npos) << text;
    EXPECT_NE(text.find("cfi=(3) /src/unit1.pas\ncfn=(2) Unit1.B\ncalls=4 40\n21 400 200\n"), std::string::npos) << text;
    // A callee in the caller's own file: no "cfi=".
    EXPECT_NE(text.find("calls=2 21\n7 800 400\ncfn=(2)\ncalls=1 40\n7 100 50\n"), std::string::npos) << text;

    const Profile p = ReadProfile(text);
    ExpectDetailsAgree(p, true);
    EXPECT_EQ(p.calls.at({"Unit1.Main", "Unit1.B"}), std::make_pair(int64_t(1), int64_t(100)));
    EXPECT_EQ(p.calls.at({kOutsideCallers, "Unit1.Main"}), std::make_pair(int64_t(1), int64_t(1000)));
    EXPECT_EQ(p.fn.at("Unit1.B").selfNs, 250);
}

TEST_F(ExportFixture, CallgrindSumsHoldForEveryShapeOfCallGraph)
{
    struct Case {
        const char* name;
        std::vector<Method> methods;
        std::string header = "1;1000;MINMAXOFF;CALLGRON;";
        bool outgoing = true; // no recursion: self + calls made = runtime incl. called
        double otherIndex = 0, localIndex = 0, excludeBelowUs = 0;
    };
    std::vector<Case> cases;

    // Leaf has 17 callers: its list names 15 and folds two into the rest entry, whose calls field
    // counts callers; the callers' own lists name the calls.
    {
        Case c{"seventeen callers", {}};
        Method leaf = M("Leaf", 2, 0, 170);
        for (int k = 0; k < 17; ++k) {
            Method caller = M("Caller" + std::to_string(10 + k), 10 + k, 1, 10, 10 * (k + 1));
            caller.callees = {{2, k + 1, 10 * (k + 1)}};
            leaf.calls += k + 1;
            if (k >= 2)
                leaf.callers.push_back({10 + k, k + 1, 10 * (k + 1)});
            c.methods.push_back(caller);
        }
        std::sort(leaf.callers.begin(), leaf.callers.end(),
                  [](const Entry& x, const Entry& y) { return x.time > y.time; });
        leaf.callers.push_back({0, 2, 30});
        leaf.child = 0;
        leaf.net = 1530;
        c.methods.push_back(leaf);
        cases.push_back(c);
    }
    // Hub calls 17 methods and Sink has 17 callers: the smallest call, Hub -> Sink, is folded on
    // both sides, so no list names it; its time goes to the unlisted callees, its call to outside.
    {
        Case c{"a call no list names", {}};
        Method hub = M("Hub", 2, 1, 50);
        Method sink = M("Sink", 3, 0, 0);
        int64_t hubChild = 0;
        for (int k = 0; k < 16; ++k) {
            Method mid = M("Mid" + std::to_string(10 + k), 10 + k, 1, 100, 100);
            mid.callers = {{2, 1, 200}};
            mid.callees = {{3, 1, 100}};
            hub.callees.push_back({10 + k, 1, 200});
            sink.callers.push_back({10 + k, 1, 100});
            hubChild += 200;
            c.methods.push_back(mid);
        }
        hub.callees.resize(15);
        hub.callees.push_back({0, 2, 200 + 5});
        sink.callers.resize(15);
        sink.callers.push_back({0, 2, 100 + 5});
        hub.child = hubChild + 5;
        sink.calls = 17;
        sink.net = 16 * 100 + 5;
        c.methods.push_back(hub);
        c.methods.push_back(sink);
        cases.push_back(c);
    }
    // Mutual recursion: the surplus comes off the call from inside the recursion.
    {
        Case c{"mutual recursion", MutualRecursion()};
        c.outgoing = false;
        cases.push_back(c);
    }
    // A method calling itself: the runtime lists no call of a method to itself.
    {
        Case c{"self recursion", {}};
        Method main = M("Main", 2, 1, 10, 100);
        main.callees = {{3, 1, 100}};
        Method f = M("Fib", 3, 9, 100);
        f.recursive = true;
        f.callers = {{2, 1, 100}};
        c.methods = {main, f};
        cases.push_back(c);
    }
    // No call-graph data: every call comes from outside, every child time is unlisted.
    {
        Case c{"without call graph", {M("Main", 2, 1, 10, 90), M("Work", 3, 3, 90)}};
        c.header = "1;1000;MINMAXOFF;CALLGROFF;";
        cases.push_back(c);
    }
    // Emulation scales the tables' times; the lists' times follow.
    {
        Case c{"emulated", MainCalls("Work", 101, 3, 333)};
        c.otherIndex = 3;
        c.localIndex = 7;
        cases.push_back(c);
    }
    // A method filtered out by the runtime threshold leaves its time with the unlisted callees.
    {
        Case c{"filtered callee", MainCalls("Tiny", 5000, 10, 20)};
        c.excludeBelowUs = 1;
        cases.push_back(c);
    }

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(Load(c.methods, c.header, c.otherIndex, c.localIndex, c.excludeBelowUs), 0) << model.Texts.Status;
        ExpectDetailsAgree(Exported(), c.outgoing);
    }
}

TEST_F(ExportFixture, CallgrindRecursionAndUnlistedTime)
{
    ASSERT_EQ(Load(MutualRecursion()), 0);
    Profile p = Exported();
    // A's runtime (200) reaches it from Main; the inner A, called by B, lies within it.
    EXPECT_EQ(p.calls.at({"Unit1.Main", "Unit1.A"}), std::make_pair(int64_t(1), int64_t(200)));
    EXPECT_EQ(p.calls.at({"Unit1.B", "Unit1.A"}), std::make_pair(int64_t(1), int64_t(0)));
    EXPECT_EQ(p.calls.at({"Unit1.A", "Unit1.B"}), std::make_pair(int64_t(1), int64_t(100)));
    EXPECT_EQ(p.calls.at({"Unit1.A", "Unit1.C"}), std::make_pair(int64_t(1), int64_t(20)));

    Method lone = M("Main", 2, 1, 10, 90);
    lone.callees = {{3, 1, 60}};
    Method w = M("Work", 3, 1, 60);
    w.callers = {{2, 1, 60}};
    ASSERT_EQ(Load({lone, w}), 0);
    p = Exported();
    EXPECT_EQ(p.calls.at({"Unit1.Main", kUnlistedCallees}), std::make_pair(int64_t(1), int64_t(30)));
}

// Runs callgrind_annotate on a file; its output, or "" when it failed.
std::string Annotate(const std::string& file, const std::string& options)
{
    const std::string out = file + ".annotated";
    const std::string cmd = "callgrind_annotate --auto=no --threshold=100 --show-percs=no " + options + " '" + file +
                            "' > '" + out + "' 2>&1";
    const int status = std::system(cmd.c_str());
    const std::string text = ReadFile(out);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? text : "";
}

int64_t Number(std::string text)
{
    text.erase(std::remove(text.begin(), text.end(), ','), text.end());
    return std::stoll(text);
}

TEST_F(ExportFixture, CallgrindAnnotateShowsTheDetailsPage)
{
    Method main = M("Main", 2, 1, 100, 5900);
    main.callees = {{3, 2, 1800}, {4, 1, 100}};
    Method a = M("Work", 3, 2, 400, 1400);
    a.cls = "TJob";
    a.callers = {{2, 2, 1800}};
    a.callees = {{4, 4, 1400}};
    Method b = M("Step", 4, 5, 1500);
    b.callers = {{3, 4, 1400}, {2, 1, 100}};
    Method f = M("Fib", 5, 7, 4000);
    f.recursive = true;
    f.callers = {{2, 1, 4000}};
    main.callees.push_back({5, 1, 4000});
    ASSERT_EQ(Load({main, a, b, f}), 0);
    const std::string file = dir.File("callgrind.out.1");
    WriteFile(file, CallgrindProfile(model.Run, model.Options,
                                     ReadRoutineLocations(LocationFileOf(model.Options.ResultFileName))));

    // Self cost: the flat list; inclusive cost: the same with --inclusive=yes; calls: the callers
    // shown with --tree=caller, "(Nx)" each.
    const std::regex fnLine(R"(^\s*([\d,]+)\s+([\d,]+)\s+(\*\s+)?\S*:(.+?)\s*$)");
    const std::regex callerLine(R"(^\s*([\d,]+)\s+([\d,]+)\s+<\s+\S*:(.+) \(([\d,]+)x\).*$)");
    std::map<std::string, int64_t> self, incl, calls;
    for (const std::string& options : {std::string("--inclusive=no"), std::string("--inclusive=yes --tree=caller")}) {
        const std::string text = Annotate(file, options);
        ASSERT_FALSE(text.empty()) << "callgrind_annotate (valgrind package) failed on " << file;
        std::istringstream in(text);
        std::string line;
        std::smatch m;
        const bool inclusive = options.find("yes") != std::string::npos;
        int64_t callers = 0; // the "<" lines stand above the function they call
        while (std::getline(in, line)) {
            if (std::regex_match(line, m, callerLine)) {
                callers += Number(m[4]);
            } else if (std::regex_match(line, m, fnLine) && line.find("PROGRAM TOTALS") == std::string::npos) {
                (inclusive ? incl : self)[m[4]] = Number(m[1]);
                calls[m[4]] += callers;
                callers = 0;
            }
        }
    }
    for (int i = 1; i <= model.Run.MethodCount; ++i) {
        const MethodRecord& r = model.Run.Rec(i);
        SCOPED_TRACE(FnName(r));
        EXPECT_EQ(self[FnName(r)], int64_t(r.Own.Sum));
        EXPECT_EQ(incl[FnName(r)], int64_t(r.Child.Sum));
        EXPECT_EQ(calls[FnName(r)], r.Calls);
    }
}

TEST_F(ExportFixture, JsonPageIsTypedAndEveryFieldDocumented)
{
    Method main = M("Main", 2, 1, 100, 900);
    main.callees = {{3, 2, 900}};
    Method a = M("Run", 3, 2, 900);
    a.cls = "TJob";
    a.callers = {{2, 2, 900}};
    a.unit = "Jobs\xE9"; // not UTF-8: read as Windows-1252
    history = "Unit1,---,Main,1,100,1000\r\nGone,---,Old,1,50,50\r\n";
    ASSERT_EQ(Load({main, a}, "1;1000;MINMAXON;CALLGRON;say \"hi\""), 0);
    const RegressionCheck check = CheckRegression(model.Run, 10);

    std::set<std::string> keys;
    std::function<void(const QJsonValue&)> collect = [&](const QJsonValue& v) {
        const QJsonObject object = v.toObject();
        for (auto it = object.begin(); it != object.end(); ++it) {
            keys.insert(it.key().toStdString());
            collect(it.value());
        }
        const QJsonArray array = v.toArray();
        for (const QJsonValue& e : array)
            collect(e);
    };
    for (const char* table : {"details", "rt-g", "units", "classes", "never"}) {
        SCOPED_TRACE(table);
        const Page page = std::string(table) == "details" ? kPageDetails
                          : std::string(table) == "rt-g"  ? kPageMaxRTG
                          : std::string(table) == "units" ? kPageUnits
                                                          : kPageClasses;
        GridModel grid = model.Tables.Grids[page];
        if (std::string(table) == "never") {
            grid = GridModel(kNameColumns, 2);
            grid.SetCell(kNameUnit, 1, "Unit1");
            grid.SetCell(kNameClass, 1, "---");
            grid.SetCell(kNameMethod, 1, "Never");
        }
        const std::string text = ReportJson(model.Run, model.Options, table, grid, &check);
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(text), &error);
        ASSERT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString() << "\n" << text;
        const QJsonObject o = doc.object();
        collect(o);
        EXPECT_EQ(o["table"].toString().toStdString(), table);
        EXPECT_EQ(o["total"]["runtime_cycles"].toInteger(), 1000);
        EXPECT_DOUBLE_EQ(o["total"]["runtime_seconds"].toDouble(), 1e-6);
        EXPECT_EQ(o["clock_mhz"].toDouble(), 1000);
        EXPECT_EQ(o["run"]["comment"].toString(), "say \"hi\"");
        EXPECT_EQ(o["compare"]["history_total_cycles"].toInteger(), 150);
        EXPECT_TRUE(o["regression"]["failed"].toBool());
        const QJsonArray rows = o["rows"].toArray();
        if (std::string(table) == "details") {
            ASSERT_EQ(rows.size(), 2);
            const QJsonObject run = rows[0].toObject();
            EXPECT_EQ(run["unit"].toString(), QString::fromUtf8("Jobs\xC3\xA9"));
            EXPECT_EQ(run["class"].toString(), "TJob");
            EXPECT_EQ(run["calls"].toInteger(), 2);
            EXPECT_EQ(run["own"]["sum_cycles"].toInteger(), 900);
            EXPECT_DOUBLE_EQ(run["own"]["avg_cycles"].toDouble(), 450);
            EXPECT_DOUBLE_EQ(run["own"]["percent"].toDouble(), 90);
            EXPECT_TRUE(run["own"]["min_cycles"].isDouble());
            EXPECT_FALSE(run["change"]["in_history"].toBool());
            EXPECT_EQ(run["change"]["own_cycles"].toInteger(), 900);
            EXPECT_TRUE(run["change"]["history_calls"].isNull());
            const QJsonObject mainRow = rows[1].toObject();
            EXPECT_TRUE(mainRow["class"].isNull());
            EXPECT_EQ(mainRow["incl"]["sum_cycles"].toInteger(), 1000);
            EXPECT_EQ(mainRow["change"]["history_own_sum_cycles"].toInteger(), 100);
            EXPECT_EQ(mainRow["change"]["own_cycles"].toInteger(), 0);
            EXPECT_TRUE(mainRow["start_point"].toBool());
        } else if (std::string(table) == "units") {
            ASSERT_EQ(rows.size(), 2);
            EXPECT_EQ(rows[0]["sum_cycles"].toInteger(), 900);
            EXPECT_EQ(rows[1]["sum_cycles"].toInteger(), 100);
        } else if (std::string(table) == "never") {
            ASSERT_EQ(rows.size(), 1);
            EXPECT_EQ(rows[0]["method"].toString(), "Never");
        } else if (std::string(table) == "rt-g") {
            ASSERT_EQ(rows.size(), 2);
            EXPECT_EQ(rows[0]["row"].toInteger(), 1);
            EXPECT_EQ(rows[0]["method"].toString(), "Run");
        }
    }
    // The README lists every field name a page can carry.
    const std::string readme = ReadFile(std::string(TEMPOGRAF_SOURCE_DIR) + "/README.md");
    for (const std::string& key : keys)
        EXPECT_NE(readme.find("`" + key + "`"), std::string::npos) << "README does not document " << key;
}

TEST_F(ExportFixture, RegressionLimitIsAShareOfTheHistoryTotal)
{
    // History total 10000 cycles; 5 % of it is 500. Main's own runtime grows by 500 or by 501.
    const std::string base = "Unit1,---,Main,1,2000,10000\r\nUnit1,---,Work,4,8000,8000\r\n";
    struct Case {
        int64_t mainNet;
        int64_t workNet;
        bool failed;
        bool totalSlower;
        size_t slower;
    } cases[] = {
        {2500, 7000, false, false, 0}, // grew by exactly the limit
        {2501, 7000, true, false, 1},  // one cycle beyond
        {2300, 8300, true, true, 0},   // total +600: beyond, no single method
        {2300, 8200, false, false, 0}, // total +500: the limit
        {2300, 8000, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.mainNet) + "/" + std::to_string(c.workNet));
        history = base;
        Method main = M("Main", 2, 1, c.mainNet, c.workNet);
        Method work = M("Work", 3, 4, c.workNet);
        ASSERT_EQ(Load({main, work}), 0);
        const RegressionCheck check = CheckRegression(model.Run, 5);
        EXPECT_EQ(check.Limit, 500);
        EXPECT_EQ(check.Failed(), c.failed);
        EXPECT_EQ(check.TotalSlower, c.totalSlower);
        EXPECT_EQ(check.Slower.size(), c.slower);
        const std::string text = RegressionText(model.Run, model.Options, check);
        EXPECT_NE(text.find(c.failed ? "Regression: " : "No regression"), std::string::npos) << text;
    }
    // A method the history does not know grew from nothing.
    history = "Unit1,---,Main,1,2000,2000\r\n";
    ASSERT_EQ(Load({M("Main", 2, 1, 2000), M("Added", 3, 1, 101)}), 0);
    const RegressionCheck added = CheckRegression(model.Run, 5);
    ASSERT_EQ(added.Slower.size(), 1u);
    EXPECT_TRUE(added.Slower[0].New);
    EXPECT_NE(
        RegressionText(model.Run, model.Options, added).find("Unit1.---.Added +101 (+5.05 %)  (not in the history file)"),
        std::string::npos)
        << RegressionText(model.Run, model.Options, added);
}

TEST(RoutineLocations, NumberFileAndLastFieldAsLine)
{
    TempDir dir;
    dir.Write("p.tx3", "2,/a/b.pas;10\r\n3,/odd;dir/c.pas;20\nbad line\r\nx,/d.pas;1\r\n4,/e.pas;?\r\n2,/dup.pas;5\r\n");
    const auto table = ReadRoutineLocations(dir.File("p.tx3"));
    ASSERT_EQ(table.size(), 3u);
    EXPECT_EQ(table.at(2).File, "/a/b.pas");
    EXPECT_EQ(table.at(2).Line, 10);
    EXPECT_EQ(table.at(3).File, "/odd;dir/c.pas");
    EXPECT_EQ(table.at(4).Line, 0);
    EXPECT_TRUE(ReadRoutineLocations(dir.File("missing.tx3")).empty());
    EXPECT_EQ(LocationFileOf("/x/Demo.txt"), "/x/Demo.tx3");
}

} // namespace
