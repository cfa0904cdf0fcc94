// Language state and text lookup (see language.h).
#include "common/language.h"

#include "platform/environment.h"
#include "platform/file_system.h"
#include "platform/ini_file.h"

namespace common {
namespace {

// Folds only the letters a to z, by subtracting 32 ('d' 100 becomes 'D' 68). Both strings must end
// together, so "ENG" does not equal "ENGLISH".
bool SameNoCase(const std::string& a, const char* b)
{
    size_t i = 0;
    for (; i < a.size() && b[i]; ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z')
            x = char(x - 32);
        if (y >= 'a' && y <= 'z')
            y = char(y - 32);
        if (x != y)
            return false;
    }
    return i == a.size() && !b[i];
}

// The one language state behind the free functions below. It has no lock; other threads work on a
// snapshot from texts, which is replaced as a whole and never changed in place.
struct LanguageState {
    std::string name = "ENGLISH";
    std::string file;
    bool useFile = false;
    bool german = false;
    std::string section = "MainForm";
    std::string directory;
    bool directorySet = false;
    // The parsed language file, kept while its path and time stay the same.
    std::string cachedPath;
    platform::FileTime cachedTime;
    bool cached = false;
    std::shared_ptr<const LanguageTexts> texts = std::make_shared<const LanguageTexts>();
};

LanguageState& State()
{
    // Built at the first call, so code that runs during static initialisation can use it too.
    static LanguageState state;
    return state;
}

std::string Directory()
{
    LanguageState& s = State();
    return s.directorySet ? s.directory : platform::ExecutableDirectory();
}

// Returns the current snapshot after checking the file's path and time, so each lookup notices a
// changed file but parses it only when one of the two differs. The pointer is never null.
const std::shared_ptr<const LanguageTexts>& Texts()
{
    LanguageState& s = State();
    if (!s.useFile) {
        if (s.cached)
            s.texts = std::make_shared<const LanguageTexts>();
        s.cached = false;
        return s.texts;
    }
    // The name as configured first; on a case-sensitive file system also "Deutsch.lan" etc.
    std::string path = s.file;
    if (!platform::FileExists(path)) {
        const std::string found = platform::FindPathCaseInsensitive(Directory(), platform::FileNameOf(s.file));
        if (!found.empty())
            path = found;
    }
    platform::FileTime time;
    const bool exists = platform::GetFileTime(path, time);
    // A missing or unreadable file is parsed as empty text, so lookups then give their defaults,
    // and that result is cached as well.
    if (!s.cached || s.cachedPath != path || !(s.cachedTime == time)) {
        std::string bytes;
        if (!exists || !platform::ReadWholeFile(path, bytes))
            bytes.clear();
        // A new snapshot: holders of the old one keep theirs.
        s.texts = std::make_shared<const LanguageTexts>(true, platform::IniDocument::Parse(bytes));
        s.cachedPath = path;
        s.cachedTime = time;
        s.cached = true;
    }
    return s.texts;
}

} // namespace

void SetLanguageDirectory(const std::string& dir)
{
    State().directory = dir;
    // Has to be set before Directory() is called on the next line, which would otherwise still
    // give the program directory.
    State().directorySet = true;
    State().file = Directory() + "/" + State().name + ".LAN";
    State().cached = false;
}

void SetLanguage(const std::string& name)
{
    LanguageState& s = State();
    s.name = name;
    s.file = Directory() + "/" + name + ".LAN";
    // Switched on only. Going back to "ENGLISH" therefore looks for ENGLISH.LAN, and without that
    // file the English defaults appear.
    if (!SameNoCase(name, "ENGLISH"))
        s.useFile = true;
    s.german = SameNoCase(name, "DEUTSCH");
    s.cached = false;
}

std::string GetLanguage() { return State().name; }
std::string GetLanguageFile() { return State().file; }
bool UseLanguageFile() { return State().useFile; }
bool IsGerman() { return State().german; }
void SetLanguageSection(const std::string& section) { State().section = section; }
std::string GetLanguageSection() { return State().section; }
void ReloadLanguageFile() { State().cached = false; }

LanguageTexts::LanguageTexts(bool useFile, platform::IniDocument document)
    : useFile_(useFile), document_(std::move(document))
{
}

// Blanks replace "_" in values from the file only; the default text is returned unchanged,
// underscores included.
std::string LanguageTexts::Text(const std::string& section, const std::string& key, const std::string& defaultText) const
{
    std::string value;
    if (!useFile_ || !document_.Find(section, key, value))
        return defaultText;
    for (char& c : value) {
        if (c == '_')
            c = ' ';
    }
    return value;
}

// Hands out a copy of the shared pointer, which keeps the caller's snapshot alive when a later
// lookup replaces the one in the state.
std::shared_ptr<const LanguageTexts> CurrentLanguageTexts() { return Texts(); }

std::string LangText(const std::string& key, const std::string& defaultText)
{
    return Texts()->Text(State().section, key, defaultText);
}

// The English lines set the number of lines: with key "Hint" and two of them, Hint1 and Hint2 are
// looked up, and a Hint3 in the file is ignored.
std::string LangHint(const std::string& key, const std::vector<std::string>& englishLines, const char* lineBreak)
{
    std::string out;
    for (size_t i = 0; i < englishLines.size(); ++i) {
        if (i)
            out += lineBreak;
        out += LangText(key + std::to_string(i + 1), englishLines[i]);
    }
    return out;
}

std::string FormCaption(const std::string& title, CaptionStyle style)
{
    switch (style) {
    case CaptionStyle::Window: return "Tempograf - " + title;
    case CaptionStyle::TimeStampNotice: return "Tempograf " + title;
    case CaptionStyle::IdeStartNotice: return title;
    }
    // Reached only by a value outside the enumerators.
    return title;
}

} // namespace common
