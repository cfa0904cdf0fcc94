// Code-page layer: every source and settings file is read into UTF-8 text and written back to the
// very bytes it came from. Detection: a byte-order mark decides; without one, valid UTF-8 is UTF-8
// and anything else is Windows-1252.
//
// Lossless by construction:
//  - Windows-1252 maps all 256 bytes; the five undefined ones (0x81 0x8D 0x8F 0x90 0x9D) become
//    the C1 controls U+0081 ... U+009D and go back to the same byte.
//  - UTF-16 may hold unpaired surrogates; they are carried as 3-byte sequences (ED A0..BF xx) in
//    the UTF-8 text and written back as the same code unit. An odd last byte is kept aside.
//  - A file with a UTF-8 byte-order mark whose content is not valid UTF-8 carries each invalid
//    byte b as the unpaired surrogate U+DC00+b (3 bytes ED B0..B3 xx) and writes it back as b.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

enum class TextEncoding {
    Utf8,        // no byte-order mark, valid UTF-8 (also the empty file and plain ASCII)
    Utf8Bom,     // EF BB BF
    Utf16LeBom,  // FF FE
    Utf16BeBom,  // FE FF (the instrumenter refuses these; they still decode and round-trip)
    Windows1252, // no byte-order mark, not valid UTF-8
};

// Short name for logs and tests: "UTF-8", "UTF-8 BOM", "UTF-16LE", "UTF-16BE", "Windows-1252".
const char* EncodingName(TextEncoding encoding);

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool IsValidUtf8(std::string_view bytes);

// Characters (code points) of UTF-8 text: the column a byte offset stands for. Every byte that
// does not continue a sequence counts once.
std::size_t Utf8CharacterCount(std::string_view text);

// Windows-1252 bytes to UTF-8 (never fails).
std::string Windows1252ToUtf8(std::string_view bytes);
// UTF-8 text to Windows-1252. Characters without a byte become '?' and the result is false.
// Invalid UTF-8 input bytes pass through unchanged (so the function is the inverse of the one
// above even for text that was never decoded).
bool Utf8ToWindows1252(std::string_view text, std::string& out);

// UTF-16 little-endian bytes (no BOM) to UTF-8; unpaired surrogates as described above. An odd
// last byte is ignored here (DecodeText keeps it).
std::string Utf16LeToUtf8(std::string_view bytes);
std::string Utf16BeToUtf8(std::string_view bytes);
// UTF-8 text (with the surrogate form above) to UTF-16LE bytes. Invalid UTF-8 bytes become
// U+FFFD and the result is false.
bool Utf8ToUtf16Le(std::string_view text, std::string& out);
bool Utf8ToUtf16Be(std::string_view text, std::string& out);

// The detection rule on a whole file's bytes.
TextEncoding DetectEncoding(std::string_view bytes);
// The byte-order mark bytes of an encoding ("" for Utf8 and Windows1252).
std::string_view ByteOrderMark(TextEncoding encoding);

struct DecodedText {
    std::string text; // UTF-8, without the byte-order mark
    TextEncoding encoding = TextEncoding::Utf8;
    std::string trailing; // bytes that belong to no character (odd last byte of UTF-16)
};

// Detects and decodes a whole file.
DecodedText DecodeText(std::string_view bytes);
// Encodes text back, byte-order mark first and `trailing` last. For text that DecodeText produced
// the result is the original file byte for byte. False when a character cannot be represented
// (Windows-1252 '?') or the text is not UTF-8 where UTF-8 is required.
bool EncodeText(std::string_view text, TextEncoding encoding, std::string& out, std::string_view trailing = {});

} // namespace platform
