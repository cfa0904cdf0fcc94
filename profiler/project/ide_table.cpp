/*
 * Holds the table of known Delphi versions and derives what differs between them: registry key,
 * option file kind, directory macro, offered choices and predefined symbols. The functions that
 * compare an IDE number with a threshold do not check that the table has it. They rely on numbers
 * rising with the releases, so a new version needs a higher number, and the array size must grow
 * with it.
 */
#include "project/ide_table.h"

namespace project {

// BuildIdeList lists the IDEs in this order and falls back to the first row. The registry version
// identifies a row only together with the group: "7.0" is Delphi 7.0 in group 0 and Delphi 2010 in
// group 2. The version symbol is not unique either, as VER180 stands in two rows.
const std::array<IdeInfo, 20> IdeTable = {{
    {1, "Delphi 3.0", 0, "3.0", "VER100", nullptr},
    {2, "Delphi 4.0", 0, "4.0", "VER120", nullptr},
    {3, "Delphi 5.0", 0, "5.0", "VER130", nullptr},
    {4, "Delphi 6.0", 0, "6.0", "VER140", nullptr},
    {5, "Delphi 7.0", 0, "7.0", "VER150", "Software\\Borland\\Delphi\\7.0\\Environment Variables"},
    {7, "Delphi 2005", 1, "3.0", "VER170", "Software\\Borland\\BDS\\3.0\\Environment Variables"},
    {8, "Delphi 2006", 1, "4.0", "VER180", "Software\\Borland\\BDS\\4.0\\Environment Variables"},
    {9, "Delphi 2007", 1, "5.0", "VER180", "Software\\Borland\\BDS\\5.0\\Environment Variables"},
    {10, "Delphi 2009", 2, "6.0", "VER200", "Software\\CodeGear\\BDS\\6.0\\Environment Variables"},
    {11, "Delphi 2010", 2, "7.0", "VER210", "Software\\CodeGear\\BDS\\7.0\\Environment Variables"},
    {12, "Delphi XE", 3, "8.0", "VER220", "Software\\Embarcadero\\BDS\\8.0\\Environment Variables"},
    {13, "Delphi XE2", 3, "9.0", "VER230", "Software\\Embarcadero\\BDS\\9.0\\Environment Variables"},
    {14, "Delphi XE3", 3, "10.0", "VER240", "Software\\Embarcadero\\BDS\\10.0\\Environment Variables"},
    {15, "Delphi XE4", 3, "11.0", "VER250", "Software\\Embarcadero\\BDS\\11.0\\Environment Variables"},
    {16, "Delphi XE5", 3, "12.0", "VER260", "Software\\Embarcadero\\BDS\\12.0\\Environment Variables"},
    {17, "Delphi XE6", 3, "14.0", "VER270", "Software\\Embarcadero\\BDS\\14.0\\Environment Variables"},
    {18, "Delphi XE7", 3, "15.0", "VER280", "Software\\Embarcadero\\BDS\\15.0\\Environment Variables"},
    {19, "Delphi XE8", 3, "16.0", "VER290", "Software\\Embarcadero\\BDS\\16.0\\Environment Variables"},
    {20, "Delphi 10", 3, "17.0", "VER300", "Software\\Embarcadero\\BDS\\17.0\\Environment Variables"},
    {21, "Delphi 10.1", 3, "18.0", "VER310", "Software\\Embarcadero\\BDS\\18.0\\Environment Variables"},
}};

// The pointer refers to the static table, so the caller must not free it.
const IdeInfo* FindIde(int ideNumber)
{
    for (const IdeInfo& ide : IdeTable) {
        if (ide.number == ideNumber)
            return &ide;
    }
    return nullptr;
}

std::string IdeRegistryKey(int group, const std::string& version)
{
    switch (group) {
    case 0: return "Software\\Borland\\Delphi\\" + version;
    case 1: return "Software\\Borland\\BDS\\" + version;
    case 2: return "Software\\CodeGear\\BDS\\" + version;
    // Taken for group 3 and for any group without a case of its own.
    default: return "Software\\Embarcadero\\BDS\\" + version;
    }
}

bool IdeKeyIsMachineWide(int group) { return group == 0; }

OptionFileKind OptionFileKindFor(int ideNumber)
{
    // Number 8, Delphi 2006, is the last with .bdsproj; 9, Delphi 2007, starts .dproj. Numbers
    // outside the table get a kind too: 0 gives Dof.
    if (ideNumber <= 5)
        return OptionFileKind::Dof;
    if (ideNumber <= 8)
        return OptionFileKind::Bdsproj;
    return OptionFileKind::Dproj;
}

const char* OptionFileExtension(OptionFileKind kind)
{
    switch (kind) {
    case OptionFileKind::Dof: return ".dof";
    case OptionFileKind::Bdsproj: return ".bdsproj";
    case OptionFileKind::Dproj: return ".dproj";
    case OptionFileKind::Lpi: return ".lpi";
    case OptionFileKind::None: return "";
    }
    return ".dof";
}

const char* IdeMacroFor(int ideNumber) { return ideNumber <= 5 ? "$(DELPHI)" : "$(BDS)"; }

bool PackagesAvailable(int ideNumber) { return ideNumber >= 7; }
bool BuildConfigurationChoice(int ideNumber) { return ideNumber >= 10; }
bool PlatformChoice(int ideNumber) { return ideNumber >= 13; }

const char* SecondClassLibrary(int ideNumber)
{
    if (ideNumber == 4 || ideNumber == 5)
        return "CLX";
    return ideNumber >= 13 ? "FMX" : "- - -";
}

std::string PlatformVersionSymbols(int ideNumber, TargetPlatform platform)
{
    std::string s;
    // Win64 takes effect from number 13 on; for an older IDE the request is ignored and the 32-bit
    // symbols are used.
    if (ideNumber >= 13 && platform == TargetPlatform::Win64) {
        s = "CPUX64 WIN64 ";
    } else {
        if (ideNumber >= 13)
            s = "CPUX86 ";
        s += "CPU386 WIN32 ";
    }
    // A number without a row, such as 6, uses VER130 but still gets the other symbols of its
    // range.
    const IdeInfo* ide = FindIde(ideNumber);
    const std::string symbol = ide ? ide->versionSymbol : kNoIdeVersionSymbol;
    // Each branch ends with a space, so further symbols can be appended directly. For Win32,
    // number 3 gives "CPU386 WIN32 VER130 " and number 5 gives "CPU386 WIN32 MSWINDOWS VER150
    // ConditionalExpressions ". UNICODE joins from 10, Delphi 2009.
    if (ideNumber <= 3)
        s += symbol + " ";
    else if (ideNumber <= 9)
        s += "MSWINDOWS " + symbol + " ConditionalExpressions ";
    else
        s += "MSWINDOWS " + symbol + " UNICODE ConditionalExpressions ";
    return s;
}

} // namespace project
