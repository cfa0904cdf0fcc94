// A result or report file written line by line, each line ending in CR LF. Every write and the
// close are checked: Close() is false when any of them failed (a full disk shows at the latest
// there), so that a cut or empty result file is reported, never left silently.
#pragma once

#include <cerrno>
#include <cstdio>
#include <cstring>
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
        error_ = 0;
        file_ = std::fopen(path.c_str(), mode == Mode::Create ? "wb" : "ab");
        if (!file_)
            Failed();
        return file_ != nullptr;
    }
    bool IsOpen() const { return file_ != nullptr; }
    void Write(std::string_view text)
    {
        if (file_ && std::fwrite(text.data(), 1, text.size(), file_) != text.size())
            Failed();
    }
    void WriteLine(std::string_view text)
    {
        Write(text);
        Write("\r\n");
    }
    // False when a write or the close failed since Open (true when nothing was open).
    bool Close()
    {
        if (file_) {
            if (std::ferror(file_))
                Failed();
            if (std::fclose(file_) != 0)
                Failed();
            file_ = nullptr;
        }
        return !failed_;
    }
    // Why the first failure since Open happened, for the message that names the file.
    std::string Problem() const { return error_ ? std::strerror(error_) : "the write failed"; }

private:
    void Failed()
    {
        if (!failed_)
            error_ = errno;
        failed_ = true;
    }
    std::FILE* file_ = nullptr;
    bool failed_ = false;
    int error_ = 0;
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
