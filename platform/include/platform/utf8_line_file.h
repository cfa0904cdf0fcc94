// Plain 8-bit line files: the procedure list, history files and other small data files of the
// profiler. Bytes go in and out unconverted (text is UTF-8 already); every line written ends with
// CR LF; no byte-order mark is ever written. The whole file lives in memory: a reader loads it at
// creation, a writer stores it at Close() (or destruction).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

class Utf8LineFile {
public:
    enum Status : int {
        kGood = 0,
        kUnreadable = 1, // reader: the file does not exist or cannot be read
        kAtEndRead = 2,  // a read was attempted at the end of the data
    };

    // write = false: loads the file (status kUnreadable when it is missing).
    // write = true: starts empty, or with the existing file's content and the position at its end
    // when append is set.
    Utf8LineFile(std::string fileName, bool append, bool write);
    // A reader over bytes in memory.
    static Utf8LineFile FromBytes(std::string_view bytes);
    ~Utf8LineFile();

    Utf8LineFile(Utf8LineFile&&) noexcept;
    Utf8LineFile& operator=(Utf8LineFile&&) noexcept;
    Utf8LineFile(const Utf8LineFile&) = delete;
    Utf8LineFile& operator=(const Utf8LineFile&) = delete;

    int GetStatus() const { return status_; }
    const std::string& FileName() const { return fileName_; }

    // Reading: a line ends at CR, LF or CR LF (the break is not returned); a file ending with a
    // break yields no extra empty line. Reading at the end sets kAtEndRead and gives "" / -1.
    int ReadByte();
    std::string ReadLine();
    bool AtEnd() const { return pos_ >= data_.size(); }
    void Rewind();

    // Writing appends at the position (which is always the end while writing).
    void Write(std::string_view bytes);
    void WriteByte(std::uint8_t b);
    void WriteLineBreak();
    void WriteLine(std::string_view bytes);

    const std::string& Content() const { return data_; }

    // Free(): in write mode stores the content (create or overwrite). False when that failed.
    // Idempotent; the destructor calls it.
    bool Close();

private:
    Utf8LineFile() = default;

    std::string fileName_;
    std::string data_;
    std::size_t pos_ = 0;
    int status_ = kGood;
    bool write_ = false;
    bool closed_ = false;
};

} // namespace platform
