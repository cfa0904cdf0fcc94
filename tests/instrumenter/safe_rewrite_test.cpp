// Instrumenting and cleaning never lose a user's line: lines that merely use the PROFILE symbol
// stay, inserted text changed by hand leaves the whole file alone, files keep their identity
// (links, owner, permission bits), and names that are no regular files are never read.
#include "instrument_fixture.h"

#include "instrumenter/source_rewrite.h"

#include <sys/stat.h>
#include <unistd.h>

using fixture::Lines;
using instrumenter::FileKind;

namespace {

const std::string kUnitHead = "unit U;\r\ninterface\r\nimplementation\r\nuses SysUtils;\r\n";

// Looks for the text inside single log entries, so a text spread over two entries is not found,
// and an empty log gives false.
bool LogHas(const fixture::Outcome& out, const std::string& text)
{
    for (const std::string& l : out.log) {
        if (l.find(text) != std::string::npos)
            return true;
    }
    return false;
}

// A new processor for each cleaning, separate from the one that instrumented. Cleaning therefore
// has to find its way back from the text in the files alone, not from anything the first processor
// remembers.
fixture::Processor Cleaner()
{
    fixture::Processor p;
    p.options = fixture::CleaningOptions();
    return p;
}

// The struct starts zeroed and the call's result is not looked at, so a path that cannot be
// examined shows mode 0 and inode 0 and fails the type checks. Pass false for follow to examine a
// symbolic link itself instead of its target.
struct stat StatOf(const std::string& path, bool follow = true)
{
    struct stat st {};
    if (follow)
        ::stat(path.c_str(), &st);
    else
        ::lstat(path.c_str(), &st);
    return st;
}

TEST(SafeRewrite, UserLinesThatUseTheProfileSymbolSurviveInstrumentingAndCleaning)
{
    // The source mixes the user's own PROFILE lines with two ordinary routines. One of them calls
    // Chronint inside a guard, much like an inserted line, and must still come back from cleaning.
    fixture::TempDir dir;
    const std::string source = kUnitHead + Lines({"// the code under {$IFDEF PROFILE} prints timings", "procedure A;",
                                                  "begin", "  {$IFDEF PROFILE} WriteLn('with'); {$ENDIF}",
                                                  "  {$IFNDEF PROFILE}", "  WriteLn('without');", "  {$ENDIF}",
                                                  "  {$IFDEF PROFILE} Chronint.ProfAppendResults(False); {$ENDIF}",
                                                  "end;", "procedure B;", "begin", "end;", "end."});
    dir.Write("U.pas", source);
    fixture::Processor p;
    const fixture::Outcome out = p.Run(dir, "U.pas", FileKind::Unit);
    EXPECT_EQ(out.code, instrumenter::kFileDone);
    // Procedures A and B both count, although A already holds conditional code of the user.
    EXPECT_EQ(out.findings.instrumentedRoutines, 2);
    // The third entry spans three lines with their CRLF endings, so it also proves that nothing
    // was inserted between the user's directive, its statement and its end.
    for (const char* line :
         {"// the code under {$IFDEF PROFILE} prints timings", "  {$IFDEF PROFILE} WriteLn('with'); {$ENDIF}",
          "  {$IFNDEF PROFILE}\r\n  WriteLn('without');\r\n  {$ENDIF}", "procedure B;"})
        EXPECT_NE(out.text.find(line), std::string::npos) << line;
    EXPECT_TRUE(LogHas(out, dir.File("U.pas") + "(5): the symbol PROFILE is reserved"));
    EXPECT_TRUE(LogHas(out, dir.File("U.pas") + "(8)"));

    // Instrumenting again and cleaning give every line back.
    p.Run(dir, "U.pas", FileKind::Unit);
    const fixture::Outcome cleaned = Cleaner().Run(dir, "U.pas", FileKind::Unit);
    EXPECT_EQ(cleaned.code, instrumenter::kFileDone);
    // The comparison covers the whole text, so a changed line ending or a lost blank fails it as
    // well as a missing line.
    EXPECT_EQ(cleaned.text, source);
    EXPECT_FALSE(tempograf_test::Exists(dir.File("U.pas_SAV")));
}

TEST(SafeRewrite, InsertedTextChangedByHandLeavesTheFileAndItsIncludesAsTheyAre)
{
    struct Edit {
        const char* what;
        std::string from;
        std::string to;
    };
    // Each search text has to occur in the instrumented U.pas. The 3 is the number procedure A
    // gets there, so a change in the numbering makes the lookup below fail with the text printed,
    // instead of letting the case pass without an edit.
    const std::vector<Edit> edits = {
        {"entry guard's end deleted", "3 or $4A3C0000); {$ENDIF}", "3 or $4A3C0000); "},
        {"exit statement edited", "Chronint.ProfExit(3); end;{$ENDIF}", "Chronint.ProfExit(3); end;{$ENDIF} x := 1;"},
        {"uses clause guard cut", "Chronint;{$ENDIF}", "Chronint;"},
    };
    for (const Edit& e : edits) {
        // Every edit gets its own directory, so files left by one case cannot influence the next.
        fixture::TempDir dir;
        dir.Write("U.pas", kUnitHead + Lines({"{$I extra.inc}", "procedure A;", "begin", "end;", "end."}));
        dir.Write("extra.inc", Lines({"procedure Extra;", "begin", "end;"}));
        fixture::Processor p;
        p.Run(dir, "U.pas", FileKind::Unit);
        std::string edited = dir.Read("U.pas");
        const std::size_t at = edited.find(e.from);
        ASSERT_NE(at, std::string::npos) << e.what << "\n" << edited;
        edited.replace(at, e.from.size(), e.to);
        dir.Write("U.pas", edited);
        // Taken after instrumenting, so this is the include file with its inserted text. Finding
        // it unchanged later shows that cleaning did not restore the include before it refused the
        // unit that names it.
        const std::string include = dir.Read("extra.inc");

        const fixture::Outcome out = Cleaner().Run(dir, "U.pas", FileKind::Unit);
        EXPECT_EQ(out.code, instrumenter::kInsertedTextChanged) << e.what;
        EXPECT_EQ(dir.Read("U.pas"), edited) << e.what;
        EXPECT_EQ(dir.Read("extra.inc"), include) << e.what << ": the include file was put back";
        EXPECT_TRUE(LogHas(out, dir.File("U.pas") + "(")) << e.what;
        EXPECT_TRUE(LogHas(out, "inserted text changed by hand")) << e.what;
        // A refusal must leave no backup behind either, since an existing backup stops a later
        // run.
        EXPECT_FALSE(tempograf_test::Exists(dir.File("U.pas_SAV")));
        EXPECT_FALSE(tempograf_test::Exists(dir.File("extra.inc_SAV")));

        // Instrumenting refuses it the same way: nothing is inserted twice.
        EXPECT_EQ(p.Run(dir, "U.pas", FileKind::Unit).code, instrumenter::kInsertedTextChanged) << e.what;
        EXPECT_EQ(dir.Read("U.pas"), edited) << e.what;
    }
}

TEST(SafeRewrite, LinksOwnerAndPermissionBitsAreKept)
{
    // Two kinds of link are covered: U.pas is a symbolic link to a file in another directory, and
    // extra.inc has a second hard link. L.pas exists to bring the include file into a run.
    fixture::TempDir dir;
    const std::string unit = kUnitHead + Lines({"procedure A;", "begin", "end;", "end."});
    const std::string include = Lines({"procedure Extra;", "begin", "end;"});
    dir.Write("real/U.pas", unit);
    dir.Write("extra.inc", include);
    dir.Write("L.pas", kUnitHead + Lines({"{$I extra.inc}", "end."}));
    ASSERT_EQ(::symlink((dir.Path() + "/real/U.pas").c_str(), dir.File("U.pas").c_str()), 0);
    ASSERT_EQ(::link(dir.File("extra.inc").c_str(), dir.File("extra-link.inc").c_str()), 0);
    ASSERT_EQ(::chmod(dir.File("real/U.pas").c_str(), 0640), 0);
    // Changing a file's owner to another user needs root, so the owner check runs only then. The
    // other checks work for every user.
    const bool root = ::geteuid() == 0;
    if (root) { // a user's project processed by root stays the user's
        ASSERT_EQ(::chown(dir.File("real/U.pas").c_str(), 65534, 65534), 0);
    }
    // Recorded before the first run. Replacing the file by renaming a new one over it would give
    // the name another inode and leave extra-link.inc with the old text.
    const ino_t includeInode = StatOf(dir.File("extra.inc")).st_ino;

    fixture::Processor p;
    EXPECT_EQ(p.Run(dir, "U.pas", FileKind::Unit).code, instrumenter::kFileDone);
    EXPECT_EQ(p.Run(dir, "L.pas", FileKind::Unit).code, instrumenter::kFileDone);
    // Asked without following the link: a rewrite that replaced the link by a regular file would
    // show here, while reading U.pas would still give the right text.
    EXPECT_TRUE(S_ISLNK(StatOf(dir.File("U.pas"), false).st_mode));
    EXPECT_NE(dir.Read("real/U.pas").find("ProfEnter"), std::string::npos);
    EXPECT_EQ(StatOf(dir.File("real/U.pas")).st_mode & 07777, 0640u);
    if (root) {
        EXPECT_EQ(StatOf(dir.File("real/U.pas")).st_uid, 65534u);
    }
    EXPECT_EQ(StatOf(dir.File("extra.inc")).st_ino, includeInode);
    // The count stays at 2 only while both names lead to the same file.
    EXPECT_EQ(StatOf(dir.File("extra.inc")).st_nlink, 2u);
    EXPECT_EQ(dir.Read("extra-link.inc"), dir.Read("extra.inc"));
    // Makes sure the include file really was rewritten. Without it, the inode and link checks
    // would also pass for a file nobody touched.
    EXPECT_NE(dir.Read("extra.inc"), include);

    Cleaner().Run(dir, "U.pas", FileKind::Unit);
    Cleaner().Run(dir, "L.pas", FileKind::Unit);
    EXPECT_TRUE(S_ISLNK(StatOf(dir.File("U.pas"), false).st_mode));
    EXPECT_EQ(dir.Read("real/U.pas"), unit);
    EXPECT_EQ(dir.Read("extra-link.inc"), include);
    EXPECT_EQ(StatOf(dir.File("extra.inc")).st_ino, includeInode);
}

TEST(SafeRewrite, NamesThatAreNoRegularFilesAreNeverReadOrRenamed)
{
    fixture::TempDir dir;
    // Opening a pipe for reading waits for a writer, and none comes here, while /dev/zero never
    // reaches an end. An attempt to read either include would therefore hang the test instead of
    // failing a check.
    ASSERT_EQ(::mkfifo(dir.File("pipe.inc").c_str(), 0600), 0);
    dir.Write("U.pas", kUnitHead + Lines({"{$I pipe.inc}", "{$I /dev/zero}", "procedure A;", "begin", "end;", "end."}));
    fixture::Processor p;
    const fixture::Outcome out = p.Run(dir, "U.pas", FileKind::Unit); // must not block or read without end
    // Unusable includes are logged and passed over, and the unit that names them is still
    // instrumented.
    EXPECT_EQ(out.code, instrumenter::kFileDone);
    EXPECT_TRUE(LogHas(out, dir.File("pipe.inc") + ": not a regular file"));
    EXPECT_TRUE(LogHas(out, "/dev/zero: not a regular file"));
    EXPECT_FALSE(tempograf_test::Exists(dir.File("pipe.inc_SAV")));
    EXPECT_FALSE(tempograf_test::Exists("/dev/zero_SAV"));
    EXPECT_TRUE(S_ISFIFO(StatOf(dir.File("pipe.inc")).st_mode));

    // A unit name that is no regular file is refused before anything is read.
    ASSERT_EQ(::mkfifo(dir.File("F.pas").c_str(), 0600), 0);
    // Calls the opening step directly, without the processor around it, to see the refusal come
    // from that step.
    instrumenter::RunLog log;
    EXPECT_EQ(instrumenter::OpenForRewrite(dir.File("F.pas"), log).errorCode, instrumenter::kNotRegularFile);
    EXPECT_FALSE(tempograf_test::Exists(dir.File("F.pas_SAV")));
}

TEST(SafeRewrite, ALeftBackupStopsTheFileBeforeAnythingChanges)
{
    fixture::TempDir dir;
    const std::string unit = kUnitHead + Lines({"procedure A;", "begin", "end;", "end."});
    dir.Write("U.pas", unit);
    // The backup differs from the unit's text, so the last check can tell whether the run
    // overwrote it.
    dir.Write("U.pas_SAV", "the text of an earlier run");
    fixture::Processor p;
    const fixture::Outcome out = p.Run(dir, "U.pas", FileKind::Unit);
    EXPECT_EQ(out.code, instrumenter::kBackupExists);
    // Equal to the text as written, so the run stopped before inserting anything, not after a
    // partial rewrite.
    EXPECT_EQ(out.text, unit);
    EXPECT_EQ(dir.Read("U.pas_SAV"), "the text of an earlier run");
}

} // namespace
