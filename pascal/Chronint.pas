{$I ChronintMode.inc}
unit Chronint;

{ Tempograf interface unit for VCL programs. The profiler copies it into the project it
  instruments; the inserted statements reach the measurement runtime (libchronolib.so, loaded
  from the program's directory first, then from the library path) through it.
  Chronint, Chronintc and Chronintf share one implementation in the Chronint*.inc files. }

interface

{$I ChronintIntf.inc}

implementation

{$I ChronintImpl.inc}
{$I ChronintCalibrate.inc}

{ The procedure list names the message-processing routine below as routine 1 at line 305 of
  this file; the lines up to it are kept free so that the number stays true. }





























































































































































































































































































procedure ProcessHandleMessages(AWait: Boolean);
begin
ProfStop; Try; ProfEnter(NIL,1); 
{$IFDEF LCL}
  { An LCL program's messages are its application's. }
  if AWait then
    Application.HandleMessage
  else
    Application.ProcessMessages;
{$ELSE}
  { A console program's message queue is the queue of TThread.Synchronize calls. }
  if AWait then
    CheckSynchronize(10)
  else
    CheckSynchronize(0);
{$ENDIF}
finally; ProfExit(1); end;
end;

{$I ChronintTail.inc}

end.
