// A result or report file written line by line, each line ending in CR LF.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace chrono {

class OutFile {
public:
    enum class Mode { Create, Append };
    OutFile() = default;
    OutFile(const OutFile&) = delete;
    OutFile& operator=(const OutFile&) = delete;
    ~OutFile() { Close(); }

    bool Open(const std::string& path, Mode mode)
    {
        Close();
        failed_ = false;
        file_ = std::fopen(path.c_str(), mode == Mode::Create ? "wb" : "ab");
        return file_ != nullptr;
    }
    bool IsOpen() const { return file_ != nullptr; }
    void Write(std::string_view text)
    {
        if (file_ && std::fwrite(text.data(), 1, text.size(), file_) != text.size())
            failed_ = true;
    }
    void WriteLine(std::string_view text)
    {
        Write(text);
        Write("\r\n");
    }
    // False when a write or the close failed since the file was opened (a full disk shows
    // only when the buffer is written).
    bool Close()
    {
        bool ok = !failed_;
        if (file_) {
            ok = std::fclose(file_) == 0 && ok;
            file_ = nullptr;
        }
        failed_ = false;
        return ok;
    }

private:
    std::FILE* file_ = nullptr;
    bool failed_ = false;
};

// Splits file bytes into lines: LF ends a line, a CR before it is dropped; a last line without
// a line end counts.
template <typename Fn>
void ForEachLine(std::string_view bytes, Fn fn)
{
    size_t pos = 0;
    while (pos < bytes.size()) {
        size_t end = bytes.find('\n', pos);
        const size_t next = end == std::string_view::npos ? bytes.size() : end + 1;
        if (end == std::string_view::npos)
            end = bytes.size();
        size_t stop = end;
        if (stop > pos && bytes[stop - 1] == '\r')
            --stop;
        fn(bytes.substr(pos, stop - pos));
        pos = next;
    }
}

} // namespace chrono
