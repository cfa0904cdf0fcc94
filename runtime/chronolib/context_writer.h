// The calling-context file ".cct" (formats/context_file.h): one run appended per result write,
// beside the ".txt".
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
