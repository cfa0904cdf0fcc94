// What one instrumentation, post-mortem or cleaning run asks of the file processor: the mode,
// the interface-unit names that the inserted texts carry, and the main-window options that
// change what is inserted.
#pragma once

#include "instrumenter/conditional_compilation.h"
#include "instrumenter/source_rewrite.h"

#include <string>

namespace instrumenter {

enum class RunMode { Profiling, Cleaning, PostMortem };

// How a file is treated: by its extension, except that the project's own program file is a
// program whatever its extension (.dpr, .lpr, .pas).
enum class FileKind { Program, Package, Unit };
FileKind FileKindOf(const std::string& path, bool isProjectFile);

struct InstrumentOptions {
    RunMode mode = RunMode::Profiling;
    std::string intf = "Chronint";      // qualifier of the inserted calls
    std::string intfUses = "Chronint";  // entry added to uses clauses
    std::string stampHex = "$00000000"; // run stamp as passed to ProfEnter
    bool trace = false;                 // post-mortem trace lines
    bool unitSections = true;           // initialization and finalization parts (post-mortem: always)
    bool localRoutines = true;
    bool assembler = false;
    bool permitOptimization = false;
    TimeKeeping timeKeeping = TimeKeeping::Off;
    // Symbols and switches each file starts with.
    std::string definedSymbols;
    ConditionalCompilation::SwitchStates switches{};
};

} // namespace instrumenter
