#include "installer/create_log.h"

#include <algorithm>
#include <filesystem>

#include "platform/file_system.h"

namespace setup {

namespace fs = std::filesystem;

LogRecord ParseLogRecord(std::string_view line)
{
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
        line.remove_suffix(1);
    LogRecord r;
    if (line.empty())
        return r;
    const char first = line.front();
    if (first == '+') {
        const size_t semi = line.find(';');
        if (semi != std::string_view::npos) {
            r.kind = RecordKind::RegistryValue;
            r.key = std::string(line.substr(1, semi - 1));
            r.valueName = std::string(line.substr(semi + 1));
            return r;
        }
    } else if (first == '-') {
        const std::string_view digits = line.substr(1);
        bool number = !digits.empty() && digits.size() < 6;
        int n = 0;
        for (char c : digits) {
            number = number && c >= '0' && c <= '9';
            n = n * 10 + (c - '0');
        }
        if (number) {
            r.kind = RecordKind::ToolsEntry;
            r.ideNumber = n;
            return r;
        }
    } else if (first == '>' || first == '=') {
        r.kind = first == '>' ? RecordKind::LazarusTool : RecordKind::DesktopEntry;
        r.path = std::string(line.substr(1));
        return r;
    }
    constexpr std::string_view kAll = "/*.*";
    if (line.size() > kAll.size() && line.substr(line.size() - kAll.size()) == kAll) {
        r.kind = RecordKind::Directory;
        r.path = std::string(line.substr(0, line.size() - kAll.size()));
        return r;
    }
    r.kind = RecordKind::File;
    r.path = std::string(line);
    return r;
}

bool ReadLogLines(const std::string& path, std::vector<std::string>& lines)
{
    lines.clear();
    std::string bytes;
    if (!platform::ReadWholeFile(path, bytes))
        return false;
    size_t pos = 0;
    while (pos < bytes.size()) {
        size_t lf = bytes.find('\n', pos);
        if (lf == std::string::npos)
            lf = bytes.size();
        size_t end = lf;
        while (end > pos && bytes[end - 1] == '\r')
            --end;
        lines.push_back(bytes.substr(pos, end - pos));
        pos = lf + 1;
    }
    return true;
}

namespace {

// Absolute, normal, with the longest existing prefix resolved through its links.
fs::path Resolved(const std::string& path)
{
    std::error_code ec;
    fs::path p = fs::absolute(path, ec).lexically_normal();
    if (ec)
        return {};
    fs::path existing = p;
    fs::path rest;
    while (!existing.empty() && !fs::exists(fs::symlink_status(existing, ec))) {
        rest = existing.filename() / rest;
        if (existing == existing.parent_path())
            break;
        existing = existing.parent_path();
    }
    fs::path canonical = fs::weakly_canonical(existing, ec);
    if (ec)
        return {};
    return (rest.empty() ? canonical : canonical / rest).lexically_normal();
}

} // namespace

bool IsInsideDirectory(const std::string& dir, const std::string& path)
{
    if (dir.empty() || path.empty())
        return false;
    // The entry itself may be a link (deleting a link removes the link): resolve its parent.
    std::error_code ec;
    const fs::path normal = fs::absolute(path, ec).lexically_normal();
    if (ec || !normal.has_filename())
        return false;
    const fs::path base = Resolved(dir);
    const fs::path parent = Resolved(normal.parent_path().string());
    if (base.empty() || parent.empty())
        return false;
    const fs::path rel = parent.lexically_relative(base);
    if (rel.empty())
        return false;
    const std::string first = rel.begin()->string();
    return first != "..";
}

CreateLogWriter::~CreateLogWriter() { Close(); }

bool CreateLogWriter::Create(const std::string& path)
{
    Close();
    written_.clear();
    file_ = std::fopen(path.c_str(), "wb");
    recording_ = file_ != nullptr;
    return file_ != nullptr;
}

void CreateLogWriter::Close()
{
    if (file_)
        std::fclose(file_);
    file_ = nullptr;
    recording_ = false;
}

void CreateLogWriter::Add(const std::string& record, bool force)
{
    if (!file_ || !(recording_ || force) || Has(record))
        return;
    written_.push_back(record);
    std::fputs(record.c_str(), file_);
    std::fputs("\r\n", file_);
    std::fflush(file_);
}

bool CreateLogWriter::Has(const std::string& record) const
{
    return std::find(written_.begin(), written_.end(), record) != written_.end();
}

} // namespace setup
