// Language texts. Every visible text is fetched by key with its English text as default; other
// languages come from "<NAME>.LAN" files (INI layout, UTF-8, "_" stands for a blank) in the
// program directory. The language chosen and the current section are the user-interface
// thread's; work on other threads takes a LanguageTexts snapshot with it.
#pragma once

#include "platform/ini_file.h"

#include <memory>
#include <string>
#include <vector>

namespace common {

// One language file as read: immutable, so any thread may look texts up in it.
class LanguageTexts {
public:
    LanguageTexts() = default;
    LanguageTexts(bool useFile, platform::IniDocument document);
    // The text of key in section, or defaultText (no file in use, key missing); "_" reads as blank.
    std::string Text(const std::string& section, const std::string& key, const std::string& defaultText) const;

private:
    bool useFile_ = false;
    platform::IniDocument document_;
};

// The current language's texts (the file read again when it changed on disk).
std::shared_ptr<const LanguageTexts> CurrentLanguageTexts();

// Directory of the .LAN files; defaults to the program directory.
void SetLanguageDirectory(const std::string& dir);

// Sets LanguageName, LanguageFile, UseLanguageFile (true once any name other than "ENGLISH" is
// chosen; never false again) and IsGerman ("DEUTSCH", any case).
void SetLanguage(const std::string& name);
std::string GetLanguage(); // default "ENGLISH"
std::string GetLanguageFile();
bool UseLanguageFile();
bool IsGerman();

// The section keys are looked up in; "MainForm" unless a window is applying its texts.
void SetLanguageSection(const std::string& section);
std::string GetLanguageSection();

// The text of key in the current section, or defaultText when no language file is in use or the
// key is missing; every "_" of a file value becomes a blank.
std::string LangText(const std::string& key, const std::string& defaultText);

// A multi-line hint stored as key1, key2, ...: each line by LangText with its English line as
// default, joined with lineBreak.
std::string LangHint(const std::string& key, const std::vector<std::string>& englishLines, const char* lineBreak = "\n");

// Window captions from a section's "Form" title.
enum class CaptionStyle {
    Window,          // "Tempograf - " + title
    TimeStampNotice, // "Tempograf " + title
    IdeStartNotice,  // the title alone
};
std::string FormCaption(const std::string& title, CaptionStyle style = CaptionStyle::Window);

// Drops the cached language file (after it changed on disk; tests).
void ReloadLanguageFile();

} // namespace common
