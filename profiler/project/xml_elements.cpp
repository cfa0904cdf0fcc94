/*
 * Turns XML text into a tree of elements and answers lookups on that tree. The parser moves one
 * cursor forward through the text, keeps a stack of the elements still open, and hangs each new
 * element under the top of that stack. A structural fault gives up the whole tree and yields null
 * rather than a partial result. Names and decoded values are copied into the elements, so the tree
 * does not depend on the source text once it is built.
 */
#include "project/xml_elements.h"

#include "platform/file_system.h"

#include <cstdlib>

namespace project {

namespace {

// Encodes one code point in one to four bytes: the lead byte carries the top bits, each following
// byte six more. 0xE9 gives 0xC3 0xA9. A code of 0x110000 or above appends nothing, so such a
// reference disappears from the value.
void AppendUtf8(std::string& out, unsigned long code)
{
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x110000) {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

std::string DecodeEntities(std::string_view s)
{
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '&') {
            out += s[i];
            continue;
        }
        const std::size_t semi = s.find(';', i);
        // A reference counts only when its semicolon is at most 10 characters after the ampersand,
        // enough for "&#x10FFFF;". Otherwise the ampersand is ordinary text and scanning goes on
        // with the next character.
        if (semi == std::string_view::npos || semi - i > 10) {
            out += s[i];
            continue;
        }
        const std::string_view name = s.substr(i + 1, semi - i - 1);
        if (name == "amp")
            out += '&';
        else if (name == "lt")
            out += '<';
        else if (name == "gt")
            out += '>';
        else if (name == "quot")
            out += '"';
        else if (name == "apos")
            out += '\'';
        else if (name.size() > 1 && name[0] == '#') {
            const bool hex = name[1] == 'x' || name[1] == 'X';
            const std::string digits(name.substr(hex ? 2 : 1));
            char* end = nullptr;
            const unsigned long code = std::strtoul(digits.c_str(), &end, hex ? 16 : 10);
            // The digits must be used up completely. "&#x;" and "&#12z;" are copied through
            // unchanged, as are unknown names below. The empty case needs its own test because
            // strtoul also stops at the terminator there.
            if (digits.empty() || *end)
                out.append(s.substr(i, semi - i + 1));
            else
                AppendUtf8(out, code);
        } else {
            out.append(s.substr(i, semi - i + 1));
        }
        // The loop's increment then steps past the semicolon. Decoded output is not scanned again,
        // so "&amp;lt;" becomes "&lt;" and not "<".
        i = semi;
    }
    return out;
}

bool IsNameChar(char c)
{
    return c != ' ' && c != '\t' && c != '\r' && c != '\n' && c != '/' && c != '>' && c != '=' && c != '<';
}

class Parser {
public:
    explicit Parser(std::string_view text) : s_(text) {}

    // Returns the root, or null for a fault and also for text that holds no element at all.
    std::unique_ptr<XmlElement> Document()
    {
        std::unique_ptr<XmlElement> root;
        // These pointers own nothing. Each element belongs to its parent's children or to root
        // through a unique_ptr, so its address stays valid when those vectors grow.
        std::vector<XmlElement*> open;
        while (pos_ < s_.size()) {
            const std::size_t lt = s_.find('<', pos_);
            if (lt == std::string_view::npos)
                break;
            pos_ = lt;
            // The bare "<!" must be tried last, since it also matches comments and CDATA and would
            // end them at their first '>'. In "<!-- a > b -->" the rest would then be read as
            // content.
            if (Skip("<?", "?>") || Skip("<!--", "-->") || Skip("<![CDATA[", "]]>") || Skip("<!", ">"))
                continue;
            if (s_.compare(pos_, 2, "</") == 0) {
                const std::size_t gt = s_.find('>', pos_);
                if (gt == std::string_view::npos || open.empty())
                    return nullptr;
                std::string_view name = s_.substr(pos_ + 2, gt - pos_ - 2);
                // Blanks before the '>' are allowed, as in "</Item >". Blanks after the slash are
                // not removed, so "</ Item>" fails the comparison below.
                while (!name.empty() &&
                       (name.back() == ' ' || name.back() == '\t' || name.back() == '\r' || name.back() == '\n'))
                    name.remove_suffix(1);
                if (name != open.back()->name)
                    return nullptr;
                open.pop_back();
                pos_ = gt + 1;
                continue;
            }
            auto element = std::make_unique<XmlElement>();
            bool selfClosing = false;
            if (!Tag(*element, selfClosing))
                return nullptr;
            // Taken before the move, which leaves element empty.
            XmlElement* raw = element.get();
            if (open.empty()) {
                if (root)
                    return nullptr; // a second root element
                root = std::move(element);
            } else {
                open.back()->children.push_back(std::move(element));
            }
            if (!selfClosing)
                open.push_back(raw);
        }
        // Input that ends inside an element is refused.
        if (!open.empty())
            return nullptr;
        return root;
    }

private:
    // Moves past a construct that starts at the cursor, or leaves the cursor alone and returns
    // false. Without a closer the rest of the text is consumed, and Document then fails if an
    // element is still open.
    bool Skip(std::string_view opener, std::string_view closer)
    {
        if (s_.compare(pos_, opener.size(), opener) != 0)
            return false;
        const std::size_t end = s_.find(closer, pos_ + opener.size());
        pos_ = end == std::string_view::npos ? s_.size() : end + closer.size();
        return true;
    }

    void Blanks()
    {
        while (pos_ < s_.size() && (s_[pos_] == ' ' || s_[pos_] == '\t' || s_[pos_] == '\r' || s_[pos_] == '\n'))
            ++pos_;
    }

    // Expects the cursor on '<' and leaves it just behind the tag's end. On false the cursor may
    // be anywhere, so the caller must stop. selfClosing is only ever set to true here, so it must
    // come in as false.
    bool Tag(XmlElement& e, bool& selfClosing)
    {
        ++pos_; // '<'
        const std::size_t start = pos_;
        while (pos_ < s_.size() && IsNameChar(s_[pos_]))
            ++pos_;
        if (pos_ == start)
            return false;
        e.name = std::string(s_.substr(start, pos_ - start));
        for (;;) {
            Blanks();
            if (pos_ >= s_.size())
                return false;
            if (s_[pos_] == '>') {
                ++pos_;
                return true;
            }
            if (s_.compare(pos_, 2, "/>") == 0) {
                pos_ += 2;
                selfClosing = true;
                return true;
            }
            const std::size_t nameStart = pos_;
            while (pos_ < s_.size() && IsNameChar(s_[pos_]))
                ++pos_;
            // Also catches a '/' that is not followed by '>', which would otherwise loop without
            // moving.
            if (pos_ == nameStart)
                return false;
            std::string name(s_.substr(nameStart, pos_ - nameStart));
            Blanks();
            if (pos_ >= s_.size() || s_[pos_] != '=')
                return false;
            ++pos_;
            Blanks();
            if (pos_ >= s_.size() || (s_[pos_] != '"' && s_[pos_] != '\''))
                return false;
            const char quote = s_[pos_++];
            // Only the quote that opened the value closes it, so the other kind and '>' may occur
            // inside. Entities are decoded after the end is found, so "&quot;" cannot end the
            // value early.
            const std::size_t end = s_.find(quote, pos_);
            if (end == std::string_view::npos)
                return false;
            e.attributes.emplace_back(std::move(name), DecodeEntities(s_.substr(pos_, end - pos_)));
            pos_ = end + 1;
        }
    }

    // A view, so the text must outlive the parser.
    std::string_view s_;
    std::size_t pos_ = 0;
};

} // namespace

// The first of several equal names wins, and names are case-sensitive. A missing attribute and an
// empty one look the same here; HasAttribute tells them apart.
std::string XmlElement::Attribute(std::string_view attribute) const
{
    for (const auto& [key, value] : attributes) {
        if (key == attribute)
            return value;
    }
    return {};
}

bool XmlElement::HasAttribute(std::string_view attribute) const
{
    for (const auto& a : attributes) {
        if (a.first == attribute)
            return true;
    }
    return false;
}

const XmlElement* XmlElement::Child(std::string_view childName) const
{
    for (const auto& c : children) {
        if (c->name == childName)
            return c.get();
    }
    return nullptr;
}

// Takes one name per turn: "A/B" looks up A in this element, then B in A. An empty path returns
// the element itself.
const XmlElement* XmlElement::Find(std::string_view path) const
{
    const XmlElement* e = this;
    while (e && !path.empty()) {
        const std::size_t slash = path.find('/');
        e = e->Child(path.substr(0, slash));
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    }
    return e;
}

std::string XmlElement::Value(std::string_view path) const
{
    const XmlElement* e = Find(path);
    return e ? e->Attribute("Value") : std::string();
}

std::unique_ptr<XmlElement> ParseXml(std::string_view text) { return Parser(text).Document(); }

std::unique_ptr<XmlElement> ReadXmlFile(const std::string& path)
{
    std::string bytes;
    if (!platform::FileExists(path) || !platform::ReadWholeFile(path, bytes))
        return nullptr;
    return ParseXml(bytes);
}

} // namespace project
