// The file layer under every rewrite: a backup is complete or absent, a file is overwritten in
// place (links, inode, permission bits stay), a backup goes back, and names that are no regular
// files are neither read nor followed.
#include "platform/file_system.h"
#include "platform/safe_rewrite.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

using tempograf_test::Exists;
using tempograf_test::TempDir;

namespace {

TEST(SafeRewrite, BackupOverwriteAndRestoreKeepTheFile)
{
    TempDir dir;
    dir.Write("a.pas", "old text");
    ASSERT_EQ(::chmod(dir.File("a.pas").c_str(), 0604), 0);
    ASSERT_EQ(::link(dir.File("a.pas").c_str(), dir.File("b.pas").c_str()), 0);
    platform::FileTime before;
    ASSERT_TRUE(platform::GetFileTime(dir.File("a.pas"), before));
    struct stat st0 {};
    ::stat(dir.File("a.pas").c_str(), &st0);

    EXPECT_EQ(platform::MakeBackupCopy(dir.File("a.pas"), dir.File("a.pas_SAV")), 0);
    EXPECT_EQ(dir.Read("a.pas_SAV"), "old text");
    platform::FileTime saved;
    ASSERT_TRUE(platform::GetFileTime(dir.File("a.pas_SAV"), saved));
    EXPECT_EQ(saved, before);
    EXPECT_EQ(platform::MakeBackupCopy(dir.File("a.pas"), dir.File("a.pas_SAV")), EEXIST);

    EXPECT_EQ(platform::OverwriteInPlace(dir.File("a.pas"), "new, longer text"), 0);
    EXPECT_EQ(dir.Read("b.pas"), "new, longer text");
    EXPECT_EQ(platform::OverwriteInPlace(dir.File("a.pas"), "short"), 0);
    EXPECT_EQ(dir.Read("a.pas"), "short");

    EXPECT_EQ(platform::RestoreFromBackup(dir.File("a.pas"), dir.File("a.pas_SAV")), 0);
    EXPECT_EQ(dir.Read("b.pas"), "old text");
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
    ASSERT_EQ(::mkfifo(dir.File("fifo").c_str(), 0600), 0);
    std::string bytes;
    EXPECT_EQ(platform::ReadRegularFile(dir.File("fifo"), bytes), platform::ReadStatus::NotRegular);
    EXPECT_EQ(platform::ReadRegularFile("/dev/zero", bytes), platform::ReadStatus::NotRegular);
    EXPECT_EQ(platform::ReadRegularFile(dir.Path(), bytes), platform::ReadStatus::NotRegular);
    EXPECT_EQ(platform::ReadRegularFile(dir.File("none"), bytes), platform::ReadStatus::Missing);
    EXPECT_FALSE(platform::ReadWholeFile(dir.File("fifo"), bytes));
    EXPECT_EQ(platform::MakeBackupCopy(dir.File("fifo"), dir.File("fifo_SAV")), EINVAL);
    EXPECT_NE(platform::OverwriteInPlace(dir.File("fifo"), "x"), 0);
    EXPECT_FALSE(Exists(dir.File("fifo_SAV")));
}

TEST(SafeRewrite, NewFilesNeverFollowOrReplace)
{
    TempDir dir;
    ASSERT_EQ(::symlink(dir.File("target").c_str(), dir.File("dangling").c_str()), 0);
    EXPECT_NE(platform::CreateNewFile(dir.File("dangling"), "x"), 0);
    EXPECT_FALSE(Exists(dir.File("target")));
    dir.Write("there", "mine");
    EXPECT_EQ(platform::CreateNewFile(dir.File("there"), "x"), EEXIST);
    EXPECT_EQ(dir.Read("there"), "mine");
    EXPECT_EQ(platform::CreateNewFile(dir.File("new.csv"), "a;b\r\n"), 0);
    EXPECT_EQ(dir.Read("new.csv"), "a;b\r\n");
}

} // namespace
