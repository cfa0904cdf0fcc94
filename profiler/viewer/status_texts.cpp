/*
 * Sets the Details label to its usual text and clears its warning flag, at construction and on
 * each reset.
 */
#include "viewer/status_texts.h"

#include "viewer/viewer_texts.h"

namespace viewer {

StatusTexts::StatusTexts() { ResetDetailsLabel(); }

void StatusTexts::ResetDetailsLabel()
{
    DetailsLabel =
        ViewText("LabDetails", "This page shows runtime and calls of all methods, without and with ( * ) child times");
    DetailsLabelWarning = false;
}

} // namespace viewer
