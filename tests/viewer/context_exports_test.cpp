// Calling contexts on the viewer's side: the .cct reader (runs, threads, malformed lines), the
// threads merged by path, the folded stacks read back the way flame graph scripts read them,
// the speedscope file checked against the rules of its published schema, and the JSON tree.
#include "result_files.h"
#include "support/json_schema_check.h"
#include "viewer/context_exports.h"
#include "viewer/context_file.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>

using namespace viewer;
using namespace viewer_test;

namespace {

// Main(2) calls Sort(3) and Less(5); Sort calls Less. Thread 1 runs Less below Sort too, and a
// path beyond the budget. 2000 MHz: 2000 cycles are 1000 ns.
const char* const kTwoRuns = "#1;1000000;9;4\r\n"
                             "1;1;0;65535;0;0;0\r\n"
                             "1;2;1;2;1;2000;20000\r\n"
                             "1;3;2;3;2;4000;14000\r\n"
                             "1;4;3;5;6;6000;6000\r\n"
                             "1;5;2;5;3;4000;4000\r\n"
                             "1;6;0;65535;0;0;0\r\n"
                             "1;7;6;3;1;1000;3000\r\n"
                             "1;8;7;5;2;2000;2000\r\n"
                             "1;9;6;65534;4;-10;8\r\n"
                             "#2;1000000;2;0\r\n"
                             "2;1;0;65535;0;0;0\r\n"
                             "2;2;1;2;1;500;500\r\n";

// Returns the path of the result file, from which the tests derive the path of the context file.
std::string WriteSet(const TempDir& dir)
{
    // The result lines agree with the contexts of run 1: Less has 6 + 3 + 2 = 11 calls and 6000 +
    // 4000 + 2000 = 12000 cycles. The two headers give run 1 a clock of 2000 MHz and run 2 one of
    // 1000 MHz. Change these lines and kTwoRuns together.
    const std::string txt = WriteResultSet(dir.Path() + "/Demo",
                                           {"1;2000;MINMAXOFF;CALLGRON;", "2;1000;MINMAXOFF;CALLGRON;"},
                                           {ResultLine(MakeMethod("Demo", "---", "Main", 1, 2000, 2), 1),
                                            ResultLine(MakeMethod("Sorters", "TSorter", "Sort", 3, 5000, 3), 1),
                                            ResultLine(MakeMethod("Sorters", "---", "Less", 11, 12000, 5), 1)});
    // The context file must lie where ContextFileOf looks for it, since ContextTreeJson is given
    // only the result file's path.
    WriteFile(ContextFileOf(txt), kTwoRuns);
    return txt;
}

// EXPECT_TRUE is used because the ASSERT macros need a function that returns void; a failed read
// is reported and the test goes on with whatever was read.
std::vector<ContextRun> Read(const std::string& txt)
{
    std::vector<ContextRun> runs;
    std::string problem;
    EXPECT_TRUE(ReadContextFile(ContextFileOf(txt), runs, problem)) << problem;
    return runs;
}

// A folded file read as flame graph scripts read it: the count after the last blank, the frames
// of the stack between ";". Every line must parse; a stack appears once.
std::map<std::string, int64_t> ParseFolded(const std::string& text)
{
    std::map<std::string, int64_t> stacks;
    size_t pos = 0;
    while (pos < text.size()) {
        const size_t end = text.find('\n', pos);
        EXPECT_NE(end, std::string::npos) << "every line ends with a line feed";
        const std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        // The last blank is the separator, because a frame name can hold blanks itself, as "(other
        // paths)" does.
        const size_t blank = line.rfind(' ');
        EXPECT_NE(blank, std::string::npos) << line;
        const std::string stack = line.substr(0, blank), count = line.substr(blank + 1);
        EXPECT_FALSE(count.empty()) << line;
        // Digits only, so a negative count fails here too; a path without a positive value must be
        // left out, not written as 0.
        EXPECT_EQ(count.find_first_not_of("0123456789"), std::string::npos) << line;
        EXPECT_NE(count, "0") << line;
        size_t start = 0;
        // Each frame is checked before the loop looks for the end, so the last one, which has no
        // ";" after it, is covered. Two separators in a row or one at the end give an empty frame
        // and fail.
        for (;;) {
            const size_t semi = stack.find(';', start);
            const std::string frame = stack.substr(start, semi == std::string::npos ? semi : semi - start);
            EXPECT_FALSE(frame.empty()) << line;
            if (semi == std::string::npos)
                break;
            start = semi + 1;
        }
        // This has to come before the assignment, which would silently replace the count of a
        // repeated stack.
        EXPECT_EQ(stacks.count(stack), 0u) << line;
        stacks[stack] = std::stoll(count);
    }
    return stacks;
}

TEST(ContextFile, ReadsRunsThreadsAndMergesThePathsOfTheThreads)
{
    const TempDir dir;
    const auto runs = Read(WriteSet(dir));
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].Run, 1);
    EXPECT_EQ(runs[0].Overflow, 4);
    // Nine node lines plus the root that the reader puts at index 0, so a node's number in the
    // file is also its index.
    EXPECT_EQ(runs[0].Nodes.size(), 10u);
    EXPECT_EQ(runs[0].Nodes[0].Children, (std::vector<uint32_t>{1, 6})); // two threads
    EXPECT_EQ(runs[0].Nodes[4].Parent, 3u);
    // The root and the two nodes of run 2.
    EXPECT_EQ(FindContextRun(runs, 2)->Nodes.size(), 3u);
    EXPECT_EQ(FindContextRun(runs, 3), nullptr);

    // Merging drops the two thread nodes and hangs their children directly below the root, so ten
    // nodes become eight.
    const ContextRun merged = MergeThreads(runs[0]);
    // Root; Main, Main;Sort, Main;Sort;Less, Main;Less; Sort, Sort;Less; (other paths).
    ASSERT_EQ(merged.Nodes.size(), 8u);
    std::map<std::string, int64_t> calls;
    for (size_t i = 1; i < merged.Nodes.size(); ++i) {
        std::string path;
        // Climbs from the node to the root, index 0, and puts each routine in front: "5", then
        // "3;5", then "2;3;5".
        for (uint32_t k = uint32_t(i); k != 0; k = merged.Nodes[k].Parent)
            path = std::to_string(merged.Nodes[k].Routine) + (path.empty() ? "" : ";" + path);
        calls[path] = merged.Nodes[i].Calls;
        // Parents stand before their children, so one forward pass over the nodes meets a parent
        // first, and climbing always ends at the root.
        EXPECT_LT(merged.Nodes[i].Parent, i);
    }
    EXPECT_EQ(calls.at("2;3;5"), 6);
    EXPECT_EQ(calls.at("3;5"), 2);
    EXPECT_EQ(calls.at("65534"), 4);
}

TEST(ContextFile, MalformedLinesAndMissingFilesAreReported)
{
    const TempDir dir;
    const std::string path = dir.Path() + "/x.cct";
    const struct {
        // The text of a whole context file, and the part of the message that must name the faulty
        // line, counted from 1.
        const char* text;
        const char* problem;
    } cases[] = {
        {"1;1;0;65535;0;0;0\r\n", "line 1"},                               // a node before any header
        {"#1;10;1;0\r\n1;2;0;65535;0;0;0\r\n", "line 2"},                  // node numbers skip
        {"#1;10;2;0\r\n1;1;0;65535;0;0;0\r\n1;2;2;3;1;1;1\r\n", "line 3"}, // its own parent
        {"#1;10;1;0\r\n2;1;0;65535;0;0;0\r\n", "line 2"},                  // another run's node
        {"#1;10;1;0\r\n1;1;0;65535;0;x;0\r\n", "line 2"},
        {"#1;10;1\r\n", "line 1"},
    };
    for (const auto& c : cases) {
        WriteFile(path, c.text);
        // New for each case, so that neither nodes nor a message of an earlier case can satisfy
        // the checks.
        std::vector<ContextRun> runs;
        std::string problem;
        EXPECT_FALSE(ReadContextFile(path, runs, problem)) << c.text;
        EXPECT_NE(problem.find(c.problem), std::string::npos) << c.text << " -> " << problem;
    }
    std::vector<ContextRun> runs;
    std::string problem;
    EXPECT_FALSE(ReadContextFile(dir.Path() + "/none.cct", runs, problem));
    // A missing file has no line to name, so any message will do.
    EXPECT_FALSE(problem.empty());
}

TEST(ContextExports, FoldedStacksGiveOwnTimeOrCallsPerPath)
{
    const TempDir dir;
    const std::string txt = WriteSet(dir);
    const auto runs = Read(txt);
    RoutineNames names;
    names.Read(txt);
    // At 2000 MHz a nanosecond is two cycles, so Main's 2000 own cycles become 1000. The run is
    // passed unmerged, yet its thread nodes must not show up as frames.
    const auto time = ParseFolded(FoldedStacks(runs[0], names, 2000, false));
    const std::map<std::string, int64_t> expectedTime = {
        {"Demo.Main", 1000},
        {"Demo.Main;Sorters.TSorter.Sort", 2000},
        {"Demo.Main;Sorters.TSorter.Sort;Sorters.Less", 3000},
        {"Demo.Main;Sorters.Less", 2000},
        {"Sorters.TSorter.Sort", 500},
        {"Sorters.TSorter.Sort;Sorters.Less", 1000},
        // "(other paths)" has a negative own time here: no line.
    };
    EXPECT_EQ(time, expectedTime);
    // With the last argument true the counts are calls. "(other paths)" has 4 of them and gets its
    // line back, which makes seven stacks instead of six.
    const auto calls = ParseFolded(FoldedStacks(runs[0], names, 2000, true));
    EXPECT_EQ(calls.at("Demo.Main;Sorters.TSorter.Sort;Sorters.Less"), 6);
    EXPECT_EQ(calls.at("(other paths)"), 4);
    EXPECT_EQ(calls.size(), 7u);
    // A routine without a result line keeps its number.
    EXPECT_EQ(RoutineNames().Name(7), "routine 7");
}

TEST(ContextExports, SpeedscopeFileFollowsTheSampledProfileSchema)
{
    const TempDir dir;
    const std::string txt = WriteSet(dir);
    const auto runs = Read(txt);
    RoutineNames names;
    names.Read(txt);
    // Each run is converted with its own clock rate, read from the .tx2 file written along with
    // the result set.
    const auto rates = ReadRunClockRates(dir.Path() + "/Demo.tx2");
    EXPECT_EQ(rates.at(2), 1000);
    // Only routine 3 has a source position, so Sort is the one frame checked for a file and a
    // line.
    const std::string text = SpeedscopeFile(runs, names, {{3, {"/src/Sorters.pas", 40}}}, rates, 1, txt);
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(text), &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << text;
    const QJsonObject file = doc.object();
    // The schema's required members of a file, a frame and a sampled profile.
    EXPECT_EQ(file["$schema"].toString(), "https://www.speedscope.app/file-format-schema.json");
    const QJsonArray frames = file["shared"].toObject()["frames"].toArray();
    // Frames are shared by both profiles, one per routine: Main, Sort and Less. "(other paths)"
    // has no positive time and adds none.
    ASSERT_EQ(frames.size(), 3);
    std::set<QString> frameNames;
    for (const auto& f : frames) {
        EXPECT_TRUE(f.toObject()["name"].isString());
        frameNames.insert(f.toObject()["name"].toString());
        if (f.toObject()["name"].toString() == "Sorters.TSorter.Sort") {
            EXPECT_EQ(f.toObject()["file"].toString(), "/src/Sorters.pas");
            EXPECT_EQ(f.toObject()["line"].toInt(), 40);
        }
    }
    EXPECT_EQ(frameNames.size(), 3u);
    const QJsonArray profiles = file["profiles"].toArray();
    ASSERT_EQ(profiles.size(), 2); // one per run
    // Run 1 sums its own times: 1000 + 2000 + 3000 + 2000 + 500 + 1000 = 9500 ns. Run 2 has 500
    // cycles at 1000 MHz, so 500 ns; with the rate of run 1 it would come out as 250.
    const int64_t expectedTotals[] = {9500, 500};
    for (int p = 0; p < 2; ++p) {
        const QJsonObject profile = profiles[p].toObject();
        EXPECT_EQ(profile["type"].toString(), "sampled");
        EXPECT_EQ(profile["unit"].toString(), "nanoseconds");
        EXPECT_TRUE(profile["name"].isString());
        const QJsonArray samples = profile["samples"].toArray(), weights = profile["weights"].toArray();
        // Samples and weights are parallel arrays, and the loop below uses one index for both.
        ASSERT_EQ(samples.size(), weights.size());
        int64_t sum = 0;
        for (int i = 0; i < samples.size(); ++i) {
            for (const auto& index : samples[i].toArray()) {
                // toInt() turns a value that is not a number into 0, which would pass the range
                // check, so the type is tested first.
                EXPECT_TRUE(index.isDouble());
                EXPECT_GE(index.toInt(), 0);
                EXPECT_LT(index.toInt(), frames.size());
            }
            sum += weights[i].toInteger();
        }
        EXPECT_EQ(profile["startValue"].toInteger(), 0);
        // With a start of 0, the end value has to equal the sum of the weights.
        EXPECT_EQ(profile["endValue"].toInteger(), sum);
        EXPECT_EQ(sum, expectedTotals[p]);
    }
}

// speedscope's own schema, as its npm package ships it, over our file and over files broken the
// ways an exporter can break them.
TEST(ContextExports, SpeedscopeFilePassesThePublishedSchema)
{
    const std::string schemaText = ReadFile(SPEEDSCOPE_SCHEMA);
    // Empty text would parse to an empty object, and an empty JSON schema accepts any document, so
    // the test would prove nothing.
    ASSERT_FALSE(schemaText.empty()) << SPEEDSCOPE_SCHEMA;
    const tempograf_test::JsonSchemaCheck schema(QJsonDocument::fromJson(QByteArray::fromStdString(schemaText)).object());
    const TempDir dir;
    const std::string txt = WriteSet(dir);
    const auto runs = Read(txt);
    RoutineNames names;
    names.Read(txt);
    const std::string text = SpeedscopeFile(runs, names, {{3, {"/src/Sorters.pas", 40}}},
                                            ReadRunClockRates(dir.Path() + "/Demo.tx2"), 1, txt);
    const QJsonObject file = QJsonDocument::fromJson(QByteArray::fromStdString(text)).object();
    // Joining the problems makes a failure print all of them at once.
    EXPECT_EQ(schema.Problems(file).join('\n').toStdString(), "");

    // A change to profile k of the file.
    auto inProfile = [](int k, std::function<void(QJsonObject&)> change) {
        // Both values are captured by copy, because the returned function is called after
        // inProfile has ended.
        return [k, change](QJsonObject& f) {
            // Qt's JSON getters return copies, so the changed profile must be put back into the
            // array and the array back into the file; otherwise the change would be lost.
            QJsonArray profiles = f["profiles"].toArray();
            QJsonObject p = profiles[k].toObject();
            change(p);
            profiles[k] = p;
            f["profiles"] = profiles;
        };
    };
    // These cases show that the check can fail at all; without them, the empty problem list above
    // could also come from a check that finds nothing.
    const struct {
        const char* fault;
        std::function<void(QJsonObject&)> breakIt;
    } cases[] = {
        {"a profile without weights", inProfile(0, [](QJsonObject& p) { p.remove("weights"); })},
        {"an unknown profile type", inProfile(1, [](QJsonObject& p) { p["type"] = "samples"; })},
        {"a sample of frame names instead of indices",
         inProfile(0, [](QJsonObject& p) { p["samples"] = QJsonArray{QJsonArray{"Demo.Main"}}; })},
        {"a unit speedscope does not know", inProfile(0, [](QJsonObject& p) { p["unit"] = "cycles"; })},
        {"a frame without a name",
         [](QJsonObject& f) {
             QJsonObject shared = f["shared"].toObject();
             QJsonArray frames = shared["frames"].toArray();
             // The whole frame is replaced by one that has only a file, so the required name is
             // missing.
             frames[0] = QJsonObject{{"file", "x.pas"}};
             shared["frames"] = frames;
             f["shared"] = shared;
         }},
    };
    for (const auto& c : cases) {
        // A fresh copy for each case keeps the faults apart, so each must be noticed on its own.
        QJsonObject broken = file;
        c.breakIt(broken);
        EXPECT_FALSE(schema.Problems(broken).isEmpty()) << c.fault;
    }
}

TEST(ContextExports, JsonTreeOfTheLoadedRunOrNull)
{
    const TempDir dir;
    const std::string txt = WriteSet(dir);
    // Returns the value written under the key. If the key were missing or the text did not parse,
    // the value would be undefined, not null, so the isNull() checks below also prove that a null
    // was written.
    auto json = [&](int run) {
        JsonWriter j;
        j.BeginObject();
        j.Key("calling_contexts");
        ContextTreeJson(j, txt, run, 2000);
        j.EndObject();
        return QJsonDocument::fromJson(QByteArray::fromStdString(j.Text())).object().value("calling_contexts");
    };
    const QJsonObject tree = json(1).toObject();
    EXPECT_EQ(tree["overflow_calls"].toInt(), 4);
    const QJsonArray nodes = tree["nodes"].toArray();
    // The eight merged nodes without the root.
    ASSERT_EQ(nodes.size(), 7);
    // Less is reached by three paths, with 6, 3 and 2 calls; together they give the 11 calls of
    // its result line.
    int64_t lessCalls = 0;
    for (const auto& n : nodes) {
        EXPECT_LT(n.toObject()["parent"].toInt(), n.toObject()["node"].toInt());
        if (n.toObject()["name"].toString() == "Sorters.Less")
            lessCalls += n.toObject()["calls"].toInteger();
    }
    EXPECT_EQ(lessCalls, 11);
    // The context file holds runs 1 and 2 only; a run it lacks gives null.
    EXPECT_TRUE(json(3).isNull());
    // Run 1 was found before, so the null that follows comes from the deleted file alone.
    std::remove(ContextFileOf(txt).c_str());
    EXPECT_TRUE(json(1).isNull());
}

} // namespace
