/*
 * Shortens texts and distributes column widths with plain arithmetic, leaving the measuring of
 * text to the caller's width function. Both shortening functions cut between UTF-8 characters, so
 * a multi-byte character is never split. FitColumnWidths works on its own copy of the widths and
 * either shrinks the name columns or spreads spare pixels.
 */
#include "viewer/text_fit.h"

#include <algorithm>
#include <cmath>

namespace viewer {

namespace {

// The byte length of text without its last UTF-8 character.
size_t WithoutLastChar(std::string_view text)
{
    size_t n = text.size();
    if (n == 0)
        return 0;
    --n;
    // Steps back over continuation bytes to the lead byte: "5µ" has three bytes and gives 1.
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
        --n;
    return n;
}

size_t CharCount(std::string_view text)
{
    size_t n = 0;
    for (char c : text)
        n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

// Byte length of the first k characters.
size_t PrefixBytes(std::string_view text, size_t k)
{
    size_t i = 0;
    size_t seen = 0;
    while (i < text.size()) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            // Stops at the lead byte of character k + 1, so the last kept character is complete:
            // "aµb" with k = 2 gives 3 bytes.
            if (seen == k)
                break;
            ++seen;
        }
        ++i;
    }
    return i;
}

} // namespace

std::string ShortenCellText(const std::string& text, int maxWidth, const TextWidth& width)
{
    if (width(text) <= maxWidth)
        return text;
    std::string_view kept = text;
    std::string shown = text;
    // The dots are added to kept, not to the last result, so they don't pile up. At 10 pixels a
    // character and maxWidth 50, "ABCDEFGH" becomes "ABC..". A text of one or two characters comes
    // back whole even when too wide.
    while (CharCount(kept) > 2) {
        kept = kept.substr(0, WithoutLastChar(kept));
        shown = std::string(kept) + "..";
        if (width(shown) <= maxWidth)
            break;
    }
    return shown;
}

std::string ShortenBoxText(const std::string& text, int innerWidth, const TextWidth& width)
{
    if (width(text) < innerWidth)
        return text;
    const size_t len = CharCount(text);
    // The test is strict here: at 10 pixels a character and innerWidth 70, five characters and the
    // dots (70) don't fit, four do. Stopping at 3 also keeps the unsigned k from wrapping below 0.
    for (size_t k = len > 0 ? len - 1 : 0; k >= 3; --k) {
        std::string shown = text.substr(0, PrefixBytes(text, k)) + "..";
        if (width(shown) < innerWidth)
            return shown;
    }
    return text.substr(0, PrefixBytes(text, 3)) + "..";
}

std::vector<int> FitColumnWidths(std::vector<int> widths, const std::vector<bool>& visible, int clientWidth,
                                 bool horizontalScrollBar, int lastNameColumn)
{
    const int cols = int(widths.size());
    int shown = 0;
    for (int c = 0; c < cols; ++c) {
        if (!visible[size_t(c)])
            widths[size_t(c)] = 0;
        else
            ++shown;
    }
    if (shown == 0)
        return widths;
    const int available = clientWidth - 5 + (horizontalScrollBar ? 2 : 0);
    auto needed = [&] {
        // One pixel of gap between neighbouring visible columns.
        int sum = shown - 1;
        for (int w : widths)
            sum += w;
        return sum;
    };
    const int last = std::min(lastNameColumn, cols - 1);
    int need = needed();
    if (need > available) {
        int f = 0;
        for (int c = 1; c <= last; ++c)
            f += widths[size_t(c)];
        const int d = need - available;
        // Scales only if more than 60 pixels remain for the names. With f = 400 and d = 100 a
        // column of 200 becomes 151; the added 1 leaves a small excess for the loop below.
        if (f > d && f - d > 60) {
            for (int c = 1; c <= last; ++c)
                if (widths[size_t(c)] > 0)
                    widths[size_t(c)] = int(std::lround(double(widths[size_t(c)]) * double(f - d) / double(f) + 1));
            need = needed();
        }
        int excess = need - available;
        bool anyName = false;
        for (int c = 1; c <= last; ++c)
            anyName = anyName || visible[size_t(c)];
        int k = 1;
        // Without a visible name column the search for the next k would not end, hence anyName.
        while (excess > 0 && anyName) {
            if (!visible[size_t(k)]) {
                k = k >= last ? 1 : k + 1;
                continue;
            }
            if (widths[size_t(k)] >= cols) {
                --widths[size_t(k)];
                --excess;
            } else {
                bool wider = false;
                for (int j = k; j <= last; ++j)
                    wider = wider || widths[size_t(j)] > 16;
                if (!wider)
                    break;
            }
            k = k >= last ? 1 : k + 1;
        }
    } else if (need < available) {
        int x = available - need;
        // With 97 spare pixels and four visible columns, column 0 among them, e is 23: columns 1
        // to 3 take 69, and the loop below deals out the other 28 as 10, 9 and 9.
        const int e = x / shown - 1;
        if (e > 0) {
            for (int c = 1; c < cols; ++c)
                if (visible[size_t(c)])
                    widths[size_t(c)] += e;
            x -= e * (shown - 1);
        }
        bool anyAfterFirst = false;
        for (int c = 1; c < cols; ++c)
            anyAfterFirst = anyAfterFirst || visible[size_t(c)];
        for (int c = 1; x > 0 && anyAfterFirst; c = c + 1 < cols ? c + 1 : 1) {
            if (visible[size_t(c)]) {
                ++widths[size_t(c)];
                --x;
            }
        }
    }
    return widths;
}

} // namespace viewer
