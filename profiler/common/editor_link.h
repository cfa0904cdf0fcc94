// The editor link: a request "path;line" (as the viewer takes it from the .tx3 file) opens the
// source file at that line in the user's editor. The editor is started from an argument vector,
// never through a shell:
//  1. the configured command (profiler.cfi [PROFILER] EDITOR), split into words with blanks,
//     double quotes grouping ("\"" and "\\" inside them); {file} and {line} are replaced inside
//     each word after the split, and a command without {file} gets the file as its last word;
//  2. else Lazarus when setup registered the profiler with it (profiler.cfi LAZARUS, the IDE's
//     program): LAZARUS {file} (Lazarus takes no line from outside);
//  3. else $VISUAL, else $EDITOR (split the same way) + "+LINE" + FILE.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace common {

inline constexpr const char* kEditorKey = "EDITOR";   // profiler.cfi: the user's command
inline constexpr const char* kLazarusKey = "LAZARUS"; // profiler.cfi: the registered Lazarus

struct SourceRequest {
    std::string file; // absolute, so that no editor takes it for an option
    unsigned long line = 0;
};

// "path;line": the path is everything before the last ';' (blanks and line ends around the line
// number are ignored). False for a request without ';', an empty path or a line that is not a
// decimal number. A relative path is taken from the current directory.
bool ParseSourceRequest(std::string_view text, SourceRequest& request);

// Words of a command setting. Blanks and tabs separate; "..." groups a word that holds blanks.
std::vector<std::string> SplitCommandWords(std::string_view command);

struct EditorChoice {
    std::string configured; // EDITOR of profiler.cfi
    std::string lazarus;    // LAZARUS of profiler.cfi
    std::string visual;     // $VISUAL
    std::string editor;     // $EDITOR
};

// The choice as profiler.cfi and the environment give it now.
EditorChoice CurrentEditorChoice();

// The argument vector that opens the request; empty with `error` set when no editor is known.
std::vector<std::string> EditorArguments(const EditorChoice& choice, const SourceRequest& request, std::string& error);

// Parses the request, chooses the editor and starts it (detached, or waiting for it to end).
// Returns "" on success, else the message. When waiting, a non-zero exit code of the editor is
// a failure too.
std::string OpenSource(std::string_view requestText, bool wait);

} // namespace common
