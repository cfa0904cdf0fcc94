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

function Mix(A: Integer): Integer;
var
  I: Integer;
begin
{$IFDEF PROFILE}Chronint.ProfStop; Try; Chronint.ProfEnter(NIL,4 or $00020000); {$ENDIF}
  Result := A;
  for I := 1 to 40 do
    Result := (Result * 31 + I) xor (Result shr 3);
{$IFDEF PROFILE}finally; Chronint.ProfExit(4); end;{$ENDIF}
end;

procedure Work;
var
  I: Integer;
begin
{$IFDEF PROFILE}Chronint.ProfStop; Try; Chronint.ProfEnter(NIL,5 or $00020000); {$ENDIF}
  for I := 1 to 2000000 do
    Nop;
  Sink := Sink + Fib(27);
  for I := 1 to 1000000 do
    Sink := Sink + Mix(I);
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
