/*
 * Edits one external-tool entry into or out of an options text held in a string, working on
 * character offsets and not through an XML parser. FindElement locates the tools element,
 * ToolBlocks its numbered children and FindAttribute a value in a tag. Adding, looking up and
 * removing are all built on these. An offset holds only until the text before it changes, so edits
 * go from back to front or are followed by a new FindElement. Values are escaped when written and
 * unescaped before they are compared.
 */
#include "installer/lazarus_tools.h"

#include <cstdlib>
#include <vector>

namespace setup {
namespace {

// The first line feed decides for the whole text, so new lines match the ones already there. A
// text without a line feed gets a plain one.
std::string LineEnd(const std::string& xml)
{
    const size_t lf = xml.find('\n');
    return lf != std::string::npos && lf > 0 && xml[lf - 1] == '\r' ? "\r\n" : "\n";
}

size_t LineStart(const std::string& xml, size_t pos)
{
    // At position 0 the subtraction would wrap around and search the whole text. Starting one
    // before pos also keeps a line feed at pos itself from counting as the start of its line.
    const size_t lf = pos == 0 ? std::string::npos : xml.rfind('\n', pos - 1);
    return lf == std::string::npos ? 0 : lf + 1;
}

// Just after the line end of the line holding pos.
size_t NextLine(const std::string& xml, size_t pos)
{
    const size_t lf = xml.find('\n', pos);
    return lf == std::string::npos ? xml.size() : lf + 1;
}

// Stops at pos, so only the blanks before the tag count. New lines copy this indent to fit the
// surrounding nesting.
std::string IndentAt(const std::string& xml, size_t pos)
{
    const size_t start = LineStart(xml, pos);
    size_t end = start;
    while (end < pos && (xml[end] == ' ' || xml[end] == '\t'))
        ++end;
    return xml.substr(start, end - start);
}

// The ExternalTools element inside EnvironmentOptions.
struct Element {
    // Still npos after a successful FindElement when the text has no such element; callers test
    // this and not the return value.
    size_t open = std::string::npos; // '<' of the opening tag
    size_t openEnd = 0;              // '>' of the opening tag
    bool selfClosing = false;
    // Not set for a self-closing element, so selfClosing has to be checked before this is used.
    size_t close = std::string::npos; // '<' of "</ExternalTools>"
};

// False means the text cannot be edited: EnvironmentOptions is missing or its tags are out of
// order, or the tools element is not ended. A missing tools element is no failure.
bool FindElement(const std::string& xml, Element& e, size_t& envClose)
{
    const size_t env = xml.find("<EnvironmentOptions>");
    envClose = xml.find("</EnvironmentOptions>");
    if (env == std::string::npos || envClose == std::string::npos || envClose < env)
        return false;
    size_t at = env;
    while ((at = xml.find("<ExternalTools", at + 1)) != std::string::npos && at < envClose) {
        // The searched text is 14 characters long, so this is the character after the name. It has
        // to end the name, or a longer element name with the same beginning would match.
        const char next = xml[at + 14];
        if (next == ' ' || next == '>' || next == '/' || next == '\t' || next == '\r' || next == '\n')
            break;
    }
    if (at == std::string::npos || at >= envClose)
        return true; // no element
    e.open = at;
    e.openEnd = xml.find('>', at);
    if (e.openEnd == std::string::npos)
        return false;
    e.selfClosing = xml[e.openEnd - 1] == '/';
    if (!e.selfClosing) {
        e.close = xml.find("</ExternalTools>", e.openEnd);
        if (e.close == std::string::npos)
            return false;
    }
    return true;
}

// Position and value of an attribute inside [from, to); npos when absent.
size_t FindAttribute(const std::string& xml, size_t from, size_t to, const std::string& name, std::string& value)
{
    // The leading space keeps the name from matching the tail of a longer one. The returned
    // position is that of this space, which callers rely on when they replace or erase the
    // attribute.
    const std::string pat = " " + name + "=\"";
    const size_t at = xml.find(pat, from);
    if (at == std::string::npos || at >= to)
        return std::string::npos;
    const size_t q = xml.find('"', at + pat.size());
    if (q == std::string::npos || q > to)
        return std::string::npos;
    value = xml.substr(at + pat.size(), q - at - pat.size());
    return at;
}

// Offsets are those of the text ToolBlocks was given. The number is the one written in the tag,
// not the place in the list.
struct ToolBlock {
    int number;
    size_t open;  // '<' of <ToolN>
    size_t close; // '<' of </ToolN>
};

std::vector<ToolBlock> ToolBlocks(const std::string& xml, const Element& e)
{
    std::vector<ToolBlock> out;
    if (e.selfClosing || e.open == std::string::npos)
        return out;
    size_t at = e.openEnd;
    while ((at = xml.find("<Tool", at)) != std::string::npos && at < e.close) {
        size_t p = at + 5;
        int n = 0;
        while (p < xml.size() && xml[p] >= '0' && xml[p] <= '9')
            n = n * 10 + (xml[p++] - '0');
        // No digits, or something other than the tag's end after them, is not a numbered tool, so
        // the search goes on behind it.
        if (p == at + 5 || xml[p] != '>') {
            at = p;
            continue;
        }
        const std::string closeTag = "</Tool" + std::to_string(n) + ">";
        const size_t close = xml.find(closeTag, p);
        if (close == std::string::npos || close > e.close)
            break;
        out.push_back({n, at, close});
        at = close + closeTag.size();
    }
    return out;
}

// Empty fields are left out entirely. The text starts with its indent and ends with a line end, so
// it has to be inserted at the start of a line.
std::string ToolBlockText(const LazarusTool& tool, int number, const std::string& indent, const std::string& eol)
{
    const std::string in2 = indent + "  ";
    std::string s = indent + "<Tool" + std::to_string(number) + ">" + eol;
    auto value = [&](const char* name, const std::string& v) {
        if (!v.empty())
            s += in2 + "<" + name + " Value=\"" + EscapeXmlAttribute(v) + "\"/>" + eol;
    };
    value("Title", tool.title);
    value("Filename", tool.filename);
    value("CmdLineParams", tool.params);
    value("WorkingDirectory", tool.workingDirectory);
    s += indent + "</Tool" + std::to_string(number) + ">" + eol;
    return s;
}

} // namespace

// The greater-than sign may stand unescaped in an XML attribute value, so it is kept.
std::string EscapeXmlAttribute(const std::string& text)
{
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

// One pass from left to right, so a replaced character is not read again: "&amp;lt;" gives "&lt;"
// and not a less-than sign. Entities not in the table are copied as they stand.
std::string UnescapeXmlAttribute(const std::string& text)
{
    static const struct {
        const char* entity;
        const char* text;
    } kEntities[] = {{"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}};
    std::string out;
    for (size_t i = 0; i < text.size();) {
        bool done = false;
        if (text[i] == '&') {
            for (const auto& e : kEntities) {
                if (text.compare(i, std::char_traits<char>::length(e.entity), e.entity) == 0) {
                    out += e.text;
                    i += std::char_traits<char>::length(e.entity);
                    done = true;
                    break;
                }
            }
        }
        if (!done)
            out += text[i++];
    }
    return out;
}

// The new tool's number is Count plus one: with Count="2" it becomes Tool3 and Count is set to 3.
// A missing Count is taken as 0.
bool AddLazarusTool(std::string& xml, const LazarusTool& tool, bool& createdElement)
{
    Element e;
    size_t envClose = 0;
    if (!FindElement(xml, e, envClose))
        return false;
    const std::string eol = LineEnd(xml);
    createdElement = e.open == std::string::npos;
    if (createdElement) {
        const std::string indent = IndentAt(xml, envClose) + "  ";
        const std::string block = indent + "<ExternalTools Version=\"3\" Count=\"1\">" + eol +
                                  ToolBlockText(tool, 1, indent + "  ", eol) + indent + "</ExternalTools>" + eol;
        xml.insert(LineStart(xml, envClose), block);
        return true;
    }
    const std::string indent = IndentAt(xml, e.open);
    std::string count;
    const size_t countAt = FindAttribute(xml, e.open, e.openEnd, "Count", count);
    const int n = (countAt == std::string::npos ? 0 : std::atoi(count.c_str())) + 1;
    const std::string block = ToolBlockText(tool, n, indent + "  ", eol);
    // Only the slash and the bracket closing the tag are replaced, so attributes such as Version
    // stay.
    if (e.selfClosing) {
        // <ExternalTools Version="3"/> becomes an element with the one tool.
        xml.replace(e.openEnd - 1, 2, " Count=\"1\">" + eol + block + indent + "</ExternalTools>");
        return true;
    }
    // The block goes in first because it lies behind the opening tag; countAt and openEnd are then
    // still right for the change of Count.
    xml.insert(LineStart(xml, e.close), block);
    if (countAt == std::string::npos)
        xml.insert(xml[e.openEnd - 1] == '/' ? e.openEnd - 1 : e.openEnd, " Count=\"" + std::to_string(n) + "\"");
    else
        xml.replace(countAt, 9 + count.size(), " Count=\"" + std::to_string(n) + "\"");
    return true;
}

bool HasLazarusTool(const std::string& xml, const std::string& filename)
{
    Element e;
    size_t envClose = 0;
    if (!FindElement(xml, e, envClose))
        return false;
    for (const ToolBlock& b : ToolBlocks(xml, e)) {
        std::string v;
        // The limit at b.close keeps a tool without a filename from being matched by the next
        // tool's.
        const size_t at = xml.find("<Filename Value=\"", b.open);
        if (at != std::string::npos && at < b.close &&
            FindAttribute(xml, at, b.close, "Value", v) != std::string::npos && UnescapeXmlAttribute(v) == filename)
            return true;
    }
    return false;
}

bool RemoveLazarusTool(std::string& xml, const std::string& filename, bool removeCreatedElement)
{
    Element e;
    size_t envClose = 0;
    if (!FindElement(xml, e, envClose) || e.open == std::string::npos)
        return false;
    const std::vector<ToolBlock> blocks = ToolBlocks(xml, e);
    // The list's size stands for "not found"; the loop ends as soon as index differs from it, so
    // the first match wins.
    size_t index = blocks.size();
    for (size_t i = 0; i < blocks.size() && index == blocks.size(); ++i) {
        std::string v;
        const size_t at = xml.find("<Filename ", blocks[i].open);
        if (at != std::string::npos && at < blocks[i].close &&
            FindAttribute(xml, at, blocks[i].close, "Value", v) != std::string::npos &&
            UnescapeXmlAttribute(v) == filename)
            index = i;
    }
    if (index == blocks.size())
        return false;
    // Renumber the later tools from the last one, so positions before them stay valid.
    for (size_t i = blocks.size(); i-- > index + 1;) {
        const ToolBlock& b = blocks[i];
        const std::string from = std::to_string(b.number);
        const std::string to = std::to_string(b.number - 1);
        // The offsets 6 and 5 skip the tag text before the number. The closing tag is changed
        // first, since going from 10 to 9 in the opening tag would shift it.
        xml.replace(b.close + 6, from.size(), to);
        xml.replace(b.open + 5, from.size(), to);
    }
    // Only blocks behind this one were renumbered, so its offsets still hold.
    const ToolBlock& mine = blocks[index];
    const size_t cut = LineStart(xml, mine.open);
    xml.erase(cut, NextLine(xml, mine.close) - cut);

    // Count down; with no tool left the element goes back to its earlier form.
    FindElement(xml, e, envClose);
    std::string count;
    const size_t countAt = FindAttribute(xml, e.open, e.openEnd, "Count", count);
    // Count="3" gives 2, which is written back. Count="1" or no Count gives 0, and the tools
    // really left then decide what happens to the element.
    const int n = countAt == std::string::npos ? 0 : std::atoi(count.c_str()) - 1;
    if (n > 0) {
        xml.replace(countAt, 9 + count.size(), " Count=\"" + std::to_string(n) + "\"");
        return true;
    }
    if (countAt != std::string::npos)
        xml.erase(countAt, 9 + count.size());
    // Erasing Count moved the closing tag, so the offsets are read again.
    FindElement(xml, e, envClose);
    if (!ToolBlocks(xml, e).empty())
        return true;
    if (removeCreatedElement) {
        const size_t from = LineStart(xml, e.open);
        xml.erase(from, NextLine(xml, e.close) - from);
    } else {
        // Replaces all from the end of the opening tag through the 16 characters of the closing
        // tag, which leaves a self-closing element with its other attributes.
        xml.replace(e.openEnd, e.close + 16 - e.openEnd, "/>");
    }
    return true;
}

} // namespace setup
