// The procedure list: numbering, names, marks carried over, reading and writing back.
#include "instrumenter/procedure_list.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <vector>

using namespace instrumenter;
using scanner_test::ReadFile;
using scanner_test::TempDir;
using scanner_test::WriteFile;

namespace {

// Feeds routines to a ProcedureList as a run does and compares the stored proflst.asc byte for
// byte, then checks the parsed ProcedureTable and the run stamp. Open chooses the mode and reads
// an earlier list if there is one. For each routine WriteEntry uses the current number without
// moving it, AdvanceNumber moves it, and AddClosedTopLevel makes the name known for counting
// overloads. Stored closes the list before reading the file, so it comes last in a test.
struct ListFixture {
    // Members are destroyed in reverse order, so the list is gone before the directory that holds
    // its file.
    TempDir dir;
    RunLog log;
    ProcedureList list;

    bool Open(ListMode mode, bool locals = false)
    {
        ProcedureList::Options o;
        o.mode = mode;
        // proflst.asc lies in exeDir. The output directory is only text for the header line here
        // and need not exist.
        o.exeDir = dir.Path();
        o.outputDir = "/proj/out";
        o.measureLocalRoutines = locals;
        return list.Open(o, log);
    }
    // A top-level routine as the recogniser reports it: entry, body, close.
    int TopLevel(const std::string& unit, const std::string& klass, const std::string& name, int line)
    {
        // The class is passed with its trailing dot, as in "TForm1.", and depth 0 marks a routine
        // that is not local to another.
        const auto r = list.WriteEntry(unit, klass, {name}, 0, "/proj/" + unit + ".pas", line);
        list.AdvanceNumber();
        // The upper-case name is what gets counted, so "Compute" and "compute" are overloads of
        // each other.
        list.AddClosedTopLevel(r.upperName);
        return r.number;
    }
    std::string Stored()
    {
        list.Close();
        return ReadFile(dir.File("proflst.asc"));
    }
};

} // namespace

TEST(ProcedureList, ProfilingRunWritesHeaderAndNumbersFromTwo)
{
    ListFixture f;
    ASSERT_TRUE(f.Open(ListMode::Profiling));
    // Number 1 belongs to the header line, so the first routine gets 2.
    EXPECT_EQ(f.TopLevel("Unit1", "TForm1.", "FormCreate", 45), 2);
    EXPECT_EQ(f.TopLevel("Unit1", "", "Helper", 60), 3);
    EXPECT_EQ(f.Stored(), "1,Chronint-Application.Process/HandleMessages;/proj/out/Chronint.pas;305\r\n"
                          "2,Unit1-TForm1.FormCreate;/proj/Unit1.pas;45\r\n"
                          "3,Unit1-Helper;/proj/Unit1.pas;60\r\n");
}

TEST(ProcedureList, PostMortemRunNumbersFromZeroWithoutHeader)
{
    ListFixture f;
    ASSERT_TRUE(f.Open(ListMode::PostMortem));
    f.TopLevel("Unit1", "", "A", 1);
    f.TopLevel("Unit1", "", "B", 2);
    EXPECT_EQ(f.Stored(), "0,Unit1-A;/proj/Unit1.pas;1\r\n1,Unit1-B;/proj/Unit1.pas;2\r\n");
}

TEST(ProcedureList, OverloadsLocalRoutinesAndSpecialNames)
{
    ListFixture f;
    ASSERT_TRUE(f.Open(ListMode::PostMortem, true));
    f.TopLevel("Unit2", "", "Compute", 10);
    // The entry keeps its own spelling and gets "#2", as the second routine of that name in the
    // file.
    f.TopLevel("Unit2", "", "compute", 20);
    f.TopLevel("Unit2", "", "Compute", 30);
    // A local routine comes before its enclosing routine and gets the lower number.
    auto inner = f.list.WriteEntry("Unit1", "TForm1.", {"Outer", "Inner"}, 1, "/proj/Unit1.pas", 40);
    f.list.AdvanceNumber();
    EXPECT_TRUE(inner.isMethod);
    // The three Compute routines took 0 to 2. Outer follows with 4, although it starts on an
    // earlier line than Inner.
    EXPECT_EQ(inner.number, 3);
    f.TopLevel("Unit1", "TForm1.", "Outer", 38);
    // A section inside a local routine: the counter moves first.
    f.list.AdvanceNumber();
    // The counter stood at 5 and was moved to 6 just before, so 5 never appears in the list. The
    // names after the first are joined as "Run(Local-Loop)".
    f.list.WriteEntry("Unit1", "", {"Run", "Local", "Loop"}, 2, "/proj/Unit1.pas", 50, true);
    f.list.AdvanceNumber();
    f.TopLevel("Unit1", "", "TFoo.Bar", 60);
    f.TopLevel("Unit1", "", "", 70);
    EXPECT_EQ(f.list.WriteSectionEntry("Unit1", "INITIALIZATION", "/proj/Unit1.pas", 80), 9);
    f.list.AdvanceNumber();
    // Without this call the next Compute would be the fourth of its name and be stored as
    // "Compute#4".
    f.list.StartFile(); // a new file: overloads count again from the start
    f.TopLevel("Unit2", "", "Compute", 5);
    EXPECT_EQ(f.Stored(), "0,Unit2-Compute;/proj/Unit2.pas;10\r\n"
                          "1,Unit2-compute#2;/proj/Unit2.pas;20\r\n"
                          "2,Unit2-Compute#3;/proj/Unit2.pas;30\r\n"
                          "3,Unit1-TForm1.Outer(Inner);/proj/Unit1.pas;40\r\n"
                          "4,Unit1-TForm1.Outer;/proj/Unit1.pas;38\r\n"
                          "6,Unit1-Run(Local-Loop);/proj/Unit1.pas;50\r\n"
                          "7,Unit1-TFoo.Bar;/proj/Unit1.pas;60\r\n"
                          "8,Unit1-??? 8 ???;/proj/Unit1.pas;70\r\n"
                          "9,Unit1-INITIALIZATION;/proj/Unit1.pas;80\r\n"
                          "10,Unit2-Compute;/proj/Unit2.pas;5\r\n");
}

TEST(ProcedureList, LocalRoutinesWithoutTheOptionGetNoNumber)
{
    ListFixture f;
    ASSERT_TRUE(f.Open(ListMode::Profiling, false));
    const auto r = f.list.WriteEntry("U", "", {"Outer", "Inner"}, 1, "/u.pas", 3);
    // An unmeasured routine uses up no number and writes no line: the counter stays at 2, and
    // EntriesWritten does not count the header.
    EXPECT_FALSE(r.measured);
    EXPECT_EQ(f.list.NextRoutineNumber(), 2);
    EXPECT_EQ(f.list.EntriesWritten(), 0);
}

TEST(ProcedureList, ActivationMarksSurviveReinstrumentationAndRequestsAreConsumed)
{
    ListFixture f;
    // The old list has to be on disk before Open, which takes the marks from it before the new
    // list replaces it. A leading "+" is the mark.
    WriteFile(f.dir.File("proflst.asc"), "1,Chronint-Application.Process/HandleMessages;/o/Chronint.pas;305\r\n"
                                         "+7,Unit1-TForm1.Paint;/proj/Unit1.pas;80\r\n"
                                         "+9,Unit1-TForm1.Paint(DrawGrid);/proj/Unit1.pas;97\r\n"
                                         "+12,Unit1-TFoo.Bar;/proj/Unit1.pas;140\r\n"
                                         "13,Unit1-TForm1.Click;/proj/Unit1.pas;150\r\n");
    ASSERT_TRUE(f.Open(ListMode::Profiling, true));
    // The header line of routine 1 is not a record, so five lines give four.
    EXPECT_EQ(f.list.PreviousTable().records.size(), 4u);
    f.list.WriteEntry("unit1", "TFORM1.", {"Paint", "DrawGrid"}, 1, "/proj/Unit1.pas", 90);
    f.list.AdvanceNumber();
    f.TopLevel("Unit1", "TForm1.", "Paint", 85);
    f.TopLevel("Unit1", "TForm1.", "Click", 150);
    // The class is empty and the dot is part of the name, yet the entry has to match the old
    // "TFoo.Bar" and keep its mark.
    f.TopLevel("Unit1", "", "TFoo.Bar", 160);
    f.list.RequestActivation(1);
    f.TopLevel("Unit1", "", "Plain", 170); // a request of another level stays
    // This is the first entry at level 1 after the request, so it gets the mark and uses the
    // request up. M at the same level is stored without one.
    f.list.WriteEntry("Unit1", "", {"Plain2", "L"}, 1, "/proj/Unit1.pas", 180);
    f.list.AdvanceNumber();
    f.list.WriteEntry("Unit1", "", {"Plain2", "M"}, 1, "/proj/Unit1.pas", 190);
    EXPECT_EQ(f.Stored(), "1,Chronint-Application.Process/HandleMessages;/proj/out/Chronint.pas;305\r\n"
                          "+2,unit1-TFORM1.Paint(DrawGrid);/proj/Unit1.pas;90\r\n"
                          "+3,Unit1-TForm1.Paint;/proj/Unit1.pas;85\r\n"
                          "4,Unit1-TForm1.Click;/proj/Unit1.pas;150\r\n"
                          "+5,Unit1-TFoo.Bar;/proj/Unit1.pas;160\r\n"
                          "6,Unit1-Plain;/proj/Unit1.pas;170\r\n"
                          "+7,Unit1-Plain2(L);/proj/Unit1.pas;180\r\n"
                          "8,Unit1-Plain2(M);/proj/Unit1.pas;190\r\n");
}

TEST(ProcedureList, LibraryPhaseCountsDownAndLimits)
{
    ListFixture f;
    ASSERT_TRUE(f.Open(ListMode::Profiling));
    f.TopLevel("U", "", "A", 1);
    f.list.EnterLibraryPhase();
    // Library routines are numbered downwards from 63999, so they meet the upward numbers of the
    // other routines only when the range is full.
    EXPECT_EQ(f.TopLevel("L", "", "X", 1), 63999);
    EXPECT_EQ(f.TopLevel("L", "", "Y", 2), 63998);
    EXPECT_FALSE(f.list.NumberLimitReached());

    ListFixture g;
    ASSERT_TRUE(g.Open(ListMode::Profiling));
    // The counter starts at 2, so these 63997 steps bring it to 63999, the last usable number. One
    // more step gives 64000 and reaches the limit.
    for (int k = 3; k <= 63999; ++k)
        g.list.AdvanceNumber();
    EXPECT_FALSE(g.list.NumberLimitReached());
    g.list.AdvanceNumber();
    EXPECT_TRUE(g.list.NumberLimitReached());

    ListFixture h;
    ASSERT_TRUE(h.Open(ListMode::Profiling));
    for (int k = 0; k < 100; ++k)
        h.list.AdvanceNumber(); // up to 102
    h.list.EnterLibraryPhase();
    // The upward count stopped with 102 as its next number. Counting down, 103 is still free, and
    // the step to 102 reaches the limit.
    while (h.list.NextRoutineNumber() > 103) {
        EXPECT_FALSE(h.list.NumberLimitReached());
        h.list.AdvanceNumber();
    }
    EXPECT_FALSE(h.list.NumberLimitReached());
    h.list.AdvanceNumber();
    EXPECT_TRUE(h.list.NumberLimitReached());
}

TEST(ProcedureList, MissingOutputDirectoryIsLogged)
{
    TempDir dir;
    std::vector<std::string> lines;
    RunLog log;
    log.add = [&](const std::string& l) { lines.push_back(l); };
    ProcedureList list;
    ProcedureList::Options o;
    o.exeDir = dir.File("no/such");
    o.outputDir = "$(OUT)/no/such";
    EXPECT_FALSE(list.Open(o, log));
    // The first line shows the directory that was looked for, the second the setting as it was
    // written, with its macro. Together they count as one error.
    EXPECT_EQ(lines,
              (std::vector<std::string>{"*** Directory does not exist: " + dir.File("no/such"), "   ($(OUT)/no/such)"}));
    EXPECT_EQ(log.errorCount, 1);
}

TEST(ProcedureList, HeaderLinesPerClassLibrary)
{
    // The slash at the end of this directory must not be doubled in the path.
    EXPECT_EQ(HeaderLine(ClassLibrary::Vcl, "/x/out/"),
              "1,Chronint-Application.Process/HandleMessages;/x/out/Chronint.pas;305");
    EXPECT_EQ(HeaderLine(ClassLibrary::Clx, "/x"), "1,ChronintC-Application.Process/HandleMessages;/x/ChronintC.pas;431");
    EXPECT_EQ(HeaderLine(ClassLibrary::Fmx, "/x"), "1,ChronintF-Application.Process/HandleMessages;/x/ChronintF.pas;227");
}

TEST(ProcedureTable, ReadsSortsAndWritesBack)
{
    // The numbers come in the order 3, 2, 4, so the order read, the order of the numbers and the
    // sorted order all differ.
    const std::string list = "1,Chronint-Application.Process/HandleMessages;/o/Chronint.pas;305\r\n"
                             "3,Zeta-Run;/p/Zeta.pas;5\r\n"
                             "+2,Alpha-TForm1.Paint(Grid);/p/Alpha.pas;9\r\n"
                             "4,Alpha-INITIALIZATION;/p/Alpha.pas;99\r\n";
    ProcedureTable t;
    ASSERT_EQ(ParseProcedureList(list, t), 3);
    ASSERT_EQ(t.records.size(), 3u);
    const SortEintrag& first = t.records[0];
    EXPECT_EQ(first.unit, "Alpha");
    // A routine without a class gets "---", which sorts before letters and so puts it ahead of the
    // methods of its unit.
    EXPECT_EQ(first.klass, "---");
    EXPECT_EQ(first.name, "INITIALIZATION");
    EXPECT_EQ(first.number, 4);
    // The position counts the lines read from zero and leaves the header out: Zeta is 0, Paint 1
    // and this one 2.
    EXPECT_EQ(first.position, 2);
    const SortEintrag& paint = t.records[1];
    EXPECT_EQ(paint.klass, "TForm1");
    EXPECT_EQ(paint.name, "Paint(Grid)");
    EXPECT_EQ(paint.place, ";/p/Alpha.pas;9");
    EXPECT_TRUE(paint.activating);
    // Unit and class fill the first 80 characters, padded with blanks, and the upper-case name
    // follows. "PAINT(GRID)" has 11 characters, so the key has 91.
    EXPECT_EQ(paint.key.size(), 80u + std::string("PAINT(GRID)").size());
    EXPECT_EQ(paint.key.substr(0, 6), "ALPHA ");
    EXPECT_EQ(t.records[2].unit, "Zeta");

    TempDir dir;
    // The records are written by number, 2, 3, 4, although the table holds them as 4, 2, 3.
    ASSERT_TRUE(WriteProcedureListFromTable(dir.File("proflst.asc"), t));
    // The header line of routine 1 goes back first: the runtime and the viewer name it from there.
    EXPECT_EQ(t.header, "1,Chronint-Application.Process/HandleMessages;/o/Chronint.pas;305");
    EXPECT_EQ(ReadFile(dir.File("proflst.asc")), "1,Chronint-Application.Process/HandleMessages;/o/Chronint.pas;305\r\n"
                                                 "+2,Alpha-TForm1.Paint(Grid);/p/Alpha.pas;9\r\n"
                                                 "3,Zeta-Run;/p/Zeta.pas;5\r\n"
                                                 "4,Alpha-INITIALIZATION;/p/Alpha.pas;99\r\n");
}

TEST(ProcedureTable, BrokenOrMissingListsGiveMinusOne)
{
    ProcedureTable t;
    // The second line lacks its file and line number. One broken line rejects the whole list, and
    // the good first line must not stay in the table.
    EXPECT_EQ(ParseProcedureList("2,U-A;/f;1\r\n3,U-B\r\n", t), -1);
    EXPECT_TRUE(t.records.empty());
    EXPECT_EQ(ParseProcedureList("x,U-A;/f;1\r\n", t), -1);
    EXPECT_EQ(ReadProcedureList("/nonexistent/proflst.asc", t), -1);
    // An empty list is valid and gives 0, so a caller can tell it from a broken or missing one.
    EXPECT_EQ(ParseProcedureList("", t), 0);
    EXPECT_EQ(ParseProcedureList("2,U-A;/f;1", t), 1); // no final break
}

TEST(RunStamp, BothForms)
{
    struct Case {
        std::uint32_t ms;
        std::uint16_t value;
        const char* hex;
        const char* decimal;
    };
    // The value is half the seconds since midnight, rounded down to an even number. 3999 ms are 3
    // s, half is 1, stored as 0; 86399 s give 43199, stored as 43198. The hex form carries the
    // value in its upper 16 bits: 43198 is A8BE.
    const Case cases[] = {
        {0, 0, "$00000000", "0"},
        {3999, 0, "$00000000", "0"},
        {4000, 2, "$00020000", "2"},
        {86399999, 43198, "$A8BE0000", "43198"},
        {38008000, 19004, "$4A3C0000", "19004"},
    };
    for (const Case& c : cases) {
        const RunStamp s = RunStamp::FromMillisecondsSinceMidnight(c.ms);
        EXPECT_EQ(s.value, c.value) << c.ms;
        EXPECT_EQ(s.Hex(), c.hex) << c.ms;
        EXPECT_EQ(s.Decimal(), c.decimal) << c.ms;
    }
    EXPECT_EQ(ProgramRunStamp().value % 2, 0);
    // A day has 86400 seconds, so half of them is the bound.
    EXPECT_LT(ProgramRunStamp().value, 43200);
    EXPECT_EQ(RunStampHex(), ProgramRunStamp().Hex()); // the same for the whole program run
}
