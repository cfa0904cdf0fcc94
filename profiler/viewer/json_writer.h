// A small JSON writer for the exports: objects, arrays, strings, numbers, booleans and null,
// indented two blanks per level. Strings are written as UTF-8; bytes that are not valid UTF-8
// are read as Windows-1252, the profiler's rule for text of unknown encoding.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace viewer {

class JsonWriter {
public:
    JsonWriter& BeginObject();
    JsonWriter& EndObject();
    JsonWriter& BeginArray();
    JsonWriter& EndArray();
    // The name of the next value inside an object.
    JsonWriter& Key(std::string_view name);
    JsonWriter& String(std::string_view text);
    JsonWriter& Int(int64_t value);
    // Non-finite values are written as null (JSON has no other form for them).
    JsonWriter& Number(double value);
    JsonWriter& Bool(bool value);
    JsonWriter& Null();

    const std::string& Text() const { return text_; }

private:
    void BeforeValue();
    JsonWriter& Open(char bracket);
    JsonWriter& Close(char bracket);

    std::string text_;
    std::vector<bool> empty_; // per open level: nothing written in it yet
    bool afterKey_ = false;
};

} // namespace viewer
