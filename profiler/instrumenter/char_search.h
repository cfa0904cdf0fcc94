// Fast searches for a few byte values, used on every source line by the reader and the scanner.
// SSE2 (always present on x86-64) looks at 16 bytes per step; other targets use a plain loop.
#pragma once

#include <cstddef>
#include <cstdint>

#include "instrumenter/word_tests.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace instrumenter::char_search {

// First byte in [p, end) equal to one of a, b, c, d (repeat a value to search for fewer); end
// when there is none.
inline const char* FindAnyOf4(const char* p, const char* end, char a, char b, char c, char d)
{
#if defined(__SSE2__)
    const __m128i va = _mm_set1_epi8(a), vb = _mm_set1_epi8(b), vc = _mm_set1_epi8(c), vd = _mm_set1_epi8(d);
    while (end - p >= 16) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i m = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(x, va), _mm_cmpeq_epi8(x, vb)),
                                       _mm_or_si128(_mm_cmpeq_epi8(x, vc), _mm_cmpeq_epi8(x, vd)));
        const int mask = _mm_movemask_epi8(m);
        if (mask)
            return p + __builtin_ctz(static_cast<unsigned>(mask));
        p += 16;
    }
#endif
    for (; p < end; ++p) {
        const char x = *p;
        if (x == a || x == b || x == c || x == d)
            return p;
    }
    return end;
}

// First position of the word "TTHREAD" in any letter case, or end. Inside another identifier
// (InsertThreadvars, TOmfTargetThread) it is not the word.
inline const char* FindTThread(const char* p, const char* end)
{
    static constexpr char kWord[] = "tthread";
    if (end - p < 7)
        return end;
    const char* const begin = p;
    const char* last = end - 6; // candidates start before this
    for (;;) {
        p = FindAnyOf4(p, last, 't', 'T', 't', 'T');
        if (p >= last)
            return end;
        int k = 1;
        while (k < 7 && (p[k] | 0x20) == kWord[k])
            ++k;
        if (k == 7 && (p == begin || !IsIdentifierLetter(p[-1])) && (p + 7 == end || !IsIdentifierLetter(p[7])))
            return p;
        ++p;
    }
}

} // namespace instrumenter::char_search
