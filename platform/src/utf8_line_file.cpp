/*
 * Holds a whole file in memory as bytes, without checking or converting them. A reader loads the
 * file on construction and walks it with pos_; a writer collects in data_, and nothing reaches the
 * disk before Close. The destructor calls Close but drops its result, so a caller that must know
 * of a failed write has to call Close itself.
 */
#include "platform/utf8_line_file.h"

#include "platform/file_system.h"

#include <utility>

namespace platform {

Utf8LineFile::Utf8LineFile(std::string fileName, bool append, bool write)
    : fileName_(std::move(fileName)), write_(write)
{
    if (write_) {
        // Close writes the whole buffer, so appending needs the old content loaded first.
        if (append && platform::FileExists(fileName_) && platform::ReadWholeFile(fileName_, data_))
            pos_ = data_.size();
        return;
    }
    if (!platform::ReadWholeFile(fileName_, data_)) {
        data_.clear();
        status_ = kUnreadable;
    }
}

Utf8LineFile Utf8LineFile::FromBytes(std::string_view bytes)
{
    Utf8LineFile s;
    s.data_.assign(bytes);
    return s;
}

Utf8LineFile::~Utf8LineFile() { Close(); }

Utf8LineFile::Utf8LineFile(Utf8LineFile&& o) noexcept { *this = std::move(o); }

Utf8LineFile& Utf8LineFile::operator=(Utf8LineFile&& o) noexcept
{
    if (this != &o) {
        // Output still pending in this object is written before its buffer is replaced.
        Close();
        fileName_ = std::move(o.fileName_);
        data_ = std::move(o.data_);
        pos_ = o.pos_;
        status_ = o.status_;
        write_ = o.write_;
        closed_ = o.closed_;
        // Keeps the moved-from object's destructor from writing a file.
        o.closed_ = true;
    }
    return *this;
}

int Utf8LineFile::ReadByte()
{
    if (pos_ >= data_.size()) {
        status_ = kAtEndRead;
        return -1;
    }
    return static_cast<unsigned char>(data_[pos_++]);
}

std::string Utf8LineFile::ReadLine()
{
    const std::size_t size = data_.size();
    if (pos_ >= size) {
        status_ = kAtEndRead;
        return {};
    }
    std::size_t i = pos_;
    while (i < size && data_[i] != '\r' && data_[i] != '\n')
        ++i;
    std::string line = data_.substr(pos_, i - pos_);
    if (i < size) {
        // CR LF counts as one break, a lone CR or LF too: "a\r\n" gives "a" and leaves pos_ at 3,
        // the end, with no extra empty line.
        if (data_[i] == '\r' && i + 1 < size && data_[i + 1] == '\n')
            ++i;
        ++i;
    }
    pos_ = i;
    return line;
}

void Utf8LineFile::Rewind() { pos_ = 0; }

void Utf8LineFile::Write(std::string_view bytes)
{
    data_.append(bytes);
    pos_ = data_.size();
}

void Utf8LineFile::WriteByte(std::uint8_t b)
{
    data_.push_back(static_cast<char>(b));
    pos_ = data_.size();
}

void Utf8LineFile::WriteLineBreak() { Write("\r\n"); }

void Utf8LineFile::WriteLine(std::string_view bytes)
{
    data_.append(bytes);
    data_.append("\r\n");
    pos_ = data_.size();
}

bool Utf8LineFile::Close()
{
    if (closed_)
        return true;
    // Set before the write, so a failed write is not tried again by the destructor.
    closed_ = true;
    if (!write_)
        return true;
    return platform::WriteWholeFile(fileName_, data_);
}

} // namespace platform
