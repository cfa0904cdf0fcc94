/*
 * Checks that byte strings survive being decoded to UTF-8 text and encoded again, and that the
 * encoding is detected by fixed rules. DecodeText returns three parts that belong together: the
 * text, the encoding found and the trailing bytes. EncodeText needs all three to rebuild the
 * input, so the round-trip tests hand them on unchanged. The other tests pin single conversions to
 * known byte sequences, including what comes out when a character has no counterpart in the
 * target.
 */
#include "platform/encoding.h"
#include "platform/file_system.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>

using namespace platform;

namespace {

std::string AllBytes()
{
    std::string s;
    // An int counter, because an eight-bit one would wrap before it reached 256.
    for (int b = 0; b < 256; ++b)
        s += char(b);
    return s;
}

// Judges by the bytes alone and ignores what EncodeText returns. EXPECT instead of ASSERT lets the
// calling loops go on to their remaining inputs after a mismatch.
void ExpectRoundTrip(const std::string& bytes)
{
    const DecodedText d = DecodeText(bytes);
    std::string back;
    EncodeText(d.text, d.encoding, back, d.trailing);
    EXPECT_EQ(back, bytes) << "encoding " << EncodingName(d.encoding);
}

} // namespace

// A byte order mark decides first, then valid UTF-8, and the rest is Windows-1252. So EF BB
// without BF is no mark, and as a cut-off UTF-8 sequence it ends up as Windows-1252. Literals with
// a NUL inside carry an explicit length, and some are split because a hex escape would swallow a
// following letter such as e.
TEST(Encoding, DetectionRule)
{
    struct Case {
        const char* name;
        std::string bytes;
        TextEncoding expected;
    } cases[] = {
        {"empty", "", TextEncoding::Utf8},
        {"ascii", "program X;\r\nbegin end.\r\n", TextEncoding::Utf8},
        {"utf-8 umlaut",
         "// Gr\xC3\xBC\xC3\x9F"
         "e\n",
         TextEncoding::Utf8},
        {"utf-8 bom", "\xEF\xBB\xBFunit U;", TextEncoding::Utf8Bom},
        {"utf-16le bom", std::string("\xFF\xFEu\0n\0", 6), TextEncoding::Utf16LeBom},
        {"utf-16be bom", std::string("\xFE\xFF\0u\0n", 6), TextEncoding::Utf16BeBom},
        {"latin-1 umlaut",
         "// Gr\xFC\xDF"
         "e\n",
         TextEncoding::Windows1252},
        {"truncated utf-8", "abc\xC3", TextEncoding::Windows1252},
        {"overlong slash", "\xC0\xAF", TextEncoding::Windows1252},
        {"utf-8 surrogate", "\xED\xA0\x80", TextEncoding::Windows1252},
        {"above U+10FFFF", "\xF4\x90\x80\x80", TextEncoding::Windows1252},
        {"only EF BB", "\xEF\xBB", TextEncoding::Windows1252},
        // ASCII runs are tested eight bytes at a time: faults at and around word boundaries.
        {"long ascii run, then umlaut", std::string(23, 'x') + "\xC3\xA4" + std::string(8, 'y'), TextEncoding::Utf8},
        {"invalid byte after 16 ascii", std::string(16, 'a') + "\xC3" + std::string(9, 'b'), TextEncoding::Windows1252},
        {"invalid byte as last of 8", std::string(7, 'a') + "\xFF", TextEncoding::Windows1252},
        {"invalid byte as last of 17", std::string(16, 'a') + "\x80", TextEncoding::Windows1252},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DetectEncoding(c.bytes), c.expected) << c.name;
}

TEST(Encoding, Windows1252MapsEveryByteAndBack)
{
    const std::string bytes = AllBytes();
    const std::string text = Windows1252ToUtf8(bytes);
    EXPECT_TRUE(IsValidUtf8(text));
    std::string back;
    EXPECT_TRUE(Utf8ToWindows1252(text, back));
    EXPECT_EQ(back, bytes);
    // The defined high characters and the undefined bytes passed through as C1 controls.
    EXPECT_EQ(Windows1252ToUtf8("\x80"), "\xE2\x82\xAC"); // euro sign
    EXPECT_EQ(Windows1252ToUtf8("\x9F"), "\xC5\xB8");     // Y with diaeresis
    // Each of these five becomes the code point of the same number, 0x81 giving U+0081 or C2 81,
    // which keeps the mapping reversible.
    EXPECT_EQ(Windows1252ToUtf8("\x81\x8D\x8F\x90\x9D"), "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D");
    EXPECT_EQ(Windows1252ToUtf8("\xE4"), "\xC3\xA4");
}

// The result is filled even when the call returns false, with one question mark per character and
// not per byte: the three bytes E2 88 9E give a single one.
TEST(Encoding, CharactersWithoutWindows1252ByteBecomeQuestionMarks)
{
    std::string out;
    EXPECT_FALSE(Utf8ToWindows1252("a\xE2\x88\x9E"
                                   "b",
                                   out)); // infinity sign
    EXPECT_EQ(out, "a?b");
    // The output still holds "a?b" here, so the expected "?" also shows that the call replaces it
    // and does not append.
    EXPECT_FALSE(Utf8ToWindows1252("\xC2\x80", out)); // U+0080 has no byte (0x80 is the euro)
    EXPECT_EQ(out, "?");
}

// A pair joins into one four-byte sequence: D83D DE00 is 0x10000 + 0x3D * 0x400 + 0x200 = U+1F600.
// A surrogate without its partner gets a three-byte sequence of its own, which strict UTF-8
// forbids but which is needed to get the same units back.
TEST(Encoding, Utf16KeepsPairsAndUnpairedSurrogates)
{
    struct Case {
        const char* name;
        std::string utf16le;
        std::string utf8;
    } cases[] = {
        {"ascii", std::string("A\0B\0", 4), "AB"},
        {"umlaut", std::string("\xE4\0", 2), "\xC3\xA4"},
        {"pair", std::string("\x3D\xD8\x00\xDE", 4), "\xF0\x9F\x98\x80"},
        {"lone high",
         std::string("\x3D\xD8"
                     "A\0",
                     4),
         "\xED\xA0\xBD"
         "A"},
        {"lone low", std::string("\x00\xDE", 2), "\xED\xB8\x80"},
        {"low then high", std::string("\x00\xDE\x3D\xD8", 4), "\xED\xB8\x80\xED\xA0\xBD"},
        {"high at end", std::string("A\0\x3D\xD8", 4), "A\xED\xA0\xBD"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Utf16LeToUtf8(c.utf16le), c.utf8) << c.name;
        std::string back;
        EXPECT_TRUE(Utf8ToUtf16Le(c.utf8, back)) << c.name;
        EXPECT_EQ(back, c.utf16le) << c.name;
    }
}

TEST(Encoding, InvalidUtf8TowardsUtf16IsReported)
{
    std::string out;
    EXPECT_FALSE(Utf8ToUtf16Le("a\xFF", out));
    // The bad byte turns into U+FFFD, stored low byte first as FD FF.
    EXPECT_EQ(out, std::string("a\0\xFD\xFF", 4));
}

TEST(Encoding, EveryKindOfFileRoundTrips)
{
    // Behind the UTF-16 mark these bytes also cover broken pairs: D8 to DF read as D9D8, DBDA,
    // DDDC and DFDE, of which the middle two form a pair and the outer two stand alone.
    const std::string all = AllBytes();
    const std::string cases[] = {
        "",
        "plain ascii\r\nno final break",
        "utf-8 \xC3\xA4\xC3\xB6\xC3\xBC\n",
        "latin \xE4\xF6\xFC with undefined \x81\x8D\x8F\x90\x9D bytes\r\n",
        all,
        "\xEF\xBB\xBF"
        "bom utf-8 \xC3\xA4\r\n",
        "\xEF\xBB\xBF"
        "bom but latin \xE4 and \xED\xB2\x80 and \xFF",
        "\xEF\xBB\xBF" + all,
        std::string("\xFF\xFEu\0n\0\x3D\xD8", 8), // unpaired surrogate at end
        std::string("\xFF\xFEu\0n\0!", 7),        // odd last byte
        std::string("\xFE\xFF\0u\xD8\x3D\xDE\x00", 8),
        "\xFF\xFE", // BOM alone
        std::string("\xFF\xFE", 2) + all,
    };
    for (const std::string& bytes : cases)
        ExpectRoundTrip(bytes);
}

TEST(Encoding, RandomBytesRoundTrip)
{
    // The fixed seed repeats the same inputs on every run, so a failure can be reproduced.
    std::mt19937 rng(1234);
    const std::string prefixes[] = {"", "\xEF\xBB\xBF", "\xFF\xFE", "\xFE\xFF"};
    for (int i = 0; i < 400; ++i) {
        std::string bytes = prefixes[i % 4];
        const int n = int(rng() % 64);
        // A quarter of the draws are forced into 0x80 to 0xFF, which raises the share of high
        // bytes from one half to five eighths.
        for (int k = 0; k < n; ++k)
            bytes += char(rng() % 4 == 0 ? 0x80 + rng() % 0x80 : rng() % 256);
        ExpectRoundTrip(bytes);
    }
}

TEST(Encoding, DecodedTextIsUtf8ForEveryValidInput)
{
    const DecodedText latin = DecodeText("Stra\xDF"
                                         "e");
    EXPECT_EQ(latin.encoding, TextEncoding::Windows1252);
    EXPECT_EQ(latin.text, "Stra\xC3\x9F"
                          "e");
    const DecodedText wide = DecodeText(std::string("\xFF\xFE\xDF\0", 4));
    EXPECT_EQ(wide.text, "\xC3\x9F");
    EXPECT_TRUE(wide.trailing.empty());
    // The mark is not part of the text, so the encoding value alone remembers that it has to be
    // written again.
    const DecodedText bom = DecodeText("\xEF\xBB\xBF\xC3\x9F");
    EXPECT_EQ(bom.text, "\xC3\x9F");
}

// A sample of Free Pascal's own sources (every 40th file of the tree): each file read and
// written back through the code-page layer is byte-identical. The whole tree is checked by
// tests/platform/fpcsrc_roundtrip.sh.
TEST(Encoding, FreePascalSourcesRoundTrip)
{
    const std::filesystem::path root = "/usr/share/fpcsrc";
    std::error_code ec;
    if (!std::filesystem::is_directory(root, ec))
        GTEST_SKIP() << "fpc-source is not installed";
    std::vector<std::string> files;
    // A failed increment(ec) reports through ec and does not throw, so a directory that cannot be
    // read ends the walk.
    for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        if (ec)
            break;
        if (it->is_regular_file(ec))
            files.push_back(it->path().string());
    }
    // Directory order is unspecified; sorting makes every run on the same tree pick the same
    // files.
    std::sort(files.begin(), files.end());
    ASSERT_GT(files.size(), 100u);
    size_t checked = 0;
    for (size_t i = 0; i < files.size(); i += 40) {
        std::string bytes;
        ASSERT_TRUE(ReadWholeFile(files[i], bytes)) << files[i];
        const DecodedText d = DecodeText(bytes);
        std::string back;
        EncodeText(d.text, d.encoding, back, d.trailing);
        ASSERT_EQ(back, bytes) << files[i];
        ++checked;
    }
    // With one file in 40 this takes at least 4001 files, whose indexes 0, 40, ... 4000 make 101.
    EXPECT_GT(checked, 100u);
}
