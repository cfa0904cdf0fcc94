// INI files with the rules of the Windows profile functions:
//  - section and key names are matched without regard to case (ASCII);
//  - names and values are trimmed of blanks and tabs; a value in matching double or single quotes
//    loses the quotes;
//  - a missing file, section or key gives the default; the first of duplicate sections or keys
//    is the one read and replaced;
//  - writing replaces a known key in place and appends a new key at the end of its section (after
//    its last key, before trailing blank lines); a new section is appended at the end of the file;
//  - the file keeps its own line ends (the first line break decides: CR LF or LF); a new file gets
//    CR LF; every other line keeps its bytes;
//  - lines starting with ';' are comments; lines without '=' inside a section are kept and ignored.
// Values are UTF-8 in the file. A value that is not valid UTF-8 (a hand-edited file in the
// Windows code page) is read as Windows-1252, so no byte is lost or replaced.
// No line or value length limit.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

// An INI file in memory. Parse never fails; Serialize gives back the bytes of unchanged lines.
class IniDocument {
public:
    static IniDocument Parse(std::string_view bytes);
    std::string Serialize() const;

    // True when the key exists (its value then in `value`, converted to UTF-8).
    bool Find(std::string_view section, std::string_view key, std::string& value) const;
    std::string ReadString(std::string_view section, std::string_view key, std::string_view defaultValue) const;
    // Profile-function integer rule: missing or empty value gives the default; otherwise an
    // optional sign and the leading decimal digits ("12abc" = 12, "abc" = 0).
    int ReadInt(std::string_view section, std::string_view key, int defaultValue) const;
    void WriteString(std::string_view section, std::string_view key, std::string_view value);
    // The keys of a section in file order (first of duplicates only) with their values.
    std::vector<std::pair<std::string, std::string>> ReadSection(std::string_view section) const;
    std::vector<std::string> SectionNames() const;
    bool HasSection(std::string_view section) const;

private:
    struct Line {
        std::string raw;     // the line's bytes with its own line end
        std::string section; // for section headers: the name
        std::string key;     // for key lines: the trimmed name
        bool isSection = false;
        bool isKey = false;
    };
    std::vector<Line> lines_;
    std::string lineEnd_ = "\r\n"; // for new lines: the file's first line end
};

// Keys and values in the order they are written.
using IniValues = std::vector<std::pair<std::string, std::string>>;

// Path-based forms: each reads the file anew. Write* create the file when its directory exists
// and return false when the file cannot be written. A write replaces the whole file at once
// (ReplaceWholeFile): a reader or a killed writer leaves it with its old text or its new one. A
// write that changes nothing leaves the file untouched.
std::string IniReadString(const std::string& path, std::string_view section, std::string_view key,
                          std::string_view defaultValue);
int IniReadInt(const std::string& path, std::string_view section, std::string_view key, int defaultValue);
bool IniWriteString(const std::string& path, std::string_view section, std::string_view key, std::string_view value);
// Several keys of one section with one rewrite, in the order given.
bool IniWriteStrings(const std::string& path, std::string_view section, const IniValues& values);
std::vector<std::pair<std::string, std::string>> IniReadSection(const std::string& path, std::string_view section);

// The integer rule on its own (shared with the registry reader's stricter form).
int ParseProfileInt(std::string_view value, int defaultValue);

} // namespace platform
