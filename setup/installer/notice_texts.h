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
FormText NoDelphiForm();
FormText CompletionForm(bool errors);
FormText FirstStepsForm();

} // namespace setup
