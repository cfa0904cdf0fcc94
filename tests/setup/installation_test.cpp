// Installing over an installation and removing it: CREATE.LOG keeps what every installation set
// up, and the removal takes out what setup wrote and nothing else.
#include "installer/installation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "installer/create_log.h"
#include "platform/named_mutex.h"
#include "platform/registry_store.h"
#include "support/test_support.h"

using namespace setup;
using tempograf_test::Exists;
using tempograf_test::TempDir;

namespace {

// This text has no ExternalTools element, so an installation must create one. The log marks that
// case with ">+", and the removal then has to take the whole element out again to get back to
// exactly this text.
const std::string kNoTools = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<CONFIG>\n  <EnvironmentOptions>\n"
                             "  </EnvironmentOptions>\n</CONFIG>\n";
// Here the element already exists with one tool in it. The log record is a plain ">" without the
// plus, and the removal may take out only the added tool, leaving Make and the element as they
// are.
const std::string kMakeTool = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<CONFIG>\n  <EnvironmentOptions>\n"
                              "    <ExternalTools Version=\"3\" Count=\"1\">\n      <Tool1>\n"
                              "        <Title Value=\"Make\"/>\n        <Filename Value=\"/usr/bin/make\"/>\n"
                              "      </Tool1>\n    </ExternalTools>\n  </EnvironmentOptions>\n</CONFIG>\n";

// Everything a test touches lies below one scratch directory. Members are initialised in the order
// of their declaration, so dir has to stand before store, whose path is built from it.
struct Fixture {
    TempDir dir;
    platform::RegistryStore store{dir.File("registry.reg")};
    std::vector<std::string> said;
    Fixture()
    {
        dir.Write("setup/profiler", "the profiler");
        dir.Write("setup/setup", "the setup program");
        // The source directory is in lower case, while the installed copy is looked for under
        // examples/PROFILE-ME. The tests depend on that change of case.
        dir.Write("setup/examples/profile-me/ProfileMe.dpr", "program ProfileMe;\nbegin\nend.\n");
        dir.Write("laz1/environmentoptions.xml", kNoTools);
        dir.Write("laz2/environmentoptions.xml", kMakeTool);
    }
    std::string Inst() const { return dir.File("inst"); }
    // The lazarus argument is a directory relative to the scratch directory, not a file. Menu
    // entry and tools menu are switched off, so the tests see the copied files, the log and the
    // Lazarus configuration.
    InstallOptions Options(const std::string& lazarus, bool examples) const
    {
        InstallOptions o;
        o.installDir = Inst();
        o.exampleDir = Inst() + "/examples";
        o.setupDir = dir.File("setup/");
        o.examples = examples;
        o.toolsMenu = false;
        o.desktopEntry = false;
        o.lazarusConfigs = {dir.File(lazarus)};
        return o;
    }
    // The member hides the function of the same name, so the call needs the setup:: qualifier.
    // Messages are appended to said over all calls; a test that looks for the lines of one step
    // has to clear it first. No handler for the start note is passed here.
    InstallResult Install(const InstallOptions& o)
    {
        return setup::Install(store, o, [this](const std::string& s) { said.push_back(s); }, {});
    }
    // The file is read afresh at each call, so a result taken earlier stays as a snapshot while
    // later installations rewrite the log.
    std::vector<std::string> Log() const
    {
        std::vector<std::string> lines;
        ReadLogLines(Inst() + "/" + kCreateLogName, lines);
        return lines;
    }
    bool Said(const std::string& line) const { return std::find(said.begin(), said.end(), line) != said.end(); }
};

// Whole lines are compared, so a record with another prefix does not count: ">" plus a path is not
// found where the log holds ">+" plus the same path.
bool Holds(const std::vector<std::string>& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

} // namespace

// Four installations go into the same directory before one removal. The removal can restore both
// Lazarus files only if the log still names the one that the last installations no longer mention.
TEST(Installation, AReinstallKeepsTheRecordsOfTheInstallationBefore)
{
    Fixture f;
    ASSERT_TRUE(f.Install(f.Options("laz1", true)).finished);
    const std::vector<std::string> first = f.Log();
    ASSERT_TRUE(Holds(first, ">+" + f.dir.File("laz1/environmentoptions.xml")));

    // The same installation again finds its Lazarus tool in place: every record stays.
    ASSERT_TRUE(f.Install(f.Options("laz1", true)).finished);
    for (const std::string& line : first)
        EXPECT_TRUE(Holds(f.Log(), line)) << "dropped: " << line;
    // With each old line found above, an equal count rules out an added or doubled record.
    EXPECT_EQ(f.Log().size(), first.size()); // and none is written twice

    // One with another Lazarus configuration and no examples still records the first's.
    ASSERT_TRUE(f.Install(f.Options("laz2", false)).finished);
    // These options name only laz2 and switch the examples off, so the records for laz1 and the
    // example file can come only from the log before.
    const std::vector<std::string> third = f.Log();
    EXPECT_TRUE(Holds(third, ">+" + f.dir.File("laz1/environmentoptions.xml")));
    // No plus here: laz2 already had its ExternalTools element, so the removal must leave that
    // element in place.
    EXPECT_TRUE(Holds(third, ">" + f.dir.File("laz2/environmentoptions.xml")));
    EXPECT_TRUE(Holds(third, f.Inst() + "/examples/PROFILE-ME/ProfileMe.dpr"));

    // What the user removed meanwhile is no longer carried on.
    std::filesystem::remove(f.Inst() + "/examples/PROFILE-ME/ProfileMe.dpr");
    ASSERT_TRUE(f.Install(f.Options("laz2", false)).finished);
    // The difference from the third run is only that the file is gone from the disk. A carried
    // record therefore depends on its file still existing, not on the options.
    EXPECT_FALSE(Holds(f.Log(), f.Inst() + "/examples/PROFILE-ME/ProfileMe.dpr"));

    const UninstallResult r = Uninstall(f.store, f.Inst(), {});
    ASSERT_TRUE(r.done) << r.message;
    // Both files are compared as whole texts, so even a changed blank or line end left behind by
    // the removal would fail.
    EXPECT_EQ(f.dir.Read("laz1/environmentoptions.xml"), kNoTools);
    EXPECT_EQ(f.dir.Read("laz2/environmentoptions.xml"), kMakeTool);
    // Nothing foreign was put into the directory, so it goes too. The next test shows the opposite
    // case.
    EXPECT_FALSE(Exists(f.Inst()));
}

TEST(Installation, UninstallLeavesTheUsersFilesAmongTheExamples)
{
    Fixture f;
    ASSERT_TRUE(f.Install(f.Options("laz1", true)).finished);
    const std::string me = f.Inst() + "/examples/PROFILE-ME";
    ASSERT_TRUE(Exists(me + "/ProfileMe.dpr"));
    // Neither this file nor the object file below is in CREATE.LOG, as both appear after the
    // installation. The second lies two directories deeper, so the removal must also cope with a
    // nested directory it did not make.
    f.dir.Write("inst/examples/PROFILE-ME/notes.txt", "mine");
    f.dir.Write("inst/examples/PROFILE-ME/lib/x86_64-linux/ProfileMe.o", "built");

    // Drops the messages of the installation, so that the lines checked below can come only from
    // the removal.
    f.said.clear();
    const UninstallResult r = Uninstall(f.store, f.Inst(), [&f](const std::string& s) { f.said.push_back(s); });
    ASSERT_TRUE(r.done) << r.message;
    EXPECT_EQ(f.dir.Read("inst/examples/PROFILE-ME/notes.txt"), "mine");
    EXPECT_TRUE(Exists(me + "/lib/x86_64-linux/ProfileMe.o"));
    EXPECT_FALSE(Exists(me + "/ProfileMe.dpr"));
    EXPECT_FALSE(Exists(f.Inst() + "/examples/DLL-EXAMPLES"));
    EXPECT_FALSE(Exists(f.Inst() + "/profiler"));
    EXPECT_FALSE(Exists(f.Inst() + "/" + kCreateLogName));
    // A directory that keeps a foreign file keeps its parents as well, which is why the
    // installation directory is reported in addition to the example's. Said compares the whole
    // line, including the three leading blanks.
    EXPECT_TRUE(f.Said("   Kept (holds files that setup did not write): " + me));
    EXPECT_TRUE(f.Said("   Kept (holds files that setup did not write): " + f.Inst()));
    EXPECT_EQ(f.dir.Read("laz1/environmentoptions.xml"), kNoTools);
}

TEST(Installation, WithoutAnyIdeTheProgramIsInstalledAndOnlyTheIdeStepsAreSkipped)
{
    Fixture f;
    InstallOptions o = f.Options("laz1", false);
    // No Lazarus is named and delphiOffered is left at its default. That combination counts as "no
    // IDE present" and must not stop the copying.
    o.lazarusConfigs.clear();
    const InstallResult r = f.Install(o);
    ASSERT_TRUE(r.finished) << r.status;
    EXPECT_FALSE(r.errorFlag);
    EXPECT_EQ(f.dir.Read("inst/profiler"), "the profiler");
    EXPECT_TRUE(Holds(f.Log(), f.Inst() + "/profiler"));
    for (const std::string& line : f.said)
        EXPECT_EQ(line.find("Delphi"), std::string::npos) << line;

    // A Delphi offered on the page and nothing checked: the page's answer, nothing written.
    Fixture g;
    InstallOptions p = g.Options("laz1", false);
    p.lazarusConfigs.clear();
    // This flag alone turns the same empty selection from a finished installation into a refusal.
    p.delphiOffered = true;
    const InstallResult none = g.Install(p);
    EXPECT_FALSE(none.finished);
    EXPECT_EQ(none.status, " You did not select a Delphi version !");
    EXPECT_FALSE(Exists(g.Inst()));
}

// A build with MinGW-w64 leaves win64/ (here: only that one) beside setup: the installation gets
// the DLLs a run copies, recorded like every other file, and the removal takes them and the
// directory, which a file of the user's keeps.
TEST(Installation, TheWindowsRuntimeBesideSetupIsInstalledAndRemovedWithIt)
{
    const char* const runtime[] = {"Chronolib.dll", "Eichlib.dll", "Steuerlib.dll", "tempograf-control.exe"};
    Fixture f;
    for (const char* name : runtime)
        f.dir.Write("setup/win64/" + std::string(name), std::string("win64 ") + name);
    f.dir.Write("setup/win64/libchronolib.dll.a", "an import library no run copies");
    InstallOptions o = f.Options("laz1", false);
    o.lazarusConfigs.clear();
    ASSERT_TRUE(f.Install(o).finished);
    const std::string w64 = f.Inst() + "/win64";
    for (const char* name : runtime) {
        EXPECT_EQ(f.dir.Read("inst/win64/" + std::string(name)), std::string("win64 ") + name);
        EXPECT_TRUE(Holds(f.Log(), w64 + "/" + name)) << name;
    }
    EXPECT_TRUE(Holds(f.Log(), w64 + "/*.*"));
    EXPECT_FALSE(Exists(w64 + "/libchronolib.dll.a"));
    EXPECT_FALSE(Exists(f.Inst() + "/win32"));
    EXPECT_TRUE(f.Said("   " + w64));

    // Installed again: the same records, none twice.
    const std::vector<std::string> first = f.Log();
    ASSERT_TRUE(f.Install(o).finished);
    EXPECT_EQ(f.Log(), first);

    f.dir.Write("inst/win64/notes.txt", "mine");
    f.said.clear();
    ASSERT_TRUE(Uninstall(f.store, f.Inst(), [&f](const std::string& s) { f.said.push_back(s); }).done);
    for (const char* name : runtime)
        EXPECT_FALSE(Exists(w64 + "/" + name)) << name;
    EXPECT_EQ(f.dir.Read("inst/win64/notes.txt"), "mine");
    EXPECT_TRUE(f.Said("   Kept (holds files that setup did not write): " + w64));
    std::filesystem::remove(w64 + "/notes.txt");

    // The same installation into an empty directory goes as a whole.
    ASSERT_TRUE(f.Install(o).finished);
    ASSERT_TRUE(Uninstall(f.store, f.Inst(), {}).done);
    EXPECT_FALSE(Exists(f.Inst()));
}

// Lazarus installed but never started: its configuration is made from the secondary one as its
// first start would make it, and goes again with the installation while Lazarus has not run.
TEST(Installation, AMissingLazarusConfigurationIsMadeAsLazarusMakesIt)
{
    Fixture f;
    const std::string defaults = "<?xml version=\"1.0\"?>\n<CONFIG>\n  <EnvironmentOptions>\n"
                                 "    <Version Value=\"110\" Lazarus=\"2.2.6\"/>\n  </EnvironmentOptions>\n</CONFIG>\n";
    f.dir.Write("etc-lazarus/environmentoptions.xml", defaults);
    InstallOptions o = f.Options("home/.lazarus", false);
    o.lazarusSecondaryConfig = f.dir.File("etc-lazarus");
    ASSERT_TRUE(f.Install(o).finished);
    const std::string file = f.dir.File("home/.lazarus/environmentoptions.xml");
    const std::string made = f.dir.Read("home/.lazarus/environmentoptions.xml");
    EXPECT_EQ(made.substr(0, made.find("    <ExternalTools")), defaults.substr(0, defaults.find("  </Environment")));
    EXPECT_NE(made.find("<Filename Value=\"" + f.Inst() + "/profiler\"/>"), std::string::npos);
    EXPECT_TRUE(Holds(f.Log(), ">#*+" + file));

    // Installed again: the one record stays.
    ASSERT_TRUE(f.Install(o).finished);
    const std::vector<std::string> again = f.Log();
    EXPECT_EQ(std::count_if(again.begin(), again.end(), [](const std::string& l) { return !l.empty() && l[0] == '>'; }),
              1);

    ASSERT_TRUE(Uninstall(f.store, f.Inst(), {}, o.lazarusSecondaryConfig).done);
    EXPECT_FALSE(Exists(f.dir.File("home/.lazarus")));

    // Lazarus ran meanwhile (it rewrote the file): only the tool goes, the user's configuration stays.
    ASSERT_TRUE(f.Install(o).finished);
    std::string ran = f.dir.Read("home/.lazarus/environmentoptions.xml");
    ran.insert(ran.find("  </EnvironmentOptions>"), "    <Desktop Value=\"mine\"/>\n");
    f.dir.Write("home/.lazarus/environmentoptions.xml", ran);
    ASSERT_TRUE(Uninstall(f.store, f.Inst(), {}, o.lazarusSecondaryConfig).done);
    const std::string left = f.dir.Read("home/.lazarus/environmentoptions.xml");
    EXPECT_NE(left.find("<Desktop Value=\"mine\"/>"), std::string::npos);
    EXPECT_EQ(left.find("Tempograf"), std::string::npos);
}

// While the profiler runs the start note comes before anything is written; a copy that fails
// leaves the log of the installation before as it was.
TEST(Installation, StartNoteFirstAndTheOldLogKeptWhenTheCopyFails)
{
    // The variable set next applies to the whole process and is not put back, so later code in
    // this program sees this test's directory too.
    Fixture f;
    ::setenv("XDG_RUNTIME_DIR", f.dir.Path().c_str(), 1);
    ASSERT_TRUE(f.Install(f.Options("laz1", false)).finished);
    const std::string before = f.dir.Read("inst/" + std::string(kCreateLogName));
    f.dir.Write("setup/profiler", "a newer profiler");
    {
        // The inner block limits the life of the mutex. It has to be released before the second
        // half, which installs without a handler for the note.
        platform::NamedMutex running;
        ASSERT_TRUE(running.TryAcquire("Tempograf"));
        int notes = 0;
        // The namespace function is called directly, because the fixture's Install has no place
        // for the note handler.
        const InstallResult r = setup::Install(f.store, f.Options("laz1", false), {}, {}, [&](const FormText& note) {
            ++notes;
            EXPECT_EQ(note.lines.at(2), "Tempograf have to be ended !");
            // A false answer means Cancel. The old profiler is still in place afterwards although
            // a newer one lies in the setup directory, so the question comes before the first
            // copy.
            return false;
        });
        EXPECT_EQ(notes, 1);
        EXPECT_FALSE(r.finished);
        EXPECT_EQ(r.status, "Installation aborted");
        EXPECT_EQ(f.dir.Read("inst/profiler"), "the profiler");
    }
    // A directory where a file goes: the copy fails after the profiler was replaced.
    f.dir.Write("setup/taktmess", "the speed index");
    // The extra level below taktmess makes it a directory with content, which a file copy cannot
    // simply replace.
    std::filesystem::create_directories(f.Inst() + "/taktmess/in-the-way");
    const InstallResult r = f.Install(f.Options("laz1", false));
    EXPECT_FALSE(r.finished);
    // The failed run does not roll back files that were already copied; only the log is held back
    // until the copying has succeeded.
    EXPECT_EQ(f.dir.Read("inst/profiler"), "a newer profiler");
    EXPECT_EQ(f.dir.Read("inst/" + std::string(kCreateLogName)), before);
}
