/*
 * Decides whether a word in an upper-cased line counts as a keyword, judging by the characters
 * beside it, and tracks block nesting from the answers. RuleOf gives a keyword its search style
 * and its neighbour test; FindKeyword runs that search and hands candidates to PassesWordTest,
 * which reads the allowed characters from kTests. CountBlocks sits on top and calls FindKeyword
 * again and again along one line. Only BlockCounter carries state from line to line; the other
 * functions depend on their arguments and the constant tables alone.
 */
#include "instrumenter/word_tests.h"

#include <cstring>

namespace instrumenter {

namespace {

// Each string is a set of single characters, so their order has no meaning.
struct TestChars {
    const char* before; // allowed besides blanks
    const char* after;
};

// Indexed by WordTest - 1.
constexpr TestChars kTests[] = {
    {"", "{"},        // SectionHead
    {"", ";{"},       // UnitPart
    {"):;", ";{"},    // Statement
    {"=", "("},       // TypeBody
    {"(:;=}", "("},   // MessageCall
    {":;", "({"},     // CaseStart
    {"):;]", "),.;"}, // End
    {"=", "("},       // ClassType (and the rest-of-line rules)
};

// strchr also finds the terminating zero of the set, so without the first check a zero character
// would belong to every set.
bool InSet(char c, const char* set) { return c != 0 && std::strchr(set, c) != nullptr; }

bool StartsWith(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

std::string_view TrimLeft(std::string_view s)
{
    while (!s.empty() && IsBlankChar(s.front()))
        s.remove_prefix(1);
    return s;
}

struct KeywordRule {
    std::string_view word; // a view: comparing needs no strlen per rule
    WordTest test;
    bool identifierSearch;
};

// Rules are matched by equality of the whole word, so MESSAGEDLG and MESSAGEDLGPOS cannot be
// confused and the order of rows is free. A dotted name is one literal word: blanks around its dot
// prevent a match.
constexpr KeywordRule kKeywords[] = {
    {"USES", WordTest::SectionHead, false},
    {"IMPLEMENTATION", WordTest::SectionHead, false},
    {"INITIALIZATION", WordTest::UnitPart, false},
    {"FINALIZATION", WordTest::UnitPart, false},
    {"UNIT", WordTest::Statement, false},
    {"BEGIN", WordTest::Statement, true},
    {"TRY", WordTest::Statement, true},
    {"ASM", WordTest::Statement, true},
    {"APPLICATION.PROCESSMESSAGES", WordTest::Statement, true},
    {"APPLICATION.HANDLEMESSAGE", WordTest::Statement, true},
    {"RECORD", WordTest::TypeBody, true},
    {"OBJECT", WordTest::TypeBody, true},
    {"INTERFACE", WordTest::TypeBody, true},
    {"APPLICATION.MESSAGEBOX", WordTest::MessageCall, true},
    {"MESSAGEDLG", WordTest::MessageCall, true},
    {"MESSAGEDLGPOS", WordTest::MessageCall, true},
    {"MESSAGEDLGPOSHELP", WordTest::MessageCall, true},
    {"CASE", WordTest::CaseStart, true},
    {"END", WordTest::End, true},
    {"CLASS", WordTest::ClassType, false},
};

const KeywordRule* RuleOf(std::string_view keyword)
{
    for (const KeywordRule& r : kKeywords) {
        if (keyword == r.word)
            return &r;
    }
    return nullptr;
}

// Next occurrence from `from` that has no letter or "_" on either side.
std::size_t FindIdentifier(std::string_view s, std::string_view word, std::size_t from)
{
    while (from <= s.size()) {
        const std::size_t p = s.find(word, from);
        if (p == kNotFound)
            return kNotFound;
        // Digits are not letters here, so BEGIN2 is still returned as a candidate; it is
        // PassesWordTest that turns it down, because 2 is neither blank nor in the Statement set.
        const bool letterBefore = p > 0 && IsIdentifierLetter(s[p - 1]);
        const std::size_t after = p + word.size();
        const bool letterAfter = after < s.size() && IsIdentifierLetter(s[after]);
        if (!letterBefore && !letterAfter)
            return p;
        from = p + 1;
    }
    return kNotFound;
}

} // namespace

bool PassesWordTest(std::string_view s, std::size_t pos, std::size_t len, WordTest test)
{
    // The enum starts at 1, hence the subtraction: End is 7 and reads row 6. A new test needs its
    // row at the same place in the table.
    const TestChars& t = kTests[static_cast<int>(test) - 1];
    if (pos > 0) {
        const char b = s[pos - 1];
        if (!IsBlankChar(b) && !InSet(b, t.before))
            return false;
    }
    const std::size_t after = pos + len;
    if (after >= s.size())
        return true;
    const char a = s[after];
    // ClassType takes only its before set from the table; what may follow CLASS is decided by the
    // code below.
    if (test != WordTest::ClassType)
        return IsBlankChar(a) || InSet(a, t.after);
    // CLASS: a class type, not a forward declaration nor a class method or operator.
    if (a == '(')
        return true;
    if (!IsBlankChar(a))
        return false;
    const std::string_view rest = TrimLeft(s.substr(after));
    if (StartsWith(rest, ";"))
        return false;
    // The shortest words in the list have 8 letters, so a shorter rest cannot begin with one of
    // them.
    if (rest.size() > 7) {
        for (const char* w : {"FUNCTION", "PROCEDURE", "CONSTRUCTOR", "DESTRUCTOR", "OPERATOR"}) {
            if (StartsWith(rest, w))
                return false;
        }
    }
    return true;
}

WordTest TestOfKeyword(std::string_view keyword)
{
    const KeywordRule* r = RuleOf(keyword);
    return r ? r->test : WordTest::SectionHead;
}

bool UsesIdentifierSearch(std::string_view keyword)
{
    const KeywordRule* r = RuleOf(keyword);
    return r && r->identifierSearch;
}

std::size_t FindKeyword(std::string_view s, std::string_view keyword, std::size_t from)
{
    if (from > s.size() || keyword.empty())
        return kNotFound;
    const KeywordRule* rule = RuleOf(keyword);
    const WordTest test = rule ? rule->test : WordTest::SectionHead;
    if (!rule || !rule->identifierSearch) {
        // Every occurrence is tried: "TMYCLASS = CLASS(TOBJECT)" holds CLASS twice.
        for (std::size_t p = s.find(keyword, from); p != kNotFound; p = s.find(keyword, p + 1)) {
            if (PassesWordTest(s, p, keyword.size(), test))
                return p;
        }
        return kNotFound;
    }
    // Skipping occurrences that touch a letter comes first, so in "BACKEND; END" the first
    // candidate is already the separate END.
    std::size_t p = FindIdentifier(s, keyword, from);
    if (p == kNotFound)
        return kNotFound;
    if (PassesWordTest(s, p, keyword.size(), test))
        return p;
    // The second try starts behind the rejected word. In "X.END; END" the END at 2 fails because
    // of the dot before it, and the one at 7 is returned. A third occurrence is not looked at.
    if (keyword == "BEGIN" || keyword == "END") {
        p = FindIdentifier(s, keyword, p + keyword.size());
        if (p != kNotFound && PassesWordTest(s, p, keyword.size(), test))
            return p;
    }
    return kNotFound;
}

// Only the first occurrence is tested: in "PROCEDURES PROCEDURE X" the S after the first one ends
// the search with kNotFound, although a later one would pass.
std::size_t FindRoutineKeyword(std::string_view s, std::string_view keyword, std::size_t from)
{
    if (from > s.size() || keyword.empty())
        return kNotFound;
    const std::size_t p = s.find(keyword, from);
    if (p == kNotFound)
        return kNotFound;
    const std::size_t after = p + keyword.size();
    return (after >= s.size() || IsBlankChar(s[after])) ? p : kNotFound;
}

std::size_t FindLibraryKeyword(std::string_view s, std::size_t from)
{
    if (from > s.size())
        return kNotFound;
    const std::size_t p = s.find("LIBRARY", from);
    if (p == kNotFound)
        return kNotFound;
    if (p > 0) {
        const char b = s[p - 1];
        if (!IsBlankChar(b) && b != '}' && b != ';')
            return kNotFound;
    }
    // 7 is the length of LIBRARY. As in the test before it, a failure ends the search without
    // trying a later occurrence.
    const std::size_t after = p + 7;
    if (after < s.size()) {
        const char a = s[after];
        if (!IsBlankChar(a) && a != ';' && a != '{')
            return kNotFound;
    }
    return p;
}

// depth accumulates over calls until Reset, while firstOpener and lastEnd are overwritten by each
// call and describe this line only. "BEGIN TRY X; END;" has two openers and one closer, so depth
// rises by 1.
bool BlockCounter::CountBlocks(std::string_view s, bool ignoreBegin)
{
    int openers = 0;
    int closers = 0;
    std::size_t firstBegin = kNotFound;
    std::size_t firstAsm = kNotFound;
    auto count = [&](std::string_view word, std::size_t* first, std::size_t* last) {
        int found = 0;
        // The whole line is passed with a start offset, not a cut-off tail, so the character
        // before a candidate is still visible to its test and positions stay relative to the line.
        for (std::size_t p = FindKeyword(s, word, 0); p != kNotFound; p = FindKeyword(s, word, p + word.size())) {
            ++found;
            if (first && *first == kNotFound)
                *first = p;
            if (last)
                *last = p;
        }
        return found;
    };
    if (!ignoreBegin)
        openers += count("BEGIN", &firstBegin, nullptr);
    openers += count("CASE", nullptr, nullptr);
    openers += count("TRY", nullptr, nullptr);
    openers += count("ASM", &firstAsm, nullptr);
    std::size_t lastEndFound = kNotFound;
    closers = count("END", nullptr, &lastEndFound);

    // CASE and TRY are counted but give no position, so a line opened only by TRY returns true
    // with firstOpener at kNotFound.
    firstOpener = (firstAsm != kNotFound && (firstBegin == kNotFound || firstAsm < firstBegin)) ? firstAsm : firstBegin;
    lastEnd = lastEndFound;
    // depth may go below zero: an END without an opener takes it from 0 to -1, which the section
    // code uses to recognise the unit's final END.
    depth += openers - closers;
    // This reports that block words were seen, not that depth changed: "BEGIN X; END;" returns
    // true and leaves depth as it was.
    return openers + closers > 0;
}

} // namespace instrumenter
