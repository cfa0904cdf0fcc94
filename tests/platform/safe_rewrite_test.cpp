// The file layer under every rewrite: a backup is complete or absent, a file is overwritten in
// place (links, inode, permission bits stay), a backup goes back, a small file is replaced whole
// (link, permission bits and owner stay), and names that are no regular files are neither read
// nor followed.
#include "platform/file_system.h"
#include "platform/safe_rewrite.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

using tempograf_test::Exists;
using tempograf_test::TempDir;

namespace {

// Follows one file through backup, two overwrites and restore, and compares inode, link count and
// mode at the end with the state at the start.
TEST(SafeRewrite, BackupOverwriteAndRestoreKeepTheFile)
{
    TempDir dir;
    dir.Write("a.pas", "old text");
    // A mode that neither a usual umask nor a fixed default would produce, so finding it again
    // means it was kept.
    ASSERT_EQ(::chmod(dir.File("a.pas").c_str(), 0604), 0);
    // The second hard link is the probe: text written through a.pas shows up in b.pas only if the
    // same inode was rewritten.
    ASSERT_EQ(::link(dir.File("a.pas").c_str(), dir.File("b.pas").c_str()), 0);
    platform::FileTime before;
    ASSERT_TRUE(platform::GetFileTime(dir.File("a.pas"), before));
    struct stat st0 {};
    ::stat(dir.File("a.pas").c_str(), &st0);

    EXPECT_EQ(platform::MakeBackupCopy(dir.File("a.pas"), dir.File("a.pas_SAV")), 0);
    EXPECT_EQ(dir.Read("a.pas_SAV"), "old text");
    platform::FileTime saved;
    ASSERT_TRUE(platform::GetFileTime(dir.File("a.pas_SAV"), saved));
    // The backup carries the source's file time and not the moment of copying.
    EXPECT_EQ(saved, before);
    // A backup that is already there is refused, so a second run cannot put changed text over the
    // original.
    EXPECT_EQ(platform::MakeBackupCopy(dir.File("a.pas"), dir.File("a.pas_SAV")), EEXIST);

    EXPECT_EQ(platform::OverwriteInPlace(dir.File("a.pas"), "new, longer text"), 0);
    EXPECT_EQ(dir.Read("b.pas"), "new, longer text");
    // Shorter than the text before it, 5 bytes after 16, so leftovers of the longer text would
    // show if the file were not cut to its new length.
    EXPECT_EQ(platform::OverwriteInPlace(dir.File("a.pas"), "short"), 0);
    EXPECT_EQ(dir.Read("a.pas"), "short");

    EXPECT_EQ(platform::RestoreFromBackup(dir.File("a.pas"), dir.File("a.pas_SAV")), 0);
    EXPECT_EQ(dir.Read("b.pas"), "old text");
    // A successful restore uses the backup up, which frees the name for the next MakeBackupCopy.
    EXPECT_FALSE(Exists(dir.File("a.pas_SAV")));
    struct stat st1 {};
    ::stat(dir.File("a.pas").c_str(), &st1);
    EXPECT_EQ(st1.st_ino, st0.st_ino);
    EXPECT_EQ(st1.st_nlink, 2u);
    EXPECT_EQ(st1.st_mode & 07777, 0604u);

    // A missing source gets the backup's name back.
    dir.Write("c.pas_SAV", "kept");
    EXPECT_EQ(platform::RestoreFromBackup(dir.File("c.pas"), dir.File("c.pas_SAV")), 0);
    EXPECT_EQ(dir.Read("c.pas"), "kept");
    EXPECT_FALSE(Exists(dir.File("c.pas_SAV")));
}

TEST(SafeRewrite, NoRegularFileIsReadOrWritten)
{
    TempDir dir;
    // Opening a FIFO for reading normally waits for a writer, and /dev/zero never ends, so
    // careless code would hang here instead of failing a check.
    ASSERT_EQ(::mkfifo(dir.File("fifo").c_str(), 0600), 0);
    std::string bytes;
    EXPECT_EQ(platform::ReadRegularFile(dir.File("fifo"), bytes), platform::ReadStatus::NotRegular);
    EXPECT_EQ(platform::ReadRegularFile("/dev/zero", bytes), platform::ReadStatus::NotRegular);
    EXPECT_EQ(platform::ReadRegularFile(dir.Path(), bytes), platform::ReadStatus::NotRegular);
    EXPECT_EQ(platform::ReadRegularFile(dir.File("none"), bytes), platform::ReadStatus::Missing);
    EXPECT_FALSE(platform::ReadWholeFile(dir.File("fifo"), bytes));
    EXPECT_EQ(platform::MakeBackupCopy(dir.File("fifo"), dir.File("fifo_SAV")), EINVAL);
    EXPECT_NE(platform::OverwriteInPlace(dir.File("fifo"), "x"), 0);
    // The refusal must come before the backup is created, or an empty one would stay behind.
    EXPECT_FALSE(Exists(dir.File("fifo_SAV")));
}

TEST(SafeRewrite, NewFilesNeverFollowOrReplace)
{
    TempDir dir;
    ASSERT_EQ(::symlink(dir.File("target").c_str(), dir.File("dangling").c_str()), 0);
    // An ordinary creating open would follow the link and make "target"; the new file must fail on
    // the link itself.
    EXPECT_NE(platform::CreateNewFile(dir.File("dangling"), "x"), 0);
    EXPECT_FALSE(Exists(dir.File("target")));
    dir.Write("there", "mine");
    EXPECT_EQ(platform::CreateNewFile(dir.File("there"), "x"), EEXIST);
    EXPECT_EQ(dir.Read("there"), "mine");
    EXPECT_EQ(platform::CreateNewFile(dir.File("new.csv"), "a;b\r\n"), 0);
    EXPECT_EQ(dir.Read("new.csv"), "a;b\r\n");
}

// What lies beside a file after it was written: no temporary copy may stay.
std::vector<std::string> NamesIn(const std::string& dir)
{
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        names.push_back(e.path().filename().string());
    // Directory order is unspecified, so the names are sorted before they are compared with a
    // fixed list.
    std::sort(names.begin(), names.end());
    return names;
}

// The counterpart to OverwriteInPlace: the new text arrives as a new inode, so link, mode and
// owner have to be carried over on purpose.
TEST(SafeRewrite, WholeReplacementKeepsTheLinkModeAndOwner)
{
    TempDir dir;
    dir.Write("real/profile.ini", "[PROFILER]\r\nTEST=TEST\r\n");
    const std::string real = dir.File("real/profile.ini");
    ASSERT_EQ(::chmod(real.c_str(), 0640), 0);
    const bool root = ::geteuid() == 0;
    // Only root may give a file away, so the check of the owner is left out for other users.
    if (root) {
        ASSERT_EQ(::chown(real.c_str(), 65534, 65534), 0);
    }
    ASSERT_EQ(::symlink("real/profile.ini", dir.File("profile.ini").c_str()), 0);
    struct stat before {};
    ASSERT_EQ(::stat(real.c_str(), &before), 0);

    EXPECT_EQ(platform::ReplaceWholeFile(dir.File("profile.ini"), "new text"), 0);
    EXPECT_EQ(dir.Read("real/profile.ini"), "new text");
    struct stat link {
    }, after{};
    // lstat looks at the link itself; stat would follow it and could not tell a link from a file
    // put in its place.
    ASSERT_EQ(::lstat(dir.File("profile.ini").c_str(), &link), 0);
    EXPECT_TRUE(S_ISLNK(link.st_mode));
    ASSERT_EQ(::stat(real.c_str(), &after), 0);
    EXPECT_NE(after.st_ino, before.st_ino) << "replaced by a rename, not rewritten in place";
    EXPECT_EQ(after.st_mode & 07777, 0640u);
    if (root) {
        EXPECT_EQ(after.st_uid, 65534u);
        EXPECT_EQ(after.st_gid, 65534u);
    }
    // The new inode was prepared under some other name; nothing of it may remain beside the file.
    EXPECT_EQ(NamesIn(dir.File("real")), std::vector<std::string>{"profile.ini"});
}

TEST(SafeRewrite, WholeReplacementOfHardLinksNewFilesAndNoRegularFiles)
{
    TempDir dir;
    // Hard links keep sharing the text: the file is rewritten in place.
    dir.Write("a.ini", "old");
    // A rename would split the pair and leave "old" in b.ini, so a file with a second link must
    // keep its inode.
    ASSERT_EQ(::link(dir.File("a.ini").c_str(), dir.File("b.ini").c_str()), 0);
    EXPECT_EQ(platform::ReplaceWholeFile(dir.File("a.ini"), "shared"), 0);
    EXPECT_EQ(dir.Read("b.ini"), "shared");

    // A new file gets the mode of a new file.
    const mode_t mask = ::umask(027);
    EXPECT_EQ(platform::ReplaceWholeFile(dir.File("new.ini"), "made"), 0);
    ::umask(mask);
    struct stat st {};
    ASSERT_EQ(::stat(dir.File("new.ini").c_str(), &st), 0);
    // A new file starts from 0666, and the mask 027 takes away group write and everything for
    // others: 0640.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(dir.Read("new.ini"), "made");

    // A dangling link gets its target made.
    ASSERT_EQ(::symlink("made-by-link.ini", dir.File("dangling.ini").c_str()), 0);
    EXPECT_EQ(platform::ReplaceWholeFile(dir.File("dangling.ini"), "through"), 0);
    EXPECT_EQ(dir.Read("made-by-link.ini"), "through");

    // A FIFO is neither opened (which would wait for a reader) nor replaced.
    ASSERT_EQ(::mkfifo(dir.File("fifo.ini").c_str(), 0600), 0);
    EXPECT_EQ(platform::ReplaceWholeFile(dir.File("fifo.ini"), "x"), EINVAL);
    ASSERT_EQ(::lstat(dir.File("fifo.ini").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    // A missing directory is an error and is not created, as the list of names below confirms too.
    EXPECT_EQ(platform::ReplaceWholeFile(dir.File("no-dir/x.ini"), "x"), ENOENT);
    EXPECT_EQ(NamesIn(dir.Path()),
              (std::vector<std::string>{"a.ini", "b.ini", "dangling.ini", "fifo.ini", "made-by-link.ini", "new.ini"}));
}

} // namespace
