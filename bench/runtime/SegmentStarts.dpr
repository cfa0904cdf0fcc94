program SegmentStarts;
{ A measured routine whose body is a chain of K dependent multiplications, called N times in a
  loop whose caller runs a chain of G more after each call; every chain continues from the last
  one's result, so no two can overlap and the unmeasured build is a fair reference. Prints the
  cycles the loop took; built with PROFILE, the summed net time of both routines is what the
  profiler makes of the same work.
  Usage: SegmentStarts K G N }

{$APPTYPE CONSOLE}
{$ASMMODE INTEL}

uses
{$IFDEF PROFILE} Chronint, {$ENDIF}
  SysUtils;

var
  K, G, N: Integer;
  Sink: Int64;

function Cycles: Int64; assembler; nostackframe;
asm
  rdtsc
  shl rdx, 32
  or rax, rdx
end;

{ X := X * 31 + i for i = ACount down to 1, in registers. }
function Chain(X: Int64; ACount: Integer): Int64; assembler; nostackframe;
asm
  mov rax, rdi
  mov ecx, esi
  test ecx, ecx
  jz @done
@chain:
  imul rax, rax, 31
  add rax, rcx
  dec ecx
  jnz @chain
@done:
end;

function Body(X: Int64): Int64;
begin
{$IFDEF PROFILE}Chronint.ProfStop; Try; Chronint.ProfEnter(NIL,2 or $00020000); {$ENDIF}
  Result := Chain(X, K);
{$IFDEF PROFILE}finally; Chronint.ProfExit(2); end;{$ENDIF}
end;

procedure Work;
var
  I: Integer;
  X: Int64;
begin
{$IFDEF PROFILE}Chronint.ProfStop; Try; Chronint.ProfEnter(NIL,3 or $00020000); {$ENDIF}
  X := 1;
  for I := 1 to N do
    X := Chain(Body(X), G);
  Sink := X;
{$IFDEF PROFILE}finally; Chronint.ProfExit(3); end;{$ENDIF}
end;

var
  T: Int64;
begin
  K := StrToInt(ParamStr(1));
  G := StrToInt(ParamStr(2));
  N := StrToInt(ParamStr(3));
  T := Cycles;
  Work;
  T := Cycles - T;
  WriteLn('cycles=', T);
  WriteLn('sink=', Sink);
end.
