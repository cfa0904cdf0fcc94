/*
 * Runs the file helpers against real files and compares contents, permission bits, times and
 * directory listings afterwards. Each test works in a temporary directory of its own, which the
 * fixture creates before the test and deletes after it. Failure cases matter as much as successes
 * here: a copy that fails must leave its target as it was and no extra name in the directory. One
 * such failure is provoked in a child process, whose exit code carries the result back.
 */
#include "platform/file_system.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace platform;

namespace {

class FileSystemTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the final name over the X characters, so this has to be a writable array
        // and not a pointer to a literal.
        char tmpl[] = "/tmp/tg-fs-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override
    {
        // Entries cannot be removed from a directory without write and search permission, so the
        // owner gets them back first; add leaves the other bits alone.
        std::filesystem::permissions(dir_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add);
        std::filesystem::remove_all(dir_);
    }
    std::string dir_;
};

} // namespace

TEST_F(FileSystemTest, ReadWriteReplaceCopy)
{
    const std::string a = dir_ + "/a.pas", b = dir_ + "/b.pas";
    std::string bytes;
    EXPECT_FALSE(ReadWholeFile(a, bytes));
    // The length is explicit because of the NUL inside: 4 letters, CR, LF, NUL, 6 letters and FF
    // make 14 bytes.
    const std::string data("line\r\n\0binary\xFF", 14);
    ASSERT_TRUE(WriteWholeFile(a, data));
    ASSERT_TRUE(ReadWholeFile(a, bytes));
    EXPECT_EQ(bytes, data);
    EXPECT_FALSE(ReadWholeFile(dir_, bytes)); // a directory is not a file

    // Differs from 0600, the mode mkstemp gives a fresh file, and from the common default 0644, so
    // a replacement or copy that did not carry the mode over would usually show.
    ASSERT_EQ(chmod(a.c_str(), 0640), 0);
    ASSERT_TRUE(ReplaceFileAtomically(a, "new"));
    ASSERT_TRUE(ReadWholeFile(a, bytes));
    EXPECT_EQ(bytes, "new");
    struct stat st;
    ASSERT_EQ(stat(a.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);

    ASSERT_TRUE(CopyWholeFile(a, b));
    ASSERT_TRUE(ReadWholeFile(b, bytes));
    EXPECT_EQ(bytes, "new");
    ASSERT_EQ(stat(b.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    // With true as third argument an existing target makes the copy fail; the call above ran
    // without it.
    EXPECT_FALSE(CopyWholeFile(a, b, true));
    EXPECT_FALSE(CopyWholeFile(dir_ + "/missing", b));

    EXPECT_TRUE(FileExists(a));
    EXPECT_FALSE(FileExists(dir_));
    EXPECT_TRUE(DirectoryExists(dir_));
    EXPECT_FALSE(DirectoryExists(a));
    EXPECT_FALSE(FileExists(dir_ + "/missing"));
}

namespace {

// The names in a directory, sorted (temporaries would show here).
std::vector<std::string> Names(const std::string& dir)
{
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        out.push_back(e.path().filename().string());
    // directory_iterator gives no particular order, and the callers compare with a fixed list.
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace

TEST_F(FileSystemTest, AtomicCopyKeepsModeAndTimeAndReplacesWhole)
{
    const std::string from = dir_ + "/profiler", to = dir_ + "/to";
    ASSERT_TRUE(WriteWholeFile(from, std::string(200000, 'n')));
    ASSERT_EQ(chmod(from.c_str(), 0751), 0);
    // An odd number of nanoseconds, so that rounding to microseconds or seconds on the way would
    // be noticed.
    const FileTime time{1700000000, 987654321};
    ASSERT_TRUE(SetFileTime(from, time));
    ASSERT_TRUE(WriteWholeFile(to, "old"));
    ASSERT_EQ(chmod(to.c_str(), 0400), 0); // a write-protected file is replaced as a whole too

    ASSERT_TRUE(CopyFileAtomically(from, to));
    std::string bytes;
    ASSERT_TRUE(ReadWholeFile(to, bytes));
    EXPECT_EQ(bytes, std::string(200000, 'n'));
    struct stat st;
    ASSERT_EQ(stat(to.c_str(), &st), 0);
    // The mask 07777 takes in the setuid, setgid and sticky bits too, so the copy must not have
    // gained any of them.
    EXPECT_EQ(st.st_mode & 07777, 0751u);
    FileTime got;
    ASSERT_TRUE(GetFileTime(to, got));
    EXPECT_EQ(got, time);
    // Exactly these two names: a temporary left over from the copy would appear as a third.
    EXPECT_EQ(Names(dir_), (std::vector<std::string>{"profiler", "to"}));

    // A source that cannot be read changes nothing.
    EXPECT_FALSE(CopyFileAtomically(dir_ + "/missing", to));
    ASSERT_TRUE(ReadWholeFile(to, bytes));
    EXPECT_EQ(bytes.size(), 200000u);
}

// The copy's write fails half-way (file size limit, SIGXFSZ ignored, in a child process so the
// limit stays there): the target keeps its old contents and no temporary is left behind.
TEST_F(FileSystemTest, AtomicCopyFailingHalfWayLeavesTheOldFile)
{
    const std::string from = dir_ + "/profiler", to = dir_ + "/installed";
    ASSERT_TRUE(WriteWholeFile(from, std::string(300000, 'n')));
    ASSERT_TRUE(WriteWholeFile(to, "the profiler installed before"));
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // By default SIGXFSZ ends the process. Ignored, it lets the write beyond the limit fail
        // with an error that CopyFileAtomically can handle.
        std::signal(SIGXFSZ, SIG_IGN);
        // The source has 300000 bytes, so writing stops after about a third of them.
        const struct rlimit limit = {100000, 100000};
        const bool ok = setrlimit(RLIMIT_FSIZE, &limit) == 0 && CopyFileAtomically(from, to);
        // _exit leaves at once, without the test framework's cleanup. A child that returned
        // normally would run TearDown and delete the directory the parent still has to inspect.
        _exit(ok ? 0 : 3);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // WEXITSTATUS means something just for a process that exited by itself, so death by a signal
    // is ruled out first.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 3);
    std::string bytes;
    ASSERT_TRUE(ReadWholeFile(to, bytes));
    EXPECT_EQ(bytes, "the profiler installed before");
    EXPECT_EQ(Names(dir_), (std::vector<std::string>{"installed", "profiler"}));
}

TEST_F(FileSystemTest, FileTimeKeepsNanoseconds)
{
    const std::string f = dir_ + "/t.pas";
    ASSERT_TRUE(WriteWholeFile(f, "x"));
    const FileTime set{1700000000, 123456789};
    ASSERT_TRUE(SetFileTime(f, set));
    FileTime got;
    ASSERT_TRUE(GetFileTime(f, got));
    EXPECT_EQ(got, set);
    // Whole seconds are added and the fraction stays: 1700000000 + 2 with 123456789 nanoseconds
    // unchanged.
    ASSERT_TRUE(SetFileTime(f, AddSeconds(got, 2)));
    ASSERT_TRUE(GetFileTime(f, got));
    EXPECT_EQ(got.seconds, 1700000002);
    EXPECT_EQ(got.nanoseconds, 123456789);
    EXPECT_FALSE(GetFileTime(dir_ + "/missing", got));
    EXPECT_FALSE(SetFileTime(dir_ + "/missing", set));
}

TEST_F(FileSystemTest, WriteProtectionIsTheOwnerWriteBit)
{
    const std::string f = dir_ + "/w.pas";
    ASSERT_TRUE(WriteWholeFile(f, "x"));
    // chmod ignores the umask, so the starting mode is the same on every machine.
    ASSERT_EQ(chmod(f.c_str(), 0664), 0);
    EXPECT_FALSE(IsWriteProtected(f));
    ASSERT_TRUE(SetWriteProtected(f, true));
    EXPECT_TRUE(IsWriteProtected(f));
    struct stat st;
    ASSERT_EQ(stat(f.c_str(), &st), 0);
    // 0664 without the owner's 0200 is 0464; the group keeps its write bit, and the file counts as
    // protected all the same.
    EXPECT_EQ(st.st_mode & 0777, 0464u); // only the owner bit changes
    ASSERT_TRUE(SetWriteProtected(f, false));
    ASSERT_EQ(stat(f.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0664u);
    EXPECT_FALSE(SetWriteProtected(dir_ + "/missing", true));
}

// Each component is matched by itself, first exactly and then without regard to case. Among
// several folded matches the first in byte order wins: UTILS.inc comes before utils.inc because U
// is 0x55 and u is 0x75. Dots in the name are kept as written and not resolved, and an empty
// result means that nothing was found.
TEST_F(FileSystemTest, CaseInsensitiveLookupPrefersExactMatch)
{
    std::filesystem::create_directories(dir_ + "/Src/Common");
    ASSERT_TRUE(WriteWholeFile(dir_ + "/Src/Common/Utils.pas", "1"));
    ASSERT_TRUE(WriteWholeFile(dir_ + "/Src/Common/utils.inc", "2"));
    ASSERT_TRUE(WriteWholeFile(dir_ + "/Src/Common/UTILS.inc", "3"));
    ASSERT_TRUE(WriteWholeFile(dir_ + "/Src/\xC3\x84nderung.pas", "4")); // Ä
    struct Case {
        const char* name;
        std::string expected;
    } cases[] = {
        {"Src/Common/Utils.pas", dir_ + "/Src/Common/Utils.pas"},
        {"src/COMMON/utils.PAS", dir_ + "/Src/Common/Utils.pas"},
        {"src\\common\\utils.pas", dir_ + "/Src/Common/Utils.pas"},
        {"Src/Common/utils.inc", dir_ + "/Src/Common/utils.inc"}, // exact beats folding
        {"Src/Common/UTILS.inc", dir_ + "/Src/Common/UTILS.inc"},
        {"Src/Common/Utils.INC", dir_ + "/Src/Common/UTILS.inc"}, // first in name order
        {"SRC/\xC3\xA4nderung.pas", dir_ + "/Src/\xC3\x84nderung.pas"},
        {"Src/./Common/../Common/Utils.pas", dir_ + "/Src/./Common/../Common/Utils.pas"},
        {"Src/Common/Missing.pas", ""},
        {"Nothing/Utils.pas", ""},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindPathCaseInsensitive(dir_, c.name), c.expected) << c.name;
    // An absolute name is searched from the root, so the base plays no part.
    EXPECT_EQ(FindPathCaseInsensitive("/unused", dir_ + "/SRC/common/utils.pas"), dir_ + "/Src/Common/Utils.pas");
}

TEST_F(FileSystemTest, FreeSpaceAndPathParts)
{
    uint64_t bytes = 0;
    EXPECT_TRUE(FreeDiskSpace(dir_, bytes));
    EXPECT_GT(bytes, 0u);
    EXPECT_FALSE(FreeDiskSpace(dir_ + "/missing/dir", bytes));
    EXPECT_EQ(DirectoryOf("/a/b.pas"), "/a");
    // The root is returned as "/", which keeps it apart from the empty result for a name without
    // any directory.
    EXPECT_EQ(DirectoryOf("/b.pas"), "/");
    EXPECT_EQ(DirectoryOf("b.pas"), "");
    EXPECT_EQ(FileNameOf("/a/b.pas"), "b.pas");
    EXPECT_EQ(FileNameOf("b.pas"), "b.pas");
}
