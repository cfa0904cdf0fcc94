// Source text files: encodings, line ends, final breaks, the rewrite transaction and time keeping.
#include "instrumenter/source_rewrite.h"
#include "instrumenter/source_text_file.h"
#include "platform/utf8_line_file.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <vector>

using namespace instrumenter;
using scanner_test::Exists;
using scanner_test::ReadFile;
using scanner_test::TempDir;
using scanner_test::WriteFile;

namespace {

// Copies every line through a writer with the break it was read with, like a rewrite that
// changes nothing.
std::string CopyThrough(const std::string& bytes)
{
    // Reader and writer both work in memory here, so a difference in the result comes from
    // decoding, line splitting or encoding and not from the disk.
    SourceTextFile in = SourceTextFile::FromBytes("in.pas", bytes);
    SourceTextFile out("out.pas", SourceTextFile::kWriter);
    // The encoding, the byte-order mark, odd trailing bytes and the rule for the final break are
    // not part of any line. They reach the writer only through this call.
    out.TakeFormatFrom(in);
    while (!in.AtEnd()) {
        std::string line = in.ReadLine();
        // LastLineBreak tells the break of the line just read, so it is asked after ReadLine and
        // handed over before WriteLine. In a file with mixed breaks another order would give a
        // line its neighbour's break.
        out.SetLineBreak(in.LastLineBreak());
        out.WriteLine(line);
    }
    std::string result = out.EncodedBytes();
    // The result has been taken from memory. Discard drops the writer's text, so that no out.pas
    // is stored in the working directory.
    out.Discard();
    return result;
}

// Gives the code units low byte first and without a byte-order mark, which callers put in front
// themselves. U+20AC becomes the bytes AC 20. Units are not checked or paired, so a lone surrogate
// can be built too.
std::string Utf16(const std::u16string& s)
{
    std::string b;
    for (char16_t c : s) {
        b.push_back(static_cast<char>(c & 0xFF));
        b.push_back(static_cast<char>(c >> 8));
    }
    return b;
}

// The name goes into failure messages, because the bytes may hold NULs or run to 100000
// characters.
struct RoundTripCase {
    const char* name;
    std::string bytes;
};

// Shared by the copy in memory, the rewrite on disk and the rewrite that must leave the file in
// place. A format added here is therefore checked in all three.
std::vector<RoundTripCase> RoundTripCases()
{
    // Takes in all 32 bytes from 0x80 to 0x9F. They cannot follow a blank in UTF-8, so the file
    // has to be read as Windows-1252. Some of them, such as 0x81, have no character there and must
    // still come back as the same byte.
    std::string cp1252 = "unit W;\r\n// ";
    for (int b = 0x80; b <= 0x9F; ++b)
        cp1252.push_back(static_cast<char>(b));
    cp1252 += "\r\nconst S = '\xE4\xF6\xFC';\r\n";
    // "mixed breaks" holds eight lines: a, b, c, d, three empty ones ended by LF, CR and CRLF, and
    // e without a break. The literal with NUL gives its length, 5, since it would otherwise end
    // after "a". The literal before "e" is split because the hex escape would swallow that letter.
    return {
        {"empty", ""},
        {"ascii crlf", "unit A;\r\ninterface\r\nimplementation\r\nend.\r\n"},
        {"lf only", "unit A;\ninterface\nend.\n"},
        {"cr only", "unit A;\rend.\r"},
        {"mixed breaks", "a\r\nb\nc\rd\r\n\n\r\r\ne"},
        {"no final break", "unit A;\r\nend."},
        {"no final break, lf", "x\ny"},
        {"blank last line without break", "x\r\n   "},
        {"only breaks", "\r\n\r\n"},
        {"utf8 bom", "\xEF\xBB\xBFunit \xC3\x84rger;\r\n// \xE2\x82\xAC\r\nend."},
        {"utf8 bom only", "\xEF\xBB\xBF"},
        {"utf8 without bom", "// gr\xC3\xBC\xC3\x9F"
                             "e\nend.\n"},
        {"windows-1252 0x80-0x9F", cp1252},
        {"utf16le", "\xFF\xFE" + Utf16(u"unit \u00C4;\r\nend.\r\n")},
        {"utf16le no final break", "\xFF\xFE" + Utf16(u"a\nb")},
        {"utf16le lone surrogate", "\xFF\xFE" + Utf16(std::u16string(u"x") + char16_t(0xD800) + u"\r\n")},
        {"utf16le odd last byte", "\xFF\xFE" + Utf16(u"a\r\n") + "Z"},
        {"nul bytes", std::string("a\0b\r\n", 5)},
        {"long line", std::string(100000, 'x') + "\r\n" + std::string(9000, 'y')},
        {"utf16le line beyond 8192 units stays one line", "\xFF\xFE" + Utf16(std::u16string(9000, u'z') + u"\r\n")},
    };
}

} // namespace

TEST(SourceTextFile, EveryFormatComesBackByteIdentical)
{
    for (const RoundTripCase& c : RoundTripCases())
        EXPECT_EQ(CopyThrough(c.bytes), c.bytes) << c.name;
}

TEST(SourceRewrite, RewrittenFilesComeBackByteIdenticalInEveryFormat)
{
    TempDir dir;
    int n = 0;
    for (const RoundTripCase& c : RoundTripCases()) {
        // Each case gets a file of its own, so nothing left by one case can disturb the next.
        const std::string f = dir.File("file" + std::to_string(n++) + ".pas");
        WriteFile(f, c.bytes);
        RunLog log;
        // There is no TakeFormatFrom in this test: the writer from OpenForRewrite is expected to
        // carry the format of the file already.
        SourceRewrite r = OpenForRewrite(f, log);
        // An assertion that ends the test, because the loop below goes through r.reader and
        // r.writer.
        ASSERT_TRUE(r.Ok()) << c.name;
        while (!r.reader->AtEnd()) {
            std::string line = r.reader->ReadLine();
            r.writer->SetLineBreak(r.reader->LastLineBreak());
            r.writer->WriteLine(line);
        }
        // Done settles the rewrite. Without the argument for keeping a backup, no _SAV file may
        // remain afterwards.
        ASSERT_TRUE(FinishRewrite(r, RewriteOutcome::Done)) << c.name;
        EXPECT_EQ(ReadFile(f), c.bytes) << c.name;
        EXPECT_FALSE(Exists(f + "_SAV")) << c.name;
    }
}

TEST(SourceTextFile, DetectsFormat)
{
    // error is 0 for a file that can be worked on. The big-endian case shows that a format can be
    // recognised in full and still be reported as an error.
    struct Case {
        std::string bytes;
        platform::TextEncoding encoding;
        bool hasBom, isUtf16, endsWithBreak;
        const char* firstBreak;
        int error;
    };
    // The first break in the file decides: "a\nb\r\n" gives LF although CRLF follows. A file
    // without any break gets CRLF. An empty file counts as ending with a break. A single 0x85
    // after "a" is not valid UTF-8 and makes the file Windows-1252.
    const Case cases[] = {
        {"", platform::TextEncoding::Utf8, false, false, true, "\r\n", 0},
        {"a\nb\r\n", platform::TextEncoding::Utf8, false, false, true, "\n", 0},
        {"a\r\nb\n", platform::TextEncoding::Utf8, false, false, true, "\r\n", 0},
        {"a\x85", platform::TextEncoding::Windows1252, false, false, false, "\r\n", 0},
        {"\xEF\xBB\xBFx\r", platform::TextEncoding::Utf8Bom, true, false, true, "\r", 0},
        {"\xFF\xFE" + Utf16(u"x"), platform::TextEncoding::Utf16LeBom, true, true, false, "\r\n", 0},
        {"\xFE\xFF" + std::string("\0x", 2), platform::TextEncoding::Utf16BeBom, true, true, false, "\r\n",
         kUtf16BigEndian},
    };
    for (const Case& c : cases) {
        SourceTextFile s = SourceTextFile::FromBytes("f", c.bytes);
        EXPECT_EQ(s.Format().encoding, c.encoding) << c.bytes;
        EXPECT_EQ(s.Format().hasBom, c.hasBom) << c.bytes;
        EXPECT_EQ(s.Format().isUtf16, c.isUtf16) << c.bytes;
        EXPECT_EQ(s.Format().endsWithLineBreak, c.endsWithBreak) << c.bytes;
        EXPECT_EQ(s.Format().lineBreak, c.firstBreak) << c.bytes;
        EXPECT_EQ(s.ErrorCode(), c.error) << c.bytes;
    }
}

TEST(SourceTextFile, ReadsLinesWithoutExtraEmptyLineAndDecodes)
{
    // Four breaks give four lines. The LF after "c" ends that line and does not open an empty
    // fifth one, while the empty line between two CRLFs is kept.
    SourceTextFile s = SourceTextFile::FromBytes("f", "a\r\n\r\nb\rc\n");
    std::vector<std::string> lines;
    std::vector<std::string> breaks;
    while (!s.AtEnd()) {
        lines.push_back(s.ReadLine());
        breaks.emplace_back(s.LastLineBreak());
    }
    EXPECT_EQ(lines, (std::vector<std::string>{"a", "", "b", "c"}));
    EXPECT_EQ(breaks, (std::vector<std::string>{"\r\n", "\r\n", "\r", "\n"}));

    // Windows-1252 and UTF-16 lines arrive as UTF-8 text.
    SourceTextFile w = SourceTextFile::FromBytes("f", "\xE4\x80\r\n");
    // E4 opens a three-byte UTF-8 sequence, but only one continuation byte follows before the CR.
    // The file is thus taken as Windows-1252, where E4 is U+00E4 and 80 is U+20AC.
    EXPECT_EQ(w.ReadLine(), "\xC3\xA4\xE2\x82\xAC");
    SourceTextFile u = SourceTextFile::FromBytes("f", "\xFF\xFE" + Utf16(u"\u20AC1\r\n2"));
    // The literal is in two parts because the digit 1 would otherwise be read as part of the hex
    // escape.
    EXPECT_EQ(u.ReadLine(), "\xE2\x82\xAC"
                            "1");
    // A last line without a break is returned like the others, and AtEnd turns true only after it.
    EXPECT_EQ(u.ReadLine(), "2");
    EXPECT_TRUE(u.AtEnd());

    // Rewind starts over.
    u.Rewind();
    // The byte-order mark stays out of the first line on the second pass as well.
    EXPECT_EQ(u.ReadLine(), "\xE2\x82\xAC"
                            "1");
}

TEST(SourceTextFile, InsertedLinesTakeTheBreakOfTheLineBeforeAndTheFinalBreakRuleHolds)
{
    struct Case {
        const char* name;
        std::string source;
        std::string expected; // "X" inserted after every source line
    };
    // In "a\nb" the last line read has no break. Once X follows it, b needs one and gets LF, while
    // X, now last, goes without. The missing final break belongs to the end of the file and not to
    // the line that used to stand there.
    const Case cases[] = {
        {"crlf", "a\r\nb\r\n", "a\r\nX\r\nb\r\nX\r\n"},
        {"lf stays lf", "a\nb\n", "a\nX\nb\nX\n"},
        {"no final break", "a\nb", "a\nX\nb\nX"},
        {"utf16 no final break", "\xFF\xFE" + Utf16(u"a\r\nb"), "\xFF\xFE" + Utf16(u"a\r\nX\r\nb\r\nX")},
        {"windows-1252", "\xE4\r\n", "\xE4\r\nX\r\n"},
    };
    for (const Case& c : cases) {
        SourceTextFile in = SourceTextFile::FromBytes("f", c.source);
        SourceTextFile out("o", SourceTextFile::kWriter);
        out.TakeFormatFrom(in);
        while (!in.AtEnd()) {
            std::string line = in.ReadLine();
            out.SetLineBreak(in.LastLineBreak());
            out.WriteLine(line);
            // SetLineBreak is left out on purpose: the inserted line has to reuse the break set
            // for the source line before it.
            out.WriteLine("X");
        }
        EXPECT_EQ(out.EncodedBytes(), c.expected) << c.name;
        out.Discard();
    }
}

TEST(SourceTextFile, WriterStoresAtCloseAndReportsUnwritableFile)
{
    TempDir dir;
    {
        // This writer gets no format from a reader, so its defaults show: CRLF and no byte-order
        // mark.
        SourceTextFile w(dir.File("new.pas"), SourceTextFile::kWriter);
        w.WriteLine("x");
        // WriteLine only collects text. Nothing is on disk before Close.
        EXPECT_FALSE(Exists(dir.File("new.pas")));
        EXPECT_TRUE(w.Close());
    }
    EXPECT_EQ(ReadFile(dir.File("new.pas")), "x\r\n");

    // The parent directory does not exist and the writer does not create it. The failure shows in
    // the result of Close, so callers have to check that result.
    SourceTextFile bad(dir.File("missing/dir/x.pas"), SourceTextFile::kWriter);
    bad.WriteLine("x");
    EXPECT_FALSE(bad.Close());

    // A reader that could not load its file is at its end at once, so a loop over AtEnd does
    // nothing. Only ErrorCode tells this from an empty file.
    SourceTextFile missing(dir.File("nothing.pas"), SourceTextFile::kReader);
    EXPECT_EQ(missing.ErrorCode(), kSourceTextReadFailed);
    EXPECT_TRUE(missing.AtEnd());
}

TEST(Utf8Stream, ReadsLinesBytesAndStatus)
{
    // LF followed by CR is not a pair: LF ends "2,b" and CR ends an empty line. Only CR followed
    // by LF counts as one break.
    platform::Utf8LineFile s = platform::Utf8LineFile::FromBytes("1,a\r\n2,b\n\r3\xE4");
    EXPECT_EQ(s.ReadLine(), "1,a");
    EXPECT_EQ(s.ReadLine(), "2,b");
    EXPECT_EQ(s.ReadLine(), "");
    // Byte and line reads share one position, so the following ReadLine returns just what is left
    // after the 3.
    EXPECT_EQ(s.ReadByte(), '3');
    EXPECT_EQ(s.ReadLine(), "\xE4"); // bytes unconverted
    EXPECT_TRUE(s.AtEnd());
    // Reaching the end is not yet an error. The status changes with the first read beyond it,
    // which also returns an empty string, so only the status tells that read from an empty line.
    EXPECT_EQ(s.GetStatus(), platform::Utf8LineFile::kGood);
    EXPECT_EQ(s.ReadLine(), "");
    EXPECT_EQ(s.GetStatus(), platform::Utf8LineFile::kAtEndRead);
    s.Rewind();
    EXPECT_EQ(s.ReadLine(), "1,a");

    // With both flags false the file is opened for reading. The second flag asks for appending,
    // the third for writing.
    platform::Utf8LineFile missing("/nonexistent/file", false, false);
    EXPECT_EQ(missing.GetStatus(), platform::Utf8LineFile::kUnreadable);
}

TEST(Utf8Stream, WritesCrLfWithoutBomAndAppends)
{
    TempDir dir;
    const std::string f = dir.File("h.hst");
    {
        platform::Utf8LineFile w(f, false, true);
        w.WriteLine("\xC3\xA4");
        // Write and WriteByte add no break, so "a" and 'b' form one line that WriteLineBreak ends
        // with CRLF. The block closes the writer before the file is read back.
        w.Write("a");
        w.WriteByte('b');
        w.WriteLineBreak();
    }
    EXPECT_EQ(ReadFile(f), "\xC3\xA4\r\nab\r\n");
    {
        platform::Utf8LineFile w(f, true, true);
        w.WriteLine("c");
    }
    EXPECT_EQ(ReadFile(f), "\xC3\xA4\r\nab\r\nc\r\n");
    {
        platform::Utf8LineFile w(f, false, true); // without append the old content goes
        w.WriteLine("d");
    }
    EXPECT_EQ(ReadFile(f), "d\r\n");
}

// --- the rewrite transaction ---

TEST(SourceRewrite, OutcomesSettleBackupAndFile)
{
    TempDir dir;
    const std::string f = dir.File("Unit1.pas");
    // LF and no final break, so a stored file also shows that both survive an inserted line.
    const std::string original = "unit Unit1;\nend.";
    struct Case {
        RewriteOutcome outcome;
        bool keepBackup;
        bool backupStays;
        std::string fileAfter;
    };
    // The file is touched only when its new text is to be stored; a kept backup holds the old text.
    const Case cases[] = {
        {RewriteOutcome::Done, false, false, "unit Unit1;\n// x\nend."},
        {RewriteOutcome::Done, true, true, "unit Unit1;\n// x\nend."},
        {RewriteOutcome::Unchanged, false, false, original},
        {RewriteOutcome::Failed, false, false, original},
    };
    for (const Case& c : cases) {
        WriteFile(f, original);
        ::chmod(f.c_str(), 0640);
        RunLog log;
        SourceRewrite r = OpenForRewrite(f, log);
        ASSERT_TRUE(r.Ok());
        EXPECT_EQ(r.backupName, f + "_SAV");
        EXPECT_EQ(ReadFile(f), original);
        // Opening only settles the name of the backup. Neither file has changed on disk at this
        // point.
        EXPECT_FALSE(Exists(r.backupName));
        while (!r.reader->AtEnd()) {
            std::string line = r.reader->ReadLine();
            r.writer->SetLineBreak(r.reader->LastLineBreak());
            r.writer->WriteLine(line);
            // The inserted line takes the LF of the unit line. It is written for every outcome, so
            // under Unchanged and Failed the new text exists in the writer and must not reach the
            // file.
            if (line == "unit Unit1;")
                r.writer->WriteLine("// x");
        }
        // True means that the rewrite was settled as asked, so it is expected for Failed too.
        EXPECT_TRUE(FinishRewrite(r, c.outcome, c.keepBackup));
        EXPECT_EQ(ReadFile(f), c.fileAfter);
        EXPECT_EQ(Exists(f + "_SAV"), c.backupStays);
        if (c.backupStays) {
            EXPECT_EQ(ReadFile(f + "_SAV"), original);
        }
        struct stat st;
        // The permissions set at the start of the round must hold even where new text was stored.
        ASSERT_EQ(::stat(f.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0640u);
        // A backup that stays would make the next OpenForRewrite stop with kBackupExists. Where
        // there is none the call fails, which does not matter here.
        std::remove((f + "_SAV").c_str());
    }
}

TEST(SourceRewrite, LeftOverBackupStopsWithoutTouchingEitherFile)
{
    TempDir dir;
    const std::string f = dir.File("sub/Unit2.pas");
    WriteFile(f, "new");
    WriteFile(f + "_SAV", "old");
    std::vector<std::string> lines;
    RunLog log;
    // Collects the log lines in order. The other tests leave add unset.
    log.add = [&](const std::string& l) { lines.push_back(l); };
    SourceRewrite r = OpenForRewrite(f, log);
    EXPECT_EQ(r.errorCode, kBackupExists);
    // The message gives bare file names although the file lies in a subdirectory. Both lines
    // belong to one failure, so errorCount is 1.
    EXPECT_EQ(lines, (std::vector<std::string>{"*** Error at renaming of Unit2.pas to Unit2.pas_SAV", " --- Break"}));
    EXPECT_EQ(log.errorCount, 1);
    EXPECT_EQ(ReadFile(f), "new");
    EXPECT_EQ(ReadFile(f + "_SAV"), "old");
}

TEST(SourceRewrite, BigEndianFileIsLeftExactlyAsItWas)
{
    TempDir dir;
    const std::string f = dir.File("be.pas");
    // Byte-order mark FE FF, then "a", CR and LF with the high byte first. The length 8 is given
    // because the literal holds NULs.
    const std::string bytes = std::string("\xFE\xFF\0a\0\r\0\n", 8);
    WriteFile(f, bytes);
    RunLog log;
    SourceRewrite r = OpenForRewrite(f, log);
    EXPECT_EQ(r.errorCode, kUtf16BigEndian);
    EXPECT_EQ(ReadFile(f), bytes);
    EXPECT_FALSE(Exists(f + "_SAV"));
}

TEST(TimeKeeping, InstrumentTwiceCleanOnceGivesTheOriginalTimeBack)
{
    // Instrumenting adds 2 s whatever the count; cleaning takes off 2 s times the count less one.
    // Seconds ending in 0 go to 2, then 4, and cleaning with count 3 takes 4 off again. The
    // nanoseconds stay as they are.
    const platform::FileTime original{1700000000, 123456789};
    // First instrumentation: no marker, count 1.
    platform::FileTime t = TimeAfterRewrite(original, TimeKeeping::Instrument, 1);
    EXPECT_EQ(t, (platform::FileTime{1700000002, 123456789}));
    // Second: marker TIME=1 read, count 2.
    t = TimeAfterRewrite(t, TimeKeeping::Instrument, 2);
    // Cleaning reads TIME=2: count 3, takes 2 x 2 s off.
    t = TimeAfterRewrite(t, TimeKeeping::Clean, 3);
    EXPECT_EQ(t, original);
    // Cleaning a file without marker keeps its time.
    EXPECT_EQ(TimeAfterRewrite(original, TimeKeeping::Clean, 1), original);
    EXPECT_EQ(TimeAfterRewrite(original, TimeKeeping::Off, 5), original);
}

TEST(SourceRewrite, UnchangedFileKeepsItsTimeStamp)
{
    TempDir dir;
    const std::string f = dir.File("keep.pas");
    WriteFile(f, "x\r\n");
    // A time far in the past, so that storing the file anew could not give the same stamp by
    // chance.
    const platform::FileTime old{1600000000, 5};
    ASSERT_TRUE(platform::SetFileTime(f, old));
    RunLog log;
    SourceRewrite r = OpenForRewrite(f, log);
    ASSERT_TRUE(r.Ok());
    r.writer->WriteLine(r.reader->ReadLine());
    ASSERT_TRUE(FinishRewrite(r, RewriteOutcome::Unchanged));
    platform::FileTime now;
    ASSERT_TRUE(platform::GetFileTime(f, now));
    EXPECT_EQ(now, old);
}

TEST(SourceRewrite, DoneRewriteThatChangesNothingLeavesTheFileItselfInPlace)
{
    TempDir dir;
    int n = 0;
    const platform::FileTime old{1600000000, 7};
    for (const RoundTripCase& c : RoundTripCases()) {
        const std::string f = dir.File("same" + std::to_string(n++) + ".pas");
        WriteFile(f, c.bytes);
        ASSERT_TRUE(platform::SetFileTime(f, old));
        // The inode number tells whether the directory entry still names the same file. Equal
        // bytes alone would not show a file replaced by an identical copy.
        struct stat before;
        ASSERT_EQ(::stat(f.c_str(), &before), 0);
        RunLog log;
        SourceRewrite r = OpenForRewrite(f, log);
        ASSERT_TRUE(r.Ok()) << c.name;
        while (!r.reader->AtEnd()) {
            std::string line = r.reader->ReadLine();
            r.writer->SetLineBreak(r.reader->LastLineBreak());
            r.writer->WriteLine(line);
        }
        // The outcome asks for the text to be stored, but the encoded result equals the file. It
        // is then to be left alone, with its inode and its time.
        ASSERT_TRUE(FinishRewrite(r, RewriteOutcome::Done)) << c.name;
        EXPECT_EQ(ReadFile(f), c.bytes) << c.name;
        EXPECT_FALSE(Exists(f + "_SAV")) << c.name;
        struct stat after;
        ASSERT_EQ(::stat(f.c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino) << c.name << ": the file was written anew";
        platform::FileTime now;
        ASSERT_TRUE(platform::GetFileTime(f, now));
        EXPECT_EQ(now, old) << c.name;
    }
}

TEST(SourceRewrite, SameTextInAnotherFormatOrWithAnotherLineIsStillWritten)
{
    TempDir dir;
    const std::string original = "unit A;\r\nend.";
    struct Case {
        const char* name;
        // Runs after all lines are copied and just before FinishRewrite. A format set this late
        // must still count, both for the comparison with the old file and for the bytes written.
        void (*change)(SourceTextFile& writer);
        std::string expected;
    };
    const Case cases[] = {
        {"byte-order mark added",
         [](SourceTextFile& w) {
             TextFormat f = w.Format();
             // Only encoding changes. hasBom in the copied format keeps its value, and the mark is
             // expected all the same.
             f.encoding = platform::TextEncoding::Utf8Bom;
             w.SetFormat(f);
         },
         "\xEF\xBB\xBF" + original},
        {"trailing bytes added",
         [](SourceTextFile& w) {
             TextFormat f = w.Format();
             // Trailing bytes go behind the last line as they are, without a break before them.
             f.trailing = "Z";
             w.SetFormat(f);
         },
         original + "Z"},
        {"final break kept",
         [](SourceTextFile& w) {
             TextFormat f = w.Format();
             // The copied format says that the file ends without a break. Turning this on gives
             // "end." its CRLF and changes no line text.
             f.endsWithLineBreak = true;
             w.SetFormat(f);
         },
         original + "\r\n"},
        {"one more line", [](SourceTextFile& w) { w.WriteLine("//"); }, original + "\r\n//"},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string f = dir.File("other" + std::to_string(n++) + ".pas");
        WriteFile(f, original);
        RunLog log;
        SourceRewrite r = OpenForRewrite(f, log);
        ASSERT_TRUE(r.Ok()) << c.name;
        while (!r.reader->AtEnd()) {
            std::string line = r.reader->ReadLine();
            r.writer->SetLineBreak(r.reader->LastLineBreak());
            r.writer->WriteLine(line);
        }
        c.change(*r.writer);
        ASSERT_TRUE(FinishRewrite(r, RewriteOutcome::Done)) << c.name;
        EXPECT_EQ(ReadFile(f), c.expected) << c.name;
        EXPECT_FALSE(Exists(f + "_SAV")) << c.name;
    }
}
