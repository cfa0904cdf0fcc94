// One viewer's state, as the windows and the command line hold it: the options of the load, the
// run loaded with them, the tables shown for it and the status texts.
#pragma once

#include "viewer/loaded_run.h"
#include "viewer/result_grids.h"
#include "viewer/status_texts.h"
#include "viewer/value_format.h"
#include "viewer/view_options.h"

namespace viewer {

struct ViewerSession {
    ViewOptions Options;
    LoadedRun Run;
    ResultGrids Tables;
    StatusTexts Texts;

    ValueFormat Format() const { return FormatOf(Run, Options); }
    // The display order back to the records' own order, over every record of the table.
    void ResetDisplayOrder() { Tables.ResetDisplayOrder(Run.TableSize()); }
};

} // namespace viewer
