// The editor link: request parsing, editor choice and start.
#include "common/editor_link.h"

#include <filesystem>

#include "platform/environment.h"
#include "platform/program_start.h"
#include "common/settings.h"

namespace common {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// The search goes on behind the inserted text, so a replacement that itself contains the marker is
// not expanded again and the loop ends.
void ReplaceAll(std::string& word, std::string_view from, const std::string& to)
{
    for (size_t at = word.find(from); at != std::string::npos; at = word.find(from, at + to.size()))
        word.replace(at, from.size(), to);
}

} // namespace

// Request is written only after every check has passed, so a false result leaves the caller's
// value as it was.
bool ParseSourceRequest(std::string_view text, SourceRequest& request)
{
    text = Trim(text);
    const size_t semi = text.rfind(';');
    if (semi == std::string_view::npos || semi == 0)
        return false;
    const std::string_view number = Trim(text.substr(semi + 1));
    // Nine digits reach at most 999999999, which fits a 32-bit unsigned long, so the sum below
    // cannot overflow.
    if (number.empty() || number.size() > 9)
        return false;
    unsigned long line = 0;
    for (char c : number) {
        if (c < '0' || c > '9')
            return false;
        line = line * 10 + unsigned(c - '0');
    }
    std::error_code ec;
    const std::filesystem::path file = std::filesystem::absolute(std::string(text.substr(0, semi)), ec);
    if (ec)
        return false;
    // Folds "." and ".." by text alone; whether the file exists is checked later, in OpenSource.
    request.file = file.lexically_normal().string();
    request.line = line;
    return true;
}

std::vector<std::string> SplitCommandWords(std::string_view command)
{
    std::vector<std::string> words;
    std::string word;
    // Kept apart from word being empty, so that a quoted "" still counts as a word.
    bool inWord = false;
    bool quoted = false;
    for (size_t i = 0; i < command.size(); ++i) {
        const char c = command[i];
        if (quoted) {
            // A backslash escapes only a quote or another backslash, and only inside quotes; in
            // "C:\tools" it stays an ordinary character.
            if (c == '\\' && i + 1 < command.size() && (command[i + 1] == '"' || command[i + 1] == '\\'))
                word += command[++i];
            else if (c == '"')
                quoted = false;
            else
                word += c;
        } else if (c == ' ' || c == '\t') {
            if (inWord)
                words.push_back(std::move(word));
            // A moved-from string has no specified content, so it is cleared before the next word
            // is collected.
            word.clear();
            inWord = false;
        } else {
            inWord = true;
            if (c == '"')
                quoted = true;
            else
                word += c;
        }
    }
    // The last word has no blank behind it; an unclosed quote also ends here, with the text
    // collected so far.
    if (inWord)
        words.push_back(std::move(word));
    return words;
}

EditorChoice CurrentEditorChoice()
{
    EditorChoice choice;
    choice.configured = ReadCfgString(kEditorKey, "");
    choice.lazarus = ReadCfgString(kLazarusKey, "");
    choice.visual = platform::GetEnv("VISUAL");
    choice.editor = platform::GetEnv("EDITOR");
    return choice;
}

std::vector<std::string> EditorArguments(const EditorChoice& choice, const SourceRequest& request, std::string& error)
{
    std::vector<std::string> args;
    const std::string line = std::to_string(request.line);
    // Tests the words and not the string, so a setting of blanks alone falls through to the next
    // choice.
    if (!SplitCommandWords(choice.configured).empty()) {
        args = SplitCommandWords(choice.configured);
        bool hasFile = false;
        for (std::string& w : args) {
            // Has to look before the replacement, which removes the marker.
            hasFile = hasFile || w.find("{file}") != std::string::npos;
            ReplaceAll(w, "{file}", request.file);
            ReplaceAll(w, "{line}", line);
        }
        if (!hasFile)
            args.push_back(request.file);
        return args;
    }
    // Trimmed but not split: a program path with blanks stays one argument.
    if (!Trim(choice.lazarus).empty())
        return {std::string(Trim(choice.lazarus)), request.file};
    args = SplitCommandWords(choice.visual);
    if (args.empty())
        args = SplitCommandWords(choice.editor);
    if (args.empty()) {
        error = "no editor: set EDITOR in " + CfgPath() + " (e.g. EDITOR=code -g {file}:{line}) or $VISUAL/$EDITOR";
        return {};
    }
    args.push_back("+" + line);
    args.push_back(request.file);
    return args;
}

std::string OpenSource(std::string_view requestText, bool wait)
{
    SourceRequest request;
    if (!ParseSourceRequest(requestText, request))
        return "not a source request (PATH;LINE): " + std::string(requestText);
    std::error_code ec;
    // With the error code nothing is thrown; a missing file and a directory both end in this
    // message.
    if (!std::filesystem::is_regular_file(request.file, ec))
        return "source file not found: " + request.file;
    std::string error;
    const std::vector<std::string> args = EditorArguments(CurrentEditorChoice(), request, error);
    if (args.empty())
        return error;
    if (!wait)
        return platform::StartDetached(args, error) ? std::string() : error;
    const int code = platform::RunAndWait(args, error);
    // A negative code means there is no exit code to report, so the text in error is returned
    // instead.
    if (code < 0)
        return error;
    if (code != 0)
        return "the editor " + args[0] + " ended with exit code " + std::to_string(code);
    return {};
}

} // namespace common
