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
// (InsertThreadvars, TOmfTargetThread) it is not the word. Candidates are the places of two
// letters T in a row: a single T is common in code, a pair is rare.
inline const char* FindTThread(const char* p, const char* end)
{
    static constexpr char kWord[] = "tthread";
    if (end - p < 7)
        return end;
    const char* const begin = p;
    const char* const last = end - 6; // candidates start before this
    auto isWordAt = [&](const char* q) {
        int k = 2;
        while (k < 7 && (q[k] | 0x20) == kWord[k])
            ++k;
        return k == 7 && (q == begin || !IsIdentifierLetter(q[-1])) && (q + 7 == end || !IsIdentifierLetter(q[7]));
    };
#if defined(__SSE2__)
    const __m128i lower = _mm_set1_epi8('t'), upper = _mm_set1_epi8('T');
    // 16 candidates a step, each with the byte behind it: p + 16 bytes stay before the end.
    while (last - p >= 16) {
        const __m128i x0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i x1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 1));
        const __m128i t0 = _mm_or_si128(_mm_cmpeq_epi8(x0, lower), _mm_cmpeq_epi8(x0, upper));
        const __m128i t1 = _mm_or_si128(_mm_cmpeq_epi8(x1, lower), _mm_cmpeq_epi8(x1, upper));
        for (unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(t0, t1))); mask; mask &= mask - 1) {
            const char* q = p + __builtin_ctz(mask);
            if (isWordAt(q))
                return q;
        }
        p += 16;
    }
#endif
    for (; p < last; ++p) {
        if ((p[0] | 0x20) == 't' && (p[1] | 0x20) == 't' && isWordAt(p))
            return p;
    }
    return end;
}

} // namespace instrumenter::char_search
