// CREATE.LOG: one removal record per line, written by the installation and undone by the removal.
//   /full/path            a file setup copied or wrote (removed only inside the install directory)
//   /dir/*.*              a directory setup filled (emptied and removed, inside it only)
//   +KEY;VALUE            a registry value of a link-package registration
//   -N                    the Tools-menu entry (and link-package file) of IDE number N
//   >/path/environmentoptions.xml   the Lazarus external tool of this installation; flags between
//                         '>' and the path: '+' setup made the ExternalTools element, '*' the
//                         file, '#' its directory (see LazarusRecord)
//   =/path/tempograf-profiler.desktop   the desktop entry of this installation
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace setup {

inline constexpr const char* kCreateLogName = "CREATE.LOG";

enum class RecordKind { Empty, File, Directory, RegistryValue, ToolsEntry, LazarusTool, DesktopEntry };

struct LogRecord {
    RecordKind kind = RecordKind::Empty;
    std::string path;      // File, Directory (without "/*.*"), LazarusTool, DesktopEntry
    std::string key;       // RegistryValue
    std::string valueName; // RegistryValue
    int ideNumber = 0;     // ToolsEntry
};

LogRecord ParseLogRecord(std::string_view line);

// The path part of a Lazarus record: what setup made in that configuration besides the tool.
struct LazarusRecord {
    std::string file;
    bool createdElement = false;
    bool createdFile = false;
    bool createdDirectory = false;
};
LazarusRecord ParseLazarusRecord(std::string_view recordPath);
// The whole record line, with its leading '>'.
std::string FormatLazarusRecord(const LazarusRecord& r);

// The lines of a log file without their line ends; false when it cannot be read.
bool ReadLogLines(const std::string& path, std::vector<std::string>& lines);

// True when path lies inside dir (both made absolute and normal; symbolic links of the
// existing part resolved, so a link inside that points outside does not count).
bool IsInsideDirectory(const std::string& dir, const std::string& path);

// The log being written. Recording can be paused (the copy of setup itself is not recorded).
// A record already written is not written again (a reinstall first writes the records it carries
// over from the log it replaces).
// Over an old log the new one replaces it only at Commit: an installation that fails before its
// files are copied leaves the old log, which still undoes the one before. Without an old log the
// records go to the file at once (a cut-short installation leaves what it did recorded).
class CreateLogWriter {
public:
    CreateLogWriter() = default;
    ~CreateLogWriter();
    CreateLogWriter(const CreateLogWriter&) = delete;
    CreateLogWriter& operator=(const CreateLogWriter&) = delete;

    bool Create(const std::string& path);
    // Puts the new log in place of the old one; later records go on into it.
    bool Commit();
    // Closes the log. Not committed, the old log stays and gets the records it lacks appended (so
    // that the removal finds what the cut-short installation copied under new names).
    void Close();
    bool IsOpen() const { return open_; }
    void SetRecording(bool on) { recording_ = on; }
    bool Recording() const { return recording_ && open_; }
    // Appends a record while recording (and always for Add with force).
    void Add(const std::string& record, bool force = false);
    bool Has(const std::string& record) const;
    const std::vector<std::string>& Records() const { return written_; }

private:
    void Abandon();

    std::FILE* file_ = nullptr;
    bool recording_ = false;
    bool open_ = false;
    bool committed_ = false; // the log on disk is this one (also at once when there was none)
    std::string path_;
    std::vector<std::string> written_;
};

} // namespace setup
