// Starting a load and stepping between the runs of one result set.
#pragma once

#include "viewer/load_failure.h"
#include "viewer/viewer_session.h"

#include <cstdint>

namespace viewer {

struct RunButtons {
    bool Previous = false;
    bool Next = false;
};

// One "Load and View": emulation inputs, threshold and units are taken; loads the first run.
LoadCode StartViewing(ViewerSession& m, bool cyclesMode, double otherIndex, double localIndex, double emulatedMHz,
                      double excludeBelowUs, RunButtons& buttons);
// The previous / next run, and a typed run number; a successful load re-applies a column's Details
// sort. A failed load leaves the buttons alone.
LoadCode DoPrevious(ViewerSession& m, RunButtons& buttons);
LoadCode DoNext(ViewerSession& m, RunButtons& buttons);
LoadCode RunNr(ViewerSession& m, int32_t typed, RunButtons& buttons);

} // namespace viewer
