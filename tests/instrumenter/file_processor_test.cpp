// Golden tests of whole files through the file processor: what the routine walk, the heads and
// uses clauses, unit sections and steering comments write, and that cleaning gives it back.
#include "instrument_fixture.h"

using fixture::Lines;
using instrumenter::FileKind;
using instrumenter::RunMode;

namespace {

// Writes small Pascal sources to a temporary directory, runs the file processor over them and
// compares text, procedure list, log and findings with hand-written expectations. Expected texts
// are put together from shared pieces: the start markers, the rewritten unit head and the
// statements made by Entry and Exit. A Run works on the file in the directory, so a second Run
// sees what the first one left; the tests use this to instrument twice and to clean with a second
// Processor that has the cleaning options. UnitGolden takes its cases from a table, the other
// tests build their own sources.
const std::vector<std::string> kMarkers = {
    "{$IFDEF PROFILE} {$WARNINGS OFF} {$ENDIF }",
    "{$IFDEF PROFILE} {    Do not delete previous line(s) !!! } {$ENDIF }",
    "{$IFDEF PROFILE} { Otherwise sources can not be cleaned !!! } {$ENDIF }",
};
// Written before the first code line after the header of a file that selects no mode itself.
const std::string kModeSwitch = "{$IFDEF PROFILE}{$IFDEF FPC}{$MODESWITCH EXCEPTIONS}{$ENDIF}{$ENDIF}";
// No mode directive and a uses clause in the implementation part: so the output must carry the
// mode switch line, and the interface unit is appended to the existing clause.
const std::string kUnitHead = "unit U;\r\ninterface\r\nimplementation\r\nuses SysUtils;\r\n";
const std::string kUnitHeadOut =
    "unit U;\r\n" + kModeSwitch +
    "\r\ninterface\r\nimplementation\r\nuses SysUtils{$IFNDEF PROFILE};{$ELSE}{},Chronint;{$ENDIF}\r\n";

// The statement opens a Try that it does not close: the text compiles under PROFILE only if the
// matching Exit follows in the same block. A routine with an instance passes @self, anything else
// NIL, so Entry(3, true) contains ProfEnter(@self,3 or $4A3C0000).
std::string Entry(int n, bool method = false)
{
    // The low 16 bits of the constant are zero, so the OR keeps a number below 65536 readable in
    // them. The golden texts hold this one value, and the fixture's runs have to write the same.
    return "{$IFDEF PROFILE}Chronint.ProfStop; Try; Chronint.ProfEnter(" + std::string(method ? "@self" : "NIL") + "," +
           std::to_string(n) + " or $4A3C0000); {$ENDIF}";
}
// Closes the Try of Entry(n). ProfExit stands in the finally part, so it also runs when the body
// is left by an exception or an early exit.
std::string Exit(int n)
{
    return "{$IFDEF PROFILE}finally; Chronint.ProfExit(" + std::to_string(n) + "); end;{$ENDIF}";
}

struct Case {
    const char* name;
    std::vector<std::string> body;     // lines after the unit head
    std::vector<std::string> expected; // lines after the rewritten head
    // Sections and unit parts count as well: MeasuredSection has one procedure and one section and
    // expects 2, InitializationAndFinalization expects 2 without any procedure.
    int routines;                      // exit statements written
};

// Each case is a unit: kUnitHead, then its body lines.
const std::vector<Case>& UnitCases()
{
    // Numbers start at 2 because entry 1 of the procedure list is taken. They follow the order in
    // which the bodies begin, not the headers: Inner's body begins before that of Outer, so Inner
    // gets 2 and Outer 3, while a section inside P comes after P's own entry and gets 3. Code put
    // on a new line keeps a column: Y in "  procedure X; begin Y;" moves to column 8, behind "
    // begin ", and the end of "  C; end." stays at column 5.
    static const std::vector<Case> cases = {
        {"RoutineOnOneLineIsNotMeasured", {"procedure A; begin end;", "end."}, {"procedure A; begin end;", "end."}, 0},
        {"HeaderWithBeginIsSplit",
         {"procedure X; begin", "  Y;", "end;", "end."},
         {"procedure X;", "begin", Entry(2), "  Y;", Exit(2), "end;", "end."},
         1},
        {"IndentedHeaderCarriesBeginToItsColumn",
         {"  procedure X; begin Y;", "  end;", "end."},
         {"  procedure X;", "  begin", Entry(2), "        Y;", Exit(2), "  end;", "end."},
         1},
        {"ParameterListOnTheNextLine",
         {"procedure Wide(", "  A: Integer);", "begin", "end;", "end."},
         {"procedure Wide(", "  A: Integer);", "begin", Entry(2), Exit(2), "end;", "end."},
         1},
        {"ProceduralTypesAndFieldsAreNoHeaders",
         {"type", "  TProc = procedure(x: Integer);", "var", "  f: function: Boolean;", "end."},
         {"type", "  TProc = procedure(x: Integer);", "var", "  f: function: Boolean;", "end."},
         0},
        {"ExternalIsADeclaration",
         {"procedure Ext; external 'lib.so';", "procedure X;", "begin", "end;", "end."},
         {"procedure Ext; external 'lib.so';", "procedure X;", "begin", Entry(2), Exit(2), "end;", "end."},
         1},
        {"ForwardDeclarationInTheImplementation",
         {"procedure Later; forward;", "procedure First;", "begin", "  Later;", "end;", "procedure Later;", "begin",
          "end;", "end."},
         {"procedure Later; forward;", "procedure First;", "begin", Entry(2), "  Later;", Exit(2), "end;",
          "procedure Later;", "begin", Entry(3), Exit(3), "end;", "end."},
         2},
        {"OverloadInTheImplementationHasABody",
         {"procedure O(A: Integer); overload;", "begin", "end;", "procedure O(A: string); overload;", "begin", "end;",
          "end."},
         {"procedure O(A: Integer); overload;", "begin", Entry(2), Exit(2), "end;", "procedure O(A: string); overload;",
          "begin", Entry(3), Exit(3), "end;", "end."},
         2},
        {"AssemblerRoutineStaysWithoutTheOption",
         {"procedure Fast; assembler;", "asm", "  nop", "end;", "end."},
         {"procedure Fast; assembler;", "asm", "  nop", "end;", "end."},
         0},
        {"LocalRecordTypeDoesNotEndTheRoutine",
         {"function F: Integer;", "var", "  R: record", "    A: Integer;", "  end;", "begin", "  Result := 1;", "end;",
          "end."},
         {"function F: Integer;", "var", "  R: record", "    A: Integer;", "  end;", "begin", Entry(2),
          "  Result := 1;", Exit(2), "end;", "end."},
         1},
        {"LocalRoutineComesFirstAndCarriesTheClass",
         {"procedure TFoo.Outer;", "  procedure Inner;", "  begin", "  end;", "begin", "  Inner;", "end;", "end."},
         {"procedure TFoo.Outer;", "  procedure Inner;", "  begin", Entry(2, true), Exit(2), "  end;", "begin",
          Entry(3, true), "  Inner;", Exit(3), "end;", "end."},
         2},
        {"ClassTypeInTheImplementationIsSkipped",
         {"type", "  TMyClass = class(TObject)", "    procedure Run;", "    function Get: Integer; virtual;", "  end;",
          "procedure TMyClass.Run;", "begin", "end;", "end."},
         {"type", "  TMyClass = class(TObject)", "    procedure Run;", "    function Get: Integer; virtual;", "  end;",
          "procedure TMyClass.Run;", "begin", Entry(2, true), Exit(2), "end;", "end."},
         1},
        {"ClassMethodHasNoSelf",
         {"class procedure TFoo.Bar;", "begin", "end;", "end."},
         {"class procedure TFoo.Bar;", "begin", Entry(2), Exit(2), "end;", "end."},
         1},
        {"InactiveRegionIsLeftAlone",
         {"{$IFDEF NEVER}", "procedure Hidden;", "begin", "end;", "{$ELSE}", "procedure Shown;", "begin", "end;",
          "{$ENDIF}", "end."},
         {"{$IFDEF NEVER}", "procedure Hidden;", "begin", "end;", "{$ELSE}", "procedure Shown;", "begin", Entry(2),
          Exit(2), "end;", "{$ENDIF}", "end."},
         1},
        {"ProfileNoRegionIsCopied",
         {"//PROFILE-NO", "procedure Skip;", "begin", "end;", "//PROFILE-YES", "procedure Take;", "begin", "end;", "end."},
         {"//PROFILE-NO", "procedure Skip;", "begin", "end;", "//PROFILE-YES", "procedure Take;", "begin", Entry(2),
          Exit(2), "end;", "end."},
         1},
        {"MeasuredSection",
         {"procedure P;", "begin", "  //PROFILE-BEGIN:Part", "  A;", "  //PROFILE-END", "end;", "end."},
         {"procedure P;", "begin", Entry(2), "  //PROFILE-BEGIN:Part", Entry(3), "  A;", "  //PROFILE-END", Exit(3),
          Exit(2), "end;", "end."},
         2},
        {"ExceptionBlocksAndCaseInTheBody",
         {"procedure P;", "begin", "  try", "    case X of", "      1: A;", "    end;", "  except",
          "    on E: Exception do", "    begin", "      B;", "    end;", "  end;", "end;", "end."},
         {"procedure P;", "begin", Entry(2), "  try", "    case X of", "      1: A;", "    end;", "  except",
          "    on E: Exception do", "    begin", "      B;", "    end;", "  end;", Exit(2), "end;", "end."},
         1},
        {"InitializationWithOneStatement",
         {"initialization", "  Init;", "end."},
         {"initialization", Entry(2), "  Init;", Exit(2), "end."},
         1},
        {"InitializationOnOneLineIsNotMeasured",
         {"initialization", "  begin Init; end;", "end."},
         {"initialization", "  begin Init; end;", "end."},
         0},
        {"InitializationAndFinalization",
         {"initialization", "  A;", "finalization", "  B;", "  C; end."},
         {"initialization", Entry(2), "  A;", Exit(2), "finalization", Entry(3), "  B;", "  C;", Exit(3), "     end."},
         2},
        {"FinalizationClosedOnItsFirstLineIsNotMeasured", {"finalization", "  B; end."}, {"finalization", "  B; end."}, 0},
        {"InitializationBlockOfItsOwn",
         {"initialization", "begin", "  A;", "end;", "end."},
         {"initialization", "begin", Entry(2), "  A;", Exit(2), "end;", "end."},
         1},
        {"FinalizationBlockOfItsOwnClosesItsOwnTry",
         {"finalization", "begin", "  A;", "end;", "end."},
         {"finalization", "begin", Entry(2), "  A;", Exit(2), "end;", "end."},
         1},
        {"InitializationThenFinalizationBlock",
         {"initialization", "  A;", "finalization", "  begin", "    B;", "  end;", "end."},
         {"initialization", Entry(2), "  A;", Exit(2), "finalization", "  begin", Entry(3), "    B;", Exit(3), "  end;",
          "end."},
         2},
    };
    return cases;
}

// Carries the case as its parameter and holds no state; each test makes its own directory and
// processors.
class UnitGolden : public testing::TestWithParam<Case> {};

TEST_P(UnitGolden, InstrumentsAndCleansBack)
{
    const Case& c = GetParam();
    fixture::TempDir dir;
    // The source is kept as written, since it is also what cleaning must give back in all but
    // three of the cases.
    std::string source = kUnitHead + Lines(c.body);
    dir.Write("U.pas", source);
    fixture::Processor p;
    const fixture::Outcome out = p.Run(dir, "U.pas", FileKind::Unit);
    // An assertion, not an expectation: after another result code the text comparisons below would
    // say nothing useful.
    ASSERT_EQ(out.code, instrumenter::kFileDone);
    EXPECT_EQ(out.text, Lines(kMarkers) + kUnitHeadOut + Lines(c.expected));
    EXPECT_EQ(out.findings.instrumentedRoutines, c.routines);

    // Instrumenting again gives the same text.
    const fixture::Outcome again = p.Run(dir, "U.pas", FileKind::Unit);
    // The input is now the instrumented file, so equal text shows that old statements are replaced
    // and not stacked. It also shows that numbering starts again at 2 with each Run, even on the
    // same Processor.
    EXPECT_EQ(again.text, out.text);

    fixture::Processor cleaner;
    cleaner.options = fixture::CleaningOptions();
    const fixture::Outcome cleaned = cleaner.Run(dir, "U.pas", FileKind::Unit);
    ASSERT_EQ(cleaned.code, instrumenter::kFileDone);
    // Cleaning takes out what was inserted but does not join lines that were split. "  C; end."
    // therefore comes back as "  C;" and "     end.", and the three cases with a split line need
    // their own expectation.
    std::string expectedClean = source;
    // The cases are picked by name: renaming one in the table without changing it here makes the
    // test expect the unsplit source and fail.
    if (std::string(c.name) == "HeaderWithBeginIsSplit")
        expectedClean = kUnitHead + Lines({"procedure X;", "begin", "  Y;", "end;", "end."});
    else if (std::string(c.name) == "IndentedHeaderCarriesBeginToItsColumn")
        expectedClean = kUnitHead + Lines({"  procedure X;", "  begin", "        Y;", "  end;", "end."});
    else if (std::string(c.name) == "InitializationAndFinalization")
        expectedClean = kUnitHead + Lines({"initialization", "  A;", "finalization", "  B;", "  C;", "     end."});
    EXPECT_EQ(cleaned.text, expectedClean);
}

// The case name becomes part of the test name, so it must be unique in the table and made of
// letters, digits or underscores, as GoogleTest demands.
INSTANTIATE_TEST_SUITE_P(Cases, UnitGolden, testing::ValuesIn(UnitCases()),
                         [](const testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

TEST(FileProcessor, ProcedureListNamesNumbersAndLines)
{
    fixture::TempDir dir;
    // Covers a local routine, a method, a plain function, and a second function of the same name
    // behind an activating comment.
    dir.Write("U.pas", kUnitHead + Lines({"procedure TFoo.Outer;", "  procedure Inner;", "  begin", "  end;", "begin",
                                          "end;", "function Compute: Integer;", "begin", "end;", "//PROFILE-ACTIVATE",
                                          "function Compute(A: Integer): Integer;", "begin", "end;", "end."}));
    fixture::Processor p;
    const fixture::Outcome out = p.Run(dir, "U.pas", FileKind::Unit);
    const std::string file = dir.File("U.pas");
    // Lines are counted in the rewritten file. Outer is the first body line, 9, and Inner is 10;
    // three more lines of Inner's body, its end, and Outer's four lines bring Compute to 19. Inner
    // is listed first because its body begins first. The second Compute gets "#2" to keep the
    // names apart, and the "+" comes from the PROFILE-ACTIVATE comment above it.
    EXPECT_EQ(out.list, "1,Chronint-Application.Process/HandleMessages;" + dir.Path() + "/Chronint.pas;305\r\n" +
                            "2,U-TFoo.Outer(Inner);" + file + ";10\r\n" + "3,U-TFoo.Outer;" + file + ";9\r\n" +
                            "4,U-Compute;" + file + ";19\r\n" + "+5,U-Compute#2;" + file + ";25\r\n");
}

// The name ends where the identifier ends: a directive or comment glued to it stays out of the
// procedure list (fcl-passrc writes "Release{$IFDEF CheckPasTreeRefCount}(...){$ENDIF}").
TEST(FileProcessor, NameEndsBeforeAGluedDirectiveOrComment)
{
    // The listed text runs up to the semicolon behind the name, so a name with anything left glued
    // to it does not match.
    struct HeaderCase {
        const char* header;
        const char* listed;
    };
    // Covers both kinds of comment bracket, a directive around the parameter list, and a line
    // comment that hides the rest of the header, leaving it without parameters or semicolon.
    const HeaderCase cases[] = {
        {"procedure TPasElement.Release{$IFDEF CheckRefCount}(const Id: string){$ENDIF};", "U-TPasElement.Release;"},
        {"procedure Run{ fast }(A: Integer);", "U-Run;"},
        {"function Get(*cached*): Integer;", "U-Get;"},
        {"procedure Go//later", "U-Go;"},
    };
    for (const HeaderCase& c : cases) {
        SCOPED_TRACE(c.header);
        fixture::TempDir dir;
        dir.Write("U.pas", kUnitHead + Lines({c.header, "begin", "end;", "end."}));
        fixture::Processor p;
        const fixture::Outcome out = p.Run(dir, "U.pas", FileKind::Unit);
        // The leading line feed ties the match to the start of an entry: ",2," inside another line
        // can not satisfy it. The line number behind the file name is left open, as other tests
        // check it.
        EXPECT_NE(out.list.find("\n2," + std::string(c.listed) + dir.File("U.pas") + ";"), std::string::npos) << out.list;
    }
}

TEST(FileProcessor, PostMortemNumbersFromZeroAndAssemblerStays)
{
    fixture::TempDir dir;
    // The assembler routine stands between two measured ones, so a number wrongly spent on it
    // would show in B.
    dir.Write("U.pas", kUnitHead + Lines({"procedure A;", "begin", "end;", "procedure Fast; assembler;", "asm", "end;",
                                          "procedure B;", "begin", "end;", "initialization", "  A;", "end."}));
    fixture::Processor p;
    p.options.mode = RunMode::PostMortem;
    // Tracing adds the WriteLn statements with the routine's name before the try and in the
    // finally part.
    p.options.trace = true;
    const fixture::Outcome out = p.Run(dir, "U.pas", FileKind::Unit);
    // A gets 0, B gets 1 and the initialization part 2; Fast gets neither statements nor a number.
    // Two try blocks are opened at once: the inner one ends in except with PomoExce, the outer one
    // in finally with PomoExit, so the exit is recorded after an exception too.
    EXPECT_EQ(out.text,
              Lines(kMarkers) + kUnitHeadOut +
                  Lines({"procedure A;", "begin",
                         "{$IFDEF PROFILE}WriteLn('U-A - Start');try; Chronint.PomoEnter(0); try;{$ENDIF}",
                         "{$IFDEF PROFILE}except Chronint.PomoExce; end; finally; Chronint.PomoExit(0); "
                         "WriteLn('U-A - End');end; {$ENDIF}",
                         "end;", "procedure Fast; assembler;", "asm", "end;", "procedure B;", "begin",
                         "{$IFDEF PROFILE}WriteLn('U-B - Start');try; Chronint.PomoEnter(1); try;{$ENDIF}",
                         "{$IFDEF PROFILE}except Chronint.PomoExce; end; finally; Chronint.PomoExit(1); "
                         "WriteLn('U-B - End');end; {$ENDIF}",
                         "end;", "initialization",
                         "{$IFDEF PROFILE}WriteLn('U-INITIALIZE - Start');try; Chronint.PomoEnter(2); try;{$ENDIF}", "  A;",
                         "{$IFDEF PROFILE}except Chronint.PomoExce; end; finally; Chronint.PomoExit(2); "
                         "WriteLn('U-INITALIZE - End');end; {$ENDIF}",
                         "end."}));
    // The list has no reserved first entry in this mode: its first line already carries number 0,
    // where the other mode begins with 1 for Chronint itself.
    EXPECT_EQ(out.list.substr(0, 2), "0,");
}

TEST(FileProcessor, UnitWithoutUsesClauseGetsOneAfterImplementation)
{
    // A whole clause inside the condition, since there is no semicolon to replace. Without PROFILE
    // nothing of it is left for the compiler.
    const std::string uses = "{$IFDEF PROFILE}USES Chronint;{$ENDIF}";
    struct UsesCase {
        std::vector<std::string> implementation; // lines after IMPLEMENTATION
        std::vector<std::string> expected;
    } cases[] = {
        {{"", "procedure P;", "begin", "end;", "end."},
         {uses, "", "procedure P;", "begin", Entry(2), Exit(2), "end;", "end."}},
        // An excluded region is code: the uses line goes before it, the blank line stays where it was.
        {{"", "//PROFILE-NO", "procedure Q;", "begin", "end;", "//PROFILE-YES", "procedure P;", "begin", "end;", "end."},
         {uses, "", "//PROFILE-NO", "procedure Q;", "begin", "end;", "//PROFILE-YES", "procedure P;", "begin", Entry(2),
          Exit(2), "end;", "end."}},
        {{"//PROFILE-NO", "procedure Q;", "begin", "end;", "//PROFILE-YES", "end."},
         {uses, "//PROFILE-NO", "procedure Q;", "begin", "end;", "//PROFILE-YES", "end."}},
    };
    // In each case the clause comes directly after IMPLEMENTATION, ahead of a blank line or an
    // excluded region. The last case measures no routine at all and still gets the clause.
    for (const UsesCase& c : cases) {
        fixture::TempDir dir;
        const std::vector<std::string> head = {"unit N;", "interface", "procedure P;", "implementation"};
        std::vector<std::string> source = head;
        source.insert(source.end(), c.implementation.begin(), c.implementation.end());
        dir.Write("N.pas", Lines(source));
        fixture::Processor p;
        const fixture::Outcome out = p.Run(dir, "N.pas", FileKind::Unit);
        std::vector<std::string> expected = {"unit N;", kModeSwitch, "interface", "procedure P;", "implementation"};
        expected.insert(expected.end(), c.expected.begin(), c.expected.end());
        // The second implementation line names the case in a failure, as the first is blank in two
        // of them. A new case needs at least two lines here.
        EXPECT_EQ(out.text, Lines(kMarkers) + Lines(expected)) << c.implementation[1];
        fixture::Processor cleaner;
        cleaner.options = fixture::CleaningOptions();
        EXPECT_EQ(cleaner.Run(dir, "N.pas", FileKind::Unit).text, Lines(source)) << c.implementation[1];
    }
}

// Generic bodies reach only the interface part's units: the interface unit goes there.
TEST(FileProcessor, UnitDefiningGenericsGetsTheInterfaceUnitInItsInterfacePart)
{
    // The same clause text as for a unit without uses, though this unit has one in its
    // implementation part.
    const std::string uses = "{$IFDEF PROFILE}USES Chronint;{$ENDIF}";
    const std::vector<std::string> delphi = {"type", "  TBox<T> = class", "    function Get: T;", "  end;"};
    const std::vector<std::string> objfpc = {"generic function Max<T>(A, B: T): T;"};
    for (const auto& declarations : {delphi, objfpc}) {
        fixture::TempDir dir;
        // The blank line after INTERFACE shows where the clause goes: directly behind the keyword,
        // before the blank line.
        std::vector<std::string> source = {"unit G;", "interface", ""};
        source.insert(source.end(), declarations.begin(), declarations.end());
        // These lines are expected back unchanged: once Chronint is in the interface part, the
        // implementation's uses clause is not extended as it is in kUnitHeadOut.
        const std::vector<std::string> rest = {"implementation", "uses SysUtils;", "end."};
        source.insert(source.end(), rest.begin(), rest.end());
        dir.Write("G.pas", Lines(source));
        fixture::Processor p;
        const fixture::Outcome out = p.Run(dir, "G.pas", FileKind::Unit);
        std::vector<std::string> expected = {"unit G;", kModeSwitch, "interface", uses, ""};
        expected.insert(expected.end(), declarations.begin(), declarations.end());
        expected.insert(expected.end(), rest.begin(), rest.end());
        EXPECT_EQ(out.text, Lines(kMarkers) + Lines(expected)) << declarations.front();
        fixture::Processor cleaner;
        cleaner.options = fixture::CleaningOptions();
        EXPECT_EQ(cleaner.Run(dir, "G.pas", FileKind::Unit).text, Lines(source));
    }
}

// Only code defines generics, in every spelling the compiler takes; lines that merely look like
// one (a comment, a comparison) leave the interface part as it is.
TEST(FileProcessor, GenericsAreFoundInCodeOnly)
{
    // Both lines are searched as one text, so the clause counts only when it directly follows
    // INTERFACE.
    const std::string usesInInterface = Lines({"interface", "{$IFDEF PROFILE}USES Chronint;{$ENDIF}"});
    // The generic cases vary the spelling: lower case, a comment between the type parameter and
    // the equals sign, a function without the generic keyword, and the keyword in mixed case. The
    // others put the word or the angle brackets into a comment, a comparison or a string.
    const struct {
        std::vector<std::string> declarations;
        bool generic;
    } cases[] = {
        {{"type", "  tbox<t> = class", "    function get: t;", "  end;"}, true},
        {{"type", "  TBox<T> { a box } = class", "    function Get: T;", "  end;"}, true},
        {{"function Max<T>(A, B: T): T;"}, true},
        {{"Generic function Min<T>(A, B: T): T;"}, true},
        {{"{ a generic list would do here }", "procedure P;"}, false},
        {{"function Less(A, B: Integer): Boolean; // A<B> is true"}, false},
        {{"const Small = Ord(1 < 2) + Ord(3 > 2);", "procedure P;"}, false},
        {{"const S = 'TBox<T> = class';", "procedure P;"}, false},
    };
    for (const auto& c : cases) {
        fixture::TempDir dir;
        std::vector<std::string> source = {"unit G;", "interface", ""};
        source.insert(source.end(), c.declarations.begin(), c.declarations.end());
        const std::vector<std::string> rest = {"implementation", "uses SysUtils;", "end."};
        source.insert(source.end(), rest.begin(), rest.end());
        dir.Write("G.pas", Lines(source));
        fixture::Processor p;
        const fixture::Outcome out = p.Run(dir, "G.pas", FileKind::Unit);
        // Must hold in both directions: a clause in the interface part of a unit without generics
        // fails as well. The label is the second declaration where there is one, which skips a
        // leading "type": four lines give index 1 % 4 = 1, a single line gives 1 % 1 = 0.
        EXPECT_EQ(out.text.find(usesInInterface) != std::string::npos, c.generic)
            << c.declarations[1 % c.declarations.size()];
        fixture::Processor cleaner;
        cleaner.options = fixture::CleaningOptions();
        EXPECT_EQ(cleaner.Run(dir, "G.pas", FileKind::Unit).text, Lines(source));
    }
}

TEST(FileProcessor, ProgramsLibrariesAndPackages)
{
    fixture::TempDir dir;
    const std::string program =
        Lines({"program P;", "uses", "  Forms, Unit1 in 'Unit1.pas';", "begin", "  Application.Run;", "end."});
    dir.Write("P.dpr", program);
    fixture::Processor p;
    // The last argument decides whether a program is instrumented: the same text run with false
    // comes back unchanged below. For the library false does not prevent instrumentation.
    fixture::Outcome out = p.Run(dir, "P.dpr", FileKind::Program, true);
    // The uses clause spans two lines and the interface unit is added where it ends.
    // Application.Run is enclosed in a BEGIN and END of its own, so that the online operation is
    // opened before the message loop and closed after it.
    EXPECT_EQ(out.text,
              Lines(kMarkers) +
                  Lines({"program P;", kModeSwitch, "uses",
                         "  Forms, Unit1 in 'Unit1.pas'{$IFNDEF PROFILE};{$ELSE}{},Chronint;{$ENDIF}",
                         "{$IFDEF PROFILE} { Do NOT Delete Chronint(VCL) or Chronintc(CLX) or Chronintf(FMX) !!! } {$ENDIF}",
                         "begin", "{$IFDEF PROFILE} BEGIN Chronint.ProfOnlineOperation; {$ENDIF}", "  Application.Run;",
                         "{$IFDEF PROFILE} Chronint.ProfCloseOnlineOperation; END; {$ENDIF}", "end."}));
    EXPECT_TRUE(out.findings.messageLoopWrapped);
    // The entries keep their "in" part, are stripped of leading blanks, and do not include the
    // Chronint that was just added.
    EXPECT_EQ(out.findings.dprUses, (std::vector<std::string>{"Forms", "Unit1 in 'Unit1.pas'"}));

    // A second program of the run stays as it is.
    dir.Write("Q.dpr", program);
    // The result code tells this apart from a finished file; the text comparison shows that not
    // even the start markers were written.
    out = p.Run(dir, "Q.dpr", FileKind::Program, false);
    EXPECT_EQ(out.code, instrumenter::kFileUnchanged);
    EXPECT_EQ(out.text, program);

    // A library gets the interface unit but no "Do NOT Delete" line.
    dir.Write("L.dpr", Lines({"library L;", "uses SysUtils;", "begin", "end."}));
    out = p.Run(dir, "L.dpr", FileKind::Program, false);
    EXPECT_EQ(out.text,
              Lines(kMarkers) + Lines({"library L;", kModeSwitch,
                                       "uses SysUtils{$IFNDEF PROFILE};{$ELSE}{},Chronint;{$ENDIF}", "begin", "end."}));

    // A program without uses clause is left alone and reported.
    dir.Write("W.dpr", Lines({"program W;", "begin", "end."}));
    // Run as the program to instrument, so it is the missing clause that stops it. The file stays
    // without markers although the run got as far as reading it.
    out = p.Run(dir, "W.dpr", FileKind::Program, true);
    EXPECT_EQ(out.code, instrumenter::kProgramWithoutUses);
    EXPECT_EQ(out.text, Lines({"program W;", "begin", "end."}));

    // Packages: no start markers; the interface package is required first.
    dir.Write("K.dpk", Lines({"package K;", "requires", "  rtl;", "contains", "  A in 'A.pas';", "end."}));
    // The inserted name brings its own comma and stands before rtl, so the list stays valid with
    // and without PROFILE.
    out = p.Run(dir, "K.dpk", FileKind::Package);
    EXPECT_EQ(out.text, Lines({"package K;", "requires", "{$IFDEF PROFILE} ChronintPack, {$ENDIF}", "  rtl;",
                               "contains", "  A in 'A.pas';", "end."}));
    // Without a requires clause a complete one is written ahead of CONTAINS, again on a line of
    // its own.
    dir.Write("C.dpk", Lines({"package C;", "contains", "  A in 'A.pas';", "end."}));
    out = p.Run(dir, "C.dpk", FileKind::Package);
    EXPECT_EQ(out.text, Lines({"package C;", "{$IFDEF PROFILE}requires ChronintPack; {$ENDIF}", "contains",
                               "  A in 'A.pas';", "end."}));
}

TEST(FileProcessor, WarningsAbortedSectionsAndOptimization)
{
    fixture::TempDir dir;
    // One Processor runs all four files of this test. Each outcome carries its own log, as the
    // exact comparisons further down show.
    dir.Write("W.pas", kUnitHead + Lines({"procedure TForm1.WndProc(var M: TMessage);", "begin", "end;", "end."}));
    fixture::Processor p;
    fixture::Outcome out = p.Run(dir, "W.pas", FileKind::Unit);
    // Stops here if the log is too short, because entries 0 and 4 are read by index next.
    ASSERT_GE(out.log.size(), 5u);
    EXPECT_EQ(out.log[0], "Warning: .Wndproc or .DefaultHandler is measured ! This");
    EXPECT_EQ(out.log[4], "         //PROFILE-YES behind these methods.");
    // The warning is counted as an error although the file is instrumented.
    EXPECT_EQ(out.errors, 1);
    EXPECT_TRUE(out.findings.headerWarning);

    // The name breaks off after the dot, as it does when a declaration goes on in the next line.
    dir.Write("D.pas", kUnitHead + Lines({"procedure TFoo.(A: Integer);", "begin", "end;", "end."}));
    out = p.Run(dir, "D.pas", FileKind::Unit);
    EXPECT_EQ(out.log, (std::vector<std::string>{"*** Declarations split into 2 lines can not be evaluated !",
                                                 "- see file PROFLST.ASC line: 2 -",
                                                 "- please write the declaration in one line -"}));
    // The entry is still written, with its own number in place of the missing name: it is the
    // first routine of the unit, so 2 stands both in front and between the question marks. The
    // logged message refers to the same number.
    EXPECT_NE(out.list.find("\r\n2,U-TFoo.??? 2 ???;"), std::string::npos) << out.list;

    // The section is still open when P ends. P has 2 and the section 3, so Q would be the one to
    // get 4.
    dir.Write("S.pas", kUnitHead + Lines({"procedure P;", "begin", "  //PROFILE-BEGIN:Open", "end;", "procedure Q;",
                                          "begin", "end;", "end."}));
    out = p.Run(dir, "S.pas", FileKind::Unit);
    EXPECT_EQ(out.log, (std::vector<std::string>{"   *** //PROFILE-END missing in method: P",
                                                 "   *** Instrumentation of this unit aborted."}));
    // Looks for Q's number rather than its name; the next check then finds Q's body with nothing
    // between begin and end.
    EXPECT_EQ(out.text.find("ProfEnter(NIL,4"), std::string::npos) << "nothing after the aborted section";
    EXPECT_NE(out.text.find("procedure Q;\r\nbegin\r\nend;\r\n"), std::string::npos);

    // Switches optimization on twice, in the short and the long spelling, before the unit's first
    // routine and between two routines.
    dir.Write("O.pas", Lines({"unit O;", "{$O+}", "interface", "implementation", "uses SysUtils;", "procedure P;",
                              "begin", "end;", "{$OPTIMIZATION ON}", "procedure Q;", "begin", "end;", "end."}));
    out = p.Run(dir, "O.pas", FileKind::Unit);
    // The directives of the source stay, and optimization is switched off again directly before
    // the next routine, not where the directive stands: for {$O+} that is after the uses clause.
    // The mode switch goes behind {$O+} because a directive is not a code line.
    EXPECT_EQ(out.text, Lines(kMarkers) + Lines({"unit O;",
                                                 "{$O+}",
                                                 kModeSwitch,
                                                 "interface",
                                                 "implementation",
                                                 "uses SysUtils{$IFNDEF PROFILE};{$ELSE}{},Chronint;{$ENDIF}",
                                                 "{$IFDEF PROFILE} {$O-} {$ENDIF }",
                                                 "procedure P;",
                                                 "begin",
                                                 Entry(2),
                                                 Exit(2),
                                                 "end;",
                                                 "{$OPTIMIZATION ON}",
                                                 "{$IFDEF PROFILE} {$O-} {$ENDIF }",
                                                 "procedure Q;",
                                                 "begin",
                                                 Entry(3),
                                                 Exit(3),
                                                 "end;",
                                                 "end."}));
}

// Where the mode switch goes: instrumented code must compile in the mode the file selects, or in
// the one the build chooses (-M) when it selects none.
TEST(FileProcessor, ModeSwitchWhereTheModeIsSettled)
{
    struct ModeCase {
        const char* name;
        FileKind kind;
        std::vector<std::string> head;     // the file up to its uses clause (exclusive)
        std::vector<std::string> expected; // the rewritten head
    };
    // The cases follow from three questions. A mode that has exceptions, here objfpc and delphi,
    // needs no switch. Another one, here fpc, tp and macpas, gets it on the line after the
    // directive, even when that is before the unit header. With no mode chosen it goes before the
    // first code line after the header, past directives, blank lines and comments. If header and
    // INTERFACE share a line, that place is already gone and the switch follows the line.
    const std::vector<ModeCase> cases = {
        {"ModeWithoutExceptionsAfterTheHeader",
         FileKind::Unit,
         {"unit M;", "{$mode fpc}", "interface"},
         {"unit M;", "{$mode fpc}", kModeSwitch, "interface"}},
        {"ModeWithoutExceptionsBeforeTheHeader",
         FileKind::Unit,
         {"{$MODE TP}", "unit M;", "interface"},
         {"{$MODE TP}", kModeSwitch, "unit M;", "interface"}},
        {"ModeWithExceptionsAfterTheHeader",
         FileKind::Unit,
         {"unit M;", "", "{$mode objfpc}{$H+}", "interface"},
         {"unit M;", "", "{$mode objfpc}{$H+}", "interface"}},
        {"ModeWithExceptionsBeforeTheHeader",
         FileKind::Unit,
         {"{$mode delphi}", "unit M;", "interface"},
         {"{$mode delphi}", "unit M;", "interface"}},
        {"NoModeBeforeTheFirstCodeLineAfterTheHeader",
         FileKind::Unit,
         {"{ comment }", "unit M;", "{$H+}", "", "// note", "interface"},
         {"{ comment }", "unit M;", "{$H+}", "", "// note", kModeSwitch, "interface"}},
        {"NoModeHeaderAndInterfaceOnOneLine", FileKind::Unit, {"unit M; interface"}, {"unit M; interface", kModeSwitch}},
        {"ProgramWithoutMode",
         FileKind::Program,
         {"program M;", "{$APPTYPE CONSOLE}"},
         {"program M;", "{$APPTYPE CONSOLE}", kModeSwitch}},
        {"ProgramWithoutHeader", FileKind::Program, {"{$H+}"}, {"{$H+}", kModeSwitch}},
        {"ProgramWithModeMacPas",
         FileKind::Program,
         {"program M;", "{$mode macpas}"},
         {"program M;", "{$mode macpas}", kModeSwitch}},
        // Only a directive the compiler reads chooses the mode; otherwise the build's -M does.
        {"ModeInAnInactiveBranch",
         FileKind::Unit,
         {"unit M;", "{$IFDEF NEVER}{$mode objfpc}{$ENDIF}", "interface"},
         {"unit M;", "{$IFDEF NEVER}{$mode objfpc}{$ENDIF}", kModeSwitch, "interface"}},
        {"ModeInAnActiveBranch",
         FileKind::Unit,
         {"unit M;", "{$IFNDEF NEVER}", "{$mode delphi}", "{$ENDIF}", "interface"},
         {"unit M;", "{$IFNDEF NEVER}", "{$mode delphi}", "{$ENDIF}", "interface"}},
        {"ModeInTheElseBranch",
         FileKind::Unit,
         {"unit M;", "{$IFDEF NEVER}{$mode objfpc}{$ELSE}{$mode tp}{$ENDIF}", "interface"},
         {"unit M;", "{$IFDEF NEVER}{$mode objfpc}{$ELSE}{$mode tp}{$ENDIF}", kModeSwitch, "interface"}},
        {"ModeNamedInAComment",
         FileKind::Unit,
         {"unit M;", "// {$mode objfpc} is not used here", "interface"},
         {"unit M;", "// {$mode objfpc} is not used here", kModeSwitch, "interface"}},
    };
    for (const ModeCase& c : cases) {
        SCOPED_TRACE(c.name);
        fixture::TempDir dir;
        const bool unit = c.kind == FileKind::Unit;
        const std::string name = unit ? "M.pp" : "M.lpr";
        // The uses clause comes first in the tail, so in a program without a mode it is the first
        // code line, and the switch is expected just before it.
        std::vector<std::string> tail = {"uses SysUtils;"};
        if (unit)
            tail.insert(tail.end(), {"implementation", "end."});
        else
            tail.insert(tail.end(), {"begin", "end."});
        const std::string source = Lines(c.head) + Lines(tail);
        dir.Write(name, source);
        fixture::Processor p;
        // The last argument is true for the sake of the programs, which would otherwise stay as
        // they are. The units are expected to come out as in the other tests.
        const fixture::Outcome out = p.Run(dir, name, c.kind, true);
        ASSERT_EQ(out.code, instrumenter::kFileDone);
        const std::string usesOut = "uses SysUtils{$IFNDEF PROFILE};{$ELSE}{},Chronint;{$ENDIF}";
        // A program differs from a unit by the extra "Do NOT Delete" line after its uses clause.
        // It has no Application.Run here, so no message loop is wrapped.
        std::vector<std::string> expectedTail = {usesOut};
        if (unit)
            expectedTail.insert(expectedTail.end(), {"implementation", "end."});
        else
            expectedTail.insert(
                expectedTail.end(),
                {"{$IFDEF PROFILE} { Do NOT Delete Chronint(VCL) or Chronintc(CLX) or Chronintf(FMX) !!! } {$ENDIF}",
                 "begin", "end."});
        EXPECT_EQ(out.text, Lines(kMarkers) + Lines(c.expected) + Lines(expectedTail));

        fixture::Processor cleaner;
        cleaner.options = fixture::CleaningOptions();
        // The mode switch line has to disappear as well, while the file's own mode directives,
        // active or not, must survive.
        EXPECT_EQ(cleaner.Run(dir, name, c.kind, true).text, source);
    }
}

TEST(FileProcessor, TimeMarkerCountsInstrumentationsAndLineEndsStay)
{
    fixture::TempDir dir;
    // Line feeds alone: the inserted lines must take over the line end of the file and not bring
    // their own.
    const std::string source = "unit T;\ninterface\nimplementation\nuses A;\nprocedure P;\nbegin\nend;\nend.\n";
    dir.Write("T.pas", source);
    fixture::Processor p;
    p.options.timeKeeping = instrumenter::TimeKeeping::Instrument;
    fixture::Outcome out = p.Run(dir, "T.pas", FileKind::Unit);
    // Searching backwards from position 0 can match at the very start only, so this is a test for
    // the beginning of the text: the time marker comes before the usual start markers.
    EXPECT_EQ(out.text.rfind("{$IFDEF PROFILE} {TIME=1} {$ENDIF}\n{$IFDEF PROFILE} {$WARNINGS OFF} {$ENDIF }\n", 0), 0u)
        << out.text;
    EXPECT_EQ(out.text.find('\r'), std::string::npos) << "LF stays LF";
    // Runs on the output of the first run. The old marker is read and counted up, not dropped with
    // the rest of the instrumentation and started again at 1.
    out = p.Run(dir, "T.pas", FileKind::Unit);
    EXPECT_EQ(out.text.rfind("{$IFDEF PROFILE} {TIME=2} {$ENDIF}\n", 0), 0u);

    fixture::Processor cleaner;
    cleaner.options = fixture::CleaningOptions();
    // With this setting too the result is the bare source, without any time marker at the top.
    cleaner.options.timeKeeping = instrumenter::TimeKeeping::Clean;
    EXPECT_EQ(cleaner.Run(dir, "T.pas", FileKind::Unit).text, source);
}

TEST(FileProcessor, IncludeFilesAreInstrumentedUnderTheirOwnName)
{
    fixture::TempDir dir;
    // The unit has no routine of its own, so the number 2 can come from nothing but the include
    // file.
    dir.Write("I.pas", kUnitHead + Lines({"{$I extra.inc}", "end."}));
    dir.Write("extra.inc", Lines({"procedure Extra;", "begin", "end;"}));
    fixture::Processor p;
    const fixture::Outcome out = p.Run(dir, "I.pas", FileKind::Unit);
    // The include file gets start markers of its own but neither a mode switch nor a uses clause;
    // those belong to the unit that includes it.
    EXPECT_EQ(dir.Read("extra.inc"), Lines(kMarkers) + Lines({"procedure Extra;", "begin", Entry(2), Exit(2), "end;"}));
    // The file name stands where a unit name would, extension included. The line is 4: three
    // markers, then the header.
    EXPECT_NE(out.list.find("2,extra.inc-Extra;" + dir.File("extra.inc") + ";4\r\n"), std::string::npos) << out.list;

    fixture::Processor cleaner;
    cleaner.options = fixture::CleaningOptions();
    // One call for the unit cleans both files. The outcome is not needed, as both are read back
    // from the directory.
    cleaner.Run(dir, "I.pas", FileKind::Unit);
    EXPECT_EQ(dir.Read("extra.inc"), Lines({"procedure Extra;", "begin", "end;"}));
    EXPECT_EQ(dir.Read("I.pas"), kUnitHead + Lines({"{$I extra.inc}", "end."}));
}

// The entry names the file and line of the header, wherever the body comes from.
TEST(FileProcessor, HeaderAndBodyInDifferentFiles)
{
    fixture::TempDir dir;
    // X has its header here and its body in body.inc; Z has its header in head.inc and its body
    // here. The bodies begin in that order, so X gets 2 and Z gets 3.
    dir.Write("H.pas", kUnitHead + Lines({"procedure X;", "{$I body.inc}", "{$I head.inc}", "begin", "end;", "end."}));
    dir.Write("body.inc", Lines({"begin", "end;"}));
    dir.Write("head.inc", Lines({"procedure Z;"}));
    fixture::Processor p;
    const fixture::Outcome out = p.Run(dir, "H.pas", FileKind::Unit);
    // H.pas: three start markers, the head and the mode switch line come first; X is line 9.
    // head.inc: Z after its markers.
    EXPECT_NE(out.list.find("\n2,U-X;" + dir.File("H.pas") + ";9\r\n"), std::string::npos) << out.list;
    EXPECT_NE(out.list.find("\n3,head.inc-Z;" + dir.File("head.inc") + ";4\r\n"), std::string::npos) << out.list;
}

// A body that never closes keeps its number: the next body gets the next one.
TEST(FileProcessor, ABodyThatNeverClosesDoesNotShareItsNumber)
{
    fixture::TempDir dir;
    // Cut leaves its section open, which takes two numbers, 2 for the routine and 3 for the
    // section, before instrumentation of the unit is given up.
    dir.Write("C.pas", kUnitHead + Lines({"procedure Cut;", "begin", "  //PROFILE-BEGIN:Part", "  A;", "end;",
                                          "{$I tail.inc}", "end."}));
    dir.Write("tail.inc", Lines({"procedure Open;", "begin", "  B;"}));
    fixture::Processor p;
    const fixture::Outcome out = p.Run(dir, "C.pas", FileKind::Unit);
    EXPECT_NE(out.list.find("\n2,U-Cut;"), std::string::npos) << out.list;
    EXPECT_NE(out.list.find("\n3,U-Cut(Part);"), std::string::npos) << out.list;
    // Cut's instrumentation was aborted; the truncated include file is another run's business:
    // here a second file through the same list.
    dir.Write("D.pas", kUnitHead + Lines({"procedure Open;", "begin", "  B;"}));
    dir.Write("E.pas", kUnitHead + Lines({"procedure Next;", "begin", "end;", "end."}));
    // The parts are put together by hand because the fixture's Run starts numbering afresh, and
    // the numbers must go on here from one file to the next through a single list.
    instrumenter::RunLog log;
    instrumenter::IncludeStack files(log);
    // The source directory is given with a trailing slash, the project directory without one.
    files.settings.currentSourceDir = dir.Path() + "/";
    files.settings.projectDir = dir.Path();
    instrumenter::ProcedureList list;
    instrumenter::ProcedureList::Options lo;
    lo.exeDir = dir.Path();
    lo.outputDir = dir.Path();
    // The list is opened once, before the first file; opening it per file would defeat the test.
    ASSERT_TRUE(list.Open(lo, log));
    instrumenter::SourceInstrumenter processor(p.options, files, &list, log);
    // The order matters. C.pas uses up 2 and 3, D.pas opens a body that the end of the file cuts
    // off, and E.pas then has to get a number that is still free.
    for (const char* name : {"C.pas", "D.pas", "E.pas"})
        processor.ProcessSourceFile(dir.File(name), FileKind::Unit, false);
    const std::string text = list.Text();
    // Open keeps 4 although no exit statement was reached for it, and Next gets 5. If the number
    // were settled at the end of a body, both would be 4.
    EXPECT_NE(text.find("\n4,U-Open;"), std::string::npos) << text;
    EXPECT_NE(text.find("\n5,U-Next;"), std::string::npos) << text;
}

// Cleaning follows every include directive, active or not: one that does not exist is no error.
TEST(FileProcessor, CleaningPassesIncludesOfInactiveBranchesThatDoNotExist)
{
    fixture::TempDir dir;
    // winonly.inc is never created; here.inc in the other branch is, so the run has both a missing
    // and an existing include to deal with.
    const std::string source =
        kUnitHead + Lines({"{$IFDEF WINDOWS}", "{$I winonly.inc}", "{$ELSE}", "{$I here.inc}", "{$ENDIF}", "end."});
    dir.Write("W.pas", source);
    dir.Write("here.inc", Lines({"procedure Here;", "begin", "end;"}));
    fixture::Processor p;
    fixture::Outcome out = p.Run(dir, "W.pas", FileKind::Unit);
    // Instrumenting reads the active branch, so the missing file of the other one does not count
    // as an error here.
    EXPECT_EQ(out.errors, 0);
    fixture::Processor cleaner;
    cleaner.options = fixture::CleaningOptions();
    // Cleaning runs on what the first Processor left and has to restore the unit and here.inc
    // alike.
    out = cleaner.Run(dir, "W.pas", FileKind::Unit);
    EXPECT_EQ(out.text, source);
    EXPECT_EQ(dir.Read("here.inc"), Lines({"procedure Here;", "begin", "end;"}));
    EXPECT_EQ(out.errors, 0);
    // The error count alone is not enough: the missing file must not be mentioned in the log
    // either.
    for (const std::string& line : out.log)
        EXPECT_EQ(line.find("Can not find"), std::string::npos) << line;
}

// A Windows-1252 file: the split-off END stands in the column it had, counted in characters.
TEST(FileProcessor, SplitEndKeepsItsCharacterColumnInAWindows1252File)
{
    fixture::TempDir dir;
    // The two bytes E4 and F6 are one character each in this encoding, and they are not valid
    // UTF-8.
    dir.Write("L.pas", kUnitHead + Lines({"procedure P;", "begin", "  s := '\xE4\xF6'; end;", "end."}));
    fixture::Processor p;
    const fixture::Outcome out = p.Run(dir, "L.pas", FileKind::Unit);
    // Before the end stand 13 characters: two blanks, "s := ", the quoted pair with its quotes,
    // the semicolon and a blank. The new line therefore starts with 13 blanks; counting each
    // letter as two bytes would give 15.
    EXPECT_NE(out.text.find("\r\n  s := '\xE4\xF6';\r\n" + Exit(2) + "\r\n             end;\r\n"), std::string::npos)
        << out.text;
}

TEST(FileProcessor, AFileThatIsNoUnitStaysAsItWasWithItsIncludes)
{
    fixture::TempDir dir;
    // The kind passed to Run says unit, but the text begins with a program header. The include
    // directive comes after that header, so the include file could already have been touched when
    // the run gives up.
    const std::string program = Lines({"program NotAUnit;", "{$I defs.inc}", "begin", "end."});
    dir.Write("N.pas", program);
    dir.Write("defs.inc", "{$DEFINE X}\r\n");
    fixture::Processor p;
    const fixture::Outcome out = p.Run(dir, "N.pas", FileKind::Unit);
    EXPECT_EQ(out.code, instrumenter::kFileUnchanged);
    EXPECT_EQ(out.text, program);
    // The include file must not keep start markers from a run that left its parent unchanged.
    EXPECT_EQ(dir.Read("defs.inc"), "{$DEFINE X}\r\n");
}

} // namespace
