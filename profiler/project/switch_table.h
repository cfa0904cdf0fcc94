// The compiler switches the profiler evaluates: long directive name, .dproj option name (after
// "DCC_"), IDE default and switch letter. The instrumenter matches the directive names in long-form
// switch directives; the option-file reader uses the rest.
#pragma once

#include <array>

namespace project {

struct CompilerSwitch {
    const char* directive; // "ALIGN", as written in {$ALIGN ON}
    const char* dprojName; // "ALIGNMENT" for <DCC_Alignment>; nullptr when a .dproj has none
    int defaultValue;      // 0 off, 1 on
    char letter;           // 'A'..'Y'
};

// Rows 1..20 are SwitchTable[0..19].
extern const std::array<CompilerSwitch, 20> SwitchTable;

// The row for a switch letter (upper case), or nullptr when the letter has no row.
const CompilerSwitch* FindSwitchByLetter(char letter);

// The row for a long directive name (case-insensitive), or nullptr.
const CompilerSwitch* FindSwitchByDirective(const char* name);

} // namespace project
