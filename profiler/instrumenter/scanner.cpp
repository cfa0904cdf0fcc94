/*
 * Makes of each source line a copy of equal length in which comments, directives, the contents of
 * literals and code switched off by conditionals are blanks, so that a word found in the copy has
 * the same column in the source. Open comments and unfinished directives are kept between calls,
 * so lines must come in file order, with a reset before another file. ScanLine also evaluates
 * directives, while ScanLineForIncludes looks for includes alone; both share one walk. The
 * upper-casing keeps byte lengths for the same reason.
 */
#include "instrumenter/scanner.h"

#include "instrumenter/char_search.h"

#include <cstdint>
#include <cstring>

namespace instrumenter {

namespace {

constexpr std::size_t npos = std::string_view::npos;

inline char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

// Overwrites without changing the length; an end behind the text is cut back and an empty range
// does nothing.
void BlankRange(std::string& s, std::size_t from, std::size_t to)
{
    if (to > s.size())
        to = s.size();
    if (from < to)
        std::memset(&s[from], ' ', to - from);
}

// Whether the line needs the full walk: a quote, a brace, "(*" or "//".
bool NeedsWalk(const std::string& s)
{
    const char* p = s.data();
    const char* end = p + s.size();
    for (;;) {
        p = char_search::FindAnyOf4(p, end, '\'', '{', '(', '/');
        if (p >= end)
            return false;
        const char c = *p;
        if (c == '\'' || c == '{')
            return true;
        // A single "(" or "/" is ordinary code, as in "(A / B)", and the search goes on behind it.
        if (p + 1 < end && p[1] == (c == '(' ? '*' : '/'))
            return true;
        ++p;
    }
}

bool ContainsTThread(std::string_view s)
{
    return char_search::FindTThread(s.data(), s.data() + s.size()) != s.data() + s.size();
}

// Word must be given in capitals; only the text is upper-cased for the comparison.
bool StartsWithUpper(std::string_view s, std::size_t at, std::string_view word)
{
    if (at + word.size() > s.size())
        return false;
    for (std::size_t k = 0; k < word.size(); ++k) {
        if (AsciiUpper(s[at + k]) != word[k])
            return false;
    }
    return true;
}

} // namespace

void Scanner::ResetForFile(std::string_view definedSymbols, const ConditionalCompilation::SwitchStates& switches)
{
    // Without this, a comment left open at the end of one file would blank the start of the next.
    ResetCommentState();
    conditionals_.ResetForFile(definedSymbols, switches);
}

void Scanner::ResetCommentState()
{
    inBrace_ = false;
    inParen_ = false;
    pendingDirective_.clear();
    pendingParen_ = false;
}

// Once set, threadsSeen_ stays set and spares further searches. The scanned text is searched, so a
// mention in a comment or literal does not count.
void Scanner::CheckThreads(std::string_view scanned)
{
    if (!threadsSeen_ && ContainsTThread(scanned))
        threadsSeen_ = true;
}

// Returns the column of an include's file name, or kNoInclude.
std::size_t Scanner::ScanLine(std::string_view line, std::string& scanned)
{
    scanned.assign(line.data(), line.size());
    // One blank replaces one tab, so the columns stay the same.
    for (char* p = static_cast<char*>(std::memchr(scanned.data(), '\t', scanned.size())); p;
         p = static_cast<char*>(std::memchr(p, '\t', scanned.data() + scanned.size() - p)))
        *p = ' ';
    // The short way holds only if nothing is open from earlier lines and the code is active;
    // inactive code must go through the walk to be blanked.
    if (!inBrace_ && !inParen_ && pendingDirective_.empty() && conditionals_.IsActive() && !NeedsWalk(scanned)) {
        CheckThreads(scanned);
        return kNoInclude;
    }
    const std::size_t include = Walk(scanned, true);
    CheckThreads(scanned);
    return include;
}

std::size_t Scanner::ScanLineForIncludes(std::string_view line, std::string& scanned)
{
    scanned.assign(line.data(), line.size());
    for (char* p = static_cast<char*>(std::memchr(scanned.data(), '\t', scanned.size())); p;
         p = static_cast<char*>(std::memchr(p, '\t', scanned.data() + scanned.size() - p)))
        *p = ' ';
    // An unfinished directive needs no test here, because in this mode it is carried on as an open
    // comment.
    if (!inBrace_ && !inParen_ && !NeedsWalk(scanned))
        return kNoInclude;
    return Walk(scanned, false);
}

// A directive starting at column i ("{$" or "(*$"). Blanks it and returns the column behind it;
// an unclosed one blanks the rest of the line and returns its length.
std::size_t Scanner::Directive(std::string& work, std::size_t i, bool paren, bool evaluate, std::size_t& include)
{
    const std::size_t n = work.size();
    const std::size_t open = paren ? 3 : 2;
    const std::size_t close = paren ? work.find("*)", i + open) : work.find('}', i + open);
    if (!evaluate) {
        // Cleaning: only include directives count; every other directive is a comment.
        const bool isInclude = StartsWithUpper(work, i + open, "I ") || StartsWithUpper(work, i + open, "INCLUDE ");
        if (close == npos) {
            (paren ? inParen_ : inBrace_) = true;
            BlankRange(work, i, n);
            return n;
        }
        if (isInclude && include == kNoInclude)
            include = i + open + (StartsWithUpper(work, i + open, "I ") ? 2 : 8);
        const std::size_t end = close + (paren ? 2 : 1);
        BlankRange(work, i, end);
        return end;
    }
    if (close == npos) {
        // The directive goes on on the next line; it is evaluated once its bracket closes.
        pendingDirective_.assign(work, i, n - i);
        for (char& c : pendingDirective_)
            c = AsciiUpper(c);
        pendingParen_ = paren;
        BlankRange(work, i, n);
        return n;
    }
    const std::size_t end = close + (paren ? 2 : 1);
    directiveBuffer_.assign(work, i, end - i);
    for (char& c : directiveBuffer_)
        c = AsciiUpper(c);
    const std::size_t at = conditionals_.EvaluateCompleteDirective(directiveBuffer_);
    // The evaluator's column counts from the start of the directive, so the directive's own column
    // is added.
    if (at != npos && include == kNoInclude)
        include = i + at;
    BlankRange(work, i, end);
    return end;
}

std::size_t Scanner::Walk(std::string& work, bool evaluate)
{
    const std::size_t n = work.size();
    std::size_t include = kNoInclude;
    std::size_t i = 0;
    bool inString = false;
    // When directives are not evaluated, all code counts as active and stays visible.
    bool active = !evaluate || conditionals_.IsActive();

    if (!pendingDirective_.empty()) {
        const std::size_t close = pendingParen_ ? work.find("*)") : work.find('}');
        if (close == npos) {
            // A blank stands for the line break, so that "{$IFDEF" and "DEBUG}" join as "{$IFDEF
            // DEBUG}".
            pendingDirective_.push_back(' ');
            for (std::size_t k = 0; k < n; ++k)
                pendingDirective_.push_back(AsciiUpper(work[k]));
            BlankRange(work, 0, n);
            return kNoInclude;
        }
        const std::size_t end = close + (pendingParen_ ? 2 : 1);
        pendingDirective_.push_back(' ');
        for (std::size_t k = 0; k < end; ++k)
            pendingDirective_.push_back(AsciiUpper(work[k]));
        // A directive spread over lines has no include column in this line.
        conditionals_.EvaluateCompleteDirective(pendingDirective_);
        pendingDirective_.clear();
        BlankRange(work, 0, end);
        i = end;
        // The directive just completed may have switched the code on or off for the rest of this
        // line.
        active = conditionals_.IsActive();
    }

    while (i < n) {
        if (inParen_) {
            const std::size_t close = work.find("*)", i);
            if (close == npos) {
                BlankRange(work, i, n);
                break;
            }
            BlankRange(work, i, close + 2);
            inParen_ = false;
            i = close + 2;
            continue;
        }
        if (inBrace_) {
            const std::size_t close = work.find('}', i);
            if (close == npos) {
                BlankRange(work, i, n);
                break;
            }
            BlankRange(work, i, close + 1);
            inBrace_ = false;
            i = close + 1;
            continue;
        }
        if (inString) {
            const char* q = static_cast<const char*>(std::memchr(work.data() + i, '\'', n - i));
            if (!q) {
                BlankRange(work, i, n); // a literal never goes on to the next line
                break;
            }
            const std::size_t close = static_cast<std::size_t>(q - work.data());
            // The closing quote stays in active code: 'begin' keeps its quotes around five blanks,
            // so no keyword is found inside. A doubled quote needs no special case; it closes one
            // literal and opens the next.
            BlankRange(work, i, active ? close : close + 1);
            inString = false;
            i = close + 1;
            continue;
        }
        // Code up to the next character that can start a comment, directive or literal.
        const std::size_t j = static_cast<std::size_t>(
            char_search::FindAnyOf4(work.data() + i, work.data() + n, '\'', '{', '(', '/') - work.data());
        if (!active)
            BlankRange(work, i, j);
        i = j;
        if (i >= n)
            break;
        const char c = work[i];
        const char next = i + 1 < n ? work[i + 1] : ' ';
        if (c == '/') {
            if (next == '/') {
                BlankRange(work, i, n);
                break;
            }
        } else if (c == '{') {
            if (next == '$') {
                // Directives are evaluated in inactive code too, or the one that ends the inactive
                // part would be missed.
                i = Directive(work, i, false, evaluate, include);
                active = !evaluate || conditionals_.IsActive();
            } else {
                inBrace_ = true;
                work[i++] = ' ';
            }
            continue;
        } else if (c == '(') {
            if (next == '*') {
                if (i + 2 < n && work[i + 2] == '$') {
                    i = Directive(work, i, true, evaluate, include);
                    active = !evaluate || conditionals_.IsActive();
                } else {
                    inParen_ = true;
                    work[i] = ' ';
                    work[i + 1] = ' ';
                    // Stepping over both characters keeps the star of "(*)" from being taken as
                    // part of a closing "*)".
                    i += 2;
                }
                continue;
            }
        } else { // the quote that opens a literal stays in code
            inString = true;
            if (!active)
                work[i] = ' ';
            ++i;
            continue;
        }
        if (!active)
            work[i] = ' ';
        ++i;
    }
    return include;
}

// --- upper-casing that keeps the byte length ---

void UpperCaseInPlace(std::string& text)
{
    const std::size_t n = text.size();
    unsigned char* s = reinterpret_cast<unsigned char*>(text.data());
    // ASCII letters first, eight bytes per step; bytes from 0x80 are never 'a'..'z', so
    // characters of more bytes are left for the pass below.
    constexpr std::uint64_t kOnes = 0x0101010101010101ull;
    constexpr std::uint64_t kHigh = 0x80 * kOnes;
    std::uint64_t high = 0;
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t w;
        std::memcpy(&w, s + i, 8);
        const std::uint64_t low7 = w & (0x7F * kOnes); // no carry between bytes below
        // Each sum sets a byte's top bit when its letter is at or above the limit. For "a", 0x61 +
        // 0x1F = 0x80 sets it, while 0x61 + 0x05 = 0x66 does not set the one for "above z"; 0x80
        // shifted by two is the 0x20 to take off. The largest sum, 0x7F + 0x1F = 0x9E, does not
        // reach the next byte.
        const std::uint64_t atLeastA = low7 + (0x80 - 'a') * kOnes;
        const std::uint64_t aboveZ = low7 + (0x80 - 'z' - 1) * kOnes;
        const std::uint64_t lower = atLeastA & ~aboveZ & ~w & kHigh;
        w -= lower >> 2; // 0x20 off each lower-case letter
        std::memcpy(s + i, &w, 8);
        high |= w;
    }
    for (; i < n; ++i) {
        const unsigned char c = s[i];
        high |= c;
        if (c >= 'a' && c <= 'z')
            s[i] = static_cast<unsigned char>(c - 32);
    }
    // No byte had its top bit set, so the text is pure ASCII and done.
    if ((high & kHigh) == 0)
        return;
    for (i = 0; i < n; ++i) {
        const unsigned char c = s[i];
        if (c < 0x80)
            continue;
        if (i + 1 >= n || (s[i + 1] & 0xC0) != 0x80)
            continue;
        // For example C3 A9 gives 0xE9, whose capital 0xC9 is written back as C3 89.
        const unsigned cp = ((c & 0x1Fu) << 6) | (s[i + 1] & 0x3Fu);
        if ((c & 0xE0) != 0xC0) {
            continue; // three- and four-byte characters stay
        }
        unsigned up = cp;
        if (cp >= 0xE0 && cp <= 0xFE && cp != 0xF7)
            up = cp - 0x20; // Latin-1
        else if (cp >= 0x100 && cp <= 0x17F) {
            // Latin Extended-A pairs: capital even below U+0138 and from U+014A, odd in between.
            const bool oddCapital = (cp >= 0x139 && cp <= 0x148) || (cp >= 0x179 && cp <= 0x17E);
            // The excluded characters have no simple capital of two bytes in this scheme and stay.
            // Elsewhere 0x101 becomes 0x100 and, in an odd range, 0x13A becomes 0x139.
            if (cp != 0x130 && cp != 0x131 && cp != 0x138 && cp != 0x149 && cp != 0x17F && ((cp & 1u) != 0) != oddCapital)
                up = cp - 1;
        } else if ((cp >= 0x3B1 && cp <= 0x3C9 && cp != 0x3C2) || (cp >= 0x430 && cp <= 0x44F))
            up = cp - 0x20; // Greek, Cyrillic
        else if (cp >= 0x450 && cp <= 0x45F)
            up = cp - 0x50;
        if (up != cp && up >= 0x80) {
            s[i] = static_cast<unsigned char>(0xC0 | (up >> 6));
            s[i + 1] = static_cast<unsigned char>(0x80 | (up & 0x3F));
        }
        // Steps over the second byte of the character just handled.
        ++i;
    }
}

std::string UpperCase(std::string_view text)
{
    std::string s(text);
    UpperCaseInPlace(s);
    return s;
}

bool IsBlankLine(std::string_view line)
{
    for (char c : line) {
        // The cast keeps bytes from 0x80 from counting as negative and so as blank. An empty line
        // is blank.
        if (static_cast<unsigned char>(c) > 32)
            return false;
    }
    return true;
}

} // namespace instrumenter
