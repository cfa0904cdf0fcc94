// The instrumentation run over a project directory: file order, what is left alone, the runtime
// files, the log lines, profile.ini, numbering of library routines and the early ends.
#include "instrument_fixture.h"

#include "instrumenter/instrumentation_run.h"
#include "instrumenter/project_lock.h"
#include "instrumenter/run_input.h"
#include "common/language.h"
#include "project/project_options.h"
#include "common/settings.h"

#include <algorithm>
#include <filesystem>

using fixture::Lines;
using namespace instrumenter;

namespace {

// Lays out a small installation in bin and a project in proj, both below one temporary directory.
// A test writes its program file, sets settings_, libraryPath_ or german_, and calls Go. It then
// judges the run by the returned report and by the files on disk. GoogleTest builds a new object
// for each test, so changed settings don't reach the next one, but files and settings do carry
// over between several Go calls within a test.
class RunTest : public testing::Test {
protected:
    // The last argument of setenv replaces an existing value. This matters because the environment
    // outlives the test object, and each test needs the registry file and the lock directory to
    // lie in its own temporary directory.
    void SetUp() override
    {
        ::setenv("TEMPOGRAF_REGISTRY", dir_.File("registry.reg").c_str(), 1);
        ::setenv("XDG_RUNTIME_DIR", dir_.Path().c_str(), 1); // the project locks
        for (const char* f : {"libchronolib.so", "libeichlib.so", "libsteuerlib.so", "Chronint.pas", "ChronintImpl.inc",
                              "SpurInterface.pas"})
            dir_.Write("bin/" + std::string(f), std::string("runtime file ") + f + "\n");
        dir_.Write("proj/Unit1.pas", Unit("Unit1", "Work"));
    }

    // A plain unit with one empty routine. Tests call it again with the same arguments to get the
    // text a source must have when it was left alone or has been cleaned.
    static std::string Unit(const std::string& name, const std::string& routine)
    {
        return Lines({"unit " + name + ";", "interface", "implementation", "uses SysUtils;",
                      "procedure " + routine + ";", "begin", "end;", "end."});
    }

    // Builds the input from the project defaults and the fixture's fields as they are at the time
    // of the call, so a changed setting counts from the next Go on. Without further arguments it
    // runs Project1.dpr for the host target.
    RunReport Go(RunMode mode, const std::string& program = "Project1.dpr",
                 project::RuntimeTarget target = project::RuntimeTarget::Host)
    {
        project::ProjectOptionsInput in;
        in.projectPath = dir_.File("proj/" + program);
        RunInput input;
        input.mode = mode;
        input.project = project::DefaultProjectOptions(in);
        // Replaces what the defaults chose, so each run starts with no defined symbols and the
        // same value in every switch.
        input.project.definedSymbols = "";
        input.project.switchState.fill(2);
        input.project.userLibraryPath = libraryPath_;
        input.settings = settings_;
        input.programDir = dir_.File("bin");
        input.target = target;
        // Decimal 19004, the number the tests look for as PROFDATE in profile.ini.
        input.stamp.value = 0x4A3C;
        RunCallbacks cb;
        // Notices pile up over several runs; a test that checks them per run has to clear notices_
        // first.
        cb.notice = [this](const std::string& text) { notices_.push_back(text); };
        // Language and text callback belong together: the callback looks up the German text by key
        // and gets the English one passed along. In an English run the callback stays unset.
        if (german_) {
            common::SetLanguageDirectory(std::string(TEMPOGRAF_SOURCE_DIR) + "/profiler/common/lang");
            common::SetLanguage("DEUTSCH");
            cb.text = [](const std::string& key, const std::string& english) { return common::LangText(key, english); };
        }
        const RunReport r = RunInstrumentation(input, cb);
        // The language is a setting of the process and not of the input, so it is put back here
        // for whatever runs next.
        common::SetLanguage("ENGLISH");
        return r;
    }

    // Compares whole lines, leading blanks included. For a part of a line the tests search the log
    // themselves.
    static bool Has(const RunReport& r, const std::string& line)
    {
        return std::find(r.log.begin(), r.log.end(), line) != r.log.end();
    }

    fixture::TempDir dir_;
    RunSettings settings_;
    std::string libraryPath_;
    std::vector<std::string> notices_;
    bool german_ = false;
};

// Four runs build on each other without resetting the project: two profiling runs, then two
// cleanings. The second profiling run therefore meets sources that are already instrumented, and
// one cleaning must still bring back the original text.
TEST_F(RunTest, ProjectFirstOtherProgramsOnlyOnRequestAndLeftUnchanged)
{
    // The routine P is there so that instrumenting this program would show up as a changed text.
    const std::string second =
        Lines({"program Project2;", "uses SysUtils;", "procedure P;", "begin", "end;", "begin", "end."});
    dir_.Write("proj/Project1.dpr", Lines({"program Project1;", "uses SysUtils, Unit1;", "begin", "end."}));
    dir_.Write("proj/Project2.dpr", second);
    // Built like Unit1.pas except for its names, so nothing in the form of the source explains why
    // this unit is refused.
    dir_.Write("proj/FastMM4.pas", Unit("FastMM4", "Alloc"));
    dir_.Write("proj/Skipped.pas", Lines({"unit Skipped;", "//PROFILE-NO"}) + Unit("X", "Y"));

    RunReport r = Go(RunMode::Profiling);
    ASSERT_FALSE(r.endedEarly);
    std::vector<std::string> files;
    for (const std::string& l : r.log) {
        // With start position 0, rfind can only match at the beginning, so this picks the lines
        // that announce a processed file.
        if (l.rfind("   --- ", 0) == 0)
            files.push_back(l);
    }
    // Comparing the whole vector checks the order as well: the program comes before its unit. It
    // also shows that Project2.dpr, FastMM4.pas and Skipped.pas were not processed.
    EXPECT_EQ(files, (std::vector<std::string>{"   --- Project1.dpr", "   --- Unit1.pas"}));
    EXPECT_TRUE(Has(r, "*** " + dir_.File("proj/FastMM4.pas") + " can not be instrumented"));
    EXPECT_EQ(dir_.Read("proj/Project2.dpr"), second);
    EXPECT_EQ(dir_.Read("proj/FastMM4.pas"), Unit("FastMM4", "Alloc"));
    // The one method is Work in Unit1. The main block of Project1 is not counted.
    EXPECT_TRUE(Has(r, " 1  methods instrumented !"));
    EXPECT_TRUE(Has(r, " No of errors/warnings: 1"));

    // Even with this option Project2.dpr stays as it was, because Go still names Project1.dpr as
    // the program.
    settings_.severalPrograms = true;
    r = Go(RunMode::Profiling);
    EXPECT_EQ(dir_.Read("proj/Project2.dpr"), second) << "not the run's program";

    // The runtime files beside the testee and the interface unit in the project.
    for (const char* f : {"libchronolib.so", "libeichlib.so", "libsteuerlib.so", "Chronint.pas", "ChronintImpl.inc"})
        EXPECT_EQ(dir_.Read("proj/" + std::string(f)), std::string("runtime file ") + f + "\n") << f;
    // The trace unit lies ready in bin, but trace is off in this run. The post-mortem test below
    // turns it on and gets the file.
    EXPECT_FALSE(platform::FileExists(dir_.File("proj/SpurInterface.pas")));
    const std::string ini = dir_.Read("proj/profile.ini");
    for (const char* key :
         {"SCREEN-X=-1", "PMR=0", "AUTOSTART=1", "CALLGRAPH=1", "MULTIDLL=1", "PROFDATE=19004", "NOONOPWIN=0"})
        EXPECT_NE(ini.find(key), std::string::npos) << key << "\n" << ini;

    // Cleaning gives the sources back and deletes the runtime files.
    r = Go(RunMode::Cleaning);
    ASSERT_FALSE(r.endedEarly);
    // The comparison covers every byte, so line ends and blank space must come back too.
    EXPECT_EQ(dir_.Read("proj/Unit1.pas"), Unit("Unit1", "Work"));
    EXPECT_EQ(dir_.Read("proj/Project1.dpr"), Lines({"program Project1;", "uses SysUtils, Unit1;", "begin", "end."}));
    for (const char* f : {"libchronolib.so", "libeichlib.so", "libsteuerlib.so", "Chronint.pas", "ChronintImpl.inc"})
        EXPECT_FALSE(platform::FileExists(dir_.File("proj/" + std::string(f)))) << f;
    // It ends with the files it gave back (the program and the unit), not with a method count.
    EXPECT_TRUE(Has(r, " 2  files cleaned")) << testing::PrintToString(r.log);
    // Searches for a part of the line, so a method count with any number in it would be found.
    EXPECT_FALSE(std::any_of(r.log.begin(), r.log.end(),
                             [](const std::string& l) { return l.find("methods instrumented") != std::string::npos; }));
    // Cleaning again finds no start markers.
    r = Go(RunMode::Cleaning);
    EXPECT_FALSE(std::any_of(r.log.begin(), r.log.end(), [](const std::string& l) { return l.rfind("   --- ", 0) == 0; }));
    EXPECT_TRUE(Has(r, " 0  files cleaned"));
}

// The runs for both targets follow each other without a cleaning between them. As the file names
// are the same, the win32 run has to replace the files the win64 run left in the project.
TEST_F(RunTest, WindowsTargetGetsItsDllsAndCleaningRemovesEveryRuntime)
{
    const char* const windowsFiles[] = {"Chronolib.dll", "Eichlib.dll", "Steuerlib.dll", "tempograf-control.exe"};
    for (const char* target : {"win64", "win32"}) {
        // The content names the target as well as the file, for example "win32 Eichlib.dll", so a
        // copy taken from the wrong subdirectory fails the comparison.
        for (const char* f : windowsFiles)
            dir_.Write("bin/" + std::string(target) + "/" + f, std::string(target) + " " + f + "\n");
    }
    dir_.Write("proj/Project1.dpr", Lines({"program Project1;", "uses SysUtils, Unit1;", "begin", "end."}));
    for (const auto& [target, name] :
         {std::pair{project::RuntimeTarget::Win64, "win64"}, std::pair{project::RuntimeTarget::Win32, "win32"}}) {
        ASSERT_FALSE(Go(RunMode::Profiling, "Project1.dpr", target).endedEarly) << name;
        for (const char* f : windowsFiles)
            EXPECT_EQ(dir_.Read("proj/" + std::string(f)), std::string(name) + " " + f + "\n") << f;
        // The host libraries stay out of a Windows build, while Chronint.pas comes from bin itself
        // and is the same for both targets.
        EXPECT_FALSE(platform::FileExists(dir_.File("proj/libchronolib.so"))) << name;
        EXPECT_EQ(dir_.Read("proj/Chronint.pas"), "runtime file Chronint.pas\n");
    }
    // A Linux build left beside: cleaning does not know which target was built and takes all.
    dir_.Write("proj/libchronolib.so", "runtime file libchronolib.so\n");
    // Go passes its default target, Host, here, and the Windows files must go all the same.
    ASSERT_FALSE(Go(RunMode::Cleaning).endedEarly);
    for (const char* f : {"Chronolib.dll", "Eichlib.dll", "Steuerlib.dll", "tempograf-control.exe", "libchronolib.so"})
        EXPECT_FALSE(platform::FileExists(dir_.File("proj/" + std::string(f)))) << f;
    EXPECT_EQ(dir_.Read("proj/Unit1.pas"), Unit("Unit1", "Work"));
}

TEST_F(RunTest, UsesEntryOutsideTheSearchPathComesLast)
{
    // This directory is neither the project's nor a library path. Only the "in" part of the uses
    // entry leads to the file.
    dir_.Write("elsewhere/Far.pas", Unit("Far", "Remote"));
    dir_.Write("proj/Project1.dpr",
               Lines({"program Project1;", "uses Unit1, Far in '../elsewhere/Far.pas';", "begin", "end."}));
    const RunReport r = Go(RunMode::Profiling);
    ASSERT_FALSE(r.endedEarly);
    const auto note =
        std::find(r.log.begin(), r.log.end(), "Not yet processed files named in the Uses-statement of the DPR-file:");
    // Has to be an ASSERT: the next line reads the entry after note, which must not happen when
    // the search reached the end.
    ASSERT_NE(note, r.log.end());
    EXPECT_EQ(*(note + 1), "   --- Far.pas");
    // Being named in the log is not enough; the source itself must have received the entry call.
    // NIL is the form for a plain routine, whereas a method passes @self.
    EXPECT_NE(dir_.Read("elsewhere/Far.pas").find("Chronint.ProfEnter(NIL,"), std::string::npos);
}

// The project's own routines are numbered upwards and those from the library path downwards from
// 63999, so the two ranges grow towards each other. Here Work gets 2 and LibWork gets 63999.
TEST_F(RunTest, LibraryPathRoutinesCountDown)
{
    dir_.Write("lib/LibUnit.pas", Unit("LibUnit", "LibWork"));
    dir_.Write("proj/Project1.dpr", Lines({"program Project1;", "uses Unit1;", "begin", "end."}));
    // The directory travels in the project options, the switch on the next line in the run
    // settings.
    libraryPath_ = dir_.File("lib");
    settings_.libraryPath = true;
    const RunReport r = Go(RunMode::Profiling);
    ASSERT_FALSE(r.endedEarly);
    const std::string list = dir_.Read("proj/proflst.asc");
    // The leading line feed ties the number to the start of a line; without it "2,Unit1-Work;"
    // would also match inside 12.
    EXPECT_NE(list.find("\n2,Unit1-Work;"), std::string::npos) << list;
    EXPECT_NE(list.find("\n63999,LibUnit-LibWork;"), std::string::npos) << list;
}

TEST_F(RunTest, DeactivationListLeavesRoutinesOutWhenAsked)
{
    // Overloads and a method: the names of the list are those the runtime registered, so the
    // second Twice keeps its suffix "#2" while the first is left out.
    dir_.Write("proj/Unit1.pas",
               Lines({"unit Unit1;", "interface", "implementation", "type TBox = class procedure Put; end;",
                      "procedure Twice(A: Integer); overload;", "begin", "end;",
                      "procedure Twice(A: string); overload;", "begin", "end;", "procedure TBox.Put;", "begin", "end;",
                      "procedure Kept;", "begin", "end;", "end."}));
    dir_.Write("proj/Project1.dpr", Lines({"program Project1;", "uses Unit1;", "begin", "end."}));
    // Besides the two real names the list holds a line that is no routine name, a routine that no
    // source has, and a last line ending in a bare LF. None of these may disturb the run or be
    // counted.
    dir_.Write("proj/Project1.swo", "Unit1-Twice\r\nUnit1-TBox.Put\r\nx\r\nOther-Gone\n");
    settings_.deactivate = true;

    // With deactivate alone the list has no effect: the routine is still measured and the log says
    // nothing about routines left out.
    RunReport r = Go(RunMode::Profiling);
    std::string list = dir_.Read("proj/proflst.asc");
    EXPECT_NE(list.find(",Unit1-Twice;"), std::string::npos) << "only with the second option\n" << list;
    EXPECT_FALSE(std::any_of(r.log.begin(), r.log.end(),
                             [](const std::string& l) { return l.find("not instrumented") != std::string::npos; }));

    // Both options are on now, and only this pair makes the run leave out the listed routines.
    settings_.deactivateAndDelete = true;
    r = Go(RunMode::Profiling);
    ASSERT_FALSE(r.endedEarly);
    list = dir_.Read("proj/proflst.asc");
    // The semicolon closes the name, so "Unit1-Twice#2;" does not match this search.
    EXPECT_EQ(list.find(",Unit1-Twice;"), std::string::npos) << list;
    EXPECT_EQ(list.find("Unit1-TBox.Put"), std::string::npos) << list;
    // Routines left out take no number. The second Twice therefore gets 2 and Kept follows with 3,
    // without gaps for the first Twice and Put.
    EXPECT_NE(list.find("\n2,Unit1-Twice#2;"), std::string::npos) << list;
    EXPECT_NE(list.find("\n3,Unit1-Kept;"), std::string::npos) << "no number used up\n" << list;
    const std::string unit = dir_.Read("proj/Unit1.pas");
    std::size_t entries = 0;
    // Starting again one character behind the last hit counts each entry call once. Two are due:
    // one in the second Twice and one in Kept.
    for (std::size_t at = unit.find("ProfEnter("); at != std::string::npos; at = unit.find("ProfEnter(", at + 1))
        ++entries;
    EXPECT_EQ(entries, 2u) << unit;
    // TBox.Put is the unit's only method, so no entry call with @self may be left, not even from
    // the run before, which did instrument it.
    EXPECT_EQ(unit.find("ProfEnter(@self"), std::string::npos) << unit;
    EXPECT_TRUE(Has(r, " 2  methods instrumented !"));
    // Counts the routines actually left out, two here, and not the four lines of the list.
    EXPECT_TRUE(Has(r, " 2  methods not instrumented (deactivated): " + dir_.File("proj/Project1.swo")));
    EXPECT_TRUE(platform::FileExists(dir_.File("proj/Project1.swo"))) << "kept for the next runs";

    // Without the list every routine is measured again.
    settings_.deactivateAndDelete = false;
    // deactivate is still true, so this repeats the state of the first run: the .swo file is there
    // but has no effect.
    Go(RunMode::Profiling);
    EXPECT_NE(dir_.Read("proj/proflst.asc").find(",Unit1-TBox.Put;"), std::string::npos);
    Go(RunMode::Cleaning);
    EXPECT_EQ(dir_.Read("proj/Project1.dpr"), Lines({"program Project1;", "uses Unit1;", "begin", "end."}));
}

// The warning counts as an error in the report, yet the run goes through to its end.
TEST_F(RunTest, ConsoleProgramWarnsAboutTheOnlineWindow)
{
    dir_.Write("proj/Project1.dpr", Lines({"program Project1;", "uses Unit1;", "begin", "end."}));
    settings_.onTop = true;
    const RunReport r = Go(RunMode::Profiling);
    EXPECT_TRUE(Has(r, "Online operation window NOT possible for Console applications !!!"));
    EXPECT_EQ(r.errors, 1);
    EXPECT_FALSE(r.endedEarly);
}

TEST_F(RunTest, PostMortemRunWithTraceBringsTheTraceUnit)
{
    dir_.Write("proj/Project1.dpr", Lines({"program Project1;", "uses Unit1;", "begin", "end."}));
    settings_.trace = true;
    const RunReport r = Go(RunMode::PostMortem);
    ASSERT_FALSE(r.endedEarly);
    EXPECT_TRUE(platform::FileExists(dir_.File("proj/SpurInterface.pas")));
    // Both units must be added to the program's existing uses clause, with the trace unit ahead of
    // Chronint.
    EXPECT_NE(dir_.Read("proj/Project1.dpr").find("{$ELSE}{},SpurInterface, Chronint;{$ENDIF}"), std::string::npos);
    EXPECT_NE(dir_.Read("proj/profile.ini").find("PMR=1"), std::string::npos);
    // A post-mortem list starts directly with routine 0, while the profiling runs above give the
    // same routine number 2. The comparison with 0u demands the match at the very beginning of the
    // text.
    EXPECT_EQ(dir_.Read("proj/proflst.asc").rfind("0,Unit1-Work;", 0), 0u);
    // What Free Pascal compiled from the interface units beside their sources goes with them.
    const char* compiled[] = {"Chronint.ppu", "Chronint.o", "chronint.ppu", "SpurInterface.ppu", "SpurInterface.o"};
    // Written after the run, as a compiler would do it. The unit name appears in two spellings
    // because on a case-sensitive file system these are two files, and both must go.
    for (const char* f : compiled)
        dir_.Write("proj/" + std::string(f), "compiled");
    Go(RunMode::Cleaning);
    for (const char* f : compiled)
        EXPECT_FALSE(platform::FileExists(dir_.File("proj/" + std::string(f)))) << f;
    EXPECT_FALSE(platform::FileExists(dir_.File("proj/SpurInterface.pas")));
    EXPECT_EQ(dir_.Read("proj/Project1.dpr"), Lines({"program Project1;", "uses Unit1;", "begin", "end."}));
}

// The window may read another project while a run works on its own thread: the run writes the
// profile.ini of the project it was started for and leaves the settings layer's choice alone.
TEST_F(RunTest, WritesItsOwnProjectsProfileIni)
{
    // Two projects start with identical profile.ini files, and the process-wide path points to the
    // wrong one on purpose. Writing through that path would change the other file and leave this
    // project's without the new values.
    dir_.Write("proj/Project1.dpr", Lines({"program Project1;", "uses Unit1;", "begin", "end."}));
    dir_.Write("proj/profile.ini", "[PROFILER]\r\nTEST=TEST\r\n");
    dir_.Write("other/profile.ini", "[PROFILER]\r\nTEST=TEST\r\n");
    common::SetProfileIniPath(dir_.File("other/profile.ini"));
    settings_.minimax = true;
    const RunReport r = Go(RunMode::Profiling);
    ASSERT_FALSE(r.endedEarly) << testing::PrintToString(r.log);
    // Compared as a whole, so an added key would show as well as a changed one.
    EXPECT_EQ(dir_.Read("other/profile.ini"), "[PROFILER]\r\nTEST=TEST\r\n");
    const common::ProfileIniFile ini{dir_.File("proj/profile.ini")};
    EXPECT_EQ(ini.Read("MINIMAX", ""), "1");
    // The stamp is written as a decimal number: 0x4A3C becomes "19004".
    EXPECT_EQ(ini.Read("PROFDATE", ""), std::to_string(0x4A3C));
    EXPECT_EQ(common::ProfileIniPath(), dir_.File("other/profile.ini"));
    // The path applies to the whole process and would otherwise still point into this test's
    // directory when later tests run.
    common::SetProfileIniPath("");
}

// One run at a time on a project: while another holds the project (by any spelling of its
// directory), a run is refused before it looks at or changes anything.
TEST_F(RunTest, ARunIsRefusedWhileAnotherHoldsTheProject)
{
    const std::string program = Lines({"program Project1;", "uses Unit1;", "begin", "end."});
    dir_.Write("proj/Project1.dpr", program);
    dir_.Write("proj/Unit1.pas_SAV", "left over"); // a second run must not even report it
    // A second spelling of the same directory. The lock is taken through it while the runs use the
    // real path, so a lock that went by the mere text of the path would not stop them.
    std::filesystem::create_directory_symlink(dir_.File("proj"), dir_.File("alias"));
    project::ProjectOptionsInput in;
    in.projectPath = dir_.File("proj/Project1.dpr");
    // The message quotes the directory as the project options spell it, so the expected text takes
    // it from there.
    const std::string projectDir = project::DefaultProjectOptions(in).projectDir;
    ProjectLock other;
    // Take returns an empty string when it got the lock and otherwise the reason as text. The
    // object other keeps the project until Release is called below.
    ASSERT_EQ(other.Take(dir_.File("alias"), RunLog{}), "");
    // The trailing slash makes one more spelling. It also shows that a second lock object is
    // refused within the same process.
    EXPECT_FALSE(ProjectLock().Take(dir_.File("proj") + "/", RunLog{}).empty());

    const std::string busy = "Another run is working on this project, try again when it has ended: " + projectDir;
    const std::string besetzt =
        "An diesem Projekt arbeitet gerade ein anderer Lauf, nach seinem Ende erneut versuchen: " + projectDir;
    // All three modes must be refused, cleaning included, and in both languages: six runs in
    // total.
    for (const RunMode mode : {RunMode::Profiling, RunMode::PostMortem, RunMode::Cleaning}) {
        for (const bool german : {false, true}) {
            german_ = german;
            // Go only appends, so without this the second run would find two notices and the
            // comparison would fail.
            notices_.clear();
            const RunReport r = Go(mode);
            EXPECT_TRUE(r.endedEarly);
            EXPECT_FALSE(r.started);
            // The log must hold this one line and nothing else, which also rules out a report of
            // the left-over backup. The notice carries the same text without the leading
            // asterisks.
            EXPECT_EQ(r.log, std::vector<std::string>{"*** " + (german ? besetzt : busy)});
            EXPECT_EQ(notices_, std::vector<std::string>{german ? besetzt : busy});
        }
    }
    german_ = false;
    EXPECT_EQ(dir_.Read("proj/Project1.dpr"), program);
    EXPECT_EQ(dir_.Read("proj/Unit1.pas"), Unit("Unit1", "Work"));
    // These files come from different steps of a run: settings, procedure list, interface unit and
    // runtime library. None of them may exist yet.
    for (const char* made : {"proj/profile.ini", "proj/proflst.asc", "proj/Chronint.pas", "proj/libchronolib.so"})
        EXPECT_FALSE(std::filesystem::exists(dir_.File(made))) << made;

    // Released, the project is free for the next run (which then meets the left-over backup).
    other.Release();
    const RunReport r = Go(RunMode::Profiling);
    EXPECT_TRUE(Has(r, "*** Backup left by an earlier run: " + dir_.File("proj/Unit1.pas_SAV")))
        << testing::PrintToString(r.log);
    // With the lock free, the backup is the only obstacle left; once it is removed the next run
    // gets through.
    std::filesystem::remove(dir_.File("proj/Unit1.pas_SAV"));
    EXPECT_FALSE(Go(RunMode::Profiling).endedEarly);

    // A lock directory that is not usable refuses every run: nothing could keep a second one out.
    dir_.Write("locks/tempograf", "not a directory");
    ::setenv("XDG_RUNTIME_DIR", dir_.File("locks").c_str(), 1);
    // A plain file stands where the lock directory would have to be. Even a cleaning run is
    // refused, and its log holds only the reason. SetUp points the variable to a usable directory
    // again for the next test.
    const RunReport refused = Go(RunMode::Cleaning);
    EXPECT_TRUE(refused.endedEarly);
    EXPECT_EQ(refused.log, std::vector<std::string>{"*** The lock directory is not usable (it must be a directory of "
                                                    "your own): " +
                                                    dir_.File("locks/tempograf")});
}

TEST_F(RunTest, EarlyEnds)
{
    // A backup left over from an interrupted run stops the run.
    dir_.Write("proj/Project1.dpr", Lines({"program Project1;", "uses Unit1;", "begin", "end."}));
    // It stops before anything is changed, and names the backup.
    const std::string unit = dir_.Read("proj/Unit1.pas");
    dir_.Write("proj/Unit1.pas_SAV", "left over");
    RunReport r = Go(RunMode::Profiling);
    EXPECT_TRUE(r.endedEarly) << testing::PrintToString(r.log);
    EXPECT_TRUE(Has(r, "*** Backup left by an earlier run: " + dir_.File("proj/Unit1.pas_SAV")))
        << testing::PrintToString(r.log);
    // The report also lists the backups by full path, so a caller need not pick them out of the
    // log text.
    EXPECT_EQ(r.leftBackups, std::vector<std::string>{dir_.File("proj/Unit1.pas_SAV")});
    EXPECT_EQ(dir_.Read("proj/Unit1.pas"), unit);
    // Neither the procedure list nor the interface unit exists, so the check for backups comes
    // before the first file is written.
    EXPECT_FALSE(platform::FileExists(dir_.File("proj/proflst.asc")));
    EXPECT_FALSE(platform::FileExists(dir_.File("proj/Chronint.pas")));

    // An empty project directory.
    fixture::TempDir empty;
    project::ProjectOptionsInput in;
    in.projectPath = empty.File("None.dpr");
    RunInput input;
    input.project = project::DefaultProjectOptions(in);
    input.programDir = dir_.File("bin");
    // The program named in the input was never written, and the directory holds no sources. The
    // empty callbacks show that a run must also manage without notice and text functions.
    r = RunInstrumentation(input, {});
    EXPECT_TRUE(r.endedEarly);
}

} // namespace

// "Initialization and Finalization" decides for profiling runs; a post-mortem run always takes the
// unit sections, since a program can die in them.
TEST_F(RunTest, UnitSectionsFollowTheOptionExceptPostMortem)
{
    // Both sections call Work, so each has a body, and the restored text can be compared with one
    // that contains code in them.
    const std::string unit = Lines({"unit Sections;", "interface", "implementation", "uses SysUtils;", "procedure Work;",
                                    "begin", "end;", "initialization", "  Work;", "finalization", "  Work;", "end."});
    dir_.Write("proj/Project1.dpr", Lines({"program Project1;", "uses Sections;", "begin", "end."}));
    // The table says that sections are taken when the option is on or the mode is PostMortem. Only
    // profiling without the option leaves them out.
    const struct {
        RunMode mode;
        bool option;
        bool taken;
    } cases[] = {
        {RunMode::Profiling, true, true},
        {RunMode::Profiling, false, false},
        {RunMode::PostMortem, false, true},
        {RunMode::PostMortem, true, true},
    };
    for (const auto& c : cases) {
        // Written anew for each case, so no case depends on what the one before it left in the
        // file.
        dir_.Write("proj/Sections.pas", unit);
        settings_.unitSections = c.option;
        const RunReport r = Go(c.mode);
        ASSERT_FALSE(r.endedEarly) << testing::PrintToString(r.log);
        const std::string list = dir_.Read("proj/proflst.asc");
        // True only when both sections are in the list.
        const bool listed = list.find("Sections-INITIALIZATION;") != std::string::npos &&
                            list.find("Sections-FINALIZATION;") != std::string::npos;
        EXPECT_EQ(listed, c.taken) << int(c.mode) << " option " << c.option << "\n" << list;
        // Cleaning must restore the unit in each case, whether or not its sections were taken.
        Go(RunMode::Cleaning);
        EXPECT_EQ(dir_.Read("proj/Sections.pas"), unit);
    }
}

// The input both the main window and the command line start a run with.
TEST_F(RunTest, RunInputCarriesLanguagePauseAndStamp)
{
    common::SetCfgPath(dir_.File("profiler.cfi"));
    project::ProjectOptionsInput in;
    in.projectPath = dir_.File("proj/Project1.dpr");
    const project::ProjectOptions project = project::DefaultProjectOptions(in);
    settings_.minimax = true;
    // A value that must not survive: MakeRunInput replaces it with the language in force, while
    // the other setting, minimax, is carried over unchanged.
    settings_.language = "stale";
    const struct {
        const char* pause; // profiler.cfi's PAUSE, nullptr: none
        int waitMs;        // each of the two waits per file
    } cases[] = {{nullptr, 0}, {"0", 0}, {"1", 1}, {"2", 2}, {"3", 1}, {"10", 5}, {"501", 250}};
    // PAUSE is split over two waits, so each gets half, rounded down: 10 gives 5 and 501 gives
    // 250. A PAUSE of 1 would round down to 0 but still gives 1, so a small pause does not vanish.
    // Zero or a missing entry means no wait.
    for (const auto& c : cases) {
        // Without a PAUSE the file is written empty, which also removes the value of an earlier
        // case.
        dir_.Write("profiler.cfi", c.pause ? std::string("[PROFILER]\r\nPAUSE=") + c.pause + "\r\n" : std::string());
        const RunInput input = MakeRunInput(RunMode::PostMortem, project, settings_, dir_.File("bin"));
        EXPECT_EQ(input.pauseMs, c.waitMs) << (c.pause ? c.pause : "none");
        EXPECT_EQ(input.mode, RunMode::PostMortem);
        EXPECT_EQ(input.project.projectFilePath, project.projectFilePath);
        EXPECT_TRUE(input.settings.minimax);
        EXPECT_EQ(input.settings.language, common::GetLanguage());
        EXPECT_EQ(input.programDir, dir_.File("bin"));
        // The stamp is the one ProgramRunStamp gives for this process, so two inputs made by the
        // same program agree.
        EXPECT_EQ(input.stamp.value, ProgramRunStamp().value);
    }
    // Changing the language after settings_ was filled shows that it is read at the time of the
    // call and not taken from the settings.
    common::SetLanguage("DEUTSCH");
    EXPECT_EQ(MakeRunInput(RunMode::Profiling, project, settings_, "").settings.language, "DEUTSCH");
    common::SetLanguage("ENGLISH");
    // Language and cfg path both apply to the whole process, so they are put back for the tests
    // that follow.
    common::SetCfgPath("");
}
