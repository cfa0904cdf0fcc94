// profile.ini in the testee's directory, section [PROFILER]: written by the instrumentation run
// (and the main window's options), read by the runtime and the online-control library when the
// testee starts. Values are whole numbers unless said otherwise.
#pragma once

namespace formats::ini {

inline constexpr char kSection[] = "PROFILER";

// The run's kind and stamp.
inline constexpr char kPostMortem[] = "PMR";           // 1: a post-mortem run instrumented the testee
inline constexpr char kProfDate[] = "PROFDATE";        // the run stamp the inserted statements pass
// What the runtime measures.
inline constexpr char kAutostart[] = "AUTOSTART";      // 1 measure from the start, 0 manually, 2 from activating routines
inline constexpr char kThreads[] = "THREADS";
inline constexpr char kMainThreadOnly[] = "MAINTHREADONLY";
inline constexpr char kInherited[] = "INHERITED";
inline constexpr char kMinMax[] = "MINIMAX";
inline constexpr char kCallGraph[] = "CALLGRAPH";
inline constexpr char kCallingContexts[] = "CALLCONTEXTS";
inline constexpr char kDeactivate[] = "DEACTIVATE";
inline constexpr char kBackup[] = "BACKUP";
// The online operation window.
inline constexpr char kScreenX[] = "SCREEN-X";
inline constexpr char kScreenY[] = "SCREEN-Y";
inline constexpr char kOnTop[] = "ONTOP";
inline constexpr char kNoOnlineWindow[] = "NOONOPWIN";
inline constexpr char kLanguage[] = "LANGUAGE";        // a language file's name, ENGLISH by default

} // namespace formats::ini
