// The files of a measured program. The instrumentation run writes the procedure list and
// profile.ini into the testee's directory; the runtime reads them there and writes the result
// set beside the executable, named after it (NAME.txt and its companions); the viewer reads the
// result set.
#pragma once

#include <cstdio>
#include <string>

namespace formats {

inline constexpr char kProcedureListName[] = "proflst.asc";
inline constexpr char kProfileIniName[] = "profile.ini";

// The result set: NAME + extension.
inline constexpr char kResultExtension[] = ".txt";       // a line per measured routine and run
inline constexpr char kRunHeaderExtension[] = ".tx2";    // a line per run
inline constexpr char kLocationExtension[] = ".tx3";     // where each routine stands: number,file;line
inline constexpr char kNeverCalledExtension[] = ".nev";  // unit;class;method of the routines never called
inline constexpr char kDeactivationExtension[] = ".swo"; // routines to leave out, a name per line
inline constexpr char kContextExtension[] = ".cct";      // calling contexts
inline constexpr char kRunQualityExtension[] = ".txq";   // what each run's times are worth (run_quality.h)
inline constexpr char kPostMortemExtension[] = ".pmr";   // the post-mortem report

// The result set proper: what a final write copies to the backup names.
inline constexpr const char* kResultSetExtensions[] = {kResultExtension, kRunHeaderExtension, kLocationExtension,
                                                       kNeverCalledExtension, kRunQualityExtension};
// What deleting a project's results removes.
inline constexpr const char* kDeletedResultExtensions[] = {kResultExtension,     kRunHeaderExtension,
                                                           kLocationExtension,   kNeverCalledExtension,
                                                           kRunQualityExtension, kDeactivationExtension};

// The name of a backup copy without its extension: base + "-" + user + "-" + YYMMDD + "-" + hhmm
// (the user part left out when empty); the copied file's extension follows.
inline std::string BackupPrefix(const std::string& base, const std::string& user, int year, int month, int day,
                                int hour, int minute)
{
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%02d%02d%02d-%02d%02d", year % 100, month, day, hour, minute);
    std::string prefix = base + "-";
    if (!user.empty())
        prefix += user + "-";
    prefix += stamp;
    return prefix;
}

} // namespace formats
