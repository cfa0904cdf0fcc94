/*
 * Loads a whole file into memory as UTF-8 and hands it out line by line. Lines are views into the
 * stored text, so they are valid only until the next Open or the end of the object.
 */
#include "viewer/line_file.h"

#include "platform/encoding.h"
#include "platform/file_system.h"

#include <cstring>

namespace viewer {

namespace {

// Result files are mostly plain ASCII; checking eight bytes at a time spares the UTF-8 decoder.
bool IsAscii(const std::string& bytes)
{
    size_t i = 0;
    for (; i + 8 <= bytes.size(); i += 8) {
        uint64_t word;
        // memcpy permits a read at an unaligned address; the mask then tests the top bit of all
        // eight bytes.
        std::memcpy(&word, bytes.data() + i, 8);
        if (word & 0x8080808080808080ull)
            return false;
    }
    for (; i < bytes.size(); ++i)
        if (static_cast<unsigned char>(bytes[i]) & 0x80)
            return false;
    return true;
}

} // namespace

// A failed Open leaves the text empty, so ReadLine returns false at once.
bool LineFile::Open(const std::string& path)
{
    std::string bytes;
    pos_ = 0;
    text_.clear();
    problem_.clear();
    const platform::ReadStatus read = platform::ReadRegularFile(path, bytes);
    if (read != platform::ReadStatus::Ok) {
        problem_ = platform::ReadFailureText(read);
        status_ = 1;
        size_ = 0;
        return false;
    }
    // Taken before the move and before decoding: the size counts the file's own bytes.
    size_ = bytes.size();
    if (IsAscii(bytes) || platform::IsValidUtf8(bytes))
        text_ = std::move(bytes);
    else
        text_ = platform::DecodeText(bytes).text;
    status_ = 0;
    return true;
}

// "ab\r\ncd" gives "ab" and moves to position 4, then "cd" with lineEnded_ false. A final line
// break yields no extra empty line.
bool LineFile::ReadLine(std::string_view& line)
{
    if (pos_ >= text_.size())
        return false;
    const size_t end = text_.find('\n', pos_);
    const size_t stop = end == std::string::npos ? text_.size() : end;
    size_t len = stop - pos_;
    if (len > 0 && text_[pos_ + len - 1] == '\r')
        --len;
    line = std::string_view(text_).substr(pos_, len);
    lineEnded_ = end != std::string::npos;
    pos_ = end == std::string::npos ? text_.size() : end + 1;
    return true;
}

} // namespace viewer
