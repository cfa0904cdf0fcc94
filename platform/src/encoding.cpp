// Code-page conversions and the encoding detection rule. See encoding.h for the lossless forms.
#include "platform/encoding.h"

#include <cstdint>
#include <cstring>

namespace platform {
namespace {

// Windows-1252 0x80..0x9F; the five undefined bytes map to the C1 control of the same value.
constexpr uint16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Byte 0xE9 becomes U+DCE9. Strict UTF-8 has no surrogates, so an escape cannot be confused with a
// character that the file really held.
constexpr uint32_t kEscapeBase = 0xDC00; // U+DC80..U+DCFF carry invalid bytes of UTF-8 files

// Writes the shortest form: U+20AC becomes E2 82 AC. Surrogates are not refused, since both the
// escapes and unpaired UTF-16 units are stored through here. The caller keeps cp at or below
// 0x10FFFF.
void AppendUtf8(std::string& out, uint32_t cp)
{
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

// Decodes one character at s[i]. Returns its length, or 0 when the bytes there are not a
// character (then cp is undefined). allowSurrogates accepts the 3-byte forms of U+D800..U+DFFF.
size_t DecodeOne(std::string_view s, size_t i, uint32_t& cp, bool allowSurrogates)
{
    const auto b0 = uint8_t(s[i]);
    if (b0 < 0x80) {
        cp = b0;
        return 1;
    }
    size_t len;
    uint32_t min;
    // 0xC0 and 0xC1 could only start overlong forms and 0xF5 upwards would pass U+10FFFF, so they
    // end in the last branch together with stray continuation bytes.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        len = 2;
        cp = b0 & 0x1F;
        min = 0x80;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        len = 3;
        cp = b0 & 0x0F;
        min = 0x800;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        len = 4;
        cp = b0 & 0x07;
        min = 0x10000;
    } else {
        return 0;
    }
    // A character cut off by the end of the text is no character.
    if (i + len > s.size())
        return 0;
    for (size_t k = 1; k < len; ++k) {
        const auto b = uint8_t(s[i + k]);
        if ((b & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (b & 0x3F);
    }
    // min catches overlong forms: E0 80 80 decodes to 0, below 0x800. The upper bound catches F4
    // 90 80 80, which would be 0x110000.
    if (cp < min || cp > 0x10FFFF)
        return 0;
    if (cp >= 0xD800 && cp <= 0xDFFF && !allowSurrogates)
        return 0;
    return len;
}

void AppendUnit(std::string& out, uint16_t unit, bool bigEndian)
{
    if (bigEndian) {
        out += char(unit >> 8);
        out += char(unit & 0xFF);
    } else {
        out += char(unit & 0xFF);
        out += char(unit >> 8);
    }
}

// Works on whole units only; an odd last byte is ignored here, which is why DecodeText splits it
// off beforehand.
std::string Utf16ToUtf8(std::string_view bytes, bool bigEndian)
{
    std::string out;
    out.reserve(bytes.size());
    const size_t n = bytes.size() / 2;
    auto unitAt = [&](size_t k) -> uint32_t {
        const auto a = uint8_t(bytes[2 * k]);
        const auto b = uint8_t(bytes[2 * k + 1]);
        return bigEndian ? (uint32_t(a) << 8) | b : (uint32_t(b) << 8) | a;
    };
    for (size_t k = 0; k < n; ++k) {
        const uint32_t u = unitAt(k);
        if (u >= 0xD800 && u <= 0xDBFF && k + 1 < n) {
            const uint32_t v = unitAt(k + 1);
            if (v >= 0xDC00 && v <= 0xDFFF) {
                // D83D DE00: 0x3D << 10 is 0xF400, plus 0x200 and 0x10000 gives U+1F600.
                AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (v - 0xDC00));
                ++k;
                continue;
            }
        }
        AppendUtf8(out, u); // also an unpaired surrogate, as its 3-byte form
    }
    return out;
}

// Surrogates are accepted, so an unpaired unit that Utf16ToUtf8 stored in 3 bytes becomes the same
// unit again. A byte that does not decode turns into U+FFFD and makes the result false, but the
// conversion goes on to the end.
bool Utf8ToUtf16(std::string_view text, std::string& out, bool bigEndian)
{
    out.clear();
    out.reserve(text.size() * 2);
    bool ok = true;
    for (size_t i = 0; i < text.size();) {
        uint32_t cp;
        const size_t len = DecodeOne(text, i, cp, true);
        if (len == 0) {
            cp = 0xFFFD;
            ok = false;
            i += 1;
        } else {
            i += len;
        }
        if (cp >= 0x10000) {
            // U+1F600 leaves 0xF600: the upper bits 0x3D give D83D, the lower ten 0x200 give DE00.
            cp -= 0x10000;
            AppendUnit(out, uint16_t(0xD800 + (cp >> 10)), bigEndian);
            AppendUnit(out, uint16_t(0xDC00 + (cp & 0x3FF)), bigEndian);
        } else {
            AppendUnit(out, uint16_t(cp), bigEndian);
        }
    }
    return ok;
}

// UTF-8 file content that is not valid UTF-8: invalid bytes become escapes.
std::string EscapeInvalidUtf8(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 4);
    for (size_t i = 0; i < bytes.size();) {
        uint32_t cp;
        // Decoding must be strict here. File bytes ED B2 80 would otherwise pass as U+DC80 and
        // come back as the single byte 80; refused, each of the three is escaped on its own and
        // returns unchanged.
        const size_t len = DecodeOne(bytes, i, cp, false);
        if (len == 0) {
            AppendUtf8(out, kEscapeBase + uint8_t(bytes[i]));
            ++i;
        } else {
            out.append(bytes.substr(i, len));
            i += len;
        }
    }
    return out;
}

// Text back to UTF-8 file bytes: escapes become their bytes again. Other surrogates have no
// UTF-8 form; they are written in their 3-byte form and the result is false.
bool UnescapeToUtf8(std::string_view text, std::string& out)
{
    bool ok = true;
    // Appends to out without clearing it, unlike the other converters; EncodeText hands in an
    // empty string.
    out.reserve(out.size() + text.size());
    for (size_t i = 0; i < text.size();) {
        uint32_t cp;
        const size_t len = DecodeOne(text, i, cp, true);
        if (len == 0) {
            out += text[i];
            ok = false;
            ++i;
            continue;
        }
        // Escapes start at 0x80 because a byte below that always decodes and is never escaped.
        if (cp >= kEscapeBase + 0x80 && cp <= kEscapeBase + 0xFF)
            out += char(cp - kEscapeBase);
        else {
            if (cp >= 0xD800 && cp <= 0xDFFF)
                ok = false;
            out.append(text.substr(i, len));
        }
        i += len;
    }
    return ok;
}

} // namespace

const char* EncodingName(TextEncoding encoding)
{
    switch (encoding) {
    case TextEncoding::Utf8: return "UTF-8";
    case TextEncoding::Utf8Bom: return "UTF-8 BOM";
    case TextEncoding::Utf16LeBom: return "UTF-16LE";
    case TextEncoding::Utf16BeBom: return "UTF-16BE";
    case TextEncoding::Windows1252: return "Windows-1252";
    }
    return "?";
}

// Counts the bytes that are not continuation bytes: "aé€" has six bytes and gives 3. The text is
// not validated.
std::size_t Utf8CharacterCount(std::string_view text)
{
    std::size_t count = 0;
    for (const char c : text)
        count += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    return count;
}

// Surrogates are refused, so text that holds escapes is not valid. EncodeText depends on this to
// tell whether it may copy the text unchanged. Empty input is valid.
bool IsValidUtf8(std::string_view bytes)
{
    size_t i = 0;
    const size_t n = bytes.size();
    while (i < n) {
        // ASCII runs are the common case: eight bytes at a time.
        while (i + 8 <= n) {
            uint64_t word;
            std::memcpy(&word, bytes.data() + i, 8);
            // The mask tests the top bit of all eight bytes at once, whatever the byte order. On a
            // hit the code below goes on character by character and then returns to this loop.
            if (word & 0x8080808080808080ull)
                break;
            i += 8;
        }
        if (i >= n)
            break;
        if (uint8_t(bytes[i]) < 0x80) {
            ++i;
            continue;
        }
        uint32_t cp;
        const size_t len = DecodeOne(bytes, i, cp, false);
        if (len == 0)
            return false;
        i += len;
    }
    return true;
}

// Cannot fail, as each byte has a character: 0x80 gives U+20AC by the table, while 0xE9 keeps its
// value as U+00E9.
std::string Windows1252ToUtf8(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 8);
    for (char c : bytes) {
        const auto b = uint8_t(c);
        if (b < 0x80)
            out += c;
        else if (b < 0xA0)
            AppendUtf8(out, kCp1252High[b - 0x80]);
        else
            AppendUtf8(out, b);
    }
    return out;
}

bool Utf8ToWindows1252(std::string_view text, std::string& out)
{
    out.clear();
    out.reserve(text.size());
    bool ok = true;
    for (size_t i = 0; i < text.size();) {
        uint32_t cp;
        const size_t len = DecodeOne(text, i, cp, true);
        if (len == 0) {
            out += text[i]; // not UTF-8: the byte as it is
            ++i;
            continue;
        }
        i += len;
        // U+0080..U+009F are left out because those byte values mostly mean other characters.
        // U+0081 is still found in the table below, but U+0080 is not, since byte 0x80 is U+20AC.
        if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
            out += char(cp);
            continue;
        }
        if (cp >= kEscapeBase + 0x80 && cp <= kEscapeBase + 0xFF) {
            out += char(cp - kEscapeBase);
            continue;
        }
        int found = -1;
        for (int k = 0; k < 32; ++k) {
            if (kCp1252High[k] == cp) {
                found = k;
                break;
            }
        }
        if (found >= 0) {
            out += char(0x80 + found);
        } else {
            // One '?' stands for the whole character, and the false result tells the caller that
            // something was lost.
            out += '?';
            ok = false;
        }
    }
    return ok;
}

std::string Utf16LeToUtf8(std::string_view bytes) { return Utf16ToUtf8(bytes, false); }
std::string Utf16BeToUtf8(std::string_view bytes) { return Utf16ToUtf8(bytes, true); }
bool Utf8ToUtf16Le(std::string_view text, std::string& out) { return Utf8ToUtf16(text, out, false); }
bool Utf8ToUtf16Be(std::string_view text, std::string& out) { return Utf8ToUtf16(text, out, true); }

// The marks come first: EF BB BF is itself valid UTF-8 and would otherwise be reported as plain
// UTF-8. Without a mark the content decides, so empty and pure ASCII input is Utf8, and one
// invalid sequence makes the whole file Windows1252.
TextEncoding DetectEncoding(std::string_view bytes)
{
    if (bytes.size() >= 2) {
        const auto b0 = uint8_t(bytes[0]), b1 = uint8_t(bytes[1]);
        if (b0 == 0xFF && b1 == 0xFE)
            return TextEncoding::Utf16LeBom;
        if (b0 == 0xFE && b1 == 0xFF)
            return TextEncoding::Utf16BeBom;
        if (bytes.size() >= 3 && b0 == 0xEF && b1 == 0xBB && uint8_t(bytes[2]) == 0xBF)
            return TextEncoding::Utf8Bom;
    }
    return IsValidUtf8(bytes) ? TextEncoding::Utf8 : TextEncoding::Windows1252;
}

// Empty for encodings without a mark, so callers can append it or skip its length without a case
// of their own.
std::string_view ByteOrderMark(TextEncoding encoding)
{
    switch (encoding) {
    case TextEncoding::Utf8Bom: return "\xEF\xBB\xBF";
    case TextEncoding::Utf16LeBom: return "\xFF\xFE";
    case TextEncoding::Utf16BeBom: return "\xFE\xFF";
    default: return {};
    }
}

DecodedText DecodeText(std::string_view bytes)
{
    DecodedText d;
    d.encoding = DetectEncoding(bytes);
    const std::string_view body = bytes.substr(ByteOrderMark(d.encoding).size());
    switch (d.encoding) {
    // DetectEncoding has already validated these bytes.
    case TextEncoding::Utf8: d.text.assign(body); break;
    case TextEncoding::Utf8Bom:
        // The mark alone settled the encoding, so the rest may still be invalid.
        if (IsValidUtf8(body))
            d.text.assign(body);
        else
            d.text = EscapeInvalidUtf8(body);
        break;
    case TextEncoding::Utf16LeBom:
    case TextEncoding::Utf16BeBom: {
        // With 5 bytes, 4 are converted and the last is kept in trailing, which EncodeText can
        // write back after the text.
        const size_t even = body.size() & ~size_t(1);
        d.text = Utf16ToUtf8(body.substr(0, even), d.encoding == TextEncoding::Utf16BeBom);
        d.trailing.assign(body.substr(even));
        break;
    }
    case TextEncoding::Windows1252: d.text = Windows1252ToUtf8(body); break;
    }
    return d;
}

// On false, out still holds the complete output, with replacements where a character had no form.
// text must not be a view into out, which is cleared before text is read.
bool EncodeText(std::string_view text, TextEncoding encoding, std::string& out, std::string_view trailing)
{
    out.clear();
    if ((encoding == TextEncoding::Utf8 || encoding == TextEncoding::Utf8Bom) && IsValidUtf8(text)) {
        // Strict UTF-8 holds no escapes: the text is the file body as it stands.
        out.reserve(text.size() + trailing.size() + 3);
        out.append(ByteOrderMark(encoding));
        out.append(text);
        out.append(trailing);
        return true;
    }
    // The body is built apart from out because the UTF-16 and Windows-1252 converters clear their
    // target, which would wipe a mark written first.
    std::string body;
    bool ok = true;
    switch (encoding) {
    // Reached only by text that is not strict UTF-8, such as text with escapes.
    case TextEncoding::Utf8:
    case TextEncoding::Utf8Bom: ok = UnescapeToUtf8(text, body); break;
    case TextEncoding::Utf16LeBom: ok = Utf8ToUtf16(text, body, false); break;
    case TextEncoding::Utf16BeBom: ok = Utf8ToUtf16(text, body, true); break;
    case TextEncoding::Windows1252: ok = Utf8ToWindows1252(text, body); break;
    }
    out.clear();
    out.reserve(body.size() + 4);
    out.append(ByteOrderMark(encoding));
    out += body;
    out.append(trailing);
    return ok;
}

} // namespace platform
