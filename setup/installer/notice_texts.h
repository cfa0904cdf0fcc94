// The texts of setup's small forms (failure notes, completion, first steps), by language key.
#pragma once

#include <string>
#include <vector>

#include "installer/setup_run.h"

namespace setup {

struct FormText {
    std::string caption;
    std::vector<std::string> lines;
};

FormText NoticeForm(Notice notice);
// Shown while a profiler or Lazarus runs, before setup writes anything.
FormText StartNoteForm();
FormText CompletionForm(bool errors);
FormText FirstStepsForm();

} // namespace setup
