#include "shell/ui/result_viewer.h"

#include "platform/named_mutex.h"
#include "common/language.h"
#include "common/settings.h"
#include "shell/ui/message_box.h"
#include "shell/ui/texts.h"
#include "viewer/load_failure.h"
#include "viewer/ui/screen_fit.h"
#include "viewer/ui/viewer_window.h"
#include "viewer/value_format.h"
#include "viewer/viewer_session.h"

#include <QApplication>
#include <QObject>
#include <QWidget>

#include <exception>
#include <memory>

namespace ui {
namespace {

// The viewer session and its window; a child object of the main window, so both end with it.
class ViewerHolder : public QObject {
public:
    explicit ViewerHolder(QWidget* owner) : QObject(owner)
    {
        setObjectName(QStringLiteral("ViewerHolder"));
        window = std::make_unique<viewer::ui::ViewerWindow>(session);
        window->SetMessageSink([](const std::string& text) {
            ShowMessageBox(QApplication::activeWindow(), Q(text).replace(QLatin1Char('\r'), QLatin1Char('\n')), 1, 0);
        });
    }
    ~ViewerHolder() override { window.reset(); }

    viewer::ViewerSession session;
    std::unique_ptr<viewer::ui::ViewerWindow> window;
    // Set at the first showing and not cleared when the viewer is hidden, so its placement can
    // still be stored afterwards.
    bool shown = false;
};

ViewerHolder* HolderOf(QWidget* owner)
{
    // By name: the class has no meta-object of its own for findChild to tell it apart by.
    return dynamic_cast<ViewerHolder*>(
        owner->findChild<QObject*>(QStringLiteral("ViewerHolder"), Qt::FindDirectChildrenOnly));
}

void Place(QWidget& window)
{
    // As the user left it, on the screen there is now: the title bar stays in reach.
    const QRect now = window.geometry();
    viewer::ui::PlaceOnScreen(&window,
                              QRect(common::ReadRegInt("VIEWLEFT", now.x()), common::ReadRegInt("VIEWTOP", now.y()),
                                    common::ReadRegInt("VIEWWIDTH", 814), common::ReadRegInt("VIEWHEIGHT", 523)));
}

std::string ExceptionText(const viewer::ViewerSession& m)
{
    // The result files to send in, as the user finds them beside the testee.
    const std::string& txt = m.Options.ResultFileName;
    const std::string stem = txt.empty() ? txt : txt.substr(0, txt.size() - 1);
    return "Please, send the files:\n" + txt + ",\n" + stem + "2 and\n" + stem + "3\n" +
           "to the Tempograf maintainers\nfor analysis.";
}

} // namespace

std::string ViewResults(QWidget* owner, const shell::ViewRequest& r)
{
    // The testee may still be writing its result files; it holds this mutex meanwhile.
    platform::NamedMutex interlock;
    if (!interlock.Acquire("StopTempograf", 3000)) {
        ShowMessageBox(owner, Tr("MsgBox24", "Testee still storing results,\ntry later !"), 1, 0);
        return {};
    }
    ViewerHolder* holder = HolderOf(owner);
    if (!holder)
        holder = new ViewerHolder(owner);
    viewer::ViewerSession& m = holder->session;
    viewer::ui::ViewerWindow& w = *holder->window;
    m.Options.SetFileNames(r.resultFile);
    m.Options.HistoryFileName = r.historyFile;
    m.Options.CompareHistory = !r.historyFile.empty() && r.compareHistory;
    m.Options.TimeUnitMode = uint8_t(r.timeUnitMode);
    m.Options.German = viewer::IsGermanNumberFormat(common::GetLanguage());
    w.ApplyTexts();
    Place(w);
    w.show();
    w.raise();
    holder->shown = true;
    QApplication::processEvents();

    viewer::ui::ViewStart start;
    start.CyclesMode = r.cyclesMode;
    start.OtherIndex = r.otherIndex;
    start.LocalIndex = r.localIndex;
    start.EmulatedMHz = r.emulatedMHz;
    start.ExcludeBelowUs = r.excludeBelowUs;
    int32_t result = 0;
    try {
        result = w.StartViewing(start);
    } catch (const std::exception&) {
        ShowMessageBox(owner, Q(ExceptionText(m)), 1, 2);
        w.hide();
        return {};
    }
    interlock.Release();
    if (result >= 0)
        return {};
    w.hide();
    return viewer::LoadFailureMessage(result, m.Options.ResultFileName);
}

void RelabelViewer(QWidget* owner)
{
    if (ViewerHolder* holder = HolderOf(owner))
        holder->window->ApplyTexts();
}

viewer::ui::ViewerWindow* OpenedViewer(QWidget* owner)
{
    ViewerHolder* holder = HolderOf(owner);
    return holder ? holder->window.get() : nullptr;
}

bool ViewerPlacement(QWidget* owner, int& left, int& top, int& width, int& height)
{
    ViewerHolder* holder = HolderOf(owner);
    if (!holder || !holder->shown)
        return false;
    const QRect g = holder->window->geometry();
    left = g.x();
    top = g.y();
    width = g.width();
    height = g.height();
    return true;
}

} // namespace ui
