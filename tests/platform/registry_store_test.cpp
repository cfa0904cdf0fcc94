/*
 * Exercises a registry kept as a text file in the REGEDIT4 form: values are written, read back
 * through the store, and compared with the bytes on disk. Each test gets a fresh temporary
 * directory, and the store's path lies two levels below it in directories that do not exist yet.
 * Some tests therefore let the first write create them, while others lay down a hand-made file or
 * a chain of links first. Beyond plain reads and writes they pin down file modes, the handling of
 * damaged files, the choice of the default path and writers in several processes.
 */
#include "platform/registry_store.h"
#include "platform/file_system.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace platform;

namespace {

const std::string kKey = "HKEY_CURRENT_USER\\Software\\Tempograf";

class RegistryStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the final name into this buffer, so it has to be a modifiable array and
        // not a pointer to a literal.
        char tmpl[] = "/tmp/tg-reg-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        path_ = dir_ + "/conf/tempograf/registry.reg";
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    // The raw bytes, read past the store, so that a test sees what is on disk and not what the
    // store makes of it. The read's result is not checked: a missing file shows up as a failed
    // comparison.
    std::string Contents() const
    {
        std::string bytes;
        ReadWholeFile(path_, bytes);
        return bytes;
    }
    // Lists the copies of damaged stores beside path_, recognised by ".broken-" in the file name.
    // The directory must exist, since directory_iterator throws otherwise.
    std::vector<std::string> BrokenCopies() const
    {
        std::vector<std::string> out;
        for (const auto& e : std::filesystem::directory_iterator(DirectoryOf(path_))) {
            if (e.path().filename().string().find(".broken-") != std::string::npos)
                out.push_back(e.path().string());
        }
        return out;
    }
    std::string dir_, path_;
};

} // namespace

TEST_F(RegistryStoreTest, WriteReadAndKeys)
{
    RegistryStore reg(path_);
    // The marker text shows that a failed read leaves the caller's string alone.
    std::string v = "untouched";
    EXPECT_FALSE(reg.ReadValue(kKey, "PATH", v));
    EXPECT_EQ(v, "untouched");
    EXPECT_FALSE(reg.KeyExists(kKey));

    ASSERT_TRUE(reg.WriteValue(kKey, "PATH", "C:\\Work \"App\""));
    ASSERT_TRUE(reg.WriteValue(kKey, "PROJECT", ""));
    // A closing backslash on the key and another case in the value name still reach the entry
    // written as "PATH". It is replaced where it stands: ValueNames below shows the first
    // spelling, in first place, and no fourth name.
    ASSERT_TRUE(reg.WriteValue(kKey + "\\", "path", "/home/u/app")); // same key, same value
    ASSERT_TRUE(reg.WriteValue("HKEY_CURRENT_USER\\Software\\Embarcadero\\BDS\\18.0\\Library", "Search Path",
                               "$(BDS)\\lib;C:\\Comp"));
    ASSERT_TRUE(reg.WriteValue("HKEY_CURRENT_USER\\Software\\Embarcadero\\BDS\\17.0", "RootDir", "C:\\BDS17"));
    // Holds a real line break and also a backslash followed by n. Escaping must keep the two
    // apart, or both would come back as line breaks.
    ASSERT_TRUE(reg.WriteValue(kKey, "MULTI", "line1\nline2\\n"));

    EXPECT_TRUE(reg.ReadValue("hkey_current_user\\software\\TEMPOGRAF", "Path", v));
    EXPECT_EQ(v, "/home/u/app");
    EXPECT_TRUE(reg.ReadValue(kKey, "PROJECT", v));
    EXPECT_EQ(v, "");
    EXPECT_TRUE(reg.ReadValue(kKey, "MULTI", v));
    EXPECT_EQ(v, "line1\nline2\\n");
    EXPECT_TRUE(reg.KeyExists("HKEY_CURRENT_USER\\Software\\Embarcadero")); // only subkeys
    // A key matches by whole path parts, so the start of "Embarcadero" is no key.
    EXPECT_FALSE(reg.KeyExists("HKEY_CURRENT_USER\\Software\\Embarc"));
    // Subkeys come in the order they were written, not sorted: 18.0 was stored before 17.0.
    EXPECT_EQ(reg.SubKeys("HKEY_CURRENT_USER\\Software\\Embarcadero\\BDS"), (std::vector<std::string>{"18.0", "17.0"}));
    EXPECT_EQ(reg.ValueNames(kKey), (std::vector<std::string>{"PATH", "PROJECT", "MULTI"}));

    const std::string file = Contents();
    // Searching backwards from position 0 can only match at the very start, which makes this a
    // test for the file's first line.
    EXPECT_EQ(file.rfind("REGEDIT4\n", 0), 0u);
    EXPECT_NE(file.find("[HKEY_CURRENT_USER\\Software\\Tempograf]\n\"PATH\"=\"/home/u/app\"\n"), std::string::npos);

    ASSERT_TRUE(reg.DeleteValue(kKey, "PROJECT"));
    EXPECT_FALSE(reg.ReadValue(kKey, "PROJECT", v));
    // Deleting a key takes its whole subtree along, here two levels down to BDS\17.0, and leaves
    // the neighbouring key alone.
    ASSERT_TRUE(reg.DeleteKey("HKEY_CURRENT_USER\\Software\\Embarcadero"));
    EXPECT_FALSE(reg.KeyExists("HKEY_CURRENT_USER\\Software\\Embarcadero\\BDS\\17.0"));
    EXPECT_TRUE(reg.KeyExists(kKey));
}

TEST_F(RegistryStoreTest, StoreAndDirectoryArePrivate)
{
    RegistryStore reg(path_);
    // With this mask an ordinary new file would get 0644, so the 0600 below must come from the
    // store itself and not from the environment.
    umask(022);
    ASSERT_TRUE(reg.WriteValue(kKey, "A", "1"));
    struct stat st;
    ASSERT_EQ(stat(path_.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // Opens the file up on purpose: the next write has to bring it back to 0600 instead of copying
    // the mode it finds.
    ASSERT_EQ(chmod(path_.c_str(), 0644), 0);
    ASSERT_TRUE(reg.WriteValue(kKey, "B", "2"));
    ASSERT_EQ(stat(path_.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(stat(DirectoryOf(path_).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(RegistryStoreTest, AStoreKeptAsALinkStaysALink)
{
    // A relative link to a link to a file in another directory (a dotfiles repository), and a
    // link whose target does not exist yet.
    namespace fs = std::filesystem;
    const std::string dotfiles = dir_ + "/dotfiles";
    fs::create_directories(dotfiles);
    fs::create_directories(DirectoryOf(path_));
    for (const bool targetExists : {true, false}) {
        const std::string target = dotfiles + (targetExists ? "/registry.reg" : "/later.reg");
        if (targetExists) {
            ASSERT_TRUE(RegistryStore(target).WriteValue(kKey, "KEPT", "1"));
        }
        // The chain is path_ to hop.reg to the target. The first link is relative to
        // conf/tempograf, so "../../" leads back to dir_; the second is relative to dotfiles. Both
        // must be resolved from the directory of the link, not from the working directory.
        const std::string hop = dotfiles + "/hop.reg";
        // remove deletes a link and not what it points to, and does nothing when the name is
        // absent, so both rounds can start this way.
        fs::remove(hop);
        fs::remove(path_);
        fs::create_symlink(fs::path(target).filename(), hop);
        fs::create_symlink("../../dotfiles/hop.reg", path_);

        RegistryStore reg(path_);
        ASSERT_TRUE(reg.WriteValue(kKey, "NEW", "2"));
        EXPECT_TRUE(fs::is_symlink(path_)) << targetExists;
        EXPECT_TRUE(fs::is_symlink(hop)) << targetExists;
        EXPECT_FALSE(fs::is_symlink(target)) << targetExists;
        std::string v;
        EXPECT_TRUE(RegistryStore(target).ReadValue(kKey, "NEW", v)) << targetExists;
        // KEPT was stored only in the round with an existing target. Finding it there proves that
        // the write merged into the old content instead of starting a new store.
        EXPECT_EQ(RegistryStore(target).ReadValue(kKey, "KEPT", v), targetExists);
    }
}

TEST_F(RegistryStoreTest, ReadsHandWrittenRegeditFiles)
{
    std::filesystem::create_directories(DirectoryOf(path_));
    // One file with the forms a Windows export may hold: byte order mark, CRLF line ends, a
    // comment, the unnamed value "@", a number, bytes continued over two lines, and blanks around
    // the equals sign.
    ASSERT_TRUE(WriteWholeFile(path_, "\xEF\xBB\xBFWindows Registry Editor Version 5.00\r\n"
                                      "\r\n"
                                      "; seeded IDE\r\n"
                                      "[HKEY_LOCAL_MACHINE\\Software\\Borland\\Delphi\\7.0]\r\n"
                                      "\"RootDir\"=\"C:\\\\Program Files\\\\Borland\\\\Delphi7\"\r\n"
                                      "@=\"default\"\r\n"
                                      "\"Count\"=dword:0000000a\r\n"
                                      "\"Blob\"=hex:01,02,\\\r\n"
                                      "  03,04\r\n"
                                      "\"After\" = \"x\"\r\n"));
    RegistryStore reg(path_);
    std::string v;
    const std::string key = "HKEY_LOCAL_MACHINE\\Software\\Borland\\Delphi\\7.0";
    ASSERT_TRUE(reg.ReadValue(key, "RootDir", v));
    EXPECT_EQ(v, "C:\\Program Files\\Borland\\Delphi7");
    // An empty value name asks for the "@" entry.
    ASSERT_TRUE(reg.ReadValue(key, "", v));
    EXPECT_EQ(v, "default");
    ASSERT_TRUE(reg.ReadValue(key, "Count", v));
    // The dword is hexadecimal in the file and decimal when read: 0000000a gives 10.
    EXPECT_EQ(v, "10");
    ASSERT_TRUE(reg.ReadValue(key, "Blob", v));
    // The continuation backslash, the line break and the indent vanish, so the two lines read as
    // one list.
    EXPECT_EQ(v, "hex:01,02,03,04");
    ASSERT_TRUE(reg.ReadValue(key, "After", v));
    EXPECT_EQ(v, "x");
    // A write keeps the other forms as they were.
    ASSERT_TRUE(reg.WriteValue(key, "New", "1"));
    ASSERT_TRUE(reg.ReadValue(key, "Count", v));
    EXPECT_EQ(v, "10");
    EXPECT_TRUE(BrokenCopies().empty());
}

TEST_F(RegistryStoreTest, GarbledStoreIsReportedOnceReadEmptyAndCopiedAside)
{
    const char* garbled[] = {
        "this is not a registry\n",
        "REGEDIT4\n\"orphan\"=\"value before any key\"\n",
        "REGEDIT4\n[HKEY_CURRENT_USER\\Software\\Tempograf]\n\"PATH\"=\"unterminated\n",
        "REGEDIT4\n[HKEY_CURRENT_USER\\Software\\Tempograf\n",
        "REGEDIT4\n[HKEY_CURRENT_USER\\Software\\Tempograf]\ngarbage line\n",
    };
    int n = 0;
    for (const char* text : garbled) {
        SCOPED_TRACE(text);
        // A directory for each case, so the copies counted below can only come from that case.
        path_ = dir_ + "/case" + std::to_string(n++) + "/registry.reg";
        std::filesystem::create_directories(DirectoryOf(path_));
        ASSERT_TRUE(WriteWholeFile(path_, text));
        RegistryStore reg(path_);
        std::string v;
        testing::internal::CaptureStderr();
        EXPECT_FALSE(reg.ReadValue(kKey, "PATH", v));
        EXPECT_FALSE(reg.KeyExists(kKey));
        EXPECT_TRUE(reg.SubKeys("HKEY_CURRENT_USER").empty());
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("Tempograf: the registry store " + path_), std::string::npos) << err;
        // The first line break is also the last character, so the three reads above produced
        // exactly one line between them.
        EXPECT_EQ(err.find('\n'), err.size() - 1) << "reported more than once: " << err;
        EXPECT_EQ(Contents(), text); // reading never touches it

        testing::internal::CaptureStderr();
        ASSERT_TRUE(reg.WriteValue(kKey, "PATH", "/new"));
        // The write replaces the damaged file but stays silent, as this store object has already
        // reported it.
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        const auto copies = BrokenCopies();
        ASSERT_EQ(copies.size(), 1u);
        std::string copy;
        ASSERT_TRUE(ReadWholeFile(copies[0], copy));
        EXPECT_EQ(copy, text);
        ASSERT_TRUE(reg.ReadValue(kKey, "PATH", v));
        EXPECT_EQ(v, "/new");
        // The next write finds a sound store: no second copy.
        ASSERT_TRUE(reg.WriteValue(kKey, "X", "1"));
        EXPECT_EQ(BrokenCopies().size(), 1u);
    }
}

TEST_F(RegistryStoreTest, DefaultPathFollowsEnvironment)
{
    const char* names[] = {"TEMPOGRAF_REGISTRY", "XDG_CONFIG_HOME", "HOME"};
    std::string saved[3];
    // Kept apart from the text, because a variable set to nothing and one that is not set must be
    // restored differently.
    bool had[3];
    for (int i = 0; i < 3; ++i) {
        const char* v = getenv(names[i]);
        had[i] = v != nullptr;
        saved[i] = v ? v : "";
    }
    setenv("HOME", "/home/someone", 1);
    unsetenv("TEMPOGRAF_REGISTRY");
    unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(DefaultRegistryPath(), "/home/someone/.config/tempograf/registry.reg");
    setenv("XDG_CONFIG_HOME", "/xdg", 1);
    EXPECT_EQ(DefaultRegistryPath(), "/xdg/tempograf/registry.reg");
    setenv("XDG_CONFIG_HOME", "relative", 1); // not absolute: ignored
    EXPECT_EQ(DefaultRegistryPath(), "/home/someone/.config/tempograf/registry.reg");
    setenv("TEMPOGRAF_REGISTRY", path_.c_str(), 1);
    EXPECT_EQ(DefaultRegistryPath(), path_);
    RegistryStore reg;
    EXPECT_EQ(reg.Path(), path_);
    for (int i = 0; i < 3; ++i) {
        if (had[i])
            setenv(names[i], saved[i].c_str(), 1);
        else
            unsetenv(names[i]);
    }
}

// Several processes write their own values at the same moment: every value survives, because
// each writer re-reads the store under the lock before it replaces the file.
TEST_F(RegistryStoreTest, ConcurrentWritersAllKeepTheirValues)
{
    constexpr int kProcesses = 4;
    constexpr int kValuesEach = 25;
    int go[2];
    ASSERT_EQ(pipe(go), 0);
    std::vector<pid_t> children;
    for (int p = 0; p < kProcesses; ++p) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // A child that kept its own write end would never see the end of the pipe. The read
            // then returns 0, which counts as the start signal; only an error is negative.
            close(go[1]);
            char c;
            if (read(go[0], &c, 1) < 0) // all start together when the pipe closes
                _exit(2);
            RegistryStore reg(path_);
            bool ok = true;
            // The write stands left of &&, so the remaining values are still written after one has
            // failed. Process 2 stores "P2_7" as 2007; with 25 values each, no two processes share
            // a number.
            for (int i = 0; i < kValuesEach; ++i)
                ok = reg.WriteValue(kKey, "P" + std::to_string(p) + "_" + std::to_string(i),
                                    std::to_string(p * 1000 + i)) &&
                     ok;
            _exit(ok ? 0 : 1);
        }
        children.push_back(pid);
    }
    close(go[0]);
    // Closing the last write end is what releases the waiting children together.
    close(go[1]);
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    RegistryStore reg(path_);
    for (int p = 0; p < kProcesses; ++p) {
        for (int i = 0; i < kValuesEach; ++i) {
            std::string v;
            ASSERT_TRUE(reg.ReadValue(kKey, "P" + std::to_string(p) + "_" + std::to_string(i), v)) << p << "/" << i;
            EXPECT_EQ(v, std::to_string(p * 1000 + i));
        }
    }
    // 4 times 25 gives 100 names: none lost, none doubled.
    EXPECT_EQ(reg.ValueNames(kKey).size(), size_t(kProcesses * kValuesEach));
}
