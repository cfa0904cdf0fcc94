// A result file read line by line (CR LF or LF), decoded to UTF-8 text once when opened. Result
// files are written once and read whole, so the viewer keeps the text and hands out views.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace viewer {

class LineFile {
public:
    // False (and Status() != 0) when the file cannot be read.
    bool Open(const std::string& path);
    int Status() const { return status_; }
    // Why the last Open failed, for a message that names the file ("the file does not exist").
    const std::string& Problem() const { return problem_; }
    uint64_t Size() const { return size_; }
    // False at the end of the file.
    bool ReadLine(std::string_view& line);
    // Whether the line last read ended with a line break (a last line without one was cut off
    // or written by hand).
    bool LineEnded() const { return lineEnded_; }
    void Rewind() { pos_ = 0; }

private:
    std::string text_;
    size_t pos_ = 0;
    uint64_t size_ = 0;
    int status_ = 1;
    std::string problem_;
    bool lineEnded_ = true;
};

} // namespace viewer
