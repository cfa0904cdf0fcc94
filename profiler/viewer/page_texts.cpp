/*
 * Holds the fixed description of each viewer page in one table and looks up its caption and label
 * by language key. The page number is the index into that table, and the English texts in it are
 * handed to ViewText together with the key.
 */
#include "viewer/page_texts.h"

#include "viewer/viewer_texts.h"

namespace viewer {

namespace {

// The order of the rows is the page numbering, so moving a row renumbers pages. A row too many
// does not compile, but a missing one would leave null texts at the end. Rows with a chart also
// set ShortTable, and no row sets both flags.
const PageInfo kPages[kPageCount] = {
    {"TabSheet1", "Details", "LabDetails",
     "This page shows runtime and calls of all methods, without and with ( * ) child times", -1, false, false},
    {"TabSheet2", "Max RT-T", "LabMaxRTT",
     "This page shows the methods, that used the most runtime of all ( * = inclusive child times)", -1, false, true},
    {"TabSheet3", "Max RT-G", "LabMaxRTG", "This page shows the methods, that used the most runtime of all", kChartRT,
     true, false},
    {"TabSheet4", "Max Calls-T", "LabMaxCallT",
     "This page shows the methods, that were called most often ( *: vaiues include child times)", -1, false, true},
    {"TabSheet5", "Max Calls-G", "LabMaxCallG", "This page shows the methods, that were called most often.",
     kChartCalls, true, false},
    {"TabSheet6", "Max RT incl child-T", "LabMaxCHT",
     "This page shows the methods, that, inclusive their child procedures, used the most runtime of all", -1, false, true},
    {"TabSheet7", "Max RT incl child-G", "LabMaxCHG",
     "This page shows the methods, that, inclusive their child methods, used the most runtime of all", kChartChild,
     true, false},
    {"TabSheet8", "RT-Classes", "LabRTClasses", "This page shows the classes, that used the most runtime of all",
     kChartClasses, true, false},
    {"TabSheet9", "RT-Units", "LabRTUnits", "This page shows the units, that used the most runtime of all", kChartUnits,
     true, false},
    {"TabSheet10", "StartPoints", "LabStartPoints",
     "This page shows all methods which are starting points (they are not called by any other measured methods)", -1,
     false, false},
};

} // namespace

// The page must be from 0 to kPageCount - 1, as the index is not checked. The reference stays
// valid for the whole program.
const PageInfo& PageInfoOf(int page) { return kPages[page]; }

std::string PageCaption(int page) { return ViewText(kPages[page].TabKey, kPages[page].Caption); }

std::string PageLabel(int page) { return ViewText(kPages[page].LabelKey, kPages[page].Label); }

} // namespace viewer
