// Symbol table, conditional levels, switch directives, conditions and include file names.
#include "instrumenter/conditional_compilation.h"
#include "instrumenter/scanner.h"

#include <gtest/gtest.h>

#include <vector>

using namespace instrumenter;

namespace {

// Builds the switch array indexed by letter, so 'R' lands in slot 17. Letters must be upper case,
// because anything outside A to Z would index past the intended slots. State 1 seeds "R+", 0 seeds
// "R-".
ConditionalCompilation::SwitchStates Switches(std::initializer_list<std::pair<char, int>> set)
{
    ConditionalCompilation::SwitchStates s;
    // 2 means neither on nor off: such a switch yields no symbol, so both its + and its - form
    // test as undefined.
    s.fill(2);
    for (auto [letter, state] : set)
        s[static_cast<std::size_t>(letter - 'A')] = static_cast<std::uint8_t>(state);
    return s;
}

// Runs directive lines through a scanner and reports, after each, whether code is active.
std::vector<bool> ActiveAfterEach(const char* symbols, const std::vector<std::string>& lines,
                                  ConditionalCompilation::SwitchStates sw = Switches({}))
{
    // One scanner serves all the lines, so symbols, switches and open levels carry over from each
    // line to the next.
    Scanner sc;
    sc.ResetForFile(symbols, sw);
    std::vector<bool> active;
    std::string scanned;
    for (const std::string& l : lines) {
        sc.ScanLine(l, scanned);
        // Sampled once per line, after all its directives. A line that opens and closes a level
        // therefore reports the state after the closing, and the result has exactly one entry per
        // line.
        active.push_back(sc.Conditionals().IsActive());
    }
    return active;
}

} // namespace

TEST(ConditionalCompilation, SeedsSymbolsAndSwitches)
{
    ConditionalCompilation cc;
    // Blanks, commas and semicolons all separate symbols, and names are stored in upper case. The
    // switches follow in letter order, not in the order given here: O- comes before R+, and Q with
    // state 2 adds nothing.
    cc.ResetForFile(" debug;VER150, MSWINDOWS  profile ", Switches({{'R', 1}, {'O', 0}, {'Q', 2}}));
    EXPECT_EQ(cc.Symbols(), (std::vector<std::string>{"DEBUG", "VER150", "MSWINDOWS", "PROFILE", "O-", "R+"}));
    EXPECT_TRUE(cc.IsDefined("DEBUG"));
    EXPECT_TRUE(cc.IsDefined("debug"));
    EXPECT_FALSE(cc.IsDefined("Q+"));
    EXPECT_FALSE(cc.IsDefined("Q-"));
    EXPECT_FALSE(cc.Optimization());
    // Optimization() follows the current O switch, so defining the symbol directly is enough to
    // turn it on.
    cc.Define("O+");
    EXPECT_TRUE(cc.Optimization());
    cc.Define("debug"); // no duplicates
    EXPECT_EQ(std::count(cc.Symbols().begin(), cc.Symbols().end(), "DEBUG"), 1);
    cc.Undefine("Debug");
    EXPECT_FALSE(cc.IsDefined("DEBUG"));
}

TEST(ConditionalCompilation, EveryDirectiveForm)
{
    // lines and active must have the same length, since the comparison is between whole vectors.
    struct Case {
        const char* name;
        const char* symbols;
        std::vector<std::string> lines;
        std::vector<bool> active;
    };
    // At most one branch of a chain is active: with B defined, the second ELSEIF DEFINED(B) is
    // true but stays inactive because the first one was taken. A condition is decided when its
    // level opens, so {$UNDEF X} inside {$IFDEF X} leaves that level active and only makes the
    // next {$IFDEF X} false. In the deep nesting case eight levels open and seven close, so the
    // outermost still holds the code inactive until the last ENDIF.
    const Case cases[] = {
        {"IFDEF undefined, ELSE, ENDIF", "", {"{$IFDEF X}", "{$ELSE}", "{$ENDIF}"}, {false, true, true}},
        {"IFNDEF defined", "DEBUG", {"{$IFNDEF DEBUG}", "{$ELSE}", "{$ENDIF}"}, {false, true, true}},
        {"IFDEF with trailing words", "X", {"{$IFDEF X some comment}"}, {true}},
        {"paren forms", "", {"(*$IFDEF X*)", "(*$ELSE*)", "(*$ENDIF*)"}, {false, true, true}},
        {"lower case", "x", {"{$ifdef X}", "{$else}", "{$endif}"}, {true, false, true}},
        {"IF / ELSEIF / ELSE / IFEND",
         "B",
         {"{$IF DEFINED(A)}", "{$ELSEIF DEFINED(B)}", "{$ELSEIF DEFINED(B)}", "{$ELSE}", "{$IFEND}"},
         {false, true, false, false, true}},
        {"ELSEIF after taken branch", "A", {"{$IF DEFINED(A)}", "{$ELSEIF DEFINED(A)}", "{$ENDIF}"}, {true, false, true}},
        {"nested inactive stays inactive on inner ELSE",
         "",
         {"{$IFDEF A}", "{$IFDEF B}", "{$ELSE}", "{$ENDIF}", "{$ELSE}", "{$ENDIF}"},
         {false, false, false, false, true, true}},
        {"DEFINE in an inactive region does not define",
         "",
         {"{$IFDEF NEVER}", "{$DEFINE X}", "{$ENDIF}", "{$IFDEF X}", "{$ENDIF}"},
         {false, false, true, false, true}},
        {"DEFINE and UNDEF in an active region",
         "",
         {"{$DEFINE X}", "{$IFDEF X}", "{$UNDEF X}", "{$IFDEF X}", "{$ENDIF}", "{$ENDIF}"},
         {true, true, true, false, true, true}},
        {"ENDIF without level stays at depth 0", "", {"{$ENDIF}", "{$IFDEF X}", "{$ENDIF}"}, {true, false, true}},
        {"IFOPT after short switch", "", {"{$R+}", "{$IFOPT R+}", "{$ENDIF}"}, {true, true, true}},
        {"IFOPT after long switch off",
         "",
         {"{$RANGECHECKS OFF}", "{$IFOPT R+}", "{$ENDIF}", "{$IFOPT R-}"},
         {true, false, true, true}},
        {"several short switches", "", {"{$R+,Q-}", "{$IFOPT Q-}"}, {true, true}},
        {"switch in inactive region ignored", "", {"{$IFDEF NEVER}{$R+}{$ENDIF}", "{$IFOPT R+}"}, {true, false}},
        {"deep nesting",
         "",
         {"{$IFDEF A}{$IFDEF B}{$IFDEF C}{$IFDEF D}{$IFDEF E}{$IFDEF F}{$IFDEF G}{$IFDEF H}",
          "{$ENDIF}{$ENDIF}{$ENDIF}{$ENDIF}{$ENDIF}{$ENDIF}{$ENDIF}", "{$ENDIF}"},
         {false, false, true}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ActiveAfterEach(c.symbols, c.lines), c.active) << c.name;
}

TEST(ConditionalCompilation, SwitchDirectivesSetAndClearSwitches)
{
    // Both forms of a switch are checked, so a directive that set R+ but left R- behind would
    // fail.
    struct Case {
        const char* argument;
        std::vector<std::string> defined;
        std::vector<std::string> undefined;
    };
    const Case cases[] = {
        {"R+", {"R+"}, {"R-"}},
        {"R+,Q-", {"R+", "Q-"}, {"R-", "Q+"}},
        {"r+, q-", {"R+", "Q-"}, {"R-", "Q+"}},
        {"RANGECHECKS ON", {"R+"}, {"R-"}},
        {"OPTIMIZATION OFF", {"O-"}, {"O+"}},
        {"BOOLEVAL ON extra", {"B+"}, {"B-"}},
        {"MODE DELPHI", {}, {"M+", "M-"}},
        {"R *.res", {"R-"}, {"R+"}}, // resource directive: the seeded R- stays
    };
    for (const Case& c : cases) {
        ConditionalCompilation cc;
        // The seeds are the opposite of what the switch directives ask for, so a passing case
        // proves a change: R starts off and R+ turns it on, Q starts on and Q- turns it off. For
        // the resource directive the seeded R- must survive.
        cc.ResetForFile("", Switches({{'R', 0}, {'Q', 1}, {'O', 1}, {'B', 0}}));
        cc.ApplySwitchDirective(c.argument);
        for (const std::string& s : c.defined)
            EXPECT_TRUE(cc.IsDefined(s)) << c.argument << " " << s;
        for (const std::string& s : c.undefined)
            EXPECT_FALSE(cc.IsDefined(s)) << c.argument << " " << s;
    }
    ConditionalCompilation cc;
    cc.ResetForFile("", Switches({{'O', 1}}));
    EXPECT_TRUE(cc.Optimization());
    // The long and the short spelling act on the same switch, so one can undo the other.
    cc.ApplySwitchDirective("OPTIMIZATION OFF");
    EXPECT_FALSE(cc.Optimization());
    cc.ApplySwitchDirective("O+");
    EXPECT_TRUE(cc.Optimization());
}

TEST(ConditionalCompilation, Conditions)
{
    struct Case {
        const char* condition;
        bool expected;
    };
    ConditionalCompilation cc;
    // A and C are defined and B is not; all the expected values below rest on this.
    cc.ResetForFile("A C", Switches({}));
    // A term the evaluator does not know counts as true, so DEFINED(B) AND an unknown comparison
    // is still false. When the unknown term comes first without parentheses, the rest is dropped:
    // FPC_FULLVERSION < 30000 AND DEFINED(B) is true although B is undefined. An empty condition
    // is false, and a dangling OR keeps the value of its left side.
    const Case cases[] = {
        {"DEFINED(A)", true},
        {"defined(b)", false},
        {"DEFINED(A) AND NOT DEFINED(B)", true},
        {"DEFINED(A) AND NOT DEFINED(C)", false},
        {"DEFINED(B) OR DEFINED(C)", true},
        {"DEFINED(B) OR NOT DEFINED(C)", false},
        {"NOT DEFINED(B)", true},
        {"NOT (DEFINED(A) OR DEFINED(B))", false},
        {"(DEFINED(B) OR DEFINED(C)) AND DEFINED(A)", true},
        {"DEFINED(B)  OR   DEFINED(A)", true},
        {"DEFINED ( A )", true},
        {"CompilerVersion >= 20", true},
        {"DECLARED(X)", true},
        {"SIZEOF(Pointer) = 8", true},
        {"DEFINED(A) AND (FPC_FULLVERSION >= 30000)", true},
        {"DEFINED(B) AND (FPC_FULLVERSION >= 30000)", false},
        {"FPC_FULLVERSION < 30000 AND DEFINED(B)", true}, // the rest after an unknown term is discarded
        {"()", false},
        {"", false},
        {"DEFINED(A) OR", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EvaluateCondition(c.condition, cc), c.expected) << c.condition;
}

TEST(ConditionalCompilation, IncludeFileNames)
{
    struct Case {
        const char* line;
        // Offset just behind the directive word and one blank. Further blanks are skipped: in the
        // INCLUDE case offset 10 is still a blank and the quote follows at 11.
        std::size_t position;
        const char* name;
    };
    // The literals are escaped for C++, so the sub\\dir case really holds doubled backslashes in
    // the line, which are reduced to single ones. A leading pair is kept, because it starts a
    // network path. A %DATE% style argument names no file and gives an empty name, and without a
    // closing brace the name runs to the end of the line.
    const Case cases[] = {
        {"{$I foo.inc}", 4, "foo.inc"},
        {"{$INCLUDE  'with blank.inc' }", 10, "with blank.inc"},
        {"(*$I paren.inc*) x", 5, "paren.inc"},
        {"{$I sub\\\\dir\\\\x.inc}", 4, "sub\\dir\\x.inc"},
        {"{$I \\\\server\\x.inc}", 4, "\\\\server\\x.inc"},
        {"{$I }", 4, ""},
        {"{$I %DATE%}", 4, ""},
        {"{$I x.inc", 4, "x.inc"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IncludeFileName(c.line, c.position), c.name) << c.line;
}

TEST(ConditionalCompilation, EvaluateDirectiveReportsLengthAndInclude)
{
    // The calls below share this object and build on each other, so their order matters.
    ConditionalCompilation cc;
    auto r = cc.EvaluateDirective("{$I A.INC} REST");
    // The length covers the directive with both delimiters, {$I A.INC} being 10 characters, so
    // scanning can resume at the text behind it.
    EXPECT_EQ(r.length, 10u);
    EXPECT_EQ(r.includePosition, 4u);
    r = cc.EvaluateDirective("{$IFDEF X");
    // A directive without its closing delimiter reports npos and has no effect: no level is
    // opened.
    EXPECT_EQ(r.length, std::string_view::npos);
    EXPECT_EQ(cc.Depth(), 0);
    r = cc.EvaluateDirective("(*$IFDEF X*)");
    EXPECT_EQ(r.length, 12u);
    // The level counts even though X is undefined; otherwise its ENDIF would close an outer one.
    EXPECT_EQ(cc.Depth(), 1);
    EXPECT_FALSE(cc.IsActive());
    r = cc.EvaluateDirective("{$I A.INC}");
    // The IFDEF above is still open and inactive, so the same include that gave position 4 before
    // is now not reported.
    EXPECT_EQ(r.includePosition, std::string_view::npos);
}
