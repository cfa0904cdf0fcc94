/*
 * Decodes a file into UTF-8 text handed out line by line, and collects new text that is encoded
 * back in the same format. One class plays both roles: the mode decides whether text_ holds what
 * was read or what is to be stored. A writer takes its format from a reader before the first line
 * is written, since each break is appended at once. Storing happens in Close, which the destructor
 * calls for a writer still open, so an unwanted result must be discarded explicitly.
 */
#include "instrumenter/source_text_file.h"

#include "instrumenter/char_search.h"

#include "platform/file_system.h"

#include <cerrno>
#include <utility>

namespace instrumenter {

namespace {

bool IsUtf16(platform::TextEncoding e)
{
    return e == platform::TextEncoding::Utf16LeBom || e == platform::TextEncoding::Utf16BeBom;
}

bool HasBom(platform::TextEncoding e) { return e == platform::TextEncoding::Utf8Bom || IsUtf16(e); }

// The first line break of the text, CR LF when there is none.
std::string FirstBreak(const std::string& text)
{
    // The first break decides for the whole text: "a\r\nb\n" gives CR LF. A CR with no LF behind
    // it is a break of its own.
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n')
            return "\n";
        if (text[i] == '\r')
            return (i + 1 < text.size() && text[i + 1] == '\n') ? "\r\n" : "\r";
    }
    return "\r\n";
}

} // namespace

SourceTextFile::SourceTextFile(std::string fileName, std::uint16_t mode) : fileName_(std::move(fileName)), mode_(mode)
{
    // A writer does not look at the file here, so it may be missing or hold anything.
    if (mode_ != kReader)
        return;
    std::string bytes;
    if (!platform::ReadWholeFile(fileName_, bytes)) {
        error_ = kSourceTextReadFailed;
        return;
    }
    LoadBytes(std::move(bytes));
}

SourceTextFile SourceTextFile::FromBytes(std::string fileName, std::string_view bytes)
{
    SourceTextFile s;
    s.fileName_ = std::move(fileName);
    s.mode_ = kReader;
    s.LoadBytes(std::string(bytes));
    return s;
}

void SourceTextFile::LoadBytes(std::string bytes)
{
    // Taken before the move, which leaves the parameter without its contents.
    fileSize_ = bytes.size();
    bytes_ = std::move(bytes);
    platform::DecodedText decoded = platform::DecodeText(bytes_);
    text_ = std::move(decoded.text);
    format_.encoding = decoded.encoding;
    format_.trailing = std::move(decoded.trailing);
    format_.hasBom = HasBom(decoded.encoding);
    format_.isUtf16 = IsUtf16(decoded.encoding);
    format_.lineBreak = FirstBreak(text_);
    // Were empty text not counted as ending with a break, the last line written for an empty
    // source would lose its break in StoredText.
    format_.endsWithLineBreak = text_.empty() || text_.back() == '\n' || text_.back() == '\r';
    if (decoded.encoding == platform::TextEncoding::Utf16BeBom)
        error_ = kUtf16BigEndian;
    pos_ = 0;
}

SourceTextFile::~SourceTextFile()
{
    if (mode_ != kReader && !closed_)
        Close();
}

SourceTextFile::SourceTextFile(SourceTextFile&& o) noexcept { *this = std::move(o); }

SourceTextFile& SourceTextFile::operator=(SourceTextFile&& o) noexcept
{
    if (this != &o) {
        fileName_ = std::move(o.fileName_);
        mode_ = o.mode_;
        error_ = o.error_;
        format_ = std::move(o.format_);
        text_ = std::move(o.text_);
        bytes_ = std::move(o.bytes_);
        pos_ = o.pos_;
        fileSize_ = o.fileSize_;
        lastBreak_ = std::move(o.lastBreak_);
        writeBreak_[0] = o.writeBreak_[0];
        writeBreak_[1] = o.writeBreak_[1];
        writeBreakLength_ = o.writeBreakLength_;
        lastWrittenBreak_ = o.lastWrittenBreak_;
        closed_ = o.closed_;
        o.closed_ = true; // the moved-from stream stores nothing
    }
    return *this;
}

// Returns a view into text_ and steps over the break. With "a\r\nb" the first call gives "a" and
// moves pos_ to 3, the second gives "b" with an empty break. An empty line and the end of the text
// both give "", so callers tell them apart with AtEnd before the call or LastLineBreak after it.
std::string_view SourceTextFile::ReadLineView()
{
    const std::size_t size = text_.size();
    if (pos_ >= size) {
        lastBreak_.clear();
        return {};
    }
    const char* data = text_.data();
    // The search takes four characters and only two are wanted, so each is passed twice.
    const std::size_t i =
        static_cast<std::size_t>(char_search::FindAnyOf4(data + pos_, data + size, '\n', '\r', '\n', '\r') - data);
    std::string_view line(data + pos_, i - pos_);
    if (i >= size) {
        lastBreak_.clear();
        pos_ = size;
    } else if (data[i] == '\r' && i + 1 < size && data[i + 1] == '\n') {
        lastBreak_ = "\r\n";
        pos_ = i + 2;
    } else {
        lastBreak_.assign(1, data[i]);
        pos_ = i + 1;
    }
    return line;
}

std::string SourceTextFile::ReadLine() { return std::string(ReadLineView()); }

void SourceTextFile::Rewind()
{
    pos_ = 0;
    lastBreak_.clear();
}

void SourceTextFile::TakeFormatFrom(const SourceTextFile& reader)
{
    format_ = reader.format_;
    // WriteLine uses writeBreak_, not format_.lineBreak, so copying the format alone would leave
    // the old break in force.
    SetLineBreak(format_.lineBreak);
    // The new text is the old one and what is inserted: room for both from the start.
    text_.reserve(reader.text_.size() + reader.text_.size() / 4);
}

void SourceTextFile::SetLineBreak(std::string_view lineBreak)
{
    // Any other value keeps the current break. Passing on the empty break of a last line is
    // therefore harmless: WriteLine still adds one, and StoredText takes it off again.
    if (lineBreak == "\r\n" || lineBreak == "\n" || lineBreak == "\r") {
        writeBreak_[0] = lineBreak[0];
        writeBreak_[1] = lineBreak.size() > 1 ? lineBreak[1] : '\0';
        writeBreakLength_ = lineBreak.size();
    }
}

void SourceTextFile::Write(std::string_view text)
{
    text_.append(text);
    // Text added here counts as content even when it ends in a break, so StoredText never cuts it.
    // An empty write changes nothing and keeps the noted length.
    if (!text.empty())
        lastWrittenBreak_ = 0;
}

void SourceTextFile::WriteLine(std::string_view text)
{
    text_.append(text);
    text_.append(writeBreak_, writeBreakLength_);
    // The length is kept so that a CR LF can later be removed whole.
    lastWrittenBreak_ = writeBreakLength_;
}

// For a source "a\nb" the copied lines collect as "a\nb\n"; the noted length is 1, so "a\nb" is
// stored. The collected text itself stays as it is, and more lines can follow.
std::string_view SourceTextFile::StoredText() const
{
    std::string_view text = text_;
    // A source without a final break gets none either.
    if (!format_.endsWithLineBreak && lastWrittenBreak_ > 0 && lastWrittenBreak_ <= text.size())
        text.remove_suffix(lastWrittenBreak_);
    return text;
}

bool SourceTextFile::Encode(std::string& out) const
{
    return platform::EncodeText(StoredText(), format_.encoding, out, format_.trailing);
}

bool SourceTextFile::StoresFileOf(const SourceTextFile& reader) const
{
    // A closed reader has lost its text and would wrongly equal an empty result, so it is refused.
    if (mode_ == kReader || !reader.IsReader() || reader.closed_ || reader.error_ != kSourceTextGood)
        return false;
    // The byte-order mark needs no test of its own, because it is part of the encoding value.
    return format_.encoding == reader.format_.encoding && format_.trailing == reader.format_.trailing &&
           StoredText() == std::string_view(reader.text_);
}

std::string SourceTextFile::EncodedBytes() const
{
    std::string out;
    Encode(out);
    return out;
}

bool SourceTextFile::Close()
{
    if (closed_)
        return true;
    // Set before storing, so that the destructor does not try again after a failure.
    closed_ = true;
    if (mode_ == kReader) {
        // Swapping with a temporary gives the memory back, which clear() need not do.
        std::string().swap(text_);
        std::string().swap(bytes_);
        pos_ = 0;
        return true;
    }
    std::string bytes;
    const bool encoded = Encode(bytes);
    const bool stored = platform::WriteWholeFile(fileName_, bytes);
    // Gives the caller a nonzero reason even when the failed store left errno at 0.
    if (!stored && errno == 0)
        errno = EIO;
    return stored && encoded;
}

void SourceTextFile::Discard()
{
    // Marks the stream closed so that neither Close nor the destructor stores the emptied text
    // over the file.
    closed_ = true;
    std::string().swap(text_);
    std::string().swap(bytes_);
    pos_ = 0;
}

} // namespace instrumenter
