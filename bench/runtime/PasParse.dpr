{ Parses every Pascal source of the directories named on the command line with Free Pascal's
  parser library (fcl-passrc) and prints how many files parsed, how many failed and how many
  syntax-tree elements were built. Include files are looked for in all the directories named. A leading number repeats the whole pass that many times.
  With PASPARSE_ERRORS set, every failure is printed with its message. }
program PasParse;

{$mode objfpc}{$H+}

uses
  SysUtils, Classes, PParser, PasTree;

var
  Parsed, Failed: Integer;
  Elements: Int64;

type
  TCountingEngine = class(TPasTreeContainer)
  public
    function CreateElement(AClass: TPTreeElement; const AName: String;
      AParent: TPasElement; AVisibility: TPasMemberVisibility;
      const ASourceFilename: String; ASourceLinenumber: Integer): TPasElement; override;
    function FindElement(const AName: String): TPasElement; override;
  end;

function TCountingEngine.CreateElement(AClass: TPTreeElement; const AName: String;
  AParent: TPasElement; AVisibility: TPasMemberVisibility;
  const ASourceFilename: String; ASourceLinenumber: Integer): TPasElement;
begin
  Result := AClass.Create(AName, AParent);
  Result.Visibility := AVisibility;
  Result.SourceFilename := ASourceFilename;
  Result.SourceLinenumber := ASourceLinenumber;
  Inc(Elements);
end;

function TCountingEngine.FindElement(const AName: String): TPasElement;
begin
  Result := nil;
end;

var
  IncludeOptions: array of String;

procedure ParseFile(const AFileName: String);
var
  Engine: TCountingEngine;
  Module: TPasModule;
begin
  Engine := TCountingEngine.Create;
  Module := nil;
  try
    try
      Module := ParseSource(Engine, Concat(IncludeOptions, ['-dCPUX86_64', '-dx86_64',
        AFileName]), 'linux', 'x86_64', []);
      Inc(Parsed);
    except
      on E: Exception do
      begin
        Inc(Failed);
        if GetEnvironmentVariable('PASPARSE_ERRORS') <> '' then
          WriteLn(AFileName, ': ', E.Message);
      end;
    end;
  finally
    if Module <> nil then
      Module.Release{$IFDEF CheckPasTreeRefCount}('PasParse'){$ENDIF};
    Engine.Free;
  end;
end;

procedure ParseDirectory(const ADir: String);
var
  Info: TSearchRec;
  Names: TStringList;
  I: Integer;
  Ext: String;
begin
  Names := TStringList.Create;
  try
    if FindFirst(IncludeTrailingPathDelimiter(ADir) + '*', faAnyFile, Info) = 0 then
    begin
      repeat
        Ext := LowerCase(ExtractFileExt(Info.Name));
        if ((Info.Attr and faDirectory) = 0) and ((Ext = '.pas') or (Ext = '.pp')) then
          Names.Add(Info.Name);
      until FindNext(Info) <> 0;
      FindClose(Info);
    end;
    Names.Sort;
    for I := 0 to Names.Count - 1 do
      ParseFile(IncludeTrailingPathDelimiter(ADir) + Names[I]);
  finally
    Names.Free;
  end;
end;

var
  Rounds, R, I, First: Integer;
begin
  First := 1;
  if (ParamCount >= 1) and TryStrToInt(ParamStr(1), Rounds) then
    First := 2
  else
    Rounds := 1;
  { Include files are looked for in every directory named. }
  SetLength(IncludeOptions, ParamCount - First + 1);
  for I := First to ParamCount do
    IncludeOptions[I - First] := '-Fi' + ParamStr(I);
  for R := 1 to Rounds do
    for I := First to ParamCount do
      ParseDirectory(ParamStr(I));
  WriteLn('parsed=', Parsed, ' failed=', Failed, ' elements=', Elements);
end.
