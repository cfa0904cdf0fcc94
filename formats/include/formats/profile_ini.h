// profile.ini in the testee's directory, section [PROFILER]: one project's options. The
// instrumentation run writes it (and the main window's boxes change single keys); the runtime and
// the online-control library read it when the testee starts, the profiler when it reads the
// project again. Values are whole numbers (0 off, 1 on) unless said otherwise.
#pragma once

namespace formats::ini {

inline constexpr char kSection[] = "PROFILER";

// Read by the runtime.
inline constexpr char kPostMortem[] = "PMR";      // a post-mortem run instrumented the testee
inline constexpr char kProfDate[] = "PROFDATE";   // the run stamp the inserted statements pass
inline constexpr char kAutostart[] = "AUTOSTART"; // 1 from the start, 0 by the interface, 2 from activating routines
inline constexpr char kThreads[] = "THREADS";
inline constexpr char kMainThreadOnly[] = "MAINTHREADONLY";
inline constexpr char kInherited[] = "INHERITED";
inline constexpr char kMinMax[] = "MINIMAX";
inline constexpr char kCallGraph[] = "CALLGRAPH";
inline constexpr char kCallingContexts[] = "CALLCONTEXTS";
inline constexpr char kDeactivate[] = "DEACTIVATE";
inline constexpr char kBackup[] = "BACKUP";

// Read by the online operation window (and AUTOSTART above).
inline constexpr char kScreenX[] = "SCREEN-X"; // its last position, -1 for none
inline constexpr char kScreenY[] = "SCREEN-Y";
inline constexpr char kOnTop[] = "ONTOP";
inline constexpr char kNoOnlineWindow[] = "NOONOPWIN";
inline constexpr char kLanguage[] = "LANGUAGE"; // a language file's name, ENGLISH by default

// Read by the profiler only.
inline constexpr char kLocalRoutines[] = "LOCAL";
inline constexpr char kUnitSections[] = "INITIALIZATION";
inline constexpr char kDeactivateAndDelete[] = "DEACTANDDEL";
inline constexpr char kAssembler[] = "ASSEMBLER";
inline constexpr char kPermitOptimization[] = "OPTIMIZE";
inline constexpr char kKeepFileTimes[] = "KEEPTIME";
inline constexpr char kLibraryPath[] = "LIBPATH";
inline constexpr char kSeveralPrograms[] = "MULTIDLL";
inline constexpr char kPackages[] = "PACKAGES";
inline constexpr char kWriteProtected[] = "WRPROTECT";
inline constexpr char kClassLibrary[] = "RTLIB";      // index of the class library
inline constexpr char kExclude[] = "EXCLUDE";         // the excluded directories, a text
inline constexpr char kTimeStampWarning[] = "TSWARN"; // 0: the viewer's time-stamp warning is off
inline constexpr char kMark[] = "TEST";               // TEST=TEST: the profiler has written the file

} // namespace formats::ini
