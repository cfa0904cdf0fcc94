// The Delphi IDE versions the profiler knows: list text, registry group and version, version
// symbol and the IDE's environment-variable key. The stored form of an IDE number (registry
// VERSION, the "/D" parameter) is the number + 2.
#pragma once

#include <array>
#include <string>

#include "project/project_options.h"

namespace project {

struct IdeInfo {
    int number;                // 1..21 (6 is unused)
    const char* listText;      // "Delphi 2010"
    int group;                 // 0 Borland\Delphi (HKLM), 1 Borland\BDS, 2 CodeGear\BDS, 3 Embarcadero\BDS (HKCU)
    const char* version;       // registry version, "7.0"
    const char* versionSymbol; // "VER210"
    const char* envKey;        // under HKEY_CURRENT_USER, or nullptr
};

extern const std::array<IdeInfo, 20> IdeTable;

// The version symbol used before an IDE is selected.
constexpr const char* kNoIdeVersionSymbol = "VER130";

// The row of an IDE number, or nullptr (6 and numbers outside 1..21).
const IdeInfo* FindIde(int ideNumber);

// The registry key of an IDE ("Software\Borland\Delphi\5.0") and whether it lives under
// HKEY_LOCAL_MACHINE (group 0) rather than HKEY_CURRENT_USER.
std::string IdeRegistryKey(int group, const std::string& version);
bool IdeKeyIsMachineWide(int group);

// Option file kind and IDE directory macro by IDE number.
OptionFileKind OptionFileKindFor(int ideNumber);
const char* OptionFileExtension(OptionFileKind kind); // ".dof", ".bdsproj", ".dproj"
const char* IdeMacroFor(int ideNumber);               // "$(DELPHI)" or "$(BDS)"

// What the main window offers for an IDE number.
bool PackagesAvailable(int ideNumber);        // from Delphi 2005 (7)
bool BuildConfigurationChoice(int ideNumber); // Debug / Release / User from Delphi 2009 (10)
bool PlatformChoice(int ideNumber);           // 32 / 64 from Delphi XE2 (13)
// The class library's second entry: "CLX" for 4 and 5, "FMX" from 13, else "- - -" (disabled).
const char* SecondClassLibrary(int ideNumber);

// The tail of DefinedSymbols: platform part then version part, e.g.
// "CPUX86 CPU386 WIN32 MSWINDOWS VER230 UNICODE ConditionalExpressions ".
std::string PlatformVersionSymbols(int ideNumber, TargetPlatform platform);

} // namespace project
