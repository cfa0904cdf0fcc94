// Removal of methods whose average own runtime lies below a threshold, after the unit, class and
// top tables were built; call-graph entries naming them then point at the "filtered" placeholder.
#pragma once

#include "viewer/viewer_session.h"

namespace viewer {

void RuntimeFilter(ViewerSession& m);

} // namespace viewer
