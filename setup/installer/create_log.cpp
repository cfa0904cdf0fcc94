/*
 * Reads and writes the log of what an installation created, and tests whether a path lies inside a
 * directory. ReadLogLines splits the file into records, ParseLogRecord classifies each by its
 * first character or its ending, and ParseLazarusRecord takes apart the path of a '>' record.
 * CreateLogWriter runs from Create through Add and Commit to Close. While an old log exists, new
 * records stay in memory until Commit replaces it; closing without Commit adds them to the old log
 * instead.
 */
#include "installer/create_log.h"

#include <algorithm>
#include <filesystem>
#include <vector>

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
        // The first ';' separates key and value name, so "+K;a;b" gives key "K" and value name
        // "a;b". Without a ';' the line is treated as a path further down.
        const size_t semi = line.find(';');
        if (semi != std::string_view::npos) {
            r.kind = RecordKind::RegistryValue;
            r.key = std::string(line.substr(1, semi - 1));
            r.valueName = std::string(line.substr(semi + 1));
            return r;
        }
    } else if (first == '-') {
        const std::string_view digits = line.substr(1);
        // One to five digits make a tools entry: "-12" gives ideNumber 12. Other lines starting
        // with '-' are taken as paths.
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

LazarusRecord ParseLazarusRecord(std::string_view recordPath)
{
    LazarusRecord r;
    size_t i = 0;
    for (; i < recordPath.size(); ++i) {
        const char c = recordPath[i];
        if (c == '+')
            r.createdElement = true;
        else if (c == '*')
            r.createdFile = true;
        else if (c == '#')
            r.createdDirectory = true;
        else
            break;
    }
    r.file = std::string(recordPath.substr(i));
    return r;
}

// Builds the whole line with its '>', in the marker order '#', '*', '+', which the two parsers
// read back.
std::string FormatLazarusRecord(const LazarusRecord& r)
{
    return std::string(">") + (r.createdDirectory ? "#" : "") + (r.createdFile ? "*" : "") +
           (r.createdElement ? "+" : "") + r.file;
}

bool ReadLogLines(const std::string& path, std::vector<std::string>& lines)
{
    lines.clear();
    std::string bytes;
    if (!platform::ReadWholeFile(path, bytes))
        return false;
    size_t pos = 0;
    // Accepts both line endings and a last line without one. Empty lines inside are kept, but a
    // final newline adds none: "a\r\n\r\nb\r\n" gives "a", "", "b".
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
    // Climbs until something exists and collects the missing names in rest: for /opt/a/b with only
    // /opt present these are a and b. symlink_status does not follow a link, so the link itself
    // counts as existing.
    while (!existing.empty() && !fs::exists(fs::symlink_status(existing, ec))) {
        rest = existing.filename() / rest;
        // The root is its own parent; without this check the loop could run forever.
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
    // A path that ends in a slash has no file name and is refused, as is the root.
    if (ec || !normal.has_filename())
        return false;
    const fs::path base = Resolved(dir);
    const fs::path parent = Resolved(normal.parent_path().string());
    if (base.empty() || parent.empty())
        return false;
    // For the directory /opt/app, a parent /opt/app/bin gives "bin" and /opt/app gives ".", both
    // inside. A parent /opt/app2 gives "../app2", outside, which a comparison of text prefixes
    // would miss. The directory itself is not inside, since its parent gives "..".
    const fs::path rel = parent.lexically_relative(base);
    if (rel.empty())
        return false;
    // The whole first component is compared, so a subdirectory named "..data" still counts as
    // inside.
    const std::string first = rel.begin()->string();
    return first != "..";
}

CreateLogWriter::~CreateLogWriter() { Close(); }

bool CreateLogWriter::Create(const std::string& path)
{
    Close();
    written_.clear();
    path_ = path;
    std::string old;
    if (platform::ReadWholeFile(path, old)) {
        // Kept until Commit: the records wait in memory, so that nothing of a new log is on disk
        // before the old one is replaced.
        open_ = true;
        committed_ = false;
    } else {
        // With no old log to keep, records go straight to the file and the log counts as committed
        // from the start.
        file_ = std::fopen(path.c_str(), "wb");
        open_ = file_ != nullptr;
        committed_ = open_;
    }
    recording_ = open_;
    return open_;
}

bool CreateLogWriter::Commit()
{
    if (!open_ || committed_)
        return open_;
    std::string bytes;
    for (const std::string& record : written_)
        bytes += record + "\r\n";
    // If the replacement fails, the log stays open and uncommitted, so Close still saves the
    // records through Abandon.
    if (!platform::ReplaceFileAtomically(path_, bytes))
        return false;
    // Reopened for appending, so that later calls of Add write directly behind the committed
    // records.
    file_ = std::fopen(path_.c_str(), "ab");
    committed_ = file_ != nullptr;
    return committed_;
}

// Appends to the old log those new records it does not already hold, so it also covers what was
// added since Create.
void CreateLogWriter::Abandon()
{
    std::vector<std::string> old;
    std::string bytes;
    if (!ReadLogLines(path_, old) || !platform::ReadWholeFile(path_, bytes))
        return;
    std::string missing;
    for (const std::string& record : written_) {
        if (std::find(old.begin(), old.end(), record) == old.end())
            missing += record + "\r\n";
    }
    if (missing.empty())
        return;
    // An old log may lack its final newline; without this the first added record would merge with
    // its last line.
    if (!bytes.empty() && bytes.back() != '\n')
        missing = "\r\n" + missing;
    if (std::FILE* f = std::fopen(path_.c_str(), "ab")) {
        std::fputs(missing.c_str(), f);
        std::fclose(f);
    }
}

void CreateLogWriter::Close()
{
    // Has to come before the resets below, as it depends on open_ and committed_. After them a
    // second Close does nothing.
    if (open_ && !committed_)
        Abandon();
    if (file_)
        std::fclose(file_);
    file_ = nullptr;
    open_ = false;
    recording_ = false;
    committed_ = false;
}

// Ignores a record already present, so each is written once. force overrides a switched-off
// recording_ but not a closed log.
void CreateLogWriter::Add(const std::string& record, bool force)
{
    if (!open_ || !(recording_ || force) || Has(record))
        return;
    written_.push_back(record);
    // There is no file before Commit, and the record then waits in written_. Otherwise it is
    // flushed at once, so it is not lost in the stream's buffer if the process ends abruptly.
    if (file_) {
        std::fputs(record.c_str(), file_);
        std::fputs("\r\n", file_);
        std::fflush(file_);
    }
}

bool CreateLogWriter::Has(const std::string& record) const
{
    return std::find(written_.begin(), written_.end(), record) != written_.end();
}

} // namespace setup
