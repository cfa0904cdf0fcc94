// Window texts by control name: each widget's object name is its language key (a twin box on
// another tab names the key it copies). A widget remembers its English text and hint lines, so
// that Relabel can set every text of an open window from the current language at any time.
#pragma once

#include <QString>
#include <string>
#include <vector>

class QWidget;

namespace ui {

QString Q(const std::string& text);

// The text of a key in a section ("MainForm": messages, status texts), as a QString.
QString Tr(const char* key, const char* english, const char* section = "MainForm");

// Names the widget (when it has no name yet), remembers its English text and shows it; Relabel
// then sets the current language. textKey: the key when it differs from the object name.
void SetText(QWidget* widget, const char* name, const QString& english, const char* textKey = nullptr);
// Hint lines, stored under the key + 1, 2, ... in `hintSection`.
void SetHint(QWidget* widget, const char* hintKey, const std::vector<std::string>& englishLines);
// The window's title from the section's "Form" key ("Tempograf - " + title).
void SetTitle(QWidget* window, const char* english);

// Sets every remembered text of the window and its children from `section` (hints from their
// own sections), and the title.
void Relabel(QWidget* window, const char* section, const char* hintSection = "MainHints");

// The texts of common::ReplacedTexts in `section` and `hintSection` as the project needs them: each
// control that carries an original's or its replacement's key shows the chosen one, in the
// current language (Relabel keeps it).
void ShowProjectTexts(QWidget* window, bool freePascal, const char* section, const char* hintSection = "MainHints");

} // namespace ui
