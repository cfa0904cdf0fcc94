// A small reader for the XML files IDEs write (Lazarus .lpi and .lps): elements with their
// attributes and children, text content ignored. Enough for option files, not a general parser:
// no DTDs, no namespaces; comments, processing instructions and CDATA are skipped.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace project {

struct XmlElement {
    std::string name;
    std::vector<std::pair<std::string, std::string>> attributes; // values with entities decoded
    std::vector<std::unique_ptr<XmlElement>> children;

    // The attribute's value, or "" when it is missing.
    std::string Attribute(std::string_view attribute) const;
    bool HasAttribute(std::string_view attribute) const;
    // The first child of that name, or null.
    const XmlElement* Child(std::string_view childName) const;
    // Follows a "/"-separated chain of child names ("SearchPaths/OtherUnitFiles"); null when a
    // link is missing.
    const XmlElement* Find(std::string_view path) const;
    // The Value attribute of the element at path, or "" (Lazarus keeps every setting so).
    std::string Value(std::string_view path) const;
};

// Parses a whole document; null when it is not well-formed as far as this reader looks (an
// unclosed or mismatched element, a broken tag).
std::unique_ptr<XmlElement> ParseXml(std::string_view text);

// Reads and parses a file; null when it is missing or does not parse.
std::unique_ptr<XmlElement> ReadXmlFile(const std::string& path);

} // namespace project
