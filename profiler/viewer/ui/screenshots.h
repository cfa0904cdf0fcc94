// Pictures of the viewer's windows for the README and for review: every page, the call graph
// and critical path, the trees, the history pop-up and a printed report page, as PNG files.
#pragma once

#include <QString>
#include <QStringList>

namespace viewer::ui {

class ViewerWindow;

// The start of a picture's file name in a language: "de-" in German, so that the pictures of both
// languages can share a directory; "" otherwise.
QString LanguagePrefix(bool german);

// Writes the PNG files into dir (prefix before each name, e.g. "de-"); returns the files
// written. The window must hold a loaded run.
QStringList WriteViewerScreenshots(ViewerWindow& window, const QString& dir, const QString& prefix);

} // namespace viewer::ui
