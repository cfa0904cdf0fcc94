// The inserted texts, character for character, and the removal rules of cleaning.
#include "instrumenter/cleaning.h"
#include "instrumenter/postmortem_statements.h"
#include "instrumenter/profiling_statements.h"
#include "instrumenter/scanner.h"

#include <gtest/gtest.h>

using namespace instrumenter;

namespace {

TEST(StatementTexts, EntryAndExitLines)
{
    EXPECT_EQ(ProfilingEntryLine("Chronint", true, 2, "$4A3C0000"),
              "{$IFDEF PROFILE}Chronint.ProfStop; Try; Chronint.ProfEnter(@self,2 or $4A3C0000); {$ENDIF}");
    EXPECT_EQ(ProfilingEntryLine("Chronintc", false, 17, "$00020000"),
              "{$IFDEF PROFILE}Chronintc.ProfStop; Try; Chronintc.ProfEnter(NIL,17 or $00020000); {$ENDIF}");
    EXPECT_EQ(ProfilingExitLine("Chronint", 2), "{$IFDEF PROFILE}finally; Chronint.ProfExit(2); end;{$ENDIF}");
    EXPECT_EQ(AssemblerEntryLine("Chronint", 7, "$4A3C0000"),
              "{$IFDEF PROFILE}pushad; call ProfStop; mov edx,7 or $4A3C0000; xor eax,eax; call Chronint.ProfEnter; popad;{$ENDIF}");
    EXPECT_EQ(AssemblerExitLine("Chronint", 7), "{$IFDEF PROFILE}pushad; mov eax,7; call Chronint.ProfExit; popad; {$ENDIF}");
    EXPECT_EQ(OnlineOperationOpenLine("Chronint"), "{$IFDEF PROFILE} BEGIN Chronint.ProfOnlineOperation; {$ENDIF}");
    EXPECT_EQ(OnlineOperationCloseLine("Chronint"), "{$IFDEF PROFILE} Chronint.ProfCloseOnlineOperation; END; {$ENDIF}");
}

TEST(StatementTexts, StartMarkers)
{
    EXPECT_EQ(TimeMarkerLine(3), "{$IFDEF PROFILE} {TIME=3} {$ENDIF}");
    EXPECT_EQ(WarningsMarkerLine(true, false), "{$IFDEF PROFILE} {$O-} {$WARNINGS OFF} {$ENDIF }");
    EXPECT_EQ(WarningsMarkerLine(true, true), "{$IFDEF PROFILE} {$WARNINGS OFF} {$ENDIF }");
    EXPECT_EQ(WarningsMarkerLine(false, false), "{$IFDEF PROFILE} {$WARNINGS OFF} {$ENDIF }");
    EXPECT_TRUE(IsStartMarkerLine(WarningsMarkerLine(true, false)));
    EXPECT_FALSE(IsStartMarkerLine(std::string(kStartMarker3)));
}

TEST(StatementTexts, PostMortemLinesAndTraces)
{
    const std::string start = TraceStartText(BodyKind::Routine, "Unit1", "TForm1.", "Button1Click");
    EXPECT_EQ(PostMortemEntryLine("Chronint", 5, start),
              "{$IFDEF PROFILE}WriteLn('Unit1-TForm1.Button1Click - Start');try; Chronint.PomoEnter(5); try;{$ENDIF}");
    EXPECT_EQ(PostMortemExitLine("Chronint", 5, TraceEndText(BodyKind::Routine, "Unit1", "TForm1.", "Button1Click")),
              "{$IFDEF PROFILE}except Chronint.PomoExce; end; finally; Chronint.PomoExit(5); "
              "WriteLn('Unit1-TForm1.Button1Click - End');end; {$ENDIF}");
    EXPECT_EQ(PostMortemEntryLine("Chronint", 0, ""), "{$IFDEF PROFILE}try; Chronint.PomoEnter(0); try;{$ENDIF}");
    EXPECT_EQ(PostMortemExitLine("Chronint", 0, ""),
              "{$IFDEF PROFILE}except Chronint.PomoExce; end; finally; Chronint.PomoExit(0); end; {$ENDIF}");

    struct Case {
        BodyKind kind;
        const char* klass;
        const char* start;
        const char* end;
    };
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
        {" {$IFDEF X}", true},            // braces stay when the text holds a directive
        {" { unclosed", true},            // an unclosed comment counts as code
        {" (* unclosed", true},
        {" {a} x := 1; // c", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HasCodeAfterOpener(c.rest), c.code) << "'" << c.rest << "'";
}

TEST(StatementTexts, SplitLines)
{
    struct Case {
        bool beforeEnd; // SplitBeforeEnd, else SplitAfterOpener
        std::string line;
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
        const SplitLine s = c.beforeEnd ? SplitBeforeEnd(c.line, c.column) : SplitAfterOpener(c.line, c.column);
        EXPECT_EQ(s.head, c.head) << c.line;
        EXPECT_EQ(s.tail, c.tail) << c.line;
    }
}

std::optional<MessageCallLines> Route(const std::string& line)
{
    Scanner scanner;
    scanner.ResetForFile("", {});
    std::string scanned;
    scanner.ScanLine(line, scanned);
    return RouteMessageCall(line, UpperCase(scanned), "Chronint");
}

TEST(StatementTexts, MessageCallsAreRoutedThroughTheInterfaceUnit)
{
    struct Case {
        const char* line;
        const char* profiled;
        const char* original;
    };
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
        // Cleaning drops the first line and gives the second back as the user wrote it.
        std::string profiled = lines->profileLine;
        EXPECT_EQ(CleanLine(profiled), CleanAction::Drop);
        std::string original = lines->originalLine;
        EXPECT_EQ(CleanLine(original), CleanAction::Keep);
        EXPECT_EQ(original, c.line);
    }
    EXPECT_FALSE(Route("MyMessageDlg(1); // MessageDlg in a comment"));
    EXPECT_FALSE(Route("s := 'Application.ProcessMessages';"));
}

TEST(Cleaning, RemovalAndRestoreRules)
{
    struct Case {
        const char* line;
        CleanAction action;
        const char* restored;
    };
    const Case cases[] = {
        {"uses A, B{$IFNDEF PROFILE};{$ELSE}{},Chronint;{$ENDIF}", CleanAction::Keep, "uses A, B;"},
        {"  Forms{$IFNDEF PROFILE};{$ELSE}{},SpurInterface, Chronint;{$ENDIF} // main", CleanAction::Keep, "  Forms; // main"},
        {"uses X{$IFNDEF PROFILE};{$ELSE}{},Chronintc;{$ENDIF}", CleanAction::Keep, "uses X;"},
        {"uses X{$IFNDEF PROFILE};{$ELSE}{},Chronintf;{$ENDIF}", CleanAction::Keep, "uses X;"},
        {"{$IFNDEF PROFILE}MessageDlg('a', mtError, [], 0); {$ENDIF}// why", CleanAction::Keep,
         "MessageDlg('a', mtError, [], 0); // why"},
        {"{$IFDEF PROFILE}Chronint.ProfStop; Try; Chronint.ProfEnter(NIL,2 or $00000000); {$ENDIF}", CleanAction::Drop, ""},
        {"{$IFDEF PROFILE} {TIME=4} {$ENDIF}", CleanAction::Drop, ""},
        {"{$IFDEF PROFILE} an inserted block", CleanAction::DropBlock, ""},
        {"{$IFDEF PROFILER} x", CleanAction::Keep, "{$IFDEF PROFILER} x"},
        {"  x := 1;", CleanAction::Keep, "  x := 1;"},
    };
    for (const Case& c : cases) {
        std::string line = c.line;
        EXPECT_EQ(CleanLine(line), c.action) << c.line;
        if (c.action == CleanAction::Keep) {
            EXPECT_EQ(line, c.restored);
        }
    }
    EXPECT_EQ(TimeMarkerCount("{$IFDEF PROFILE} {TIME=12} {$ENDIF}"), 12);
    EXPECT_EQ(TimeMarkerCount("{$IFDEF PROFILE} //TIME=3"), 3);
    EXPECT_EQ(TimeMarkerCount("{$IFDEF PROFILE} {$WARNINGS OFF} {$ENDIF }"), -1);
}

} // namespace
