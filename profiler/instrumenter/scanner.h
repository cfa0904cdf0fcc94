// The line scanner. Every source line is kept unchanged for writing back; beside it the scanner
// makes a scanned copy of the same length in which comments, string-literal contents, compiler
// directives and the code of inactive conditional regions are blanks. Keyword searches run on
// the upper-cased scanned copy, and a column found there is the same column in the line.
//
// State carried from line to line: open "{" / "(*" comments, a directive that continues on the
// next line, and the conditional state (ConditionalCompilation). Inside inactive regions comments
// and strings are followed as the compiler follows them, so a "{$ENDIF}" inside a comment or a
// string there does not end the region.
#pragma once

#include "instrumenter/conditional_compilation.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace instrumenter {

inline constexpr std::size_t kNoInclude = std::string_view::npos;

class Scanner {
public:
    // Before every source file: comment state and conditional state emptied, symbols seeded.
    void ResetForFile(std::string_view definedSymbols, const ConditionalCompilation::SwitchStates& switches);
    // Only the comment and pending-directive state (the conditional state stays).
    void ResetCommentState();

    // Makes the scanned copy of `line` (tabs become blanks) into `scanned`, evaluating the
    // directives it meets. Returns the 0-based column where an active include directive's file
    // name starts, or kNoInclude.
    std::size_t ScanLine(std::string_view line, std::string& scanned);
    // The simpler scan of cleaning: comments and string contents are blanked, "{$I " /
    // "{$INCLUDE " (and "(*$" forms) give the include position, every other directive is a
    // comment; no conditional evaluation.
    std::size_t ScanLineForIncludes(std::string_view line, std::string& scanned);

    bool InBraceComment() const { return inBrace_; }
    bool InParenComment() const { return inParen_; }
    // A directive opened on an earlier line has not been closed yet.
    bool InDirective() const { return !pendingDirective_.empty(); }

    ConditionalCompilation& Conditionals() { return conditionals_; }
    const ConditionalCompilation& Conditionals() const { return conditionals_; }

    // Set once any scanned code line contains TTHREAD (any case); kept for the whole run.
    bool ThreadsSeen() const { return threadsSeen_; }
    void ClearThreadsSeen() { threadsSeen_ = false; }

private:
    std::size_t Walk(std::string& work, bool evaluate);
    std::size_t Directive(std::string& work, std::size_t i, bool paren, bool evaluate, std::size_t& include);
    void CheckThreads(std::string_view scanned);

    ConditionalCompilation conditionals_;
    bool inBrace_ = false;
    bool inParen_ = false;
    std::string pendingDirective_; // upper-cased text of a directive still open at line end
    bool pendingParen_ = false;    // it opened with "(*$"
    bool threadsSeen_ = false;
    std::string directiveBuffer_;
};

// Upper-cases without changing the length in bytes: ASCII letters, and the letters of Latin-1,
// Greek and Cyrillic whose capital has the same UTF-8 length.
std::string UpperCase(std::string_view text);
void UpperCaseInPlace(std::string& text);

// A line counts as empty when every character is a blank (code 32 or lower); "" counts as empty.
bool IsBlankLine(std::string_view line);

} // namespace instrumenter
