// INI files with the Windows profile-function rules (see ini_file.h).
#include "platform/ini_file.h"

#include "platform/encoding.h"
#include "platform/file_system.h"
#include "platform/safe_rewrite.h"

#include <climits>

namespace platform {
namespace {

// The result is a view into s, so the text behind s must outlive it. CR is dropped only at the
// end, where a CR LF line leaves one.
std::string_view Trim(std::string_view s)
{
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t'))
        ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r'))
        --e;
    return s.substr(b, e - b);
}

// Folds ASCII letters only, by adding 32 ('A' is 65, 'a' is 97). Other bytes must match exactly,
// whatever the locale.
bool SameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = char(x + 32);
        if (y >= 'A' && y <= 'Z')
            y = char(y + 32);
        if (x != y)
            return false;
    }
    return true;
}

// The value part of a key line as the profile functions return it.
std::string ValueOf(std::string_view raw)
{
    while (!raw.empty() && (raw.back() == '\n' || raw.back() == '\r'))
        raw.remove_suffix(1);
    // Callers pass only lines with isKey set, so there is an '='. The first one splits the line:
    // "a=b=c" has the value "b=c".
    const size_t eq = raw.find('=');
    std::string_view v = Trim(raw.substr(eq + 1));
    // One matching pair of quotes is removed after trimming, so spaces inside the quotes survive.
    // The size check keeps a single quote character from counting as both ends.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = v.substr(1, v.size() - 2);
    // The encoding is decided per value, so one file may hold both UTF-8 and Windows-1252 values;
    // callers get UTF-8 either way.
    if (IsValidUtf8(v))
        return std::string(v);
    return Windows1252ToUtf8(v);
}

bool IsBlank(std::string_view raw) { return raw.find_first_not_of(" \t\r\n") == std::string_view::npos; }

// A value goes on one line: line breaks would start new keys.
std::string OneLine(std::string_view value)
{
    std::string v(value);
    for (char& c : v) {
        if (c == '\r' || c == '\n')
            c = ' ';
    }
    return v;
}

} // namespace

// Each line keeps its exact bytes in raw, comments and malformed lines included, so Serialize
// returns the input unchanged until WriteString edits it. The section and key fields serve only
// for lookup.
IniDocument IniDocument::Parse(std::string_view bytes)
{
    IniDocument doc;
    const size_t firstLf = bytes.find('\n');
    // The first line break decides the style of lines added later; text without a break leaves
    // lineEnd_ at its initial value.
    if (firstLf != std::string_view::npos)
        doc.lineEnd_ = (firstLf > 0 && bytes[firstLf - 1] == '\r') ? "\r\n" : "\n";
    size_t pos = 0;
    std::string current;
    while (pos < bytes.size()) {
        size_t lf = bytes.find('\n', pos);
        // The LF belongs to the line it ends; the last line may have none.
        const size_t end = lf == std::string_view::npos ? bytes.size() : lf + 1;
        Line line;
        line.raw.assign(bytes.substr(pos, end - pos)); // with its own line end
        pos = end;
        std::string_view content = line.raw;
        while (!content.empty() && (content.back() == '\n' || content.back() == '\r'))
            content.remove_suffix(1);
        const std::string_view t = Trim(content);
        if (!t.empty() && t.front() == '[') {
            // Text after ']' is ignored, and without a ']' the rest of the line is the name: "[ A
            // ] x" and "[A" both give "A".
            const size_t close = t.find(']');
            line.isSection = true;
            line.section =
                std::string(Trim(t.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1)));
            current = line.section;
        } else if (!t.empty() && t.front() != ';' && t.find('=') != std::string_view::npos) {
            // A line such as "=x" has an empty key; it stays in the document but is not found by
            // lookups.
            line.key = std::string(Trim(t.substr(0, t.find('='))));
            line.isKey = !line.key.empty();
            line.section = current;
        } else {
            line.section = current;
        }
        doc.lines_.push_back(std::move(line));
    }
    return doc;
}

std::string IniDocument::Serialize() const
{
    std::string out;
    for (const Line& l : lines_)
        out += l.raw;
    return out;
}

// Returns the first matching key and leaves value alone when there is none. Keys above the first
// section header are not reachable, because inSection is set only by a header.
bool IniDocument::Find(std::string_view section, std::string_view key, std::string& value) const
{
    bool inSection = false, seenSection = false;
    for (const Line& l : lines_) {
        if (l.isSection) {
            // Only the first section of a name counts.
            if (inSection)
                return false;
            inSection = !seenSection && SameName(l.section, section);
            seenSection = seenSection || inSection;
        } else if (inSection && l.isKey && SameName(l.key, key)) {
            value = ValueOf(l.raw);
            return true;
        }
    }
    return false;
}

std::string IniDocument::ReadString(std::string_view section, std::string_view key, std::string_view defaultValue) const
{
    std::string v;
    if (Find(section, key, v))
        return v;
    return std::string(defaultValue);
}

// The default is for a missing key or a blank value; a value without leading digits gives 0, as
// ParseProfileInt decides.
int IniDocument::ReadInt(std::string_view section, std::string_view key, int defaultValue) const
{
    std::string v;
    if (!Find(section, key, v))
        return defaultValue;
    return ParseProfileInt(v, defaultValue);
}

// Edits in three ways: replaces the key's first line in the first section of that name, adds a
// line to that section, or appends a new section at the end.
void IniDocument::WriteString(std::string_view section, std::string_view key, std::string_view value)
{
    const std::string text = OneLine(value);
    // lines_.size() stands for "section not found".
    size_t sectionLine = lines_.size();
    for (size_t i = 0; i < lines_.size(); ++i) {
        if (lines_[i].isSection && SameName(lines_[i].section, section)) {
            sectionLine = i;
            break;
        }
    }
    // raw, key and section must agree: Find matches on key but takes the value from raw.
    auto makeLine = [&](std::string_view name) {
        Line l;
        l.raw = std::string(name) + "=" + text + lineEnd_;
        l.key = std::string(name);
        l.isKey = true;
        l.section = std::string(section);
        return l;
    };
    auto ensureBreakBefore = [&](size_t index) {
        // The line before an insertion point must end with a break.
        if (index > 0) {
            std::string& prev = lines_[index - 1].raw;
            if (prev.empty() || prev.back() != '\n')
                prev += lineEnd_;
        }
    };
    if (sectionLine == lines_.size()) {
        // Without this, a last line "a=1" with no break would run into the header as "a=1[B]".
        ensureBreakBefore(lines_.size());
        Line head;
        head.raw.assign(1, '[');
        head.raw.append(section).append(1, ']').append(lineEnd_);
        head.isSection = true;
        head.section = std::string(section);
        lines_.push_back(std::move(head));
        lines_.push_back(makeLine(key));
        return;
    }
    // Ends up after the section's last non-blank line, so blank lines before the next header stay
    // there. With "[A]", "x=1", "", "[B]" it goes from 1 to 2, and a new key lands between "x=1"
    // and the blank line.
    size_t insertAt = sectionLine + 1;
    for (size_t i = sectionLine + 1; i < lines_.size() && !lines_[i].isSection; ++i) {
        const Line& l = lines_[i];
        if (l.isKey && SameName(l.key, key)) {
            // The replaced line keeps its own ending, even if it differs from lineEnd_; a last
            // line without a break stays without one.
            std::string ending;
            const std::string& raw = l.raw;
            if (!raw.empty() && raw.back() == '\n')
                ending = raw.size() >= 2 && raw[raw.size() - 2] == '\r' ? "\r\n" : "\n";
            Line replaced = makeLine(l.key);
            // The key keeps the spelling in the file: writing "name" over "Name=1" gives "Name=2".
            // l refers to lines_[i], so the new text must be complete before the move below
            // overwrites it.
            replaced.raw = l.key + "=" + text + ending;
            lines_[i] = std::move(replaced);
            return;
        }
        if (!IsBlank(l.raw))
            insertAt = i + 1;
    }
    ensureBreakBefore(insertAt);
    lines_.insert(lines_.begin() + std::ptrdiff_t(insertAt), makeLine(key));
}

std::vector<std::pair<std::string, std::string>> IniDocument::ReadSection(std::string_view section) const
{
    std::vector<std::pair<std::string, std::string>> out;
    bool inSection = false, seenSection = false;
    for (const Line& l : lines_) {
        if (l.isSection) {
            if (inSection)
                break;
            inSection = !seenSection && SameName(l.section, section);
            seenSection = seenSection || inSection;
        } else if (inSection && l.isKey) {
            bool duplicate = false;
            for (const auto& kv : out)
                duplicate = duplicate || SameName(kv.first, l.key);
            // The first of several equal keys wins, so the result agrees with what Find returns
            // for each key.
            if (!duplicate)
                out.emplace_back(l.key, ValueOf(l.raw));
        }
    }
    return out;
}

std::vector<std::string> IniDocument::SectionNames() const
{
    std::vector<std::string> out;
    for (const Line& l : lines_) {
        if (!l.isSection)
            continue;
        bool duplicate = false;
        for (const auto& s : out)
            duplicate = duplicate || SameName(s, l.section);
        // Names come in file order, in the spelling of their first appearance.
        if (!duplicate)
            out.push_back(l.section);
    }
    return out;
}

bool IniDocument::HasSection(std::string_view section) const
{
    for (const Line& l : lines_) {
        if (l.isSection && SameName(l.section, section))
            return true;
    }
    return false;
}

// Reads an optional sign and the leading digits and ignores what follows: "12ab" gives 12, "-5"
// gives -5, "abc" gives 0. Only a blank value gives the default.
int ParseProfileInt(std::string_view value, int defaultValue)
{
    std::string_view v = Trim(value);
    if (v.empty())
        return defaultValue;
    size_t i = 0;
    bool negative = false;
    if (v[0] == '-' || v[0] == '+') {
        negative = v[0] == '-';
        ++i;
    }
    long long n = 0;
    for (; i < v.size() && v[i] >= '0' && v[i] <= '9'; ++i) {
        // n is at most INT_MAX here, so n * 10 + 9 is at most 21474836479 and fits in a long long.
        n = n * 10 + (v[i] - '0');
        if (n > INT_MAX)
            n = INT_MAX; // saturate instead of overflowing
    }
    return int(negative ? -n : n);
}

std::string IniReadString(const std::string& path, std::string_view section, std::string_view key,
                          std::string_view defaultValue)
{
    std::string bytes;
    if (!ReadWholeFile(path, bytes))
        return std::string(defaultValue);
    return IniDocument::Parse(bytes).ReadString(section, key, defaultValue);
}

int IniReadInt(const std::string& path, std::string_view section, std::string_view key, int defaultValue)
{
    std::string bytes;
    if (!ReadWholeFile(path, bytes))
        return defaultValue;
    return IniDocument::Parse(bytes).ReadInt(section, key, defaultValue);
}

bool IniWriteString(const std::string& path, std::string_view section, std::string_view key, std::string_view value)
{
    return IniWriteStrings(path, section, {{std::string(key), std::string(value)}});
}

// Applies the values in order to one parsed document and rewrites the file once, so a later entry
// for the same key replaces an earlier one.
bool IniWriteStrings(const std::string& path, std::string_view section, const IniValues& values)
{
    std::string bytes;
    bool existed = true;
    if (!ReadWholeFile(path, bytes)) {
        if (FileExists(path))
            return false; // there but unreadable: never overwrite it blindly
        bytes.clear();
        existed = false;
    }
    IniDocument doc = IniDocument::Parse(bytes);
    for (const auto& [key, value] : values)
        doc.WriteString(section, key, value);
    const std::string text = doc.Serialize();
    // An unchanged file is not rewritten. existed matters when values is empty: a missing file
    // then still gets created, although both texts are empty.
    if (existed && text == bytes)
        return true;
    return ReplaceWholeFile(path, text) == 0;
}

std::vector<std::pair<std::string, std::string>> IniReadSection(const std::string& path, std::string_view section)
{
    std::string bytes;
    if (!ReadWholeFile(path, bytes))
        return {};
    return IniDocument::Parse(bytes).ReadSection(section);
}

} // namespace platform
