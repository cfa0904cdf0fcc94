// What each viewer page shows besides its grid: tab caption, explanation label and bar chart.
#pragma once

#include "viewer/viewer_session.h"

#include <string>

namespace viewer {

struct PageInfo {
    const char* TabKey;   // language key of the tab caption
    const char* Caption;  // English tab caption
    const char* LabelKey; // language key of the explanation label
    const char* Label;    // English explanation
    int ChartIndex;       // Chart of the page, -1 none
    bool ShortTable;      // printed with a bar column
    bool DetailsOnly;     // a "-T" page, shown only with "Details" checked
};

const PageInfo& PageInfoOf(int page);

// Tab caption and label in the current language.
std::string PageCaption(int page);
std::string PageLabel(int page);

} // namespace viewer
