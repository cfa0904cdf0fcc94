// The viewer's windows for "profiler screenshots --result": the viewer at its default size over
// the result file's first run, compared with a history of itself so that the comparison marks,
// the change sorts and the history pop-up are in the pictures.
#include "shell/ui/screenshots.h"

#include "common/settings.h"
#include "viewer/history.h"
#include "viewer/run_navigation.h"
#include "viewer/value_format.h"
#include "viewer/ui/screenshots.h"
#include "viewer/ui/viewer_window.h"

#include <QDir>
#include <QTemporaryDir>

#include <cstdio>

namespace ui {

void ViewerScreenshots(Screenshots& shots)
{
    if (shots.Result().empty())
        return;
    viewer::ViewerSession m;
    m.Options.SetFileNames(shots.Result());
    m.Options.German = viewer::IsGermanNumberFormat(shots.Language());
    QTemporaryDir scratch;
    {
        // The history to compare with: this run itself, saved into a scratch file.
        viewer::ViewerSession first;
        first.Options.SetFileNames(shots.Result());
        viewer::RunButtons buttons;
        const std::string history = scratch.path().toStdString() + "/run.hst";
        if (viewer::StartViewing(first, false, 0, 0, 0, 0, buttons) >= 0 && viewer::SaveHistory(first.Run, history) == 0) {
            m.Options.HistoryFileName = history;
            m.Options.CompareHistory = true;
        }
    }
    viewer::ui::ViewerWindow window(m);
    window.QuietMessages = true;
    // The size "Load and View" gives the viewer when nothing is stored.
    window.resize(common::ReadRegInt("VIEWWIDTH", 814), common::ReadRegInt("VIEWHEIGHT", 523));
    window.show();
    if (window.StartViewing(viewer::ui::ViewStart()) < 0) {
        for (const std::string& text : window.ShownMessages)
            std::fprintf(stderr, "profiler screenshots: %s\n", text.c_str());
        shots.Add(QString());
        return;
    }
    for (const QString& file : viewer::ui::WriteViewerScreenshots(window, shots.Dir(), shots.Prefix()))
        shots.Add(file);
    window.hide();
}

} // namespace ui
