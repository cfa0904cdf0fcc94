#include "viewer/ui/screen_fit.h"

#include "common/window_fit.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace viewer::ui {

namespace {

common::Box BoxOf(const QRect& r) { return {r.x(), r.y(), r.width(), r.height()}; }

common::FrameMargins FrameOf(const QWidget* window)
{
    const QRect outer = window->frameGeometry();
    const QRect inner = window->geometry();
    const common::FrameMargins m{inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                                 outer.bottom() - inner.bottom()};
    // Not shown yet, or a platform without decorations (offscreen): leave room for a title bar.
    if (m.Left == 0 && m.Top == 0 && m.Right == 0 && m.Bottom == 0)
        return common::kAssumedFrame;
    return m;
}

} // namespace

QRect FreeScreenArea(const QWidget* window)
{
    QScreen* screen = window->isVisible() ? window->screen() : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

QRect FittedOnScreen(const QWidget* window, const QRect& wanted, const QSize& minimum)
{
    const common::Box b = common::FitOnScreen(BoxOf(wanted), BoxOf(FreeScreenArea(window)), FrameOf(window),
                                              minimum.width(), minimum.height());
    return QRect(b.Left, b.Top, b.Width, b.Height);
}

void PlaceOnScreen(QWidget* window, const QRect& wanted)
{
    window->setGeometry(FittedOnScreen(window, wanted, window->minimumSize()));
}

void CentreOnScreen(QWidget* window, const QSize& size)
{
    const common::Box b =
        common::CentredOnScreen(size.width(), size.height(), BoxOf(FreeScreenArea(window)), FrameOf(window));
    window->setGeometry(b.Left, b.Top, b.Width, b.Height);
}

int TitleFitWidth(const QWidget* window)
{
    // Title bars set their text in the bold system font; a tool window has only a close button,
    // others also minimise and maximise (and a menu button on some desktops).
    QFont font = window->font();
    font.setBold(true);
    const int buttons = window->windowFlags().testFlag(Qt::Tool) ? 40 : 120;
    return QFontMetrics(font).horizontalAdvance(window->windowTitle()) + buttons + 16;
}

} // namespace viewer::ui
