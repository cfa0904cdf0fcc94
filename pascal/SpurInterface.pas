unit SpurInterface;

{ Tempograf trace unit: with the trace option, every instrumented routine writes a line when it
  starts and when it ends. This unit makes each of those lines reach the console at once, so
  that the trace is complete up to the moment a program dies. }

{$IFDEF FPC}
  {$MODE DELPHI}
{$ENDIF}

interface

implementation

{$IFDEF FPC}
initialization
  { Flush the console output after every write. }
  TextRec(Output).FlushFunc := TextRec(Output).InOutFunc;
{$ENDIF}
end.
