// The inserted texts, character for character, and the removal rules of cleaning.
#include "instrumenter/cleaning.h"
#include "instrumenter/postmortem_statements.h"
#include "instrumenter/profiling_statements.h"
#include "instrumenter/scanner.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace instrumenter;

namespace {

// Entry and exit lines belong together: the entry line opens a Try that only the finally and end
// of the exit line close. Each line has its own complete guard, so both vanish when PROFILE is not
// defined and the routine compiles as before.
TEST(StatementTexts, EntryAndExitLines)
{
    // The flag selects the first argument, @self when true and NIL when false. The number and the
    // hexadecimal text are joined by "or" in the generated Pascal, so the compiler there combines
    // them, not this code.
    EXPECT_EQ(ProfilingEntryLine("Chronint", true, 2, "$4A3C0000"),
              "{$IFDEF PROFILE}Chronint.ProfStop; Try; Chronint.ProfEnter(@self,2 or $4A3C0000); {$ENDIF}");
    EXPECT_EQ(ProfilingEntryLine("Chronintc", false, 17, "$00020000"),
              "{$IFDEF PROFILE}Chronintc.ProfStop; Try; Chronintc.ProfEnter(NIL,17 or $00020000); {$ENDIF}");
    EXPECT_EQ(ProfilingExitLine("Chronint", 2), "{$IFDEF PROFILE}finally; Chronint.ProfExit(2); end;{$ENDIF}");
    // Delphi's register convention passes the first two parameters in eax and edx. Clearing eax
    // therefore stands for the NIL of the Pascal form, and edx carries the number with its bits.
    // pushad and popad bring back the registers the assembler body relies on.
    EXPECT_EQ(
        AssemblerEntryLine("Chronint", 7, "$4A3C0000"),
        "{$IFDEF PROFILE}pushad; call ProfStop; mov edx,7 or $4A3C0000; xor eax,eax; call Chronint.ProfEnter; popad;{$ENDIF}");
    EXPECT_EQ(AssemblerExitLine("Chronint", 7),
              "{$IFDEF PROFILE}pushad; mov eax,7; call Chronint.ProfExit; popad; {$ENDIF}");
    // The BEGIN of the first line is closed by the END of the second, so inserting only one of the
    // pair would unbalance the user's block.
    EXPECT_EQ(OnlineOperationOpenLine("Chronint"), "{$IFDEF PROFILE} BEGIN Chronint.ProfOnlineOperation; {$ENDIF}");
    EXPECT_EQ(OnlineOperationCloseLine("Chronint"), "{$IFDEF PROFILE} Chronint.ProfCloseOnlineOperation; END; {$ENDIF}");
}

// The marker texts are compared exactly because cleaning finds them again by their form. The
// warnings marker ends in "{$ENDIF }" with a blank before the brace, unlike the time marker.
TEST(StatementTexts, StartMarkers)
{
    EXPECT_EQ(TimeMarkerLine(3), "{$IFDEF PROFILE} {TIME=3} {$ENDIF}");
    // {$O-} appears only for the pair true and false; the other two pairs tried here give the same
    // shorter marker.
    EXPECT_EQ(WarningsMarkerLine(true, false), "{$IFDEF PROFILE} {$O-} {$WARNINGS OFF} {$ENDIF }");
    EXPECT_EQ(WarningsMarkerLine(true, true), "{$IFDEF PROFILE} {$WARNINGS OFF} {$ENDIF }");
    EXPECT_EQ(WarningsMarkerLine(false, false), "{$IFDEF PROFILE} {$WARNINGS OFF} {$ENDIF }");
    EXPECT_TRUE(IsStartMarkerLine(WarningsMarkerLine(true, false)));
    EXPECT_FALSE(IsStartMarkerLine(std::string(kStartMarker3)));
}

// The post-mortem entry line opens two try blocks. The exit line closes the inner one with except
// and the outer one with finally, so here too the two lines are valid only as a pair.
TEST(StatementTexts, PostMortemLinesAndTraces)
{
    // The class part carries its own dot, "TForm1.", and is put directly before the routine name.
    // An empty class part therefore leaves no stray dot, as the "U-Run" case below shows.
    const std::string start = TraceStartText(BodyKind::Routine, "Unit1", "TForm1.", "Button1Click");
    EXPECT_EQ(PostMortemEntryLine("Chronint", 5, start),
              "{$IFDEF PROFILE}WriteLn('Unit1-TForm1.Button1Click - Start');try; Chronint.PomoEnter(5); try;{$ENDIF}");
    EXPECT_EQ(PostMortemExitLine("Chronint", 5, TraceEndText(BodyKind::Routine, "Unit1", "TForm1.", "Button1Click")),
              "{$IFDEF PROFILE}except Chronint.PomoExce; end; finally; Chronint.PomoExit(5); "
              "WriteLn('Unit1-TForm1.Button1Click - End');end; {$ENDIF}");
    // An empty trace text leaves out the WriteLn and nothing else; the guard and both try blocks
    // stay.
    EXPECT_EQ(PostMortemEntryLine("Chronint", 0, ""), "{$IFDEF PROFILE}try; Chronint.PomoEnter(0); try;{$ENDIF}");
    EXPECT_EQ(PostMortemExitLine("Chronint", 0, ""),
              "{$IFDEF PROFILE}except Chronint.PomoExce; end; finally; Chronint.PomoExit(0); end; {$ENDIF}");

    struct Case {
        BodyKind kind;
        const char* klass;
        const char* start;
        const char* end;
    };
    // For the initialization and finalization parts the routine name is ignored: "Run" is passed
    // in each case but appears only for BodyKind::Routine.
    const Case cases[] = {
        {BodyKind::Routine, "", "WriteLn('U-Run - Start');", "WriteLn('U-Run - End');"},
        {BodyKind::Initialization, "", "WriteLn('U-INITIALIZE - Start');", "WriteLn('U-INITALIZE - End');"},
        {BodyKind::Finalization, "", "WriteLn('U-FINALIZE - Start');", "WriteLn('U-FINALIZE - End');"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TraceStartText(c.kind, "U", c.klass, "Run"), c.start);
        EXPECT_EQ(TraceEndText(c.kind, "U", c.klass, "Run"), c.end);
    }
}

// Decides what follows a block's opening word. Blanks and closed comments of all three Pascal
// forms do not count as code; anything left over does, even when a comment stands before or after
// it.
TEST(StatementTexts, CodeAfterTheOpener)
{
    struct Case {
        const char* rest;
        bool code;
    };
    const Case cases[] = {
        {"", false},
        {"   ", false},
        {" // comment", false},
        {" { comment } (* more *)\t", false},
        {" x := 1;", true},
        {" {$IFDEF X}", true}, // braces stay when the text holds a directive
        {" { unclosed", true}, // an unclosed comment counts as code
        {" (* unclosed", true},
        {" {a} x := 1; // c", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HasCodeAfterOpener(c.rest), c.code) << "'" << c.rest << "'";
}

// Splitting keeps the moved part under its old place: the tail is padded with blanks up to the
// column where it stood. In "begin x := 1;" the x is at column 6, so the tail starts with 6
// blanks. Blanks between the two parts are dropped from the head.
TEST(StatementTexts, SplitLines)
{
    struct Case {
        bool beforeEnd; // SplitBeforeEnd, else SplitAfterOpener
        std::string line;
        // Counts bytes from 0, while the padding counts characters. In the fourth case "end;"
        // starts at byte 11, but the two letters in front take two bytes each, so the tail gets 9
        // blanks and still lines up on screen.
        std::size_t column;
        std::string head, tail;
    } cases[] = {
        {false, "begin x := 1;", 5, "begin", "      x := 1;"},
        {true, "  x := 2; end;", 10, "  x := 2;", "          end;"},
        {true, "    end;", 4, "", "    end;"},
        // Columns are characters: two letters of two bytes each in front.
        {true, "s:='\xC3\xA4\xC3\xB6'; end;", 11, "s:='\xC3\xA4\xC3\xB6';", "         end;"},
        {false, "{\xC3\xA4}begin x;", 9, "{\xC3\xA4}begin", "         x;"},
    };
    for (const Case& c : cases) {
        // Splitting before an end that has only blanks in front gives an empty head and returns
        // the line unchanged as the tail, as the third case shows.
        const SplitLine s = c.beforeEnd ? SplitBeforeEnd(c.line, c.column) : SplitAfterOpener(c.line, c.column);
        EXPECT_EQ(s.head, c.head) << c.line;
        EXPECT_EQ(s.tail, c.tail) << c.line;
    }
}

// Feeds one line through a new scanner, so an open comment from an earlier case cannot carry over.
// The router gets the raw line, from which the result is built, together with the scanned form in
// upper case.
std::optional<MessageCallLines> Route(const std::string& line)
{
    Scanner scanner;
    scanner.ResetForFile("", {});
    std::string scanned;
    scanner.ScanLine(line, scanned);
    return RouteMessageCall(line, UpperCase(scanned), "Chronint");
}

// One user line becomes two, of which the compiler sees exactly one: the rerouted call with
// PROFILE defined, the user's own call without it.
TEST(StatementTexts, MessageCallsAreRoutedThroughTheInterfaceUnit)
{
    struct Case {
        const char* line;
        const char* profiled;
        const char* original;
    };
    // A trailing comment is moved behind {$ENDIF} in both lines. Left inside the guard, a //
    // comment would run to the end of the line and swallow the directive. The braces in 'a {b}'
    // belong to a string literal, so they do not count as the start of such a comment.
    const Case cases[] = {
        {"  Application.ProcessMessages; // keep UI alive",
         "{$IFDEF PROFILE}  Chronint.ProcessMessages; {$ENDIF}// keep UI alive",
         "{$IFNDEF PROFILE}  Application.ProcessMessages; {$ENDIF}// keep UI alive"},
        {"Application.HandleMessage;", "{$IFDEF PROFILE}Chronint.HandleMessage;{$ENDIF}",
         "{$IFNDEF PROFILE}Application.HandleMessage;{$ENDIF}"},
        {"r := Application.MessageBox('a {b}', 'c', 0); { x }",
         "{$IFDEF PROFILE}r := Chronint.AMessageBox('a {b}', 'c', 0); {$ENDIF}{ x }",
         "{$IFNDEF PROFILE}r := Application.MessageBox('a {b}', 'c', 0); {$ENDIF}{ x }"},
        {"if MessageDlg('Sure?', mtConfirmation, [mbYes], 0) = mrYes then",
         "{$IFDEF PROFILE}if Chronint.MessageDlg('Sure?', mtConfirmation, [mbYes], 0) = mrYes then{$ENDIF}",
         "{$IFNDEF PROFILE}if MessageDlg('Sure?', mtConfirmation, [mbYes], 0) = mrYes then{$ENDIF}"},
        {"MessageDlgPos('x', mtInformation, [mbOK], 0, 10, 10);",
         "{$IFDEF PROFILE}Chronint.MessageDlgPos('x', mtInformation, [mbOK], 0, 10, 10);{$ENDIF}",
         "{$IFNDEF PROFILE}MessageDlgPos('x', mtInformation, [mbOK], 0, 10, 10);{$ENDIF}"},
    };
    for (const Case& c : cases) {
        const auto lines = Route(c.line);
        ASSERT_TRUE(lines) << c.line;
        EXPECT_EQ(lines->profileLine, c.profiled);
        EXPECT_EQ(lines->originalLine, c.original);
        // Cleaning drops the first line and gives the second back as the user wrote it, and only
        // the two together: either alone is a line a user could have written.
        EXPECT_EQ(ClassifyLine(lines->profileLine), LineKind::GuardedCall);
        EXPECT_EQ(ClassifyLine(lines->originalLine), LineKind::RoutedOriginal);
        EXPECT_EQ(RestoreMessageCall(lines->profileLine, lines->originalLine), std::optional<std::string>(c.line));
        // The second line has to be in its guarded form; the user's plain line after the first one
        // is not a match.
        EXPECT_FALSE(RestoreMessageCall(lines->profileLine, c.line));
        // The order matters as well: two original lines, without the rerouted one in front, give
        // nothing back.
        EXPECT_FALSE(RestoreMessageCall(lines->originalLine, lines->originalLine));
    }
    // Neither a longer identifier that ends in the name nor the name inside a comment is a call.
    // The next check shows the same for a string literal.
    EXPECT_FALSE(Route("MyMessageDlg(1); // MessageDlg in a comment"));
    EXPECT_FALSE(Route("s := 'Application.ProcessMessages';"));
}

// Ties the builders to the recogniser. A builder whose text changes without the matching rule in
// ClassifyLine fails here; in use, cleaning would then no longer know the line as its own.
TEST(Cleaning, EveryInsertedTextIsRecognisedInItsExactForm)
{
    // The samples vary what may differ from file to file: the interface unit's name, one-digit to
    // five-digit routine numbers, @self or NIL, and post-mortem lines with and without trace text.
    const std::vector<std::string> inserted = {
        TimeMarkerLine(1),
        TimeMarkerLine(12),
        WarningsMarkerLine(true, false),
        WarningsMarkerLine(false, false),
        std::string(kStartMarker3),
        std::string(kStartMarker4),
        std::string(kOptimizationOffLine),
        std::string(kExceptionsModeSwitchLine),
        ProfilingEntryLine("Chronint", true, 2, "$4A3C0000"),
        ProfilingEntryLine("Chronintc", false, 63999, "$00020000"),
        ProfilingExitLine("Chronintf", 17),
        AssemblerEntryLine("Chronint", 7, "$4A3C0000"),
        AssemblerExitLine("Chronint", 7),
        OnlineOperationOpenLine("Chronint"),
        OnlineOperationCloseLine("Chronintc"),
        PostMortemEntryLine("Chronint", 0, ""),
        PostMortemExitLine("Chronint", 0, ""),
        PostMortemEntryLine("Chronint", 3, TraceStartText(BodyKind::Routine, "U", "TFoo.", "Bar")),
        PostMortemExitLine("Chronint", 3, TraceEndText(BodyKind::Initialization, "U", "", "")),
        "{$IFDEF PROFILE}USES Chronint;{$ENDIF}",
        "{$IFDEF PROFILE}USES SpurInterface, Chronint;{$ENDIF}",
        "{$IFDEF PROFILE} { Do NOT Delete Chronint(VCL) or Chronintc(CLX) or Chronintf(FMX) !!! } {$ENDIF}",
        "{$IFDEF PROFILE} ChronintPack, {$ENDIF}",
        "{$IFDEF PROFILE}requires ChronintPack; {$ENDIF}",
    };
    for (const std::string& line : inserted) {
        EXPECT_EQ(ClassifyLine(line), LineKind::Inserted) << line;
        // An editor may re-indent a file or leave trailing blanks, so blanks around the text do
        // not count as a change by hand.
        EXPECT_EQ(ClassifyLine("  " + line + " "), LineKind::Inserted) << "re-indented: " << line;
    }
}

// Classification goes by the exact form, not by the presence of PROFILE. This keeps apart text
// that may be removed, text of the user, and inserted text that no longer has its form.
TEST(Cleaning, LineKindsAndRestoredUsesClauses)
{
    struct Case {
        const char* line;
        LineKind kind;
        // Null for every kind except ChangedUses, which skips the restore check.
        const char* restored; // uses clauses only
    };
    // A changed uses clause holds two endings: ";" without PROFILE, and ",Chronint;" with it.
    // Restoring keeps the first and drops the rest of the guard, so "uses X{$IFNDEF
    // PROFILE};{$ELSE}{},Chronintc;{$ENDIF}" becomes "uses X;". GuardedCall and RoutedOriginal are
    // no licence to delete: a user can write either line alone. PROFILER is a different symbol, so
    // that line is plain.
    const Case cases[] = {
        {"uses A, B{$IFNDEF PROFILE};{$ELSE}{},Chronint;{$ENDIF}", LineKind::ChangedUses, "uses A, B;"},
        {"  Forms{$IFNDEF PROFILE};{$ELSE}{},SpurInterface, Chronint;{$ENDIF} // main", LineKind::ChangedUses,
         "  Forms; // main"},
        {"uses X{$IFNDEF PROFILE};{$ELSE}{},Chronintc;{$ENDIF}", LineKind::ChangedUses, "uses X;"},
        {"{$IFNDEF PROFILE};{$ELSE}{},Chronintf;{$ENDIF} { last }", LineKind::ChangedUses, "; { last }"},
        // The user's own lines that use the symbol: never removed, whatever they hold.
        {"// the code under {$IFDEF PROFILE} prints timings", LineKind::UserProfileLine, nullptr},
        {"{$IFDEF PROFILE} WriteLn('with'); {$ENDIF}", LineKind::UserProfileLine, nullptr},
        {"{$IFDEF PROFILE} an inserted block?", LineKind::UserProfileLine, nullptr},
        {"{$ifdef Profile} x {$endif}", LineKind::UserProfileLine, nullptr},
        {"{$IF DEFINED(PROFILE)}", LineKind::UserProfileLine, nullptr},
        {"{$IFDEF PROFILE} Chronint.ProfAppendResults(False); {$ENDIF}", LineKind::GuardedCall, nullptr},
        {"{$IFNDEF PROFILE} WriteLn('without'); {$ENDIF}", LineKind::RoutedOriginal, nullptr},
        {"x := 1; {$IFNDEF PROFILE} y := 2; {$ENDIF}", LineKind::UserProfileLine, nullptr},
        // Inserted text edited by hand.
        {"{$IFDEF PROFILE}Chronint.ProfStop; Try; Chronint.ProfEnter(NIL,2 or $00000000);", LineKind::Damaged, nullptr},
        {"{$IFDEF PROFILE}finally; Chronint.ProfExit(2); end;{$ENDIF} x := 1;", LineKind::Damaged, nullptr},
        {"{$IFDEF PROFILE} {TIME=4}", LineKind::Damaged, nullptr},
        {"uses A{$IFNDEF PROFILE};{$ELSE}{},Chronint;", LineKind::Damaged, nullptr},
        {"{$IFDEF PROFILE} //TIME=3", LineKind::LegacyTimeMarker, nullptr},
        {"{$IFDEF PROFILER} x", LineKind::Plain, nullptr},
        {"  x := 1;", LineKind::Plain, nullptr},
        {"  s := '$FF';", LineKind::Plain, nullptr},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ClassifyLine(c.line), c.kind) << c.line;
        if (c.restored) {
            EXPECT_EQ(RestoreUsesClause(c.line), c.restored);
        }
    }
    // The older time marker has no end on its own line; the end follows on the next one. Only a
    // line holding nothing but {$ENDIF} counts as that end, so one that also carries code is kept.
    EXPECT_TRUE(ClosesLegacyTimeMarker("{$ENDIF}"));
    EXPECT_FALSE(ClosesLegacyTimeMarker("x := 1; {$ENDIF}"));
    // Reads the number from both marker forms, 12 from the braces and 3 from the older comment
    // form. A marker without a time gives -1.
    EXPECT_EQ(TimeMarkerCount("{$IFDEF PROFILE} {TIME=12} {$ENDIF}"), 12);
    EXPECT_EQ(TimeMarkerCount("{$IFDEF PROFILE} //TIME=3"), 3);
    EXPECT_EQ(TimeMarkerCount("{$IFDEF PROFILE} {$WARNINGS OFF} {$ENDIF }"), -1);
}

} // namespace
