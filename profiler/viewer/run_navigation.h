// Starting a load and stepping between the runs of one result set.
#pragma once

#include "viewer/viewer_model.h"

#include <cstdint>

namespace viewer {

struct RunButtons {
    bool Previous = false;
    bool Next = false;
};

// One "Load and View": emulation inputs, threshold and units are taken; loads the first run.
int32_t StartViewing(ViewerModel& m, bool cyclesMode, double otherIndex, double localIndex, double emulatedMHz,
                     double excludeBelowUs, RunButtons& buttons);
// The previous / next run, and a typed run number; a successful load re-applies the Details sort
// (codes 2..15). A failed load leaves the buttons alone.
int32_t DoPrevious(ViewerModel& m, RunButtons& buttons);
int32_t DoNext(ViewerModel& m, RunButtons& buttons);
int32_t RunNr(ViewerModel& m, int32_t typed, RunButtons& buttons);

} // namespace viewer
