{ The numbers PROFILE-ME sorts: a repeatable pseudo-random sequence and a checksum that does not
  depend on the order. }
unit Numbers;

{$IFDEF FPC}{$MODE DELPHI}{$ENDIF}

interface

type
  TIntArray = array of Integer;

function RandomNumbers(Count: Integer; Seed: Cardinal): TIntArray;
function Checksum(const Data: TIntArray): Int64;
function FastText(Fast: Boolean): string;

implementation

function NextRandom(var State: Cardinal): Integer;
begin
  // A linear congruential generator: the same numbers on every run and every machine.
  State := State * 1103515245 + 12345;
  Result := Integer((State shr 8) mod 1000000);
end;

function RandomNumbers(Count: Integer; Seed: Cardinal): TIntArray;
var
  I: Integer;
  State: Cardinal;
begin
  SetLength(Result, Count);
  State := Seed;
  for I := 0 to Count - 1 do
    Result[I] := NextRandom(State);
end;

function Checksum(const Data: TIntArray): Int64;
var
  I: Integer;
begin
  Result := 0;
  for I := 0 to High(Data) do
    Result := Result + Data[I];
end;

function FastText(Fast: Boolean): string;
begin
  if Fast then
    Result := ' (fast)'
  else
    Result := '';
end;

end.
