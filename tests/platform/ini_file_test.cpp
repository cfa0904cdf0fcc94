/*
 * Checks the reading and writing of INI files on two levels. The IniDocument tests work in memory:
 * text is parsed, queried or changed, and serialized again, with every byte outside the changed
 * line expected to stay. The IniFileTest cases go through the functions that take a path, and look
 * at the resulting file, its line breaks and whether it was replaced at all. Section and key names
 * are matched without regard to case throughout.
 */
#include "platform/ini_file.h"
#include "platform/file_system.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <filesystem>
#include <sys/stat.h>

using namespace platform;

namespace {

// path_ is a name in a fresh directory and no file is created under it, so a test that needs
// existing contents writes them first.
class IniFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/tg-ini-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        path_ = dir_ + "/profile.ini";
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    // Gives the raw bytes with their line breaks, so that CR LF and LF can be told apart.
    std::string Contents() const
    {
        std::string bytes;
        ReadWholeFile(path_, bytes);
        return bytes;
    }
    std::string dir_, path_;
};

} // namespace

// Blanks around keys and values are dropped, and quotes go when the same kind stands at both ends,
// which keeps the blanks inside them; "a' therefore stays as it is. The first of several equal
// keys or sections wins, so Late in the second [PROFILER] is not found. Keys before the first
// section header belong to no section.
TEST(IniDocument, ReadsWithProfileFunctionRules)
{
    const IniDocument doc = IniDocument::Parse("top=ignored\r\n"
                                               "[Profiler]\r\n"
                                               "  Threads = 1  \r\n"
                                               "; COMMENT=x\r\n"
                                               "no equals sign here\r\n"
                                               "Quoted=\"  spaced  \"\r\n"
                                               "Single='x'\r\n"
                                               "Mixed=\"a'\r\n"
                                               "Empty=\r\n"
                                               "dup=first\r\n"
                                               "DUP=second\r\n"
                                               "[Other]\r\n"
                                               "Threads=0\r\n"
                                               "[PROFILER]\r\n"
                                               "Late=from duplicate section\r\n");
    struct Case {
        const char* section;
        const char* key;
        const char* expected;
    } cases[] = {
        {"PROFILER", "THREADS", "1"},
        {"profiler", "threads", "1"},
        {"Other", "Threads", "0"},
        {"PROFILER", "Quoted", "  spaced  "},
        {"PROFILER", "Single", "x"},
        {"PROFILER", "Mixed", "\"a'"},
        {"PROFILER", "Empty", ""},
        {"PROFILER", "dup", "first"},
        {"PROFILER", "COMMENT", "<default>"},
        {"PROFILER", "top", "<default>"},
        {"PROFILER", "Late", "<default>"},
        {"Missing", "Threads", "<default>"},
        {"PROFILER", "Missing", "<default>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(doc.ReadString(c.section, c.key, "<default>"), c.expected) << c.section << "/" << c.key;
    const auto section = doc.ReadSection("profiler");
    // Threads, Quoted, Single, Mixed, Empty and dup. The comment, the line without an equals sign
    // and the second DUP are left out. ASSERT, because the lines below index into the result.
    ASSERT_EQ(section.size(), 6u);
    EXPECT_EQ(section[0].first, "Threads");
    EXPECT_EQ(section[5].first, "dup");
    EXPECT_EQ(section[5].second, "first");
}

// The default is for a missing key or an empty value. Text without leading digits gives 0 and not
// the default, and a number too large for an int stops at the largest one.
TEST(IniDocument, IntegersTakeLeadingDigits)
{
    struct Case {
        const char* value;
        int expected;
    } cases[] = {
        {"12", 12},
        {" 7 ", 7},
        {"12abc", 12},
        {"abc", 0},
        {"-1", -1},
        {"+3", 3},
        {"", 99}, // empty value: the default
        {"99999999999", 2147483647},
    };
    for (const Case& c : cases) {
        const IniDocument doc = IniDocument::Parse(std::string("[S]\nK=") + c.value + "\n");
        EXPECT_EQ(doc.ReadInt("S", "K", 99), c.expected) << "'" << c.value << "'";
    }
    EXPECT_EQ(IniDocument::Parse("[S]\n").ReadInt("S", "K", 5), 5);
}

// A replaced line keeps the key's spelling in the file but loses the blanks around the equals
// sign: "B = 2 " becomes "B=x". A new key goes behind the last line of its section that is not
// blank, so the gap before the next header remains. New lines take over the file's kind of break.
// CR and LF in a value each become a space, so a value cannot start a line of its own.
TEST(IniDocument, WritingKeepsEveryOtherByte)
{
    struct Case {
        const char* name;
        std::string before;
        const char* section;
        const char* key;
        const char* value;
        std::string after;
    } cases[] = {
        {"replace in place, CR LF", "[P]\r\nA=1\r\nB=2\r\nC=3\r\n", "p", "b", "x", "[P]\r\nA=1\r\nB=x\r\nC=3\r\n"},
        {"replace in place, LF", "[P]\nA=1\nB = 2 \nC=3\n", "P", "B", "x", "[P]\nA=1\nB=x\nC=3\n"},
        {"append at end of section", "[P]\r\nA=1\r\n\r\n[Q]\r\nZ=9\r\n", "P", "NEW", "v",
         "[P]\r\nA=1\r\nNEW=v\r\n\r\n[Q]\r\nZ=9\r\n"},
        {"append after comment", "[P]\nA=1\n;note\n[Q]\n", "P", "B", "2", "[P]\nA=1\n;note\nB=2\n[Q]\n"},
        {"new section at the end", "[P]\r\nA=1\r\n", "Q", "K", "v", "[P]\r\nA=1\r\n[Q]\r\nK=v\r\n"},
        {"no final break", "[P]\nA=1", "P", "B", "2", "[P]\nA=1\nB=2\n"},
        {"empty file gets CR LF", "", "PROFILER", "TEST", "TEST", "[PROFILER]\r\nTEST=TEST\r\n"},
        {"first duplicate replaced", "[P]\nK=1\nk=2\n", "P", "K", "3", "[P]\nK=3\nk=2\n"},
        {"line break in value", "[P]\n", "P", "K", "a\r\nB=evil", "[P]\nK=a  B=evil\n"},
        {"section with only blank lines", "[P]\n\n\n[Q]\n", "P", "K", "v", "[P]\nK=v\n\n\n[Q]\n"},
    };
    for (const Case& c : cases) {
        IniDocument doc = IniDocument::Parse(c.before);
        // Checked before the write, so that a difference found afterwards comes from WriteString
        // and not from parsing.
        EXPECT_EQ(doc.Serialize(), c.before) << c.name;
        doc.WriteString(c.section, c.key, c.value);
        EXPECT_EQ(doc.Serialize(), c.after) << c.name;
    }
}

TEST(IniDocument, BytesThatAreNotUtf8ReadAsWindows1252)
{
    // The encoding is decided value by value: one document holds the same word once in
    // Windows-1252 and once in UTF-8, and both read as the same text.
    const IniDocument doc = IniDocument::Parse("[S]\nLatin=Gr\xFC\xDF"
                                               "e\nUtf8=Gr\xC3\xBC\xC3\x9F"
                                               "e\n");
    EXPECT_EQ(doc.ReadString("S", "Latin", ""), "Gr\xC3\xBC\xC3\x9F"
                                                "e");
    EXPECT_EQ(doc.ReadString("S", "Utf8", ""), "Gr\xC3\xBC\xC3\x9F"
                                               "e");
    // Reading converts just the returned copy; the document keeps its original bytes.
    EXPECT_EQ(doc.Serialize(), "[S]\nLatin=Gr\xFC\xDF"
                               "e\nUtf8=Gr\xC3\xBC\xC3\x9F"
                               "e\n");
}

// Whatever the bytes, an unchanged document gives them back, and a written key reads back, also
// after the result is parsed again.
TEST(IniDocument, ArbitraryBytesSurviveParseAndWrite)
{
    // Mostly characters with a meaning in the format, to hit odd headers, quotes and breaks often.
    // K and k can form the section written below, while Z does not occur, so the write always has
    // to add its key.
    const char alphabet[] = "[]=; \t\r\nAkK\xC3\xA4\xFF\"'";
    std::mt19937 rng(42);
    for (int i = 0; i < 500; ++i) {
        std::string bytes;
        const int n = int(rng() % 80);
        // The -1 leaves out the NUL that ends the literal.
        for (int k = 0; k < n; ++k)
            bytes += alphabet[rng() % (sizeof alphabet - 1)];
        IniDocument doc = IniDocument::Parse(bytes);
        ASSERT_EQ(doc.Serialize(), bytes);
        doc.WriteString("K", "Z", "v");
        EXPECT_EQ(doc.ReadString("k", "z", ""), "v") << bytes;
        EXPECT_EQ(IniDocument::Parse(doc.Serialize()).ReadString("K", "Z", ""), "v") << bytes;
    }
}

TEST_F(IniFileTest, MissingFileGivesDefaultsAndWriteCreatesIt)
{
    EXPECT_EQ(IniReadString(path_, "PROFILER", "TEST", "d"), "d");
    EXPECT_EQ(IniReadInt(path_, "PROFILER", "X", -4), -4);
    EXPECT_TRUE(IniReadSection(path_, "PROFILER").empty());
    ASSERT_TRUE(IniWriteString(path_, "PROFILER", "TEST", "TEST"));
    // The second write finds the section made by the first one and adds to it, with the CR LF that
    // a new file starts with.
    ASSERT_TRUE(IniWriteString(path_, "PROFILER", "LANGUAGE", "DEUTSCH \xC3\xA4"));
    EXPECT_EQ(Contents(), "[PROFILER]\r\nTEST=TEST\r\nLANGUAGE=DEUTSCH \xC3\xA4\r\n");
    EXPECT_EQ(IniReadString(path_, "profiler", "language", ""), "DEUTSCH \xC3\xA4");
}

TEST_F(IniFileTest, WriteFailsWhenDirectoryIsMissing)
{
    // The missing directory is not created for the caller; the write reports failure instead.
    EXPECT_FALSE(IniWriteString(dir_ + "/nodir/profile.ini", "P", "K", "v"));
    EXPECT_FALSE(FileExists(dir_ + "/nodir/profile.ini"));
}

TEST_F(IniFileTest, LfFileStaysLf)
{
    ASSERT_TRUE(WriteWholeFile(path_, "[PROFILER]\nA=1\n"));
    ASSERT_TRUE(IniWriteString(path_, "PROFILER", "B", "2"));
    // Asked for as "a", the existing line A=1 is changed in its place and no second key appears.
    ASSERT_TRUE(IniWriteString(path_, "PROFILER", "a", "3"));
    EXPECT_EQ(Contents(), "[PROFILER]\nA=3\nB=2\n");
}

namespace {

// Tells whether a file was replaced or left alone: renaming another file over the name brings a
// new inode number, while an untouched file keeps its own. The result is 0 when stat fails.
ino_t InodeOf(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

} // namespace

TEST_F(IniFileTest, SeveralKeysAreOneWholeReplacementAndNoChangeWritesNothing)
{
    const std::string user = "; my notes\r\n[PROFILER]\r\nTEST=TEST\r\n\r\n[MINE]\r\nKEEP=1\r\n";
    ASSERT_TRUE(WriteWholeFile(path_, user));
    const ino_t before = InodeOf(path_);
    // One call with three keys. "test" matches the existing line, which already has this value, so
    // that line stays as it is; the other two are added below it in the order given.
    ASSERT_TRUE(IniWriteStrings(path_, "PROFILER", {{"PMR", "0"}, {"test", "TEST"}, {"EXCLUDE", "/a;/b"}}));
    EXPECT_EQ(Contents(), "; my notes\r\n[PROFILER]\r\nTEST=TEST\r\nPMR=0\r\nEXCLUDE=/a;/b\r\n\r\n[MINE]\r\nKEEP=1\r\n");
    const ino_t replaced = InodeOf(path_);
    EXPECT_NE(replaced, before) << "the new text is renamed over the file";

    // The same values again: the file is not touched.
    ASSERT_TRUE(IniWriteStrings(path_, "PROFILER", {{"PMR", "0"}, {"TEST", "TEST"}}));
    // The call still returns true, since having nothing to change counts as success.
    EXPECT_EQ(InodeOf(path_), replaced);

    // A FIFO under the name is neither opened nor replaced.
    std::filesystem::remove(path_);
    // Opening a FIFO normally blocks until the other end is opened too, so an attempt to read it
    // like a file would hang the test here.
    ASSERT_EQ(::mkfifo(path_.c_str(), 0600), 0);
    EXPECT_FALSE(IniWriteString(path_, "PROFILER", "TEST", "TEST"));
    EXPECT_TRUE(std::filesystem::is_fifo(path_));
}
