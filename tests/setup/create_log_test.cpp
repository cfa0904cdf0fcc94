// CREATE.LOG records and the rule that the removal acts only inside the install directory.
#include "installer/create_log.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/test_support.h"

using namespace setup;
using tempograf_test::TempDir;

TEST(CreateLog, ParsesEveryRecordKind)
{
    struct Case {
        const char* line;
        RecordKind kind;
        std::string path, key, value;
        int ide;
    } cases[] = {
        {"", RecordKind::Empty, "", "", "", 0},
        {"\r\n", RecordKind::Empty, "", "", "", 0},
        {"/opt/T/profiler\r\n", RecordKind::File, "/opt/T/profiler", "", "", 0},
        {"/opt/T/ex/PROFILE-ME/*.*", RecordKind::Directory, "/opt/T/ex/PROFILE-ME", "", "", 0},
        {"+HKEY_CURRENT_USER\\Software\\Borland\\Delphi\\7.0\\Known IDE Packages;/d7/Bin/Navlink70.bpl",
         RecordKind::RegistryValue, "", "HKEY_CURRENT_USER\\Software\\Borland\\Delphi\\7.0\\Known IDE Packages",
         "/d7/Bin/Navlink70.bpl", 0},
        {"-23", RecordKind::ToolsEntry, "", "", "", 23},
        {"-x7", RecordKind::File, "-x7", "", "", 0}, // not a number: an ordinary (relative) path
        {">/home/u/.lazarus/environmentoptions.xml", RecordKind::LazarusTool, "/home/u/.lazarus/environmentoptions.xml",
         "", "", 0},
        {"=/home/u/.local/share/applications/tempograf-profiler.desktop", RecordKind::DesktopEntry,
         "/home/u/.local/share/applications/tempograf-profiler.desktop", "", "", 0},
    };
    for (const Case& c : cases) {
        const LogRecord r = ParseLogRecord(c.line);
        EXPECT_EQ(r.kind, c.kind) << c.line;
        EXPECT_EQ(r.path, c.path) << c.line;
        EXPECT_EQ(r.key, c.key) << c.line;
        EXPECT_EQ(r.valueName, c.value) << c.line;
        EXPECT_EQ(r.ideNumber, c.ide) << c.line;
    }
}

TEST(CreateLog, InsideTheInstallDirectoryOnly)
{
    TempDir t;
    const std::string inst = t.File("inst");
    std::filesystem::create_directories(inst + "/ex/PROFILE-ME");
    std::filesystem::create_directories(t.File("outside"));
    std::filesystem::create_directory_symlink(t.File("outside"), inst + "/link");
    struct Case {
        std::string path;
        bool inside;
    } cases[] = {
        {inst + "/profiler", true},
        {inst + "/ex/PROFILE-ME/Sorters.pas", true},
        {inst + "/ex/PROFILE-ME", true},
        {inst + "/not/yet/there", true},
        {inst, false}, // the directory itself goes by its own step
        {t.File("outside/x"), false},
        {inst + "/../outside/x", false},
        {inst + "/link/x", false},    // a link inside that leads outside
        {inst + "/link", true},       // the link itself (deleting it removes the link)
        {inst + "x/profiler", false}, // a sibling with the same prefix
        {"/etc/passwd", false},
        {"relative/file", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsInsideDirectory(inst, c.path), c.inside) << c.path;
}

// Lines come back without their line ends, whatever the editor wrote; a reinstall writes the
// records it carries over first, and the installation's own records then are not written twice.
TEST(CreateLog, ReadsLinesAndWritesEachRecordOnce)
{
    TempDir t;
    t.Write("edited.log", "/i/profiler\r\n-7\n\r\n+K;V\r\r\n/i/last");
    std::vector<std::string> lines;
    ASSERT_TRUE(ReadLogLines(t.File("edited.log"), lines));
    EXPECT_EQ(lines, (std::vector<std::string>{"/i/profiler", "-7", "", "+K;V", "/i/last"}));
    EXPECT_FALSE(ReadLogLines(t.File("missing.log"), lines));

    CreateLogWriter w;
    ASSERT_TRUE(w.Create(t.File("CREATE.LOG")));
    w.Add(">+/home/u/.lazarus/environmentoptions.xml");
    w.Add("/i/profiler");
    w.Add("/i/profiler");
    w.Add("-7", true);
    w.SetRecording(false);
    w.Add("/i/setup");
    w.Add("-7", true);
    EXPECT_TRUE(w.Has("/i/profiler"));
    EXPECT_FALSE(w.Has("/i/setup"));
    w.Close();
    EXPECT_EQ(t.Read("CREATE.LOG"), ">+/home/u/.lazarus/environmentoptions.xml\r\n/i/profiler\r\n-7\r\n");
    // A new log, once committed, starts empty.
    ASSERT_TRUE(w.Create(t.File("CREATE.LOG")));
    w.Add("/i/profiler");
    ASSERT_TRUE(w.Commit());
    w.Close();
    EXPECT_EQ(t.Read("CREATE.LOG"), "/i/profiler\r\n");
}

// Over an old log the new one takes its place only when committed (after the installation's files
// are copied); given up, the old log stays and learns the records it lacks.
TEST(CreateLog, AnOldLogIsReplacedOnlyAtCommit)
{
    TempDir t;
    const std::string log = t.File("CREATE.LOG");
    t.Write("CREATE.LOG", "/i/profiler\r\n-7\r\n");
    {
        CreateLogWriter w;
        ASSERT_TRUE(w.Create(log));
        w.Add("/i/profiler");
        w.Add("/i/new-file");
        EXPECT_EQ(t.Read("CREATE.LOG"), "/i/profiler\r\n-7\r\n");
    }
    EXPECT_EQ(t.Read("CREATE.LOG"), "/i/profiler\r\n-7\r\n/i/new-file\r\n");

    t.Write("CREATE.LOG", "/i/profiler\r\n-7"); // edited: no line end at the end
    {
        CreateLogWriter w;
        ASSERT_TRUE(w.Create(log));
        w.Add("/i/other");
    }
    EXPECT_EQ(t.Read("CREATE.LOG"), "/i/profiler\r\n-7\r\n/i/other\r\n");

    {
        CreateLogWriter w;
        ASSERT_TRUE(w.Create(log));
        w.Add("/i/profiler");
        ASSERT_TRUE(w.Commit());
        EXPECT_EQ(t.Read("CREATE.LOG"), "/i/profiler\r\n");
        w.Add("-9");
        EXPECT_EQ(t.Read("CREATE.LOG"), "/i/profiler\r\n-9\r\n");
    }
    EXPECT_EQ(t.Read("CREATE.LOG"), "/i/profiler\r\n-9\r\n");

    // Without an old log every record is on disk at once: an installation cut short is recorded.
    CreateLogWriter fresh;
    ASSERT_TRUE(fresh.Create(t.File("fresh.log")));
    fresh.Add("/i/profiler");
    EXPECT_EQ(t.Read("fresh.log"), "/i/profiler\r\n");
}

TEST(CreateLog, LazarusRecordsTellWhatSetupMadeBesidesTheTool)
{
    struct Case {
        const char* line;
        bool element, file, directory;
    } cases[] = {
        {">/h/.lazarus/environmentoptions.xml", false, false, false},
        {">+/h/.lazarus/environmentoptions.xml", true, false, false},
        {">*+/h/.lazarus/environmentoptions.xml", true, true, false},
        {">#*+/h/.lazarus/environmentoptions.xml", true, true, true},
    };
    for (const Case& c : cases) {
        const LogRecord r = ParseLogRecord(c.line);
        ASSERT_EQ(r.kind, RecordKind::LazarusTool) << c.line;
        const LazarusRecord l = ParseLazarusRecord(r.path);
        EXPECT_EQ(l.file, "/h/.lazarus/environmentoptions.xml") << c.line;
        EXPECT_EQ(l.createdElement, c.element) << c.line;
        EXPECT_EQ(l.createdFile, c.file) << c.line;
        EXPECT_EQ(l.createdDirectory, c.directory) << c.line;
        EXPECT_EQ(FormatLazarusRecord(l), c.line);
    }
}
