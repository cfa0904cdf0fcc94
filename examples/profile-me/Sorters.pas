{ The sorting algorithms of PROFILE-ME. Every comparison goes through Less and every exchange
  through Swap, unless the sorter is fast: then the loops work on the numbers directly. }
unit Sorters;

{$IFDEF FPC}{$MODE DELPHI}{$ENDIF}

interface

uses
  Numbers;

type
  TSortAlgorithm = (saBubble, saInsertion, saShell, saQuick);

  TSorter = class
  private
    FData: TIntArray;
    FFast: Boolean;
    FCompares: Int64;
    FSwaps: Int64;
    function Less(I, J: Integer): Boolean;
    procedure Swap(I, J: Integer);
    procedure QuickSortRange(L, R: Integer);
  public
    constructor Create(const Data: TIntArray; Fast: Boolean);
    procedure BubbleSort;
    procedure InsertionSort;
    procedure ShellSort;
    procedure QuickSort;
    procedure Sort(Algorithm: TSortAlgorithm);
    function IsSorted: Boolean;
    property Data: TIntArray read FData;
    property Compares: Int64 read FCompares;
    property Swaps: Int64 read FSwaps;
  end;

function AlgorithmFromName(const Name: string; out Algorithm: TSortAlgorithm): Boolean;
function AlgorithmName(Algorithm: TSortAlgorithm): string;

implementation

const
  Names: array[TSortAlgorithm] of string = ('bubble', 'insertion', 'shell', 'quick');

function AlgorithmFromName(const Name: string; out Algorithm: TSortAlgorithm): Boolean;
var
  A: TSortAlgorithm;
begin
  Result := False;
  Algorithm := saBubble;
  for A := Low(TSortAlgorithm) to High(TSortAlgorithm) do
    if Names[A] = Name then
    begin
      Algorithm := A;
      Result := True;
    end;
end;

function AlgorithmName(Algorithm: TSortAlgorithm): string;
begin
  Result := Names[Algorithm];
end;

constructor TSorter.Create(const Data: TIntArray; Fast: Boolean);
begin
  inherited Create;
  FData := Copy(Data);
  FFast := Fast;
end;

function TSorter.Less(I, J: Integer): Boolean;
begin
  Inc(FCompares);
  Result := FData[I] < FData[J];
end;

procedure TSorter.Swap(I, J: Integer);
var
  T: Integer;
begin
  Inc(FSwaps);
  T := FData[I];
  FData[I] := FData[J];
  FData[J] := T;
end;

procedure TSorter.BubbleSort;
var
  I, J, T: Integer;
  Swapped: Boolean;
begin
  for I := High(FData) downto 1 do
  begin
    Swapped := False;
    for J := 0 to I - 1 do
      if FFast then
      begin
        Inc(FCompares);
        if FData[J + 1] < FData[J] then
        begin
          Inc(FSwaps);
          T := FData[J];
          FData[J] := FData[J + 1];
          FData[J + 1] := T;
          Swapped := True;
        end;
      end
      else if Less(J + 1, J) then
      begin
        Swap(J, J + 1);
        Swapped := True;
      end;
    if FFast and not Swapped then
      Break;
  end;
end;

procedure TSorter.InsertionSort;
var
  I, J, V: Integer;
begin
  for I := 1 to High(FData) do
    if FFast then
    begin
      V := FData[I];
      J := I - 1;
      while (J >= 0) and (FData[J] > V) do
      begin
        Inc(FCompares);
        FData[J + 1] := FData[J];
        Dec(J);
      end;
      FData[J + 1] := V;
    end
    else
    begin
      J := I;
      while (J > 0) and Less(J, J - 1) do
      begin
        Swap(J, J - 1);
        Dec(J);
      end;
    end;
end;

procedure TSorter.ShellSort;
var
  Gap, I, J, V: Integer;
begin
  Gap := Length(FData) div 2;
  while Gap > 0 do
  begin
    for I := Gap to High(FData) do
      if FFast then
      begin
        V := FData[I];
        J := I;
        while (J >= Gap) and (FData[J - Gap] > V) do
        begin
          Inc(FCompares);
          FData[J] := FData[J - Gap];
          Dec(J, Gap);
        end;
        FData[J] := V;
      end
      else
      begin
        J := I;
        while (J >= Gap) and Less(J, J - Gap) do
        begin
          Swap(J, J - Gap);
          Dec(J, Gap);
        end;
      end;
    Gap := Gap div 2;
  end;
end;

procedure TSorter.QuickSortRange(L, R: Integer);
var
  I, J, Pivot, T: Integer;
begin
  I := L;
  J := R;
  Pivot := FData[(L + R) div 2];
  repeat
    if FFast then
    begin
      while FData[I] < Pivot do Inc(I);
      while Pivot < FData[J] do Dec(J);
      Inc(FCompares, 2);
    end
    else
    begin
      while FData[I] < Pivot do begin Inc(FCompares); Inc(I); end;
      while Pivot < FData[J] do begin Inc(FCompares); Dec(J); end;
    end;
    if I <= J then
    begin
      if FFast then
      begin
        Inc(FSwaps);
        T := FData[I];
        FData[I] := FData[J];
        FData[J] := T;
      end
      else
        Swap(I, J);
      Inc(I);
      Dec(J);
    end;
  until I > J;
  if L < J then
    QuickSortRange(L, J);
  if I < R then
    QuickSortRange(I, R);
end;

procedure TSorter.QuickSort;
begin
  if Length(FData) > 1 then
    QuickSortRange(0, High(FData));
end;

procedure TSorter.Sort(Algorithm: TSortAlgorithm);
begin
  case Algorithm of
    saBubble: BubbleSort;
    saInsertion: InsertionSort;
    saShell: ShellSort;
    saQuick: QuickSort;
  end;
end;

function TSorter.IsSorted: Boolean;
var
  I: Integer;
begin
  Result := True;
  for I := 1 to High(FData) do
    if FData[I] < FData[I - 1] then
      Result := False;
end;

end.
