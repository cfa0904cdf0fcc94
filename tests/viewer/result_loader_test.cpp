/*
 * Checks how the viewer loads a result set and moves between its runs. A test writes header and
 * method lines to a temporary directory, starts a viewing, and compares the return code, the run's
 * records, the status texts and the messages with what the lines imply. Damaged, missing and
 * oversized files are covered as well as good ones. Navigation tests go on with the same session,
 * because flags and messages of one run must not leak into the next.
 */
#include "result_files.h"
#include "viewer/load_failure.h"
#include "viewer/record_text.h"
#include "viewer/result_loader.h"
#include "viewer/run_navigation.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>

using namespace viewer;
using namespace viewer_test;

namespace {

// Run 1 at 1000 MHz with an empty comment. At this rate one cycle is one nanosecond, so 1000
// cycles are shown as one microsecond.
const char* kHeader = "1;1000;MINMAXOFF;CALLGRON;";

// The run is passed as text and must be a number, since std::stoll throws otherwise. Run "0" marks
// a line that belongs to all runs.
Method M(const std::string& run, const std::string& unit, const std::string& cls, const std::string& method,
         int64_t calls, int64_t net, int proc)
{
    Method m = MakeMethod(unit, cls, method, calls, net, proc);
    m.run = std::stoll(run);
    return m;
}

// Holds a result set together with the session viewing it. The directory is a member, so it lives
// as long as the session and later run changes can go back to the files.
struct Loaded {
    TempDir dir;
    ViewerSession model;
    RunButtons buttons;
    int32_t result = 0;

    // Writes the set and loads it at once. The code is stored, not checked, so that tests can also
    // expect a failure; the others must assert on it before reading records. By default times are
    // shown in time units, and no file of never called methods is written.
    Loaded(const std::vector<std::string>& headers, const std::vector<std::string>& lines,
           const std::vector<std::string>* nev = nullptr, bool cycles = false)
    {
        model.Options.SetFileNames(WriteResultSet(dir.File("demo"), headers, lines, nev));
        result = StartViewing(model, cycles, 0, 0, 0, 0, buttons);
    }
};

TEST(LoadRun, HeaderMarkersSetBothFlagsAndEmptyCommentShowsDash)
{
    // Markers stand before the run number: the plus sets StampMismatch, the minus sets
    // ThreadsSeen, and 3 is the run itself. The comment after the last semicolon is empty.
    Loaded l({"+-3;2994;MINMAXON;CALLGRON;"}, {ResultLine(M("3", "U", "TA", "Run", 1, 100, 2), 100)});
    ASSERT_EQ(l.result, 0) << l.model.Texts.Status;
    EXPECT_EQ(l.model.Run.CurrentRun, 3);
    EXPECT_TRUE(l.model.Run.StampMismatch);
    EXPECT_TRUE(l.model.Run.ThreadsSeen);
    EXPECT_TRUE(l.model.Texts.StampWarningDue);
    EXPECT_TRUE(l.model.Texts.DetailsLabelWarning);
    EXPECT_EQ(l.model.Run.Comment, "-");
    EXPECT_TRUE(l.model.Run.MinMaxAvailable);
    // The threads marker alone produces a message. The time stamp marker is reported through the
    // two warning flags checked above.
    ASSERT_EQ(l.model.Texts.Messages.size(), 1u);
    EXPECT_NE(l.model.Texts.Messages[0].find("Your application seems to contain threads !"), std::string::npos);
    EXPECT_EQ(l.model.Run.CpuInfoText, "  CPU: 2994 MHz /");
}

TEST(LoadRun, HeaderFailures)
{
    // The two headers reported as 64 bit data have two semicolons in a row, once for a missing
    // clock rate and once after the comment. The other three have a wrong or missing word in the
    // MINMAX or CALLGR field.
    struct Case {
        std::string header;
        int code;
        const char* status;
    } cases[] = {
        {"1;;MINMAXON;CALLGRON;x", kLoad64Bit, " Data from 64 bit version of Tempograf"},
        {"1;1000;MINMAXON;CALLGRON;a;;b", kLoad64Bit, " Data from 64 bit version of Tempograf"},
        {"1;1000;MINMAX;CALLGRON;", kLoadOldVersion, " Error, result file from Tempograf version < 13.0"},
        {"1;1000;MINMAXON;CALLGR;", kLoadOldVersion, " Error, result file from Tempograf version < 13.0"},
        {"1;1000;MINMAXON", kLoadOldVersion, " Error, result file from Tempograf version < 13.0"},
    };
    for (const Case& c : cases) {
        Loaded l({c.header}, {ResultLine(M("1", "U", "TA", "Run", 1, 100, 2), 100)});
        EXPECT_EQ(l.result, c.code) << c.header;
        EXPECT_EQ(l.model.Texts.Status, c.status) << c.header;
        // For an old version the run range is already set when the load fails.
        if (c.code != kLoad64Bit) {
            EXPECT_EQ(l.model.Run.FirstRun, 1);
            EXPECT_EQ(l.model.Run.LastRun, 1);
        }
    }
}

TEST(LoadRun, FileFailures)
{
    { // fewer than 10 bytes
        TempDir dir;
        ViewerSession m;
        // The header line has 7 bytes including its CR LF, and the result file is empty.
        WriteResultSet(dir.File("a"), {"1;1;M"}, {});
        m.Options.SetFileNames(dir.File("a.txt"));
        RunButtons b;
        EXPECT_EQ(StartViewing(m, false, 0, 0, 0, 0, b), kLoadFileEmpty);
        EXPECT_EQ(m.Texts.Status, " File empty");
    }
    { // result file of an old version: no .tx3
        TempDir dir;
        ViewerSession m;
        WriteResultSet(dir.File("a"), {kHeader}, {ResultLine(M("1", "U", "TA", "Run", 1, 100, 2), 100)});
        // The return code is the general access failure; the status text is what tells the user
        // that the set is too old.
        std::remove(dir.File("a.tx3").c_str());
        m.Options.SetFileNames(dir.File("a.txt"));
        RunButtons b;
        EXPECT_EQ(StartViewing(m, false, 0, 0, 0, 0, b), kLoadFileAccess);
        EXPECT_EQ(m.Texts.Status, " Error, result file from Tempograf version < 13.0");
    }
    { // nothing there at all
        TempDir dir;
        ViewerSession m;
        // No file was written under this name, so the load has nothing to open.
        m.Options.SetFileNames(dir.File("missing.txt"));
        RunButtons b;
        EXPECT_EQ(StartViewing(m, false, 0, 0, 0, 0, b), kLoadFileAccess);
    }
    { // the asked run is not in the header file
        // Run 3 lies behind the last header and the search goes forward, so there is no later run
        // to settle on. The first load's own result does not matter here.
        Loaded l({"1;1000;MINMAXOFF;CALLGRON;", "2;1000;MINMAXOFF;CALLGRON;"}, {});
        int32_t run = 3;
        EXPECT_EQ(LoadRun(l.model, run, false, false, false), kLoadFileEmpty);
    }
}

TEST(LoadRun, MalformedMethodLines)
{
    Method good = M("1", "U", "TA", "Run", 1, 100, 2);
    std::string line = ResultLine(good, 100);
    // Seventeen caller groups, which the loader refuses as malformed.
    Method many = good;
    for (int i = 0; i < 17; ++i)
        many.callers.push_back({i + 3, 1, 1});
    // The lines not explained beside them differ from a good one in a single point: a letter in
    // the run number, a word for the calls, a negative procedure number, and a line that ends
    // before its caller and callee groups. The code depends on which field is wrong, so a new case
    // must leave the other fields valid.
    struct Case {
        std::string line;
        int code;
    } cases[] = {
        {"1;U;TA;Run;1.00;1;2;3;4;5;6;7;8;9", kLoadFileAccess}, // 13 separators
        {"1;U;T;R;;;;;;;;;;;;", kLoadFileAccess},               // shorter than 25 characters
        {"x1;U;TA;Run;100.00;1;0;100;0;100;0;100;0;100;100.00;2;0;0;", kLoadFileAccess},
        {"1;U;TA;Run;100.00;one;0;100;0;100;0;100;0;100;100.00;2;0;0;", kLoadFileAccess},
        {"1;U;TA;Run;100.00;1;0;100;0;100;0;100;0;100;100.00;-2;0;0;", kLoadNegativeProcedure},
        {"1;U;TA;Run;100.00;1;0;100;0;100;0;100;0;100;100.00;2", kLoadOldVersion},
        {ResultLine(many, 100), kLoadMalformed},
    };
    for (const Case& c : cases) {
        Loaded l({kHeader}, {c.line});
        EXPECT_EQ(l.result, c.code) << c.line;
        // An access failure is also written into the first row of the Details table, so the user
        // sees it there and not just in the status text.
        if (c.code == kLoadFileAccess) {
            EXPECT_EQ(l.model.Texts.Status, " Error at file access");
            EXPECT_EQ(l.model.Tables.Grids[kPageDetails].Cell(kColUnit, 1), "Error");
            EXPECT_EQ(l.model.Tables.Grids[kPageDetails].Cell(kColMethod, 1), "access");
        }
    }
}

TEST(LoadRun, CutLinesMissingFieldsAndOverflowingSumsAreNamed)
{
    const std::string good = ResultLine(M("1", "U", "TA", "Run", 1, 100, 2), 100);
    const std::string max = std::to_string(INT64_MAX);
    const std::string huge = "1;U;TA;Big;50.00;1;0;" + max + ";0;" + max + ";0;" + max + ";0;" + max + ";50.00;3;0;0;";
    struct Case {
        const char* what;
        std::string txt; // the whole .txt
        std::string named;
    };
    // Cutting a single character removes just the closing semicolon: the last number could then be
    // the beginning of a longer one, so the line counts as cut off. Extra fields and negative
    // times share the message for missing fields.
    const Case cases[] = {
        {"testee killed inside the last line", good + "\r\n" + good.substr(0, good.size() - 7),
         ", line 2: the line is cut off"},
        {"cut after a whole field", good + "\r\n" + good.substr(0, good.size() - 1), ", line 2: the line is cut off"},
        {"a short line", good + "\r\n1;U;x\r\n", ", line 2: fields are missing"},
        {"fields after the last group", good.substr(0, good.size()) + "7;\r\n", ", line 1: fields are missing"},
        {"a negative time", "1;U;TA;Run;100.00;1;0;-100;0;100;0;100;0;100;100.00;2;0;0;\r\n",
         ", line 1: fields are missing"},
        {"sums beyond int64", huge + "\r\n" + huge + "\r\n", ", line 2: the runtimes add up beyond"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        // The set is written first so that the header and location files are good. The result file
        // is then replaced with the raw text, because WriteResultSet would end a cut line with CR
        // LF.
        const std::string txt = WriteResultSet(dir.File("demo"), {kHeader}, {});
        WriteFile(txt, c.txt);
        ViewerSession m;
        m.Options.SetFileNames(txt);
        RunButtons b;
        // Any negative code will do; the message with file, line and reason is what this test pins
        // down.
        EXPECT_LT(StartViewing(m, false, 0, 0, 0, 0, b), 0) << c.what;
        ASSERT_FALSE(m.Texts.Messages.empty()) << c.what;
        // The message must begin with the path, directly followed by the expected text. The last
        // message is taken, as others may come before it.
        EXPECT_EQ(m.Texts.Messages.back().rfind(txt + c.named, 0), 0u) << c.what << ": " << m.Texts.Messages.back();
    }
    // A complete file ending with its line break loads.
    Loaded l({kHeader}, {good});
    EXPECT_EQ(l.result, kLoadOk);
    EXPECT_TRUE(l.model.Texts.Messages.empty());
}

TEST(LoadRun, FilesThatCannotBeReadAreNamedWithTheirReason)
{
    const std::string good = ResultLine(M("1", "U", "TA", "Run", 1, 100, 2), 100);
    // The loop below runs up to and including kMaxMethods, so the text has one line more than
    // allowed and the error names that last line.
    std::string tooMany;
    for (int i = 0; i <= kMaxMethods; ++i)
        tooMany += good + "\r\n";
    struct Case {
        const char* what;
        // Called with the result file's path after a good set has been written, so the damage it
        // does is the one thing wrong.
        std::function<void(const std::string& txt)> spoil;
        std::string file; // the suffix that replaces "txt" in the named file
        std::string named;
    };
    const Case cases[] = {
        {"no .txt", [](const std::string& txt) { std::remove(txt.c_str()); }, "txt", ": the file does not exist"},
        {"a directory as .tx2",
         [](const std::string& txt) {
             // Replacing the last letter of the path turns .txt into .tx2. The header file has to
             // be removed first, since a directory cannot take a name that a file holds.
             const std::string tx2 = txt.substr(0, txt.size() - 1) + "2";
             std::remove(tx2.c_str());
             std::filesystem::create_directory(tx2);
         },
         "tx2", ": not a regular file"},
        {"over the method limit", [&](const std::string& txt) { WriteFile(txt, tooMany); }, "txt",
         ", line " + std::to_string(kMaxMethods + 1) + ": more than " + std::to_string(kMaxMethods) + " methods"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const std::string txt = WriteResultSet(dir.File("demo"), {kHeader}, {good});
        c.spoil(txt);
        ViewerSession m;
        m.Options.SetFileNames(txt);
        RunButtons b;
        EXPECT_EQ(StartViewing(m, false, 0, 0, 0, 0, b), kLoadFileAccess) << c.what;
        ASSERT_FALSE(m.Texts.Messages.empty()) << c.what;
        // Cuts "txt" off the path and adds the suffix of the file that the message should name.
        const std::string file = txt.substr(0, txt.size() - 3) + c.file;
        EXPECT_EQ(m.Texts.Messages.back().rfind(file + c.named, 0), 0u) << c.what << ": " << m.Texts.Messages.back();
    }
}

TEST(LoadRun, FieldsBecomeCellsAndValues)
{
    // 10 cycles over 4 calls make an average of 2.5, which the cell shows as 3. With the 30 cycles
    // of child methods the inclusive sum is 40.
    Method a = M("1", "Unit1", "TForm1", "Button1Click", 4, 10, 7);
    a.child = 30;
    a.recursive = true;
    a.callers = {{9, 4, 40}};
    Loaded l({"1;1000;MINMAXOFF;CALLGRON;my comment"}, {ResultLine(a, 10)}, nullptr, true);
    ASSERT_EQ(l.result, 0);
    const MethodRecord& r = l.model.Run.Rec(1);
    EXPECT_EQ(r.Unit, "Unit1");
    EXPECT_EQ(r.Class, "TForm1");
    EXPECT_EQ(r.Method, "Button1Click");
    EXPECT_EQ(RecordCellText(r, kColPercent, l.model.Format()), "100.00");
    EXPECT_EQ(RecordCellText(r, kColCalls, l.model.Format()), "4");
    EXPECT_EQ(RecordCellText(r, kColAvgRT, l.model.Format()), "3"); // cycles mode keeps the file's rounded average
    EXPECT_EQ(r.Calls, 4);
    EXPECT_EQ(r.RTSum, 10);
    EXPECT_EQ(r.RTSumChild, 40);
    EXPECT_EQ(r.ProcNumber, 7);
    EXPECT_TRUE(r.Recursive);
    EXPECT_FALSE(r.StartPoint);
    EXPECT_EQ(r.CallerCount, 1);
    EXPECT_EQ(l.model.Run.Comment, "my comment");
    EXPECT_EQ(l.model.Run.TotalRuntime, 10);
    EXPECT_EQ(l.model.Run.RunField, "1");
}

TEST(LoadRun, CallerEntriesOfEveryLength)
{
    // Numbers of 1 to 18 digits, each followed by ";" and by more text of the line.
    Method a = M("1", "U", "TA", "Run", 1, 100, 2);
    std::vector<int64_t> numbers;
    // The number grows by one non-zero digit per round: 2, 23, 234 and so on. It stops at 18
    // digits because int64 cannot hold all numbers of 19.
    int64_t v = 0;
    for (int digits = 1; digits <= 18; ++digits) {
        v = v * 10 + (digits % 9 + 1);
        numbers.push_back(v);
    }
    // Takes the numbers in threes as procedure, calls and time; the first group is 2, 23, 234. The
    // remainder keeps the procedure number within an int. Eighteen numbers give six groups.
    for (size_t i = 0; i + 2 < numbers.size() && a.callers.size() < 16; i += 3)
        a.callers.push_back({int(numbers[i] % 1000), numbers[i + 1], numbers[i + 2]});
    // Adds zero calls and numbers of 7, 8 and 9 digits in the callee groups, which follow the
    // callers on the line.
    a.callees = {{7, 0, 1234567}, {8, 12345678, 9}, {9, 100000000, 10}};
    Loaded l({kHeader}, {ResultLine(a, 100)});
    ASSERT_EQ(l.result, 0) << l.model.Texts.Status;
    const MethodRecord& r = l.model.Run.Rec(1);
    ASSERT_EQ(r.CallerCount, int(a.callers.size()));
    for (size_t e = 0; e < a.callers.size(); ++e) {
        EXPECT_EQ(r.Callers[e].Calls, a.callers[e].calls) << e;
        EXPECT_EQ(r.Callers[e].Time, a.callers[e].time) << e;
    }
    ASSERT_EQ(r.CalleeCount, 3);
    EXPECT_EQ(r.Callees[0].Time, 1234567);
    EXPECT_EQ(r.Callees[1].Calls, 12345678);
    EXPECT_EQ(r.Callees[2].Calls, 100000000);
}

TEST(LoadRun, TimeModeRecomputesTheAverage)
{
    // 10000 cycles over 4 calls are 2500 cycles, or 2.5 microseconds at 1000 MHz. There is no
    // child time, so both average columns agree. The bytes C2 B5 are the micro sign in UTF-8.
    Loaded l({kHeader}, {ResultLine(M("1", "U", "TA", "Run", 4, 10000, 2), 10000)});
    ASSERT_EQ(l.result, 0);
    EXPECT_DOUBLE_EQ(l.model.Run.Rec(1).Own.Avg, 2500);
    EXPECT_EQ(RecordCellText(l.model.Run.Rec(1), kColAvgRT, l.model.Format()), "2.500 \xC2\xB5s");
    EXPECT_EQ(RecordCellText(l.model.Run.Rec(1), kColAvgRTChild, l.model.Format()), "2.500 \xC2\xB5s");
}

TEST(LoadRun, GermanNumberFormat)
{
    TempDir dir;
    ViewerSession m;
    m.Options.German = true;
    m.Options.TimeUnitMode = kUnitsMs;
    Method a = M("1", "U", "TA", "Run", 1, 1234567, 2);
    // The percentage is given explicitly because the line is built with a total of 0, which would
    // make it 0.
    a.percent = 12.34;
    // At 1 MHz one cycle is one microsecond, so 1234567 cycles are 1234.567 ms. The German format
    // swaps the two separators.
    m.Options.SetFileNames(WriteResultSet(dir.File("g"), {"1;1;MINMAXOFF;CALLGRON;"}, {ResultLine(a, 0)}));
    RunButtons b;
    ASSERT_EQ(StartViewing(m, false, 0, 0, 0, 0, b), 0);
    EXPECT_EQ(RecordCellText(m.Run.Rec(1), kColPercent, m.Format()), "12,34");
    EXPECT_EQ(RecordCellText(m.Run.Rec(1), kColRTSum, m.Format()), "1.234,567 ms");
}

TEST(LoadRun, RunZeroLinesBelongToEveryRun)
{
    // In the file the run 0 line stands between the others, before Two. In run 2 Two is still
    // record 1, so the records do not simply follow the order of the lines.
    Loaded l({"1;1000;MINMAXOFF;CALLGRON;", "2;1000;MINMAXOFF;CALLGRON;"},
             {ResultLine(M("1", "U", "TA", "One", 1, 100, 2), 100), ResultLine(M("0", "U", "TA", "Zero", 1, 100, 3), 100),
              ResultLine(M("2", "U", "TA", "Two", 1, 100, 4), 100)});
    ASSERT_EQ(l.result, 0);
    ASSERT_EQ(l.model.Run.MethodCount, 2);
    EXPECT_EQ(l.model.Run.Rec(1).Method, "One");
    EXPECT_EQ(l.model.Run.Rec(2).Method, "Zero");
    RunButtons b;
    ASSERT_EQ(DoNext(l.model, b), 0);
    ASSERT_EQ(l.model.Run.MethodCount, 2);
    EXPECT_EQ(l.model.Run.Rec(1).Method, "Two");
    EXPECT_EQ(l.model.Run.Rec(2).Method, "Zero");
}

// Runs 1, 2 and 5 leave a gap at 3 and 4, and run 2 carries the threads marker. The one method of
// a run is named after its number, so a test can tell which run's lines were loaded.
class RunsOneTwoFive : public ::testing::Test {
protected:
    RunsOneTwoFive()
        : l({"1;1000;MINMAXOFF;CALLGRON;", "-2;1000;MINMAXOFF;CALLGRON;", "5;1000;MINMAXOFF;CALLGRON;"},
            {ResultLine(M("1", "U", "TA", "One", 1, 100, 2), 100), ResultLine(M("2", "U", "TA", "Two", 1, 100, 2), 100),
             ResultLine(M("5", "U", "TA", "Five", 1, 100, 2), 100)})
    {
    }
    Loaded l;
};

TEST_F(RunsOneTwoFive, AskingForAMissingRunMovesForwardOrBack)
{
    ASSERT_EQ(l.result, 0);
    EXPECT_EQ(l.model.Run.LastRun, 5);
    // LoadRun changes its argument to the run it really loaded. The last flag gives the direction:
    // from the missing 3 it goes forward to 5, or back to 2 when set. The variable must therefore
    // be set again before the second call.
    int32_t run = 3;
    ASSERT_EQ(LoadRun(l.model, run, false, false, false), 0);
    EXPECT_EQ(run, 5);
    EXPECT_EQ(l.model.Run.Rec(1).Method, "Five");
    run = 3;
    ASSERT_EQ(LoadRun(l.model, run, false, false, true), 0);
    EXPECT_EQ(run, 2);
    EXPECT_EQ(l.model.Texts.RunEditText, "2");
    EXPECT_EQ(l.model.Run.Rec(1).Method, "Two");
}

TEST_F(RunsOneTwoFive, NavigationButtonsAndTypedNumbers)
{
    ASSERT_EQ(l.result, 0);
    EXPECT_FALSE(l.buttons.Previous);
    EXPECT_TRUE(l.buttons.Next);
    // A reference, so the checks see the button states that the navigation calls update.
    RunButtons& b = l.buttons;
    ASSERT_EQ(DoNext(l.model, b), 0);
    EXPECT_EQ(l.model.Run.CurrentRun, 2);
    ASSERT_EQ(DoNext(l.model, b), 0);
    EXPECT_EQ(l.model.Run.CurrentRun, 5);
    EXPECT_FALSE(b.Next);
    EXPECT_TRUE(b.Previous);
    ASSERT_EQ(DoPrevious(l.model, b), 0);
    EXPECT_EQ(l.model.Run.CurrentRun, 2);
    EXPECT_TRUE(b.Next);
    // Typed numbers outside the range settle on the nearest end: 9 becomes run 5 and -4 becomes
    // run 1, and the buttons follow.
    ASSERT_EQ(RunNr(l.model, 9, b), 0);
    EXPECT_EQ(l.model.Run.CurrentRun, 5);
    ASSERT_EQ(RunNr(l.model, -4, b), 0);
    EXPECT_EQ(l.model.Run.CurrentRun, 1);
    EXPECT_FALSE(b.Previous);
}

TEST_F(RunsOneTwoFive, ThreadsMessageOncePerLoadAndView)
{
    ASSERT_EQ(l.result, 0);
    EXPECT_TRUE(l.model.Texts.Messages.empty()); // run 1 has no marker
    ASSERT_EQ(DoNext(l.model, l.buttons), 0);
    EXPECT_TRUE(l.model.Run.ThreadsSeen);
    EXPECT_EQ(l.model.Texts.Messages.size(), 1u);
    // Run 2 is entered a second time and its marker is read again, but the message has been given
    // already. StartViewing begins a new viewing and lets it appear once more.
    ASSERT_EQ(DoPrevious(l.model, l.buttons), 0);
    ASSERT_EQ(DoNext(l.model, l.buttons), 0);
    EXPECT_TRUE(l.model.Texts.Messages.empty());
    ASSERT_EQ(StartViewing(l.model, false, 0, 0, 0, 0, l.buttons), 0);
    ASSERT_EQ(DoNext(l.model, l.buttons), 0);
    EXPECT_EQ(l.model.Texts.Messages.size(), 1u);
}

TEST_F(RunsOneTwoFive, MarkersOfSkippedRunsDoNotCount)
{
    // Run 5 comes after run 2 in the header file, so the minus of run 2 is passed on the way and
    // must not set the flag for run 5.
    int32_t run = 5;
    ASSERT_EQ(LoadRun(l.model, run, false, true, false), 0);
    EXPECT_FALSE(l.model.Run.ThreadsSeen);
    EXPECT_TRUE(l.model.Texts.Messages.empty());
}

TEST(LoadRun, TimeStampMarkerOfASkippedRunDoesNotCount)
{
    Loaded l({"+1;1000;MINMAXOFF;CALLGRON;", "2;1000;MINMAXOFF;CALLGRON;"},
             {ResultLine(M("1", "U", "TA", "One", 1, 100, 2), 100), ResultLine(M("2", "U", "TA", "Two", 1, 100, 2), 100)});
    ASSERT_EQ(l.result, 0);
    EXPECT_TRUE(l.model.Run.StampMismatch);
    // Leaving the marked run must clear the flag together with both warnings derived from it;
    // otherwise run 2 would be shown with a warning about run 1.
    ASSERT_EQ(DoNext(l.model, l.buttons), 0);
    EXPECT_FALSE(l.model.Run.StampMismatch);
    EXPECT_FALSE(l.model.Texts.StampWarningDue);
    EXPECT_FALSE(l.model.Texts.DetailsLabelWarning);
}

TEST(LoadRun, WithoutAClockRateTimesAreShownAsCycles)
{
    // With 0 MHz cycles cannot be converted to time. The viewing was started in time mode, and the
    // loader switches to cycles itself and tells the user so.
    Loaded l({"1;0;MINMAXOFF;CALLGRON;"}, {ResultLine(M("1", "U", "TA", "Sleep", 1, 105000000, 2), 105000000)});
    ASSERT_EQ(l.result, 0);
    EXPECT_TRUE(l.model.Run.CyclesMode);
    EXPECT_EQ(RecordCellText(l.model.Run.Rec(1), kColRTSum, l.model.Format()), "105,000,000");
    EXPECT_NE(l.model.Texts.StatusLine.find("CPU-cycles"), std::string::npos) << l.model.Texts.StatusLine;
    ASSERT_EQ(l.model.Texts.Messages.size(), 1u);
    EXPECT_EQ(l.model.Texts.Messages[0], "The run has no clock rate (0 MHz):\rits times are shown in CPU cycles.");
}

TEST(LoadRun, GoingBackBeforeTheFirstRunStops)
{
    Loaded l({"2;1000;MINMAXOFF;CALLGRON;", "3;1000;MINMAXOFF;CALLGRON;"},
             {ResultLine(M("2", "U", "TA", "Two", 1, 100, 2), 100),
              ResultLine(M("3", "U", "TA", "Three", 1, 100, 2), 100)});
    ASSERT_EQ(l.result, 0);
    EXPECT_EQ(l.model.Run.CurrentRun, 2);
    // Run 1 does not exist and nothing lies before it, so the backward search has to end at the
    // first run, 2, instead of failing.
    int32_t run = 1;
    ASSERT_EQ(LoadRun(l.model, run, false, false, true), 0);
    EXPECT_EQ(run, 2);
}

TEST(LoadRun, NeverCalledAndUndefinedMethods)
{
    // The interface unit's message-loop routine (each class library's unit) is not the user's.
    std::vector<std::string> nev = {"Chronint;Application;Process/HandleMessages",
                                    "Zeta;---;Last",
                                    "Alpha;TFoo;Bar",
                                    "Chronintc;Application;Process/HandleMessages",
                                    "No Unit;TX;Y",
                                    "Chronintf;Application;Process/HandleMessages"};
    // Two undefined methods in one run lead to a single message.
    Loaded l({kHeader},
             {ResultLine(M("1", "method", "name", "undefined-77", 1, 100, 77), 200),
              ResultLine(M("1", "method", "name", "undefined-78", 1, 100, 78), 200)},
             &nev);
    ASSERT_EQ(l.result, 0);
    // Three of the six entries are left out as message-loop routines. The rest follow the two
    // called methods as records 3 to 5, sorted by unit: Alpha, No Unit, Zeta.
    EXPECT_EQ(l.model.Run.NeverCalledCount, 3);
    EXPECT_TRUE(l.model.Run.NotCalledAvailable);
    EXPECT_EQ(l.model.Run.Rec(3).Unit, "Alpha");
    EXPECT_EQ(l.model.Run.Rec(4).Unit, "No Unit");
    EXPECT_EQ(l.model.Run.Rec(5).Method, "Last");
    ASSERT_EQ(l.model.Texts.Messages.size(), 1u);
    EXPECT_EQ(l.model.Texts.Messages[0].rfind("Undefined method found.", 0), 0u);
}

TEST(LoadRun, EmptyRunShowsZeroTotalAndNoNeverCalledMethods)
{
    std::vector<std::string> nev = {"Zeta;---;Last"};
    // Run 1 has a header but no method lines. That is a successful load with a total of zero, not
    // an empty file.
    Loaded l({kHeader, "2;1000;MINMAXOFF;CALLGRON;"}, {ResultLine(M("2", "U", "TA", "Two", 1, 100, 2), 100)}, &nev);
    ASSERT_EQ(l.result, 0);
    EXPECT_EQ(l.model.Run.MethodCount, 0);
    // The entry is still counted from its file, but the number shown is 0, since in a run without
    // any called method it would say nothing.
    EXPECT_EQ(l.model.Run.NeverCalledCount, 1);
    EXPECT_EQ(l.model.Run.NeverCalledShown(), 0);
    EXPECT_EQ(l.model.Texts.StatusLine, "  CPU: 1000 MHz / Total RT: 0.000 \xC2\xB5s ");
}

TEST(LoadFailure, MessagesOfTheCodes)
{
    EXPECT_EQ(LoadFailureMessage(kLoadFileAccess, "x.txt"), "Error at file access");
    // Compares just the beginning of the message, so the text after it may change.
    EXPECT_EQ(LoadFailureMessage(kLoadFileEmpty, "x.txt").rfind("File empty !\r\rMeasurement not started ?", 0), 0u);
    EXPECT_EQ(LoadFailureMessage(kLoadHistory, "x.txt"), "Error in History File");
    EXPECT_EQ(LoadFailureMessage(kLoad64Bit, "x.txt"), "Error, result file is from 64 bit version of Tempograf");
    // The path of the header file is derived from the result file's path, so the message can name
    // both files.
    EXPECT_NE(LoadFailureMessage(kLoadMalformed, "/a/x.txt").find("/a/x.tx2 and"), std::string::npos);
}

} // namespace
