// Source text files as lines of UTF-8 text, written back in the very bytes they came from.
//
// A reader loads the whole file and decodes it (byte-order mark decides; without one, valid UTF-8
// is UTF-8 and anything else Windows-1252, see platform/encoding.h). A writer collects text in
// memory and stores the file in one step at Close(), encoded like its reader's file: same
// encoding, same byte-order mark, same presence or absence of a final line break.
//
// Line ends: a reader reports the break that ended each line (LastLineBreak). A writer ends each
// WriteLine with its current break, which starts as the file's first break (CR LF when the file
// has none) and is changed with SetLineBreak; copying every line with the break it was read with
// reproduces a file with mixed line ends byte for byte. Lines have no length limit.
#pragma once

#include "platform/encoding.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace instrumenter {

// Error codes of a reader.
inline constexpr int kSourceTextGood = 0;
inline constexpr int kSourceTextReadFailed = -1; // missing or unreadable file
inline constexpr int kUtf16BigEndian = 1006;     // not supported; the caller leaves the file alone

// Everything a writer needs to reproduce its reader's format.
struct TextFormat {
    platform::TextEncoding encoding = platform::TextEncoding::Utf8;
    bool hasBom = false;
    bool isUtf16 = false;
    std::string lineBreak = "\r\n"; // the file's first line break; CR LF when it has none
    bool endsWithLineBreak = true;  // false: the last line has no break (an empty file counts as true)
    std::string trailing;           // bytes outside any character (odd last byte of UTF-16)
};

class SourceTextFile {
public:
    static constexpr std::uint16_t kReader = 0;
    static constexpr std::uint16_t kWriter = 65535;

    // mode kReader (0) loads and decodes the file; any other value makes an empty writer for
    // fileName (UTF-8 without BOM, CR LF, final break kept, until TakeFormatFrom).
    SourceTextFile(std::string fileName, std::uint16_t mode);
    // A reader over bytes already in memory (tests, benchmarks); fileName is only remembered.
    static SourceTextFile FromBytes(std::string fileName, std::string_view bytes);
    // A writer that has not been closed stores its file here; errors are then lost.
    ~SourceTextFile();

    SourceTextFile(SourceTextFile&&) noexcept;
    SourceTextFile& operator=(SourceTextFile&&) noexcept;
    SourceTextFile(const SourceTextFile&) = delete;
    SourceTextFile& operator=(const SourceTextFile&) = delete;

    int ErrorCode() const { return error_; }
    bool IsReader() const { return mode_ == kReader; }
    const std::string& FileName() const { return fileName_; }
    const TextFormat& Format() const { return format_; }

    // --- reader ---
    // The next line without its break; "" at the end. The string_view form stays valid until the
    // stream is changed or destroyed.
    std::string ReadLine();
    std::string_view ReadLineView();
    // The break that ended the line just read: "\r\n", "\n", "\r", or "" for a last line without one.
    std::string_view LastLineBreak() const { return lastBreak_; }
    bool AtEnd() const { return pos_ >= text_.size(); }
    // Back to the first line (after the byte-order mark).
    void Rewind();
    // Position and size in the decoded UTF-8 text.
    std::uint64_t Position() const { return pos_; }
    std::uint64_t Size() const { return text_.size(); }
    // Size of the file as loaded, in bytes.
    std::uint64_t FileSize() const { return fileSize_; }
    // The file's bytes as loaded, before decoding; empty once closed.
    std::string_view Bytes() const { return bytes_; }

    // --- writer ---
    // Takes byte-order mark, encoding, first line break, final-break rule and trailing bytes.
    void TakeFormatFrom(const SourceTextFile& reader);
    void SetFormat(const TextFormat& format) { format_ = format; }
    // The break that following WriteLine calls end with ("\r\n", "\n" or "\r"; "" is ignored).
    void SetLineBreak(std::string_view lineBreak);
    std::string_view CurrentLineBreak() const { return std::string_view(writeBreak_, writeBreakLength_); }
    void Write(std::string_view text);
    void WriteLine(std::string_view text);
    // The text collected so far (UTF-8, before encoding).
    const std::string& Text() const { return text_; }
    // The bytes Close() would store.
    std::string EncodedBytes() const;
    // True when Close() would store exactly the file `reader` loaded: same text, encoding and
    // trailing bytes (decoding and encoding give the loaded bytes back). Compares decoded text,
    // so nothing is encoded; a reader that is closed never matches.
    bool StoresFileOf(const SourceTextFile& reader) const;

    // Free(): a writer drops the final break when its source had none, encodes and stores the
    // file (create or overwrite); a reader releases its data. False when storing failed (errno
    // set) or a character could not be encoded (the file is still stored). Idempotent.
    bool Close();
    bool Closed() const { return closed_; }
    // Closes without storing anything (a writer whose result is not wanted).
    void Discard();

private:
    SourceTextFile() = default;
    void LoadBytes(std::string bytes);
    bool Encode(std::string& out) const;
    // The text Close() encodes: the collected text without a final break the source lacked.
    std::string_view StoredText() const;

    std::string fileName_;
    std::uint16_t mode_ = kReader;
    int error_ = kSourceTextGood;
    TextFormat format_;
    std::string text_;  // decoded text (reader) or collected text (writer)
    std::string bytes_; // the file as loaded (reader)
    std::size_t pos_ = 0;
    std::uint64_t fileSize_ = 0;
    std::string lastBreak_;
    char writeBreak_[2] = {'\r', '\n'}; // a fixed buffer: set for every line copied
    std::size_t writeBreakLength_ = 2;
    std::size_t lastWrittenBreak_ = 0; // length of the break that ends text_, 0 when text_ does not end with one
    bool closed_ = false;
};

} // namespace instrumenter
