/*
 * Shows the windows of a loaded run one after another and saves a picture of each as a PNG file.
 * WriteViewerScreenshots drives the real ViewerWindow, so it changes the current page, the flame
 * graph's zoom and the search text as it goes. Windows are grabbed through Save after they are
 * shown, while the printed pages are painted straight onto images of A4 size. Parts that depend on
 * the run's data are passed over when the data is absent, and the returned list holds just the
 * files that were saved.
 */
#include "viewer/ui/screenshots.h"

#include "viewer/call_graph.h"
#include "viewer/page_texts.h"
#include "viewer/ui/call_graph_window.h"
#include "viewer/ui/critical_path_window.h"
#include "viewer/ui/flame_graph_window.h"
#include "viewer/ui/history_popup.h"
#include "viewer/ui/report_printer.h"
#include "viewer/ui/result_grid_view.h"
#include "viewer/ui/tree_window.h"
#include "viewer/ui/viewer_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QPainter>
#include <QTabWidget>
#include <QTreeWidget>

namespace viewer::ui {

namespace {

// False when the file could not be written; the callers then leave its name out of the list.
bool Save(QWidget* w, const QString& path)
{
    // Pending show, layout and paint events are handled first, so that the grab does not catch a
    // half-built window.
    QApplication::processEvents();
    return w->grab().save(path);
}

// The method with the most callers and callees: the richest call graph of the run.
int RichestRecord(const ViewerSession& m)
{
    // Stays 0 when the run has no methods; records count from 1, so the caller can test for it.
    int best = 0;
    int bestScore = -1;
    for (int i = 1; i <= m.Run.MethodCount; ++i) {
        // Each side counts up to 15, and having both adds 100. With 20 callers and 3 callees the
        // score is 15 + 3 + 100 = 118; with no callers and 40 callees it is 15, so a method with
        // both sides wins over one with a single side.
        const MethodRecord& r = m.Run.Rec(i);
        // Callers and callees both: the graph shows all its parts.
        const int score = std::min(r.CallerCount, 15) + std::min(r.CalleeCount, 15) +
                          (r.CallerCount > 0 && r.CalleeCount > 0 ? 100 : 0);
        // Strictly greater: among equal scores the lowest record number stays.
        if (score > bestScore) {
            best = i;
            bestScore = score;
        }
    }
    return best;
}

} // namespace

QString LanguagePrefix(bool german) { return german ? QStringLiteral("de-") : QString(); }

// The order matters: each window is filled and shown before its picture and hidden after it. A
// failed save does not stop the others.
QStringList WriteViewerScreenshots(ViewerWindow& window, const QString& dir, const QString& prefix)
{
    QStringList written;
    QDir().mkpath(dir);
    // Used for saving and again for the list, so both get the same path: dir "shots", prefix "de-"
    // and name "browser" give "shots/de-browser.png".
    auto out = [&](const QString& name) { return QDir(dir).filePath(prefix + name + QStringLiteral(".png")); };
    window.show();
    window.DetailsBox()->setChecked(true);
    // Indexed by page number, so the order must follow the page constants; a page added without a
    // name here would leave a null entry.
    static const char* const kNames[kPageCount] = {"details",     "max-rt-t",    "max-rt-g",    "max-calls-t",
                                                   "max-calls-g", "max-child-t", "max-child-g", "rt-classes",
                                                   "rt-units",    "start-points"};
    for (int page = 0; page < kPageCount; ++page) {
        window.Pages()->setCurrentIndex(page);
        if (Save(&window, out(QStringLiteral("viewer-%1").arg(QLatin1String(kNames[page])))))
            written << out(QStringLiteral("viewer-%1").arg(QLatin1String(kNames[page])));
    }
    // The loop ends on the last page; the windows below are pictured with Details current.
    window.Pages()->setCurrentIndex(kPageDetails);
    ViewerSession& m = window.Model();
    const int record = RichestRecord(m);
    if (record > 0 && m.Run.CallGraphPresent) {
        CallGraphWindow* cg = window.CallGraph();
        const MethodRecord& r = m.Run.Rec(record);
        cg->ShowMethod(r.Unit, r.Class, r.Method);
        if (Save(cg, out(QStringLiteral("call-graph"))))
            written << out(QStringLiteral("call-graph"));
        // The critical path of the most expensive start: the method with the largest time incl. child.
        int top = 1;
        // Starts from record 1, which exists because record > 0 here; a tie keeps the lower
        // number.
        for (int i = 2; i <= m.Run.MethodCount; ++i)
            if (m.Run.Rec(i).Child.Sum > m.Run.Rec(top).Child.Sum)
                top = i;
        cg->CriticalPath()->ShowFor(top, 0, 0);
        // The window can still be hidden after ShowFor, and then there is no picture of it.
        if (cg->CriticalPath()->isVisible() && Save(cg->CriticalPath(), out(QStringLiteral("critical-path"))))
            written << out(QStringLiteral("critical-path"));
        cg->hide();
    }
    if (window.FlameButton()->isEnabled()) {
        // The whole run, then the widest path zoomed into, with its busiest callee's name searched.
        window.ShowFlameGraph();
        FlameGraphWindow* flame = window.FlameWindow();
        if (flame->isVisible()) {
            if (Save(flame, out(QStringLiteral("flame-graph"))))
                written << out(QStringLiteral("flame-graph"));
            const FlameGraph& g = flame->Flame();
            // 0 means no frame chosen yet; the first frame in row 1 replaces it, later ones only
            // with a larger extent.
            uint32_t top = 0;
            for (const FlameFrame& f : flame->Graph()->Frames())
                if (f.Row == 1 && (top == 0 || g.Extent(f.Node) > g.Extent(top)))
                    top = f.Node;
            flame->ZoomTo(top);
            const FlameFrame* busiest = nullptr;
            // The frames are read again after ZoomTo, and the widest one in row 2 supplies the
            // search text.
            for (const FlameFrame& f : flame->Graph()->Frames())
                if (f.Row == 2 && (!busiest || f.Width > busiest->Width))
                    busiest = &f;
            // Without such a frame, or without name parts for it, the search stays as it was and
            // the picture is saved all the same.
            if (const RoutineNames::Parts* p = busiest ? g.Parts(busiest->Node) : nullptr)
                flame->SearchEdit()->setText(QString::fromStdString(p->Method));
            if (Save(flame, out(QStringLiteral("flame-graph-search"))))
                written << out(QStringLiteral("flame-graph-search"));
            // Printed: an A4 landscape page at 110 dots per inch, as the printed report's pictures.
            const int dpi = 110;
            // 297 mm / 25.4 * 110 gives 1286 pixels, 210 mm gives 909.
            QImage page(int(297 / 25.4 * dpi), int(210 / 25.4 * dpi), QImage::Format_RGB32);
            page.fill(Qt::white);
            {
                // The block ends the painter before the image is saved. The margin is half an
                // inch, 55 pixels, which leaves 1176 by 799 for the graph.
                QPainter p(&page);
                const int margin = dpi / 2;
                flame->PaintPage(p, page.rect().adjusted(margin, margin, -margin, -margin));
            }
            if (page.save(out(QStringLiteral("report-flame-graph"))))
                written << out(QStringLiteral("report-flame-graph"));
            flame->hide();
        }
    }
    window.ShowBrowser();
    TreeWindow* browser = window.Browser();
    if (browser->Tree()->topLevelItemCount() > 0) {
        // Expanding emits itemExpanded, and TreeWindow::Expand creates the unit's children during
        // this call. The child count is therefore tested afterwards; before it, the unit has none.
        browser->Tree()->expandItem(browser->Tree()->topLevelItem(0));
        if (browser->Tree()->topLevelItem(0)->childCount() > 0)
            browser->Tree()->expandItem(browser->Tree()->topLevelItem(0)->child(0));
    }
    if (Save(browser, out(QStringLiteral("browser"))))
        written << out(QStringLiteral("browser"));
    // Hiding stores the window's bounds and clears its tree, so it has to follow the picture.
    browser->hide();
    if (m.Run.NotCalledAvailable) {
        window.ShowNeverCalled();
        TreeWindow* never = window.NeverCalled();
        if (never->Tree()->topLevelItemCount() > 0)
            never->Tree()->expandItem(never->Tree()->topLevelItem(0));
        if (Save(never, out(QStringLiteral("never-called"))))
            written << out(QStringLiteral("never-called"));
        never->hide();
    }
    if (m.Run.HistoryLoaded) {
        window.History()->ShowFor(m, *window.Grid(kPageDetails), 1);
        if (Save(window.History(), out(QStringLiteral("history-popup"))))
            written << out(QStringLiteral("history-popup"));
        window.History()->hide();
    }
    // A printed page: the Details report on an A4 landscape page, rendered as a picture.
    for (int page : {int(kPageDetails), int(kPageMaxRTG)}) {
        const int dpi = 110;
        QImage image(int(297 / 25.4 * dpi), int(210 / 25.4 * dpi), QImage::Format_RGB32);
        image.fill(Qt::white);
        // Dots per metre, 110 / 0.0254 = 4330. Set before the painter starts, since fonts sized in
        // points are scaled by the image's resolution.
        image.setDotsPerMeterX(int(dpi / 0.0254));
        image.setDotsPerMeterY(int(dpi / 0.0254));
        QPainter p(&image);
        ReportOptions o;
        o.FullColour = true;
        // The short-table setting comes from the page's own information, so each report gets the
        // layout that belongs to it.
        o.ShortTable = PageInfoOf(page).ShortTable;
        o.LastPage = 1;
        PaintReportPage(p, image, m, page, o);
        // Ends the drawing before the image is written.
        p.end();
        const QString name =
            out(page == kPageDetails ? QStringLiteral("report-details") : QStringLiteral("report-max-rt-g"));
        if (image.save(name))
            written << name;
    }
    return written;
}

} // namespace viewer::ui
