/*
 * Keeps a widget's text colour readable on its background through changes of the application's
 * palette. Both setters go through Keep, which attaches a ReadableTextKeeper to the widget or
 * updates the one already there. The keeper is an event filter that reworks the widget's palette
 * at once and again on each application palette change, using ReadableColour for the contrast.
 */
#include "viewer/ui/readable_text.h"

#include "common/readable_colour.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

namespace viewer::ui {

namespace {

common::Rgb RgbOf(const QColor& c) { return {uint8_t(c.red()), uint8_t(c.green()), uint8_t(c.blue())}; }

// Sets the colours again from the application's palette whenever that palette changes.
class ReadableTextKeeper : public QObject {
public:
    static constexpr const char* kName = "tgReadableText";
    ReadableTextKeeper(QWidget* widget, const QColor& wanted, bool onBase)
        : QObject(widget), widget_(widget), wanted_(wanted), onBase_(onBase)
    {
        setObjectName(QLatin1String(kName));
        widget->installEventFilter(this);
        Apply();
    }
    void SetWanted(const QColor& wanted)
    {
        wanted_ = wanted;
        Apply();
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Only the application's change counts: Apply() itself calls setPalette, which sends the
        // widget a PaletteChange, and reacting to that would loop.
        if (watched == widget_ && event->type() == QEvent::ApplicationPaletteChange)
            Apply();
        // The widget still has to handle the event itself.
        return false;
    }

private:
    void Apply()
    {
        // The backgrounds come from the parent (what the widget stands on), or the application.
        const QPalette base = widget_->parentWidget() ? widget_->parentWidget()->palette() : QApplication::palette();
        QPalette pal = widget_->palette();
        // The disabled group is left as it is, so a disabled widget keeps its own text colour.
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
            if (onBase_) {
                // An invalid colour is looked up anew on each call, so the text follows the theme.
                // It is read from `base` because the widget's own palette holds an adjusted colour
                // after the first call.
                const QColor text = wanted_.isValid() ? wanted_ : base.color(group, QPalette::Text);
                pal.setColor(group, QPalette::Text, ReadableColour(text, base.color(group, QPalette::Base)));
                continue;
            }
            const QColor text = wanted_.isValid() ? wanted_ : base.color(group, QPalette::WindowText);
            const QColor button = wanted_.isValid() ? wanted_ : base.color(group, QPalette::ButtonText);
            pal.setColor(group, QPalette::WindowText, ReadableColour(text, base.color(group, QPalette::Window)));
            pal.setColor(group, QPalette::ButtonText, ReadableColour(button, base.color(group, QPalette::Button)));
        }
        widget_->setPalette(pal);
    }

    QWidget* widget_;
    QColor wanted_;
    bool onBase_;
};

void Keep(QWidget* widget, const QColor& wanted, bool onBase)
{
    // The class has no meta-object of its own: found by its name.
    if (auto* keeper = widget->findChild<QObject*>(QLatin1String(ReadableTextKeeper::kName), Qt::FindDirectChildrenOnly)) {
        static_cast<ReadableTextKeeper*>(keeper)->SetWanted(wanted);
        return;
    }
    // Owned by the widget as its child, so it ends with it and needs no delete.
    new ReadableTextKeeper(widget, wanted, onBase);
}

} // namespace

QColor ReadableColour(const QColor& wanted, const QColor& background)
{
    const common::Rgb c = common::ReadableOn(RgbOf(wanted), RgbOf(background));
    return QColor(c.R, c.G, c.B);
}

void SetReadableTextColour(QWidget* widget, const QColor& wanted) { Keep(widget, wanted, false); }

void SetReadableBaseTextColour(QWidget* widget, const QColor& wanted) { Keep(widget, wanted, true); }

} // namespace viewer::ui
