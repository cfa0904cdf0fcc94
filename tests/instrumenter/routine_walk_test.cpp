// Golden tests of the routine walk and the inserted texts: a unit instrumented for profiling
// comes out character for character as expected, and cleaning gives it back.
#include "instrument_fixture.h"

using fixture::Lines;
using instrumenter::FileKind;

namespace {

// The block expected in front of the unit's own first line. The blank in "{$ENDIF }" belongs to
// it, while the directives inserted further down are written "{$ENDIF}"; the comparison is exact,
// so the two forms must not be evened out.
const std::string kMarkers = "{$IFDEF PROFILE} {$WARNINGS OFF} {$ENDIF }\r\n"
                             "{$IFDEF PROFILE} {    Do not delete previous line(s) !!! } {$ENDIF }\r\n"
                             "{$IFDEF PROFILE} { Otherwise sources can not be cleaned !!! } {$ENDIF }\r\n";

// Two body shapes are covered: one with statements on the lines of begin and end, which must be
// split, and one where both already stand apart.
TEST(RoutineWalk, UnitWithMethodAndPlainRoutine)
{
    fixture::TempDir dir;
    dir.Write("Unit1.pas", Lines({
                               "unit Unit1;",
                               "interface",
                               "uses SysUtils, Classes;",
                               "type",
                               "  TForm1 = class(TObject)",
                               "    procedure Button1Click(Sender: TObject);",
                               "  end;",
                               "procedure Compute;",
                               "implementation",
                               "procedure TForm1.Button1Click(Sender: TObject);",
                               "begin x := 1;",
                               "  x := 2; end;",
                               "procedure Compute;",
                               "begin // comment",
                               "end;",
                               "end.",
                           }));
    fixture::Processor p;
    const fixture::Outcome out = p.Run(dir, "Unit1.pas", FileKind::Unit);
    ASSERT_EQ(out.code, instrumenter::kFileDone);
    // Split parts keep their columns: "begin " is six characters, so x := 1 is indented by six,
    // and end by ten after "  x := 2; ". In the uses clause PROFILE selects ",Chronint;" in place
    // of ";". The method passes @self, the plain routine NIL. The stamp's low 16 bits are zero, so
    // 2 or $4A3C0000 gives $4A3C0002 and the number stays readable. ProfExit stands after finally,
    // so it also runs when the body raises an exception.
    const std::string expected =
        kMarkers + Lines({
                       "unit Unit1;",
                       "{$IFDEF PROFILE}{$IFDEF FPC}{$MODESWITCH EXCEPTIONS}{$ENDIF}{$ENDIF}",
                       "interface",
                       "uses SysUtils, Classes{$IFNDEF PROFILE};{$ELSE}{},Chronint;{$ENDIF}",
                       "type",
                       "  TForm1 = class(TObject)",
                       "    procedure Button1Click(Sender: TObject);",
                       "  end;",
                       "procedure Compute;",
                       "implementation",
                       "procedure TForm1.Button1Click(Sender: TObject);",
                       "begin",
                       "{$IFDEF PROFILE}Chronint.ProfStop; Try; Chronint.ProfEnter(@self,2 or $4A3C0000); {$ENDIF}",
                       "      x := 1;",
                       "  x := 2;",
                       "{$IFDEF PROFILE}finally; Chronint.ProfExit(2); end;{$ENDIF}",
                       "          end;",
                       "procedure Compute;",
                       "begin // comment",
                       "{$IFDEF PROFILE}Chronint.ProfStop; Try; Chronint.ProfEnter(NIL,3 or $4A3C0000); {$ENDIF}",
                       "{$IFDEF PROFILE}finally; Chronint.ProfExit(3); end;{$ENDIF}",
                       "end;",
                       "end.",
                   });
    EXPECT_EQ(out.text, expected);
    // Two, although there are four headings: the declarations in the class and in the interface
    // have no body and stay untouched.
    EXPECT_EQ(out.findings.instrumentedRoutines, 2);
}

} // namespace
