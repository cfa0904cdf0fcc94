program CallHeavy;
{ Millions of calls of small routines, with measuring statements as an instrumentation run
  writes them. Prints the cycles its work took; built without PROFILE this is the reference
  for the summed net time of the measured build. }

{$APPTYPE CONSOLE}
{$ASMMODE INTEL}

uses
{$IFDEF PROFILE} Chronint, {$ENDIF}
  SysUtils;

var
  Sink: Int64;

function Cycles: Int64; assembler; nostackframe;
asm
  rdtsc
  shl rdx, 32
  or rax, rdx
end;

procedure Nop;
begin
{$IFDEF PROFILE}Chronint.ProfStop; Try; Chronint.ProfEnter(NIL,2 or $00020000); {$ENDIF}
{$IFDEF PROFILE}finally; Chronint.ProfExit(2); end;{$ENDIF}
end;

function Fib(N: Integer): Int64;
begin
{$IFDEF PROFILE}Chronint.ProfStop; Try; Chronint.ProfEnter(NIL,3 or $00020000); {$ENDIF}
  if N < 2 then
    Result := N
  else
    Result := Fib(N - 1) + Fib(N - 2);
{$IFDEF PROFILE}finally; Chronint.ProfExit(3); end;{$ENDIF}
end;

{ Mix's work: a chain of dependent multiplications in registers, continued from its argument.
  Its time does not depend on the code around it (a loop over local variables kept on the stack
  ran a third faster in the measured build than in the unmeasured one on one processor, with the
  same instructions), and chained calls cannot overlap, so the unmeasured build is a fair
  reference. }
function Chain(A: Integer): Integer; assembler; nostackframe;
asm
  mov eax, edi
  mov ecx, 40
@chain:
  imul eax, eax, 31
  add eax, ecx
  dec ecx
  jnz @chain
end;

function Mix(A: Integer): Integer;
begin
{$IFDEF PROFILE}Chronint.ProfStop; Try; Chronint.ProfEnter(NIL,4 or $00020000); {$ENDIF}
  Result := Chain(A);
{$IFDEF PROFILE}finally; Chronint.ProfExit(4); end;{$ENDIF}
end;

procedure Work;
var
  I, X: Integer;
begin
{$IFDEF PROFILE}Chronint.ProfStop; Try; Chronint.ProfEnter(NIL,5 or $00020000); {$ENDIF}
  for I := 1 to 2000000 do
    Nop;
  Sink := Sink + Fib(27);
  X := 1;
  for I := 1 to 1000000 do
    X := Mix(X);
  Sink := Sink + X;
{$IFDEF PROFILE}finally; Chronint.ProfExit(5); end;{$ENDIF}
end;

var
  T: Int64;
begin
  T := Cycles;
  Work;
  T := Cycles - T;
  WriteLn('cycles=', T);
  WriteLn('sink=', Sink);
end.
