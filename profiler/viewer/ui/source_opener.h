// Opening a method's source at its line: the windows hand the .tx3 request to the editor link.
#pragma once

#include "viewer/source_location.h"

#include <functional>

namespace viewer::ui {

// Tests replace it; the windows use OpenInEditor.
using SourceOpener = std::function<void(const SourceLocation&)>;

// The editor link for a found location; nothing visible happens otherwise.
void OpenInEditor(const SourceLocation& location);

} // namespace viewer::ui
