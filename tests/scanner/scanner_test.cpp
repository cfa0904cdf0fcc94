// The line scanner: blanking of comments, strings, directives and inactive code; include
// positions; the state carried between lines.
#include "instrumenter/char_search.h"
#include "instrumenter/scanner.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

using namespace instrumenter;

namespace {

// Sends lines through a Scanner and compares the scanned copies, the include positions and the
// thread flag with expected values. Most tests are tables whose cases each start with a new
// Scanner, and ResetForFile gives it the defined symbols and switch states before ScanLine is
// used. Within a case the order of lines matters, because open comments, directives and conditions
// carry over to the next line. The helpers for finding a word, upper-casing and blank lines are
// tested directly.
ConditionalCompilation::SwitchStates NoSwitches()
{
    ConditionalCompilation::SwitchStates s;
    s.fill(2);
    return s;
}

// Scans the lines in order and returns the scanned copies.
std::vector<std::string> ScanAll(Scanner& sc, const std::vector<std::string>& lines)
{
    std::vector<std::string> out;
    // The buffer is used for all lines, as each scan replaces its content. The copy pushed below
    // keeps the result.
    std::string scanned;
    for (const std::string& l : lines) {
        sc.ScanLine(l, scanned);
        out.push_back(scanned);
    }
    return out;
}

// The entries of lines and scanned belong together by index, and symbols lists the names that are
// defined before the first line.
struct ScanCase {
    const char* name;
    const char* symbols;
    std::vector<std::string> lines;
    std::vector<std::string> scanned;
};

} // namespace

TEST(Scanner, BlanksEverythingThatIsNotProgramText)
{
    // Text is replaced blank for blank, so columns stay the same: 'it''s' keeps its four quotes
    // and loses only the letters. In "{$IFDEF NEVER} { {$ENDIF} }" the second brace opens a
    // comment that swallows the ENDIF, so the region stays inactive until the next real one. A
    // condition split over two lines is decided at its closing brace: with B defined the "begin"
    // behind it stays, without B it is blanked.
    const ScanCase cases[] = {
        {"plain code stays", "", {"  x := y + 1;"}, {"  x := y + 1;"}},
        {"string literal and line comment", "", {"s := 'begin'; // end"}, {"s := '     ';       "}},
        {"doubled quote keeps both quotes", "", {"s := 'it''s'; t"}, {"s := '  '' '; t"}},
        {"brace comment", "", {"a { begin } b"}, {"a           b"}},
        {"paren comment", "", {"a (* end *) b"}, {"a           b"}},
        {"brace inside paren comment", "", {"(* { *) x"}, {"        x"}},
        {"tabs become blanks", "", {"\tbegin\tx"}, {" begin x"}},
        {"directive blanked", "", {"{$R+} x := 1;"}, {"      x := 1;"}},
        {"paren directive blanked", "", {"(*$R+*) x"}, {"        x"}},
        {"directive inside a string is text", "", {"s := '{$IFDEF X}'; y"}, {"s := '          '; y"}},
        {"comment opened and closed three lines later",
         "",
         {"a := 1; { start", "middle begin", "more end;", "done } b := 2;", "c"},
         {"a := 1;        ", "            ", "         ", "       b := 2;", "c"}},
        {"paren comment over lines", "", {"x (* a", "begin", "*) y"}, {"x     ", "     ", "   y"}},
        {"inactive IFDEF on one line", "", {"{$IFDEF FOO} begin {$ENDIF} x"}, {"                            x"}},
        {"active IFDEF on one line", "FOO", {"{$IFDEF FOO} begin {$ENDIF} x"}, {"             begin          x"}},
        {"inactive region over lines",
         "",
         {"{$IFNDEF DEBUG_NOT_SET}", "a;", "{$ELSE}", "begin", "{$ENDIF}", "end;"},
         {"                       ", "a;", "       ", "     ", "        ", "end;"}},
        {"ENDIF inside a string of an inactive region does not end it",
         "",
         {"{$IFDEF NEVER}", "s := '{$ENDIF}';", "begin", "{$ENDIF}", "end;"},
         {"              ", "                ", "     ", "        ", "end;"}},
        {"ENDIF inside a comment of an inactive region does not end it",
         "",
         {"{$IFDEF NEVER} { {$ENDIF} }", "begin", "{$ENDIF} end;"},
         {"                           ", "     ", "         end;"}},
        {"line comment in an inactive region hides a directive",
         "",
         {"{$IFDEF NEVER}", "// {$ENDIF}", "begin", "{$ENDIF}"},
         {"              ", "           ", "     ", "        "}},
        {"directive spread over two lines",
         "",
         {"{$IF DEFINED(A) OR", "  DEFINED(B)} begin", "x", "{$ENDIF}y"},
         {"                  ", "                   ", " ", "        y"}},
        {"directive spread over two lines, true",
         "B",
         {"{$IF DEFINED(A) OR", "  DEFINED(B)} begin", "x", "{$ENDIF}y"},
         {"                  ", "              begin", "x", "        y"}},
    };
    for (const ScanCase& c : cases) {
        // A new scanner for each case keeps an open comment or a false condition from reaching the
        // next one.
        Scanner sc;
        sc.ResetForFile(c.symbols, NoSwitches());
        EXPECT_EQ(ScanAll(sc, c.lines), c.scanned) << c.name;
    }
}

TEST(Scanner, IncludePositionsOnlyForActiveIncludeDirectives)
{
    struct Case {
        const char* line;
        std::size_t position;
    };
    // The position is the column of the name, counted from zero. For a quoted name it is the
    // opening quote, 12 in the second case. "{$I+}" is a switch and "{$I %DATE%}" inserts a value,
    // so neither names a file.
    const Case cases[] = {
        {"{$I foo.inc}", 4},
        {"  {$INCLUDE 'a b.inc'}", 12},
        {"(*$I x.inc*)", 5},
        {"{$i lower.inc}", 4},
        {"{$I+}", kNoInclude},
        {"{$I %DATE%}", kNoInclude},
        {"{$IFDEF NEVER}{$I x.inc}{$ENDIF}", kNoInclude},
        {"// {$I x.inc}", kNoInclude},
        {"'{$I x.inc}'", kNoInclude},
    };
    for (const Case& c : cases) {
        Scanner sc;
        sc.ResetForFile("", NoSwitches());
        std::string scanned;
        EXPECT_EQ(sc.ScanLine(c.line, scanned), c.position) << c.line;
        EXPECT_EQ(scanned.size(), std::string(c.line).size()) << c.line;
    }
}

TEST(Scanner, IncludeScanForCleaningIgnoresConditions)
{
    struct Case {
        const char* line;
        const char* scanned;
        std::size_t position;
    };
    // The "begin" stays although X is not defined, as conditions are not evaluated here. The name
    // after it starts at 21: ten characters of directive, a blank, "begin", a blank and "{$I ".
    const Case cases[] = {
        {"{$IFDEF X} begin {$I a.inc}", "           begin           ", 21},
        {"(*$INCLUDE b.inc*) x", "                   x", 11},
        {"s := '{$I no.inc}'; // {$I no.inc}", "s := '           ';               ", kNoInclude},
        {"{$R+} end;", "      end;", kNoInclude},
    };
    for (const Case& c : cases) {
        // No ResetForFile is needed, since this scan uses neither symbols nor switches.
        Scanner sc;
        std::string scanned;
        EXPECT_EQ(sc.ScanLineForIncludes(c.line, scanned), c.position) << c.line;
        EXPECT_EQ(scanned, c.scanned) << c.line;
        // The IFDEF in the first case must not open a level, or a later ScanLine on the same
        // scanner would start inside a condition.
        EXPECT_EQ(sc.Conditionals().Depth(), 0);
    }
    // An unclosed directive is a comment that goes on.
    Scanner sc;
    std::string scanned;
    sc.ScanLineForIncludes("x {$IFDEF", scanned);
    // The brace that closes the directive is on this line, so all up to it is blanked and only the
    // "y" is left.
    sc.ScanLineForIncludes("begin } y", scanned);
    EXPECT_EQ(scanned, "        y");
}

// The search looks at 16 places a step: the word is found at every place of a line, also
// across a step's end, and only as a word.
TEST(Scanner, FindsTheThreadWordAtEveryColumn)
{
    constexpr std::ptrdiff_t kNone = -1;
    const struct {
        const char* text;
        // Runs of T are false starts: "TTTT TThread" has to be found at 5 after four of them,
        // while "TTThread" holds the letters but not as a word. An underscore belongs to a name,
        // so "T_TThread" does not count.
        std::ptrdiff_t word; // where the word starts in text
    } cases[] = {{"TThread", 0},       {"tthread", 0},      {"TTHREAD.Create", 0}, {"(TThread)", 1},
                 {"TTTT TThread", 5},  {"xTThread", kNone}, {"TThreads", kNone},   {"TTThread", kNone},
                 {"T_TThread", kNone}, {"TThrea", kNone}};
    for (const auto& c : cases) {
        // Up to 39 blanks move the word through each place of a 16-byte step and across more than
        // one step's end.
        for (std::size_t blanks = 0; blanks < 40; ++blanks) {
            // The empty tail puts the word at the very end of the line, where the search must not
            // need more bytes. The long tail gives it more text to look through, with loose T's in
            // it.
            for (const char* tail : {"", " ", ";  tt TT t T tt;;;;;;;;;;;;;;;;"}) {
                const std::string line = std::string(blanks, ' ') + c.text + tail;
                const char* end = line.data() + line.size();
                const char* at = instrumenter::char_search::FindTThread(line.data(), end);
                const std::ptrdiff_t expected = c.word == kNone ? kNone : static_cast<std::ptrdiff_t>(blanks) + c.word;
                // The search returns the end of the line when it finds nothing, which is turned
                // into kNone for the comparison.
                EXPECT_EQ(at == end ? kNone : at - line.data(), expected) << '"' << line << '"';
            }
        }
    }
}

TEST(Scanner, NotesThreadsOnlyInCode)
{
    Scanner sc;
    sc.ResetForFile("", NoSwitches());
    std::string scanned;
    sc.ScanLine("// TThread in a comment", scanned);
    sc.ScanLine("s := 'TThread';", scanned);
    // The flag is taken from code only, so the word in a comment or a string leaves it unset.
    EXPECT_FALSE(sc.ThreadsSeen());
    // Only the word counts, not the letters inside other names.
    sc.ScanLine("procedure InsertThreadvars; var t: TOmfTargetThread; TThreads: Integer;", scanned);
    EXPECT_FALSE(sc.ThreadsSeen());
    sc.ScanLine("x:=TThread.CurrentThread;", scanned);
    EXPECT_TRUE(sc.ThreadsSeen());
    // Without clearing, the next check would pass on the flag set by the line before.
    sc.ClearThreadsSeen();
    sc.ScanLine("TWorker = class(tthread)", scanned);
    EXPECT_TRUE(sc.ThreadsSeen());
    sc.ResetForFile("", NoSwitches()); // kept for the whole run
    EXPECT_TRUE(sc.ThreadsSeen());
}

TEST(Scanner, ScannedCopyAlwaysHasTheInputsLength)
{
    // Random lines built from the characters that drive the scanner.
    const std::vector<std::string> pieces = {
        "{",          "}",           "(*",    "*)",  "(",          ")",       "*",        "$",     "'",
        "//",         "/",           "\t",    " ",   "{$IFDEF A}", "{$ELSE}", "{$ENDIF}", "{$IF ", "(*$IFNDEF B*)",
        "{$I x.inc}", "{$DEFINE A}", "begin", "end", "\xC3\xA4",   "\r"};
    // The fixed seed gives the same lines in each run, so a failure can be repeated.
    std::mt19937 rng(4711);
    Scanner sc;
    // The scanner is set up once for all 20000 lines, so comments, directives and conditions left
    // open pile up and later lines are scanned in states no short table would reach.
    sc.ResetForFile("B", NoSwitches());
    std::string scanned;
    for (int n = 0; n < 20000; ++n) {
        std::string line;
        // Zero to eleven pieces are joined, so empty lines occur too.
        const int count = static_cast<int>(rng() % 12);
        for (int k = 0; k < count; ++k)
            line += pieces[rng() % pieces.size()];
        const std::size_t include = sc.ScanLine(line, scanned);
        ASSERT_EQ(scanned.size(), line.size()) << line;
        ASSERT_TRUE(include == kNoInclude || include <= line.size()) << line;
        // Both kinds of scan take turns on one scanner, so each has to cope with the state the
        // other leaves.
        sc.ScanLineForIncludes(line, scanned);
        ASSERT_EQ(scanned.size(), line.size()) << line;
    }
}

TEST(UpperCase, KeepsTheByteLength)
{
    struct Case {
        const char* in;
        const char* out;
    };
    // Length is kept even when the lead byte changes: ä to Ä changes only the second byte, A4 to
    // 84, while я to Я goes from D1 8F to D0 AF.
    const Case cases[] = {
        {"begin End", "BEGIN END"},
        {"\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x9F", "\xC3\x84\xC3\x96\xC3\x9C\xC3\x9F"}, // äöüß -> ÄÖÜß
        {"\xC3\xB7", "\xC3\xB7"},                                                 // ÷ stays
        {"\xD0\xB0\xD1\x8F", "\xD0\x90\xD0\xAF"},                                 // аЯ
        {"\xC5\x82", "\xC5\x81"},                                                 // ł -> Ł
        {"\xE2\x82\xAC x", "\xE2\x82\xAC X"},
        {"\xFF\xC3", "\xFF\xC3"},   // broken sequences stay
        {"@`az{[AZ~", "@`AZ{[AZ~"}, // neighbours of the letters stay
        {"procedure tform1.\xC3\xA4nderung; // \xD0\xB0\xE2\x82\xAC z",
         "PROCEDURE TFORM1.\xC3\x84NDERUNG; // \xD0\x90\xE2\x82\xAC Z"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UpperCase(c.in), c.out) << c.in;
}

TEST(UpperCase, EveryAsciiByteAtEveryPositionOfAWord)
{
    // Letters are upper-cased eight bytes at a time: each byte value in each lane and in the
    // tail, beside bytes of characters of more bytes, which must stay.
    std::string all;
    // This includes the zero byte, so the text must be handled by its length and not as a C
    // string.
    for (int c = 0; c < 128; ++c)
        all.push_back(static_cast<char>(c));
    // Shifts 0 to 8 move each byte through all eight lanes and back to the first.
    for (std::size_t shift = 0; shift < 9; ++shift) {
        const std::string text = std::string(shift, 'q') + all + "\xC3\xA4" + all.substr(0, shift) + "\xFF";
        std::string expected = text;
        for (char& c : expected) {
            // Bytes of longer characters lie outside this range whether char is signed or not, so
            // the loop leaves them for the replacement below.
            if (c >= 'a' && c <= 'z')
                c = static_cast<char>(c - 32);
        }
        // The ä follows the leading q's and the 128 ASCII bytes, for example at 131 with shift 3.
        expected.replace(shift + 128, 2, "\xC3\x84");
        EXPECT_EQ(UpperCase(text), expected) << "shift " << shift;
    }
}

TEST(BlankLine, OnlyControlCharactersAndBlanks)
{
    EXPECT_TRUE(IsBlankLine(""));
    EXPECT_TRUE(IsBlankLine(" \t\x01 "));
    EXPECT_FALSE(IsBlankLine("  ;"));
    // Where char is signed these bytes are negative, and a plain comparison with the blank would
    // take them for control characters.
    EXPECT_FALSE(IsBlankLine("\xC3\xA4"));
}
