/*
 * Holds the fixed list of compiler switches and finds a row by letter or by long name. Both
 * lookups scan from the top and return a pointer into the constant table, so the caller must not
 * free it.
 */
#include "project/switch_table.h"

#include <strings.h>

namespace project {

// Rows without a .dproj option carry nullptr as the second field, so test it before use. A row
// added or removed must change the size 20 too: a spare row would hold a null directive, which the
// name lookup passes to strcasecmp.
const std::array<CompilerSwitch, 20> SwitchTable = {{
    {"ALIGN", "ALIGNMENT", 1, 'A'},
    {"ASSERTIONS", "ASSERTIONSATRUNTIME", 1, 'C'},
    {"BOOLEVAL", "FULLBOOLEANEVALUATIONS", 0, 'B'},
    {"DEBUGINFO", "DEBUGINFORMATION", 1, 'D'},
    {"EXTENDEDSYNTAX", "EXTENDEDSYNTAX", 1, 'X'},
    {"IMPORTEDDATA", nullptr, 0, 'G'},
    {"LONGSTRINGS", "LONGSTRINGS", 1, 'H'},
    {"IOCHECKS", "IOCHECKING", 1, 'I'},
    {"WRITEABLECONST", "WRITEABLECONSTANTS", 0, 'J'},
    {"LOCALSYMBOLS", "LOCALDEBUGSYMBOLS", 0, 'L'},
    {"TYPEINFO", nullptr, 0, 'M'},
    {"OPTIMIZATION", "OPTIMIZE", 1, 'O'},
    {"OPENSTRINGS", "OPENSTRINGSPARAMS", 1, 'P'},
    {"OVERFLOWCHECKS", "INTEGEROVERFLOWCHECK", 0, 'Q'},
    {"RANGECHECKS", "RANGECHECKING", 0, 'R'},
    {"REFERENCEINFO", "SYMBOLREFERENCEINFO", 0, 'Y'},
    {"SAFEDIVIDE", "PENTIUMSAFEDIVIDE", 0, 'U'},
    {"STACKFRAMES", "GENERATESTACKFRAMES", 0, 'W'},
    {"TYPEDADDRESS", "TYPEDATPARAMETER", 0, 'T'},
    {"VARSTRINGCHECKS", "STRICTVARSTRINGS", 1, 'V'},
}};

const CompilerSwitch* FindSwitchByLetter(char letter)
{
    for (const CompilerSwitch& row : SwitchTable) {
        if (row.letter == letter)
            return &row;
    }
    return nullptr;
}

const CompilerSwitch* FindSwitchByDirective(const char* name)
{
    if (!name)
        return nullptr;
    for (const CompilerSwitch& row : SwitchTable) {
        if (strcasecmp(row.directive, name) == 0)
            return &row;
    }
    return nullptr;
}

} // namespace project
