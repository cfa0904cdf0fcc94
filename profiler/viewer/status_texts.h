// What the viewer tells the user about a load: the status panel and status line, the run number
// field, the Details page's label, the message boxes a load raised, and which warnings were shown
// already (each once per "Load and View").
#pragma once

#include <string>
#include <vector>

namespace viewer {

struct StatusTexts {
    StatusTexts();

    std::string StatusLine;
    std::string Status; // the status panel's current text
    std::string RunEditText;
    std::string DetailsLabel; // the Details page's explanation label
    bool DetailsLabelWarning = false;
    std::vector<std::string> Messages; // message boxes a load raised, in order

    bool ThreadsWarned = false;
    bool StampWarned = false;
    bool HistoryMismatchWarned = false; // the history file is another program's
    bool StampWarningDue = false;       // the time-stamp notice window should be shown

    // The Details label's usual text (a time-stamp mismatch replaces it).
    void ResetDetailsLabel();
};

} // namespace viewer
