// The whole cycle on Free Pascal projects of our own: `profiler profile` instruments, fpc builds
// with -dPROFILE, the program runs unchanged and its result files count every routine; built
// without PROFILE it behaves as before; instrumenting twice gives the same text; `profiler
// clean` gives the sources back. A post-mortem run over a program that dies writes its report.
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

using tempograf_test::BinDir;
using tempograf_test::ReadFile;

// TEMPOGRAF_SOURCE_DIR must be defined by the build as a string literal; it is pasted in front of
// the fixture path.
std::string FixtureDir() { return std::string(TEMPOGRAF_SOURCE_DIR) + "/tests/instrumenter/fixtures"; }

// Outcome of one shell command. exitCode stays -1 unless the shell ended by itself; out holds
// standard output and standard error mixed, in the order they were written.
struct Shell {
    int exitCode = -1;
    std::string out;
};

// The redirection is appended to the text of cmd, so in "cd dir && program" it covers the last
// command alone. Paths stand between single quotes and therefore must not contain one. outFile is
// overwritten by each call, so callers keep the returned text instead of reading the file later.
Shell RunShell(const std::string& cmd, const fs::path& outFile)
{
    const int status = std::system((cmd + " > '" + outFile.string() + "' 2>&1").c_str());
    Shell r;
    // A shell killed by a signal has no exit status and gives -1. A program that dies inside the
    // shell usually comes back as 128 plus the signal number, such as 139 for signal 11; either
    // way the code is not 0.
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = ReadFile(outFile);
    return r;
}

// Result lines of a .txt file by unit;class;method: the calls field.
std::map<std::string, std::string> CallsByRoutine(const std::string& txt)
{
    // Values stay text, so an expectation is written "12" and a malformed count shows up as it
    // stands.
    std::map<std::string, std::string> calls;
    std::istringstream in(txt);
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> f;
        std::string field;
        std::istringstream fields(line);
        while (std::getline(fields, field, ';'))
            f.push_back(field);
        // At least six fields are needed, which drops shorter lines. "x;shop;---;Report;y;12" is
        // stored as "shop;---;Report" with the value "12"; if the same routine came twice, the
        // later line would win.
        if (f.size() > 5)
            calls[f[1] + ";" + f[2] + ";" + f[3]] = f[5];
    }
    return calls;
}

// Masks the part of the inserted calls that differs from run to run: "2 or $4A3C0000)" becomes "2
// or $STAMP)". The routine number before it stays, so a changed numbering still fails a
// comparison. "$S" is no replacement code of std::regex_replace and is copied as written.
std::string WithoutStamps(const std::string& text)
{
    return std::regex_replace(text, std::regex(" or \\$[0-9A-F]{8}\\)"), " or $STAMP)");
}

// For comparing sources whose lines were split: "begin x := 1;" and "begin", line break, "      x
// := 1;" both become "beginx:=1;". Blanks inside string literals and comments are dropped too, so
// changes there go unnoticed.
std::string WithoutWhitespace(const std::string& text)
{
    std::string out;
    for (char c : text) {
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n')
            out += c;
    }
    return out;
}

// Gives each test a directory of its own under /tmp that holds the project copies, the builds and
// the captured outputs.
class CycleTest : public testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the final name over the six X, so this has to be a writable array and not
        // a pointer to a literal.
        char tmpl[] = "/tmp/tempograf-cycle-XXXXXX";
        // The environment variables set below point into this directory and are inherited by every
        // process the test starts, which keeps parallel tests apart.
        root_ = ::mkdtemp(tmpl);
        ::setenv("XDG_RUNTIME_DIR", root_.c_str(), 1);
        ::setenv("TEMPOGRAF_REGISTRY", (root_ / "registry.reg").c_str(), 1);
    }
    void TearDown() override
    {
        // After a failure the directory stays, with the logs and instrumented sources needed to
        // find the cause.
        if (!HasFailure()) {
            // With an error_code remove_all reports a problem instead of throwing, so a failed
            // removal does not fail the test.
            std::error_code ec;
            fs::remove_all(root_, ec);
        }
    }

    // Tests work on copies because the profiler rewrites sources in place. The contents of the
    // fixture land directly in root_/as. A name can be used once per test: copying over files that
    // exist throws.
    fs::path Copy(const std::string& fixture, const std::string& as)
    {
        const fs::path to = root_ / as;
        fs::create_directories(to);
        fs::copy(fs::path(FixtureDir()) / fixture, to, fs::copy_options::recursive);
        return to;
    }

    // args is pasted in as it is, so callers quote their paths themselves. The exit code is left
    // to the caller, since some tests expect a refusal.
    Shell Profiler(const std::string& args)
    {
        return RunShell("'" + BinDir() + "/profiler' " + args, root_ / "profiler.out");
    }

    // Builds program in dir; the executable lands in exeDir.
    void Build(const fs::path& dir, const std::string& program, bool profile, const fs::path& exeDir)
    {
        // Units built with and without PROFILE go to separate directories, otherwise fpc could
        // reuse a compiled unit of the other kind.
        const fs::path units = exeDir / ("units" + std::string(profile ? "-p" : ""));
        fs::create_directories(units);
        // program stands unquoted after the options, so it can carry further ones, as in
        // "awkward.lpr -FuA -FiA"; relative paths in it count from dir.
        const Shell b = RunShell("cd '" + dir.string() + "' && fpc -Mdelphi " + (profile ? "-dPROFILE " : "") + "-FU'" +
                                     units.string() + "' -FE'" + exeDir.string() + "' " + program,
                                 root_ / "build.log");
        // A fatal assertion leaves only this helper. Callers wrap the call in
        // ASSERT_NO_FATAL_FAILURE so that the test does not go on to run a program that was not
        // built.
        ASSERT_EQ(b.exitCode, 0) << b.out;
    }

    // The program runs with its own directory as the working directory, wherever the tests were
    // started.
    Shell Execute(const fs::path& exe)
    {
        return RunShell("cd '" + exe.parent_path().string() + "' && '" + exe.string() + "'", root_ / "run.out");
    }

    // Snapshot of the Pascal sources, from relative path to exact bytes. Extensions are compared
    // case-sensitively. Support sources put there by the profiler, such as Chronint.pas, are
    // included, so comparing snapshots also reveals files left behind.
    static std::map<std::string, std::string> Sources(const fs::path& dir)
    {
        std::map<std::string, std::string> files;
        for (const auto& e : fs::recursive_directory_iterator(dir)) {
            const std::string ext = e.path().extension().string();
            if (e.is_regular_file() && (ext == ".pas" || ext == ".lpr" || ext == ".inc"))
                files[fs::relative(e.path(), dir).string()] = ReadFile(e.path());
        }
        return files;
    }

    fs::path root_;
};

TEST_F(CycleTest, ProfileBuildRunCleanAndInstrumentTwice)
{
    // One copy is never instrumented and supplies the reference output; the other goes through the
    // whole cycle.
    const fs::path original = Copy("shop", "original");
    const fs::path work = Copy("shop", "work");
    const auto before = Sources(work);

    ASSERT_NO_FATAL_FAILURE(Build(original, "shop.lpr", false, root_ / "plain"));
    const Shell expected = Execute(root_ / "plain" / "shop");
    ASSERT_EQ(expected.exitCode, 0) << expected.out;

    Shell p = Profiler("profile '" + (work / "shop.lpr").string() + "'");
    ASSERT_EQ(p.exitCode, 0) << p.out;
    // The 20 matches what is checked further down: 18 routines with a count in shop.txt and two
    // looked up in shop.nev.
    EXPECT_NE(p.out.find(" 20  methods instrumented !"), std::string::npos) << p.out;
    EXPECT_NE(p.out.find("   --- --- inventory.inc"), std::string::npos) << p.out;
    for (const char* f :
         {"libchronolib.so", "libeichlib.so", "libsteuerlib.so", "Chronint.pas", "proflst.asc", "profile.ini"})
        EXPECT_TRUE(fs::exists(work / f)) << f;
    const std::string list = ReadFile(work / "proflst.asc");
    // rfind with start position 0 can match only at the beginning, so this tests the first entry
    // of the list.
    EXPECT_EQ(list.rfind("1,Chronint-Application.Process/HandleMessages;", 0), 0u) << list;
    EXPECT_NE(list.find(",Shapes-TSquare.Area(Squared);"), std::string::npos) << list;
    EXPECT_NE(list.find(",Shapes-Scale#2;"), std::string::npos) << list;
    EXPECT_EQ(list.find("Untouched"), std::string::npos) << list;
    EXPECT_EQ(list.find("Hidden"), std::string::npos) << list;
    EXPECT_NE(ReadFile(work / "profile.ini").find("PROFDATE="), std::string::npos);
    // Taken before any build, as the reference for the second instrumentation.
    const auto instrumented = Sources(work);

    // Built with PROFILE: the same output, every routine counted exactly.
    ASSERT_NO_FATAL_FAILURE(Build(work, "shop.lpr", true, work));
    const Shell measured = Execute(work / "shop");
    ASSERT_EQ(measured.exitCode, 0) << measured.out;
    EXPECT_EQ(measured.out, expected.out);
    const std::map<std::string, std::string> calls = CallsByRoutine(ReadFile(work / "shop.txt"));
    const std::map<std::string, std::string> want = {
        {"shop;---;Report", "12"},           {"shop;---;SafeDivide", "2"},
        {"Inventory;---;AddUp", "3"},        {"inventory.inc;---;Twice", "6"},
        {"Legacy;---;Triple", "1"},          {"Shapes;TShape;Create", "1"},
        {"Shapes;TShape;Destroy", "1"},      {"Shapes;TShape;Kind", "1"},
        {"Shapes;TSquare;Area", "1"},        {"Shapes;TSquare;Area(Squared)", "1"},
        {"Shapes;---;Scale", "1"},           {"Shapes;---;Scale#2", "1"},
        {"Shapes;---;FirstNegative", "2"},   {"Shapes;---;Summarize", "1"},
        {"Shapes;---;Summarize(Loop)", "1"}, {"Shapes;---;CheckPositive", "2"},
        {"Shapes;---;INITIALIZATION", "1"},  {"Shapes;---;FINALIZATION", "1"},
    };
    // Whole maps are compared, so a routine too many or too few fails just like a wrong count.
    EXPECT_EQ(calls, want);
    const std::string never = ReadFile(work / "shop.nev");
    EXPECT_NE(never.find("Shapes;THelper;Unused"), std::string::npos) << never;
    EXPECT_NE(never.find("Shapes;TShape;Area"), std::string::npos) << never;

    // Built without PROFILE: as before, and nothing measured.
    ASSERT_NO_FATAL_FAILURE(Build(work, "shop.lpr", false, root_ / "unprofiled"));
    // This build has its own directory: the measured run left a shop.txt in work, which would
    // spoil the check that none is written here.
    const Shell unprofiled = Execute(root_ / "unprofiled" / "shop");
    EXPECT_EQ(unprofiled.exitCode, 0);
    EXPECT_EQ(unprofiled.out, expected.out);
    EXPECT_FALSE(fs::exists(root_ / "unprofiled" / "shop.txt"));

    // Instrumenting the instrumented sources again gives the same text but for the run stamps.
    p = Profiler("profile '" + (work / "shop.lpr").string() + "'");
    ASSERT_EQ(p.exitCode, 0) << p.out;
    const auto twice = Sources(work);
    // With equal sizes, finding each old name through at() below proves the same set of files;
    // at() throws for an unknown name.
    ASSERT_EQ(twice.size(), instrumented.size());
    for (const auto& [name, text] : instrumented)
        EXPECT_EQ(WithoutStamps(twice.at(name)), WithoutStamps(text)) << name;

    // Cleaning gives every source back; only split lines stay split.
    p = Profiler("clean '" + (work / "shop.lpr").string() + "'");
    ASSERT_EQ(p.exitCode, 0) << p.out;
    const auto after = Sources(work);
    // Equal counts also mean that no .pas or .inc file added by profiling is left.
    ASSERT_EQ(after.size(), before.size());
    for (const auto& [name, text] : before) {
        // Splitting moves statements to lines of their own and cleaning does not join them again.
        // The inequality pins this down: a cleaner that rejoined the lines would need a new
        // expectation here.
        if (name == "Shapes.pas") {
            EXPECT_NE(after.at(name), text) << "Shapes.pas has split lines";
            EXPECT_EQ(WithoutWhitespace(after.at(name)), WithoutWhitespace(text));
        } else {
            EXPECT_EQ(after.at(name), text) << name;
        }
    }
    for (const char* f : {"libchronolib.so", "libeichlib.so", "libsteuerlib.so", "Chronint.pas", "ChronintImpl.inc"})
        EXPECT_FALSE(fs::exists(work / f)) << f;

    // A second cleaning finds no start markers and changes nothing.
    p = Profiler("clean '" + (work / "shop.lpr").string() + "'");
    ASSERT_EQ(p.exitCode, 0) << p.out;
    // This is the prefix of the per-file report lines, as in "   --- --- inventory.inc" above.
    EXPECT_EQ(p.out.find("   --- "), std::string::npos) << p.out;
    EXPECT_EQ(Sources(work), after);
}

// Units of awkward shapes through the command line and fpc, with the search path "A" and the
// output directory "b" of the project's option file, the profiler started from "/".
TEST_F(CycleTest, AwkwardUnitsCompileMeasuredAndCleanBack)
{
    const fs::path work = Copy("awkward", "awkward");
    fs::create_directories(work / "b");
    const auto before = Sources(work);
    // Holds the quoted path together with its options, so every command below works with the same
    // settings.
    const std::string project = "'" + (work / "awkward.lpr").string() + "' --ide 1 --define MENDED";
    // Starting in "/" makes a relative path of the option file fail if it is resolved against the
    // working directory instead of the project's.
    const auto inRoot = [this](const std::string& args) {
        return RunShell("cd / && '" + BinDir() + "/profiler' " + args, root_ / "profiler.out");
    };

    Shell p = inRoot("profile " + project + " --unit-sections");
    ASSERT_EQ(p.exitCode, 0) << p.out;
    EXPECT_EQ(p.out.find("If your application contains threads"), std::string::npos) << p.out;
    EXPECT_EQ(p.out.find("Directory does not exist"), std::string::npos) << p.out;
    const std::string list = ReadFile(work / "b" / "proflst.asc");
    const std::string columns = (work / "A" / "Columns.pas").string();
    // Label2's header stands in Columns.pas, its body in label2.inc; Greeting's the other way.
    EXPECT_NE(list.find(",Columns-Label2;" + columns + ";"), std::string::npos) << list;
    EXPECT_NE(list.find(",greeting.inc-Greeting;" + (work / "A" / "greeting.inc").string() + ";"), std::string::npos)
        << list;
    std::set<std::string> numbers;
    std::istringstream lines(list);
    // The text before the first comma is the routine's number. insert() returns false in second
    // for one already seen, so shared numbers are caught across all units.
    for (std::string line; std::getline(lines, line);)
        EXPECT_TRUE(numbers.insert(line.substr(0, line.find(','))).second) << "twice: " << line;
    // The END split off behind two letters of two bytes keeps its column.
    EXPECT_NE(ReadFile(columns).find("\n                     end;"), std::string::npos) << ReadFile(columns);

    ASSERT_NO_FATAL_FAILURE(Build(work, "awkward.lpr -FuA -FiA", true, work / "b"));
    const Shell run = Execute(work / "b" / "awkward");
    ASSERT_EQ(run.exitCode, 0) << run.out;
    // The escapes are the UTF-8 bytes of two letters. The literal is broken before the "e" because
    // a hex escape takes every hex digit that follows, and "\x9Fe" would be one oversized
    // character.
    EXPECT_EQ(run.out, "twice=42\nbox=7\ncolumns=two gr\xC3\xBC\xC3\x9F"
                       "e\n");
    const std::map<std::string, std::string> calls = CallsByRoutine(ReadFile(work / "b" / "awkward.txt"));
    for (const char* routine :
         {"NoUses;---;Twice", "FinBlock;---;FINALIZATION", "Boxes;TBox<T>;Get", "Columns;---;Label2"})
        EXPECT_EQ(calls.count(routine), 1u) << routine << "\n" << ReadFile(work / "b" / "awkward.txt");
    EXPECT_EQ(calls.count("NoUses;---;Hidden"), 0u);

    p = inRoot("clean " + project);
    ASSERT_EQ(p.exitCode, 0) << p.out;
    EXPECT_EQ(p.out.find("Can not find"), std::string::npos) << p.out;
    // Not const, because operator[] is used below: a source that vanished yields empty text and
    // fails the comparison.
    auto after = Sources(work);
    for (const auto& [name, text] : before)
        EXPECT_EQ(WithoutWhitespace(after[name]), WithoutWhitespace(text)) << name;

    // Post-mortem: the interface unit compiled beside its source goes with the cleaning.
    p = inRoot("postmortem " + project);
    ASSERT_EQ(p.exitCode, 0) << p.out;
    EXPECT_NE(ReadFile(work / "b" / "profile.ini").find("\r\nEXCLUDE="), std::string::npos);
    // Build() is not used here, since it sends units to another directory. Without -FU and -FE fpc
    // puts Chronint.ppu and Chronint.o beside the source, the case cleaning has to handle.
    const Shell b =
        RunShell("cd '" + work.string() + "' && fpc -Mdelphi -dPROFILE -FuA -FiA awkward.lpr", root_ / "build.log");
    ASSERT_EQ(b.exitCode, 0) << b.out;
    // Proves the compiled unit was there, so that its absence after cleaning means something.
    EXPECT_TRUE(fs::exists(work / "Chronint.ppu"));
    p = inRoot("clean " + project);
    ASSERT_EQ(p.exitCode, 0) << p.out;
    for (const char* f : {"Chronint.pas", "Chronint.ppu", "Chronint.o"})
        EXPECT_FALSE(fs::exists(work / f)) << f;
    after = Sources(work);
    for (const auto& [name, text] : before)
        EXPECT_EQ(WithoutWhitespace(after[name]), WithoutWhitespace(text)) << name;
}

TEST_F(CycleTest, PostMortemRunOverAProgramThatDiesWritesItsReport)
{
    const fs::path work = Copy("crash", "crash");
    const auto before = Sources(work);
    Shell p = Profiler("postmortem '" + (work / "crash.lpr").string() + "' --trace");
    ASSERT_EQ(p.exitCode, 0) << p.out;
    EXPECT_NE(p.out.find(" 3  methods instrumented !"), std::string::npos) << p.out;
    const std::string list = ReadFile(work / "proflst.asc");
    // Lines of the instrumented file: the start markers and the mode switch line come first.
    EXPECT_EQ(list, "0,CrashUnit-Level3;" + (work / "CrashUnit.pas").string() + ";16\r\n" + "1,CrashUnit-Level2;" +
                        (work / "CrashUnit.pas").string() + ";23\r\n" + "2,CrashUnit-Level1;" +
                        (work / "CrashUnit.pas").string() + ";30\r\n");
    EXPECT_NE(ReadFile(work / "profile.ini").find("PMR=1"), std::string::npos);

    ASSERT_NO_FATAL_FAILURE(Build(work, "crash.lpr", true, work));
    const Shell r = Execute(work / "crash");
    // Any failure code will do, because how a dying program ends is not fixed to one number.
    EXPECT_NE(r.exitCode, 0);
    EXPECT_NE(r.out.find("CrashUnit-Level1 - Start"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("not reached"), std::string::npos) << r.out;
    const std::string report = ReadFile(work / "crash.pmr");
    EXPECT_NE(report.find("Call stack"), std::string::npos) << report;
    EXPECT_NE(report.find("CrashUnit-Level1"), std::string::npos) << report;
    EXPECT_NE(report.find("broken record 42"), std::string::npos) << report;

    p = Profiler("clean '" + (work / "crash.lpr").string() + "'");
    ASSERT_EQ(p.exitCode, 0) << p.out;
    // Unlike in the shop project, the sources must come back byte for byte.
    EXPECT_EQ(Sources(work), before);
    EXPECT_FALSE(fs::exists(work / "SpurInterface.pas"));
}

TEST_F(CycleTest, UsageErrorsAndAMissingProject)
{
    // Exit code 2 stands for a wrong command line, 1 for a project that can not be worked on.
    // x.lpr is never created, so the 2 also shows that the options are judged before the project
    // is opened.
    EXPECT_EQ(Profiler("profile").exitCode, 2);
    EXPECT_EQ(Profiler("profile --no-such-option x.lpr").exitCode, 2);
    EXPECT_EQ(Profiler("clean --trace x.lpr").exitCode, 2) << "trace is a post-mortem option";
    EXPECT_EQ(Profiler("profile --activation sometimes x.lpr").exitCode, 2);
    EXPECT_EQ(Profiler("profile '" + (root_ / "missing.lpr").string() + "'").exitCode, 1);
    // An output directory that does not exist yet stops profiling before anything changes.
    const fs::path noExe = root_ / "noexe";
    fs::create_directories(noExe);
    const std::string program = "program P;\r\nuses SysUtils;\r\nbegin\r\nend.\r\n";
    // The unnamed stream closes at the end of the statement, so the file is complete on disk
    // before the profiler starts.
    std::ofstream(noExe / "P.dpr", std::ios::binary) << program;
    std::ofstream(noExe / "P.dof", std::ios::binary)
        << "[Compiler]\r\nA=8\r\n[Directories]\r\nOutputDir=" << (noExe / "out").string() << "\r\n";
    // OutputDir in P.dof names the directory "out", which is deliberately not created.
    const Shell refused = Profiler("profile '" + (noExe / "P.dpr").string() + "' --ide 1");
    EXPECT_EQ(refused.exitCode, 1) << refused.out;
    EXPECT_NE(refused.out.find("Exe output directory does not exist !!!"), std::string::npos) << refused.out;
    EXPECT_EQ(ReadFile(noExe / "P.dpr"), program);

    const Shell help = Profiler("profile --help");
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("--local-routines"), std::string::npos) << help.out;
    EXPECT_NE(help.out.find("--activation"), std::string::npos) << help.out;
}

} // namespace
