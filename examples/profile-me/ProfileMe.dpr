{ PROFILE-ME: the example project of Tempograf. It sorts a list of pseudo-random numbers with
  the algorithm named on the command line, so that a profile shows where a sort spends its time.

    ProfileMe [bubble|insertion|shell|quick] [COUNT] [--fast]

  --fast compares and exchanges the numbers in place instead of calling Less and Swap for every
  step, and lets the bubble sort stop at the first pass without an exchange. }
program ProfileMe;

{$IFDEF FPC}{$MODE DELPHI}{$ENDIF}

uses
  SysUtils,
  Numbers in 'Numbers.pas',
  Sorters in 'Sorters.pas';

procedure Usage;
begin
  WriteLn('usage: ProfileMe [bubble|insertion|shell|quick] [COUNT] [--fast]');
  Halt(2);
end;

procedure ReadArguments(out Algorithm: TSortAlgorithm; out Count: Integer; out Fast: Boolean);
var
  I, N: Integer;
  Arg: string;
begin
  Algorithm := saBubble;
  Count := 2000;
  Fast := False;
  for I := 1 to ParamCount do
  begin
    Arg := ParamStr(I);
    if Arg = '--fast' then
      Fast := True
    else if TryStrToInt(Arg, N) and (N > 0) then
      Count := N
    else if not AlgorithmFromName(Arg, Algorithm) then
      Usage;
  end;
end;

procedure Run;
var
  Algorithm: TSortAlgorithm;
  Count: Integer;
  Fast: Boolean;
  Data: TIntArray;
  Sorter: TSorter;
begin
  ReadArguments(Algorithm, Count, Fast);
  Data := RandomNumbers(Count, 4711);
  Sorter := TSorter.Create(Data, Fast);
  try
    Sorter.Sort(Algorithm);
    if not Sorter.IsSorted then
    begin
      WriteLn('ProfileMe: the numbers are not sorted');
      Halt(1);
    end;
    WriteLn(Format('%s sort of %d numbers%s: %d comparisons, %d exchanges, checksum %d',
      [AlgorithmName(Algorithm), Count, FastText(Fast), Sorter.Compares, Sorter.Swaps,
       Checksum(Sorter.Data)]));
  finally
    Sorter.Free;
  end;
end;

begin
  Run;
end.
