/*
 * Passes a found source location to the editor link and drops others.
 */
#include "viewer/ui/source_opener.h"

#include "shell/editor_link.h"

namespace viewer::ui {

void OpenInEditor(const SourceLocation& location)
{
    if (location.Found)
        shell::OpenSource(location.Request, false);
}

} // namespace viewer::ui
