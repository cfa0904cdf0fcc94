#include "platform/directory_cache.h"
#include "platform/file_system.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using platform::DirectoryCache;

namespace {

class DirectoryCacheTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/tg-dircache-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        for (const char* d : {"Inc", "inc2/Sub", "plain", "locked/Inner"})
            std::filesystem::create_directories(dir_ + "/" + d);
        for (const char* f : {"Inc/Types.INC", "Inc/a.inc", "Inc/A.inc", "inc2/Sub/deep.inc", "plain/x.pp",
                              "\xC3\x84rger.inc", "locked/Inner/in.inc"})
            Touch(f);
        // An exact name that leads nowhere gives way to another spelling that exists.
        ASSERT_EQ(symlink("nowhere", (dir_ + "/Inc/b.inc").c_str()), 0);
        Touch("Inc/B.inc");
        ASSERT_EQ(symlink("plain", (dir_ + "/linked").c_str()), 0);
    }
    void TearDown() override
    {
        std::filesystem::permissions(dir_ + "/locked", std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add);
        std::filesystem::remove_all(dir_);
    }
    void Touch(const std::string& rel) { std::ofstream(dir_ + "/" + rel) << "x"; }
    // What the cache must answer: the uncached search followed by the file test.
    std::string Uncached(const std::string& base, const std::string& name) const
    {
        const std::string found = platform::FindPathCaseInsensitive(base, name);
        return !found.empty() && platform::FileExists(found) ? found : std::string();
    }
    std::string dir_;
};

} // namespace

TEST_F(DirectoryCacheTest, AnswersAsTheUncachedSearch)
{
    struct Case {
        std::string base, name;
        bool found;
    };
    const std::string d = dir_;
    const Case cases[] = {
        {d, "Inc/Types.INC", true},        // exact
        {d, "inc/types.inc", true},        // every component without regard to case
        {d + "/", "INC\\TYPES.inc", true}, // backslashes, trailing slash of the base
        {d, "inc/a.inc", true},            // exact before other spellings
        {d, "INC/A.INC", true},            // of several spellings the first in name order ("A.inc")
        {d, "inc/b.inc", true},            // the dangling exact name gives way to B.inc
        {d, "Inc/b.inc", true},
        {d, "INC2/sub/DEEP.inc", true},
        {d, "inc2/sub/../Sub/deep.inc", true},
        {d, "./plain/X.PP", true},
        {d, "LINKED/x.pp", true},         // through a link to a directory
        {d, "\xC3\xA4rger.inc", true},    // Latin-1 letters folded
        {"", d + "/inc/TYPES.inc", true}, // absolute
        {d, "Inc", false},                // a directory is no file
        {d, "inc2/sub", false},
        {d, "inc/missing.inc", false},
        {d, "missing/types.inc", false},
        {d, "inc/Types.INC/x", false}, // a file used as a directory
        {d, "plain/..", false},
        {d, "", false},
        {d + "/nothere", "x.inc", false},
    };
    DirectoryCache cache;
    for (int round = 0; round < 2; ++round) { // the second round from the listings held
        for (const Case& c : cases) {
            const std::string got = cache.FindFile(c.base, c.name);
            EXPECT_EQ(got, Uncached(c.base, c.name)) << c.base << " | " << c.name;
            EXPECT_EQ(!got.empty(), c.found) << c.base << " | " << c.name;
        }
    }
    EXPECT_EQ(cache.FindFile(d, "INC/A.INC"), d + "/Inc/A.inc");
    EXPECT_EQ(cache.FindFile(d, "inc/b.inc"), d + "/Inc/B.inc");
}

TEST_F(DirectoryCacheTest, ReadsEachDirectoryOnce)
{
    DirectoryCache cache;
    for (int i = 0; i < 50; ++i) {
        EXPECT_TRUE(cache.FindFile(dir_, "inc/types.inc").size());
        EXPECT_TRUE(cache.FindFile(dir_ + "/inc2/../Inc", "nowhere" + std::to_string(i) + ".inc").empty());
        EXPECT_TRUE(cache.FindFile(dir_, "plain/sub/deeper/nowhere.inc").empty());
    }
    // The top, Inc (under two spellings) and plain.
    EXPECT_EQ(cache.ListingsRead(), 3);
}

TEST_F(DirectoryCacheTest, UnreadableDirectoryStillFindsExactNames)
{
    // A directory that may be passed but not read; root reads every directory, so the lookups run
    // in a child as an unprivileged user.
    ASSERT_EQ(chmod(dir_.c_str(), 0755), 0);
    ASSERT_EQ(chmod((dir_ + "/locked").c_str(), 0111), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
            _exit(3);
        DirectoryCache cache;
        const bool exact = cache.FindFile(dir_, "locked/Inner/in.inc") == dir_ + "/locked/Inner/in.inc";
        const bool folded = cache.FindFile(dir_, "locked/inner/in.inc").empty();
        _exit(exact && folded ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(DirectoryCacheTest, NotedWritesChangeTheHeldListing)
{
    DirectoryCache cache;
    const std::string inc = dir_ + "/Inc";
    EXPECT_EQ(cache.FindFile(dir_, "inc/new.inc"), "");
    Touch("Inc/New.inc");
    // Not noted: the listing is as it was read (the owner promises to note its own writes).
    EXPECT_EQ(cache.FindFile(dir_, "inc/new.inc"), "");
    EXPECT_TRUE(cache.Noted(inc + "/New.inc"));
    EXPECT_EQ(cache.FindFile(dir_, "inc/new.inc"), inc + "/New.inc");
    EXPECT_FALSE(cache.Noted(inc + "/New.inc")); // noted again: nothing changed

    // Noted under another spelling of the directory.
    std::filesystem::remove(inc + "/New.inc");
    EXPECT_TRUE(cache.Noted(dir_ + "/inc2/../Inc/New.inc"));
    EXPECT_EQ(cache.FindFile(dir_, "inc/new.inc"), "");

    // The first spelling in name order changes with the names present.
    std::filesystem::remove(inc + "/A.inc");
    EXPECT_TRUE(cache.Noted(inc + "/A.inc"));
    EXPECT_EQ(cache.FindFile(dir_, "INC/A.INC"), inc + "/a.inc");

    // A directory not listed yet is read when first needed, with whatever is there then.
    EXPECT_FALSE(cache.Noted(dir_ + "/plain/y.pp"));
    Touch("plain/Y.pp");
    EXPECT_EQ(cache.FindFile(dir_, "plain/y.pp"), dir_ + "/plain/Y.pp");
}
