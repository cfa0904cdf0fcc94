// Keyword recognition in an upper-cased scanned line. A keyword counts only where the characters
// around it pass its test ("blank" is any character of code 32 or lower; the start and the end of
// the line always pass):
//
//   test         before may be          after may be             keywords
//   SectionHead  blank                  blank {                  USES IMPLEMENTATION
//   UnitPart     blank                  blank ; {                INITIALIZATION FINALIZATION
//   Statement    blank ) : ;            blank ; {                UNIT BEGIN TRY ASM
//                                                                APPLICATION.PROCESSMESSAGES
//                                                                APPLICATION.HANDLEMESSAGE
//   TypeBody     blank =                blank (                  RECORD OBJECT INTERFACE
//   MessageCall  blank ( : ; = }        blank (                  APPLICATION.MESSAGEBOX MESSAGEDLG
//                                                                MESSAGEDLGPOS MESSAGEDLGPOSHELP
//   CaseStart    blank : ;              blank ( {                CASE
//   End          blank ) : ; ]          blank ) , . ;            END
//   ClassType    blank =                blank ( + rest rules     CLASS
//
// All positions are 0-based; npos means not found.
#pragma once

#include <cstddef>
#include <string_view>

namespace instrumenter {

inline constexpr std::size_t kNotFound = std::string_view::npos;

// Named by the words that use them; the first is 1 (the table in word_tests.cpp is indexed by
// test - 1).
enum class WordTest { SectionHead = 1, UnitPart, Statement, TypeBody, MessageCall, CaseStart, End, ClassType };

// Whether the word of length len at pos in upperLine passes the test (for ClassType including the rules
// on the rest of the line: no ";" right after, no FUNCTION/PROCEDURE/CONSTRUCTOR/OPERATOR).
bool PassesWordTest(std::string_view upperLine, std::size_t pos, std::size_t len, WordTest test);

// The test a keyword uses (SectionHead for an unknown word).
WordTest TestOfKeyword(std::string_view keyword);
// Whether a keyword is found by identifier search (occurrences next to a letter or "_" are
// skipped): BEGIN END CASE TRY ASM RECORD OBJECT INTERFACE and the APPLICATION / MESSAGEDLG names.
bool UsesIdentifierSearch(std::string_view keyword);

// Finds a keyword (upper-case) in an upper-cased scanned line from `from` on, with its search
// rule and test. Identifier search: the first candidate must pass, except for BEGIN and END,
// where one further occurrence is tried. Plain search: the first occurrence that passes (a name
// such as TMYCLASS must not hide the CLASS after it).
std::size_t FindKeyword(std::string_view upperLine, std::string_view keyword, std::size_t from = 0);

// FUNCTION, PROCEDURE, CONSTRUCTOR, DESTRUCTOR (or any word) by plain search; passes when the
// next character is a blank or the line ends. The character before is the caller's to test.
std::size_t FindRoutineKeyword(std::string_view upperLine, std::string_view keyword, std::size_t from = 0);

// LIBRARY of a program file: at the start or after a blank, "}" or ";"; at the end or before a
// blank, ";" or "{".
std::size_t FindLibraryKeyword(std::string_view upperLine, std::size_t from = 0);

// Letters A-Z, a-z and "_" (digits do not count).
inline bool IsIdentifierLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
inline bool IsBlankChar(char c) { return static_cast<unsigned char>(c) <= 32; }

// BEGIN/END nesting across the lines of a body.
struct BlockCounter {
    int depth = 0;
    // Column of the first BEGIN of the last counted line, or of an ASM before it (or of the
    // first ASM when there is no BEGIN); npos when the line had no opener.
    std::size_t firstOpener = kNotFound;
    // Column of the last END of the last counted line; npos when it had none.
    std::size_t lastEnd = kNotFound;

    // Counts BEGIN (unless ignoreBegin), CASE, TRY and ASM as openers and END as closers in an
    // upper-cased scanned line and adds openers minus closers to depth. True when any was found.
    bool CountBlocks(std::string_view upperLine, bool ignoreBegin = false);
    void Reset() { *this = BlockCounter{}; }
};

} // namespace instrumenter
