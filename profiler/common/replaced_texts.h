// Texts that are false for a Free Pascal or Lazarus project (Delphi's and Windows' directories,
// DLLs, DPR files, the explorer), each with the text such a project shows instead. Delphi projects
// keep the original. One table for the main window, its notices and the run's log, so that every
// window chooses by the same rule.
#pragma once

#include <string>
#include <vector>

namespace common {

enum class TextPlace { Text, Hint }; // a control's own text, or its hint lines

struct KeyedText {
    const char* key;                // language key (a hint: its lines are key1, key2, ...)
    std::vector<const char*> lines; // the English text, one entry per line
};

struct ReplacedText {
    const char* section; // the language section the keys live in
    TextPlace place;
    KeyedText original;   // Delphi projects
    KeyedText freePascal; // Lazarus projects and Free Pascal programs without project file
};

const std::vector<ReplacedText>& ReplacedTexts();

// The text a project shows: the replacement for a Free Pascal / Lazarus project, else the original.
const KeyedText& ChosenText(const ReplacedText& text, bool freePascal);

// The entry whose original is `key` in `section`; nullptr when the text is never replaced.
const ReplacedText* FindReplacedText(const std::string& section, const std::string& key);

// The key and English line a project shows for a one-line text: the replacement's for a Free
// Pascal / Lazarus project when `key` is replaced, else `key` and `english` themselves.
struct KeyedLine {
    const char* key;
    const char* english;
};
KeyedLine ProjectKey(const char* section, const char* key, const char* english, bool freePascal);

} // namespace common
