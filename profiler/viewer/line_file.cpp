#include "viewer/line_file.h"

#include "platform/encoding.h"
#include "platform/file_system.h"

namespace viewer {

bool LineFile::Open(const std::string& path)
{
    std::string bytes;
    pos_ = 0;
    text_.clear();
    if (!platform::ReadWholeFile(path, bytes)) {
        status_ = 1;
        size_ = 0;
        return false;
    }
    size_ = bytes.size();
    if (platform::IsValidUtf8(bytes))
        text_ = std::move(bytes);
    else
        text_ = platform::DecodeText(bytes).text;
    status_ = 0;
    return true;
}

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
    pos_ = end == std::string::npos ? text_.size() : end + 1;
    return true;
}

} // namespace viewer
