// The keyword tests by the characters around a word, the keyword search rules and the block counter.
#include "instrumenter/scanner.h"
#include "instrumenter/word_tests.h"

#include <gtest/gtest.h>

using namespace instrumenter;

// Each test has its own rule for the two neighbours, so one place can pass one test and fail
// another: " KW;" passes UnitPart but neither SectionHead nor MessageCall. The start and end of
// the line count like blanks, and so do control characters.
TEST(WordTests, CharactersAroundTheWord)
{
    struct Case {
        const char* line; // the keyword is "KW" at the marked place
        WordTest test;
        bool passes;
    };
    // "xKWy": the test looks at x and y.
    const Case cases[] = {
        {" KW ", WordTest::SectionHead, true},  {"KW", WordTest::SectionHead, true},
        {" KW{", WordTest::SectionHead, true},  {" KW;", WordTest::SectionHead, false},
        {";KW ", WordTest::SectionHead, false}, {" KW;", WordTest::UnitPart, true},
        {")KW;", WordTest::Statement, true},    {":KW{", WordTest::Statement, true},
        {"(KW ", WordTest::Statement, false},   {"=KW(", WordTest::TypeBody, true},
        {";KW ", WordTest::TypeBody, false},    {"}KW(", WordTest::MessageCall, true},
        {"(KW ", WordTest::MessageCall, true},  {" KW;", WordTest::MessageCall, false},
        {";KW{", WordTest::CaseStart, true},    {")KW ", WordTest::CaseStart, false},
        {"]KW.", WordTest::End, true},          {")KW)", WordTest::End, true},
        {" KW,", WordTest::End, true},          {" KW(", WordTest::End, false},
        {"=KW(", WordTest::ClassType, true},    {"\x01KW\x1F", WordTest::UnitPart, true},
    };
    for (const Case& c : cases) {
        const std::string line = c.line;
        // The word itself plays no part; position and length only say where to look. For the line
        // "KW" there is no character on either side, and the test must not read past the ends.
        const std::size_t pos = line.find("KW");
        EXPECT_EQ(PassesWordTest(line, pos, 2, c.test), c.passes) << c.line << " test " << static_cast<int>(c.test);
    }
}

TEST(WordTests, ClassDeclarationsAndNotClassMethods)
{
    struct Case {
        const char* line;
        bool isClassType;
    };
    // A semicolon directly after CLASS, or after blanks, marks a declaration without a body, and a
    // routine word after it marks a class method. A semicolon further on, as in "CLASS(TBASE)
    // END;", does no harm. In "TMYCLASS = CLASS(TOBJECT)" the search must get past the occurrence
    // inside the name.
    const Case cases[] = {
        {"  TFOO = CLASS(TBASE)", true},
        {"  TFOO = CLASS", true},
        {"  TFOO = CLASS ", true},
        {"  TFOO = CLASS;", false},
        {"  TFOO = CLASS ;", false},
        {"  CLASS PROCEDURE RUN;", false},
        {"  CLASS FUNCTION F: INTEGER;", false},
        {"  CLASS CONSTRUCTOR CREATE;", false},
        {"  CLASS DESTRUCTOR DESTROY;", false},
        {"  CLASS OPERATOR ADD(A, B: T): T;", false},
        {"  TFOO = CLASS SEALED", true},
        {"  TFOO = CLASS(TBASE) END;", true},
        {"  X: TCLASS;", false},
        {"  TMYCLASS = CLASS(TOBJECT)", true}, // the name holds the word too
        {"  TCLASSLIST = CLASS", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindKeyword(c.line, "CLASS") != kNotFound, c.isClassType) << c.line;
}

TEST(WordTests, KeywordSearch)
{
    struct Case {
        const char* line;
        const char* keyword;
        std::size_t position;
    };
    // Positions count from 0 and point at the keyword. In "COMMUNITY; UNIT X;" the letters inside
    // the first word are passed over and 11 is found. In the line with three ENDs the first two
    // follow a dot, and the third is no longer tried. Lines and keywords are both in upper case.
    const Case cases[] = {
        {"MYEND := 1;", "END", kNotFound},
        {"  END;", "END", 2},
        {"  END.", "END", 2},
        {"F(X) END)", "END", 5},
        {"ENDING; END;", "END", 8},              // identifier search skips ENDING
        {"A.END1 END; END;", "END", 7},          // .END1 fails the End test; one further END is tried
        {"X.END Y.END Z END", "END", kNotFound}, // only one further occurrence
        {"BEGIN", "BEGIN", 0},
        {"X:=1;BEGIN", "BEGIN", 5},
        {"IF A THEN BEGIN", "BEGIN", 10},
        {"  TRY", "TRY", 2},
        {"RETRY;", "TRY", kNotFound},
        {"CASE X OF", "CASE", 0},
        {"UPPERCASE(X)", "CASE", kNotFound},
        {"  UNIT FOO;", "UNIT", 2},
        {"USES SYSUTILS,", "USES", 0},
        {"IMPLEMENTATION", "IMPLEMENTATION", 0},
        {"COMMUNITY; UNIT X;", "UNIT", 11},
        {"INITIALIZATION;", "INITIALIZATION", 0},
        {"T = RECORD", "RECORD", 4},
        {"T = PACKED RECORD", "RECORD", 11},
        {"  APPLICATION.PROCESSMESSAGES;", "APPLICATION.PROCESSMESSAGES", 2},
        {"IF MESSAGEDLG('X', MTINFO) = 1", "MESSAGEDLG", 3},
        {"MESSAGEDLGPOS(1)", "MESSAGEDLG", kNotFound},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindKeyword(c.line, c.keyword), c.position) << c.line << " / " << c.keyword;

    // Routine keywords need a blank or the end of the line behind them; a semicolon is refused.
    EXPECT_EQ(FindRoutineKeyword("  PROCEDURE TFOO.RUN;", "PROCEDURE"), 2u);
    EXPECT_EQ(FindRoutineKeyword("PROCEDURE", "PROCEDURE"), 0u);
    EXPECT_EQ(FindRoutineKeyword("PROCEDURE;", "PROCEDURE"), kNotFound);
    // LIBRARY has a search of its own, which accepts a brace on either side but neither a letter
    // before nor a colon after.
    EXPECT_EQ(FindLibraryKeyword("LIBRARY MYLIB;"), 0u);
    EXPECT_EQ(FindLibraryKeyword("}LIBRARY{"), 1u);
    EXPECT_EQ(FindLibraryKeyword("MYLIBRARY X"), kNotFound);
    EXPECT_EQ(FindLibraryKeyword("LIBRARY:"), kNotFound);
}

TEST(BlockCounter, CountsOpenersAndClosers)
{
    // depthChange is relative to the depth before the line. found tells whether anything was
    // counted, so it is true for "asm mov eax, 1 end;" although the depth ends where it began.
    struct Case {
        const char* line; // as written; scanned and upper-cased first
        bool ignoreBegin;
        int depthChange;
        bool found;
        std::size_t firstOpener;
        std::size_t lastEnd;
    };
    // In the TRY line two openers meet two ENDs, the last at 29, and FINALLY counts as neither. In
    // the CASE line CASE raises the depth, yet firstOpener is 13, the BEGIN, and not 0. ASM does
    // set firstOpener, as the 3 in "x; asm nop; end; begin" shows.
    const Case cases[] = {
        {"begin", false, 1, true, 0, kNotFound},
        {"begin", true, 0, false, kNotFound, kNotFound},
        {"  end;", false, -1, true, kNotFound, 2},
        {"s := 'begin'; // end", false, 0, false, kNotFound, kNotFound},
        {"begin try x; finally y; end; end;", false, 0, true, 0, 29},
        {"case x of 1: begin end; end;", false, 1 + 1 - 2, true, 13, 24},
        {"asm mov eax, 1 end;", false, 0, true, 0, 15},
        {"x; asm nop; end; begin", false, 1 + 1 - 1, true, 3, 12},
        {"MyEnd := 1;", false, 0, false, kNotFound, kNotFound},
        {"{$IFDEF NEVER} begin {$ENDIF}", false, 0, false, kNotFound, kNotFound},
    };
    for (const Case& c : cases) {
        // A new scanner for each case, so that an open comment or conditional block cannot carry
        // over.
        Scanner sc;
        ConditionalCompilation::SwitchStates sw;
        sw.fill(2);
        sc.ResetForFile("", sw);
        std::string scanned;
        // The scan comes first because the counter looks only for words. Strings, comments and
        // text switched off by $IFDEF must be gone by then, or their "begin" and "end" would be
        // counted.
        sc.ScanLine(c.line, scanned);
        // The keywords are matched in upper case, while the cases are written as in source code.
        UpperCaseInPlace(scanned);
        BlockCounter b;
        // Starting at 5 shows that the counter adds to the depth it is given and does not set it.
        // The lone "end;" then gives 4.
        b.depth = 5;
        EXPECT_EQ(b.CountBlocks(scanned, c.ignoreBegin), c.found) << c.line;
        EXPECT_EQ(b.depth, 5 + c.depthChange) << c.line;
        EXPECT_EQ(b.firstOpener, c.firstOpener) << c.line;
        EXPECT_EQ(b.lastEnd, c.lastEnd) << c.line;
    }
}
