/*
 * Keeps each widget's translation data in Qt dynamic properties on the widget itself, so there is
 * no separate table of controls to maintain. SetText, SetHint and SetTitle store keys or English
 * texts and show the English at once; Relabel later walks the window, reads the properties back
 * and looks the texts up in the current language. Lookups depend on one global language section in
 * common, so functions that need a particular section save it, switch it and put it back.
 * ShowProjectTexts rewrites the stored keys, which is why a later Relabel keeps its choice.
 */
#include "shell/ui/texts.h"

#include "common/language.h"
#include "common/replaced_texts.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QVariant>
#include <QWidget>

namespace ui {
namespace {

// Names of the dynamic properties. One that was never set reads back as an invalid QVariant, and
// Relabel uses that to pass over widgets without a text, hint or title.
constexpr const char* kEnglish = "tgEnglish";
constexpr const char* kKey = "tgKey";
constexpr const char* kHintKey = "tgHintKey";
constexpr const char* kHintLines = "tgHintLines";
constexpr const char* kTitle = "tgTitle";

void Apply(QWidget* w, const QString& text)
{
    if (auto* b = qobject_cast<QAbstractButton*>(w))
        b->setText(text);
    else if (auto* l = qobject_cast<QLabel*>(w))
        l->setText(text);
    else if (auto* g = qobject_cast<QGroupBox*>(w))
        g->setTitle(text);
    else if (auto* e = qobject_cast<QLineEdit*>(w))
        e->setPlaceholderText(text);
    // A tab page: its text is the tab's.
    if (QWidget* stack = w->parentWidget()) {
        // QTabWidget holds its pages in an inner stacked widget, so the tab widget is the page's
        // grandparent.
        if (auto* tabs = qobject_cast<QTabWidget*>(stack->parentWidget())) {
            const int i = tabs->indexOf(w);
            if (i >= 0)
                tabs->setTabText(i, text);
        }
    }
}

// Looks in whatever language section is current, so callers must switch the section first; the
// same holds for HintFor.
QString TextFor(QWidget* w)
{
    const QString key = w->property(kKey).toString();
    return Q(common::LangText(key.toStdString(), w->property(kEnglish).toString().toStdString()));
}

QString HintFor(QWidget* w)
{
    std::vector<std::string> lines;
    for (const QString& l : w->property(kHintLines).toStringList())
        lines.push_back(l.toStdString());
    const std::string key = w->property(kHintKey).toString().toStdString();
    // A one-line hint has a key of its own, a longer one numbered keys.
    if (lines.size() == 1)
        return Q(common::LangText(key, lines[0]));
    return Q(common::LangHint(key, lines));
}

} // namespace

QString Q(const std::string& text) { return QString::fromStdString(text); }

QString Tr(const char* key, const char* english, const char* section)
{
    // LangText takes no section argument, so the global one is swapped for this lookup and
    // restored for the code that called us.
    const std::string saved = common::GetLanguageSection();
    common::SetLanguageSection(section);
    QString text = Q(common::LangText(key, english));
    common::SetLanguageSection(saved);
    return text;
}

void SetText(QWidget* widget, const char* name, const QString& english, const char* textKey)
{
    // A name set earlier stays. The language key is still taken from textKey or name, not from the
    // object name.
    if (widget->objectName().isEmpty())
        widget->setObjectName(QString::fromLatin1(name));
    widget->setProperty(kEnglish, english);
    widget->setProperty(kKey, QString::fromLatin1(textKey ? textKey : name));
    Apply(widget, english);
}

void SetHint(QWidget* widget, const char* hintKey, const std::vector<std::string>& englishLines)
{
    QStringList lines;
    for (const std::string& l : englishLines)
        lines << Q(l);
    widget->setProperty(kHintKey, QString::fromLatin1(hintKey));
    widget->setProperty(kHintLines, lines);
    widget->setToolTip(lines.join(QLatin1Char('\n')));
}

void SetTitle(QWidget* window, const char* english)
{
    window->setProperty(kTitle, QString::fromUtf8(english));
    window->setWindowTitle(Q(common::FormCaption(english)));
}

void Relabel(QWidget* window, const char* section, const char* hintSection)
{
    const std::string saved = common::GetLanguageSection();
    common::SetLanguageSection(section);
    QList<QWidget*> widgets = window->findChildren<QWidget*>();
    // findChildren returns descendants only; the window may carry a text or hint of its own.
    widgets.prepend(window);
    for (QWidget* w : widgets) {
        if (w->property(kEnglish).isValid())
            Apply(w, TextFor(w));
    }
    if (window->property(kTitle).isValid())
        window->setWindowTitle(
            Q(common::FormCaption(common::LangText("Form", window->property(kTitle).toString().toStdString()))));
    // Texts and title are done by now. From here HintFor must find its keys in the hint section.
    common::SetLanguageSection(hintSection);
    for (QWidget* w : widgets) {
        if (w->property(kHintKey).isValid())
            w->setToolTip(HintFor(w));
    }
    common::SetLanguageSection(saved);
}

void ShowProjectTexts(QWidget* window, bool freePascal, const char* section, const char* hintSection)
{
    QList<QWidget*> widgets = window->findChildren<QWidget*>();
    widgets.prepend(window);
    for (const common::ReplacedText& t : common::ReplacedTexts()) {
        const bool text = t.place == common::TextPlace::Text;
        if (std::string(t.section) != (text ? section : hintSection))
            continue;
        const common::KeyedText& chosen = common::ChosenText(t, freePascal);
        const char* property = text ? kKey : kHintKey;
        for (QWidget* w : widgets) {
            const QString key = w->property(property).toString();
            // Either key matches, so a control already switched to the replacement can be switched
            // back when the next project needs the original.
            if (key != QLatin1String(t.original.key) && key != QLatin1String(t.freePascal.key))
                continue;
            if (text) {
                // Key and English text change together: TextFor reads both, here and in every
                // later Relabel.
                w->setProperty(kKey, QString::fromLatin1(chosen.key));
                w->setProperty(kEnglish, QString::fromUtf8(chosen.lines.front()));
                const std::string saved = common::GetLanguageSection();
                common::SetLanguageSection(section);
                Apply(w, TextFor(w));
                common::SetLanguageSection(saved);
            } else {
                // SetHint stores the new key and lines but shows them in English, so the tooltip
                // is set again below from the current language.
                SetHint(w, chosen.key, std::vector<std::string>(chosen.lines.begin(), chosen.lines.end()));
                const std::string saved = common::GetLanguageSection();
                common::SetLanguageSection(hintSection);
                w->setToolTip(HintFor(w));
                common::SetLanguageSection(saved);
            }
        }
    }
}

} // namespace ui
