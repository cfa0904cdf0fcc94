/*
 * Passes a found location's request to the editor link, ignoring others.
 */
#include "viewer/ui/source_opener.h"

#include "common/editor_link.h"

namespace viewer::ui {

void OpenInEditor(const SourceLocation& location)
{
    if (location.Found)
        common::OpenSource(location.Request, false);
}

} // namespace viewer::ui
