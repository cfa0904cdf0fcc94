// The calling-context file ".cct": one run appended per result write, beside the ".txt".
//   header line:  "#" run ";" node budget ";" nodes written ";" overflow
//   node line:    run ";" node ";" parent ";" routine ";" calls ";" net ";" gross
// Nodes are numbered from 1 in the run, every parent before its children; a thread slot's root
// has parent 0 and routine 65535, an "(other paths)" node routine 65534. Net and gross are
// cycles, as in the ".txt". Only nodes with figures in their subtree are written.
#pragma once

#include <cstdint>
#include <string>

namespace chrono {

// Appends the run; false after a message when the file could not be written.
bool AppendContextRun(const std::string& path, uint32_t run);

// The budget that the next start gives the pool (tests make it small).
void SetContextBudgetForTesting(uint32_t budget);
uint32_t ContextBudget();

} // namespace chrono
