/*
 * Builds indented JSON by appending to one string. Each value passes through BeforeValue, which
 * alone decides on comma, line break and indentation, using one flag per open bracket. Nesting is
 * not checked: the caller must pair Begin and End calls and follow each Key with one value.
 */
#include "viewer/json_writer.h"

#include "platform/encoding.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace viewer {

// After a key nothing is added, since the key itself has already received the comma and
// indentation. A root value gets no separator either.
void JsonWriter::BeforeValue()
{
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    if (empty_.empty())
        return;
    if (!empty_.back())
        text_ += ',';
    empty_.back() = false;
    text_ += '\n';
    text_.append(empty_.size() * 2, ' ');
}

JsonWriter& JsonWriter::Open(char bracket)
{
    BeforeValue();
    text_ += bracket;
    empty_.push_back(true);
    return *this;
}

// Needs an open level. An empty container closes on the same line as "{}" or "[]", and closing the
// outermost one ends the text with a line break.
JsonWriter& JsonWriter::Close(char bracket)
{
    const bool wasEmpty = empty_.back();
    empty_.pop_back();
    if (!wasEmpty) {
        text_ += '\n';
        text_.append(empty_.size() * 2, ' ');
    }
    text_ += bracket;
    if (empty_.empty())
        text_ += '\n';
    return *this;
}

JsonWriter& JsonWriter::BeginObject() { return Open('{'); }
JsonWriter& JsonWriter::EndObject() { return Close('}'); }
JsonWriter& JsonWriter::BeginArray() { return Open('['); }
JsonWriter& JsonWriter::EndArray() { return Close(']'); }

JsonWriter& JsonWriter::Key(std::string_view name)
{
    // String supplies separator and escaping. The flag is set afterwards, because String would
    // clear it.
    String(name);
    text_ += ": ";
    afterKey_ = true;
    return *this;
}

JsonWriter& JsonWriter::String(std::string_view text)
{
    BeforeValue();
    const std::string utf8 = platform::IsValidUtf8(text) ? std::string(text) : platform::Windows1252ToUtf8(text);
    text_ += '"';
    for (const char c : utf8) {
        switch (c) {
        case '"': text_ += "\\\""; break;
        case '\\': text_ += "\\\\"; break;
        case '\n': text_ += "\\n"; break;
        case '\r': text_ += "\\r"; break;
        case '\t': text_ += "\\t"; break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", unsigned(static_cast<unsigned char>(c)));
                text_ += escaped;
            } else {
                text_ += c;
            }
        }
    }
    text_ += '"';
    return *this;
}

JsonWriter& JsonWriter::Int(int64_t value)
{
    BeforeValue();
    text_ += std::to_string(value);
    return *this;
}

JsonWriter& JsonWriter::Number(double value)
{
    // Checked before BeforeValue, since Null calls it itself and a second call would add another
    // separator.
    if (!std::isfinite(value))
        return Null();
    BeforeValue();
    // The shortest text that reads back as the same double.
    char buf[32];
    const auto res = std::to_chars(buf, buf + sizeof buf, value);
    text_.append(buf, res.ptr);
    return *this;
}

JsonWriter& JsonWriter::Bool(bool value)
{
    BeforeValue();
    text_ += value ? "true" : "false";
    return *this;
}

JsonWriter& JsonWriter::Null()
{
    BeforeValue();
    text_ += "null";
    return *this;
}

} // namespace viewer
