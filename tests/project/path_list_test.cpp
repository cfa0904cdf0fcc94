/*
 * Checks the handling of semicolon-separated path lists: cleaning and splitting them, resolving
 * entries against a project directory, dropping entries that belong to the IDE, and expanding
 * macros. The separator is passed in as an argument, so Windows and POSIX paths are both tested on
 * whichever system runs the tests. Most functions return a new string, while ResolveRelative edits
 * its argument and reports success. Macro values and drive mappings come in through callbacks,
 * which lets the tests supply their own; one test uses the process environment instead and removes
 * its variable at the end.
 */
#include "project/path_list.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace project;

namespace {
const std::string kWinDir = "C:\\Work\\App";
const std::string kPosixDir = "/home/ann/work/app";
} // namespace

TEST(PathList, Normalize)
{
    struct Case {
        char sep;
        std::string in, out;
    } cases[] = {
        {'\\', " ;;C:\\A\\;;C:\\B\\ ;", "C:\\A;C:\\B"},
        {'\\', "C:\\A;;;;C:\\B", "C:\\A;C:\\B"},
        {'\\', ";;;", ""},
        {'\\', "", ""},
        {'\\', "C:\\A\\\\;D:\\", "C:\\A;D:"},
        {'/', " ;;/a/;;/b/ ;", "/a;/b"},
        {'/', "/a/b//;;./c/;", "/a/b;./c"},
        {'/', "\t/x;", "/x"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NormalizePathList(c.in, c.sep), c.out) << "'" << c.in << "'";
}

TEST(PathList, Entries)
{
    using Entries = std::vector<std::string>;
    // The semicolon alone separates entries; blanks are cut at the edges but kept inside, as in
    // "/my dir".
    struct Case {
        std::string in;
        Entries out;
    } cases[] = {
        {"", {}},
        {";;", {}},
        {"/a;/b", {"/a", "/b"}},
        {";/a;;/b;", {"/a", "/b"}},
        {" /a ;\t/b\t; ;", {"/a", "/b"}},
        {"/my dir;C:\\Program Files\\X", {"/my dir", "C:\\Program Files\\X"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PathListEntries(c.in), c.out) << "'" << c.in << "'";
}

TEST(PathList, ResolveRelativeAndMakeAbsolute)
{
    // The expected text is the result of both calls in sequence. From /home/ann/work/app,
    // ../../../common climbs over app, work and ann to /home/common. A path starting with one
    // backslash takes just the drive from the directory, so \Shared becomes C:\Shared. Drive
    // paths, network shares and paths that begin with a macro come through unchanged.
    struct Case {
        char sep;
        std::string dir, in, out;
    } cases[] = {
        {'\\', kWinDir, "..\\Common", "C:\\Work\\Common"},
        {'\\', kWinDir + "\\", "..\\Common", "C:\\Work\\Common"},
        {'\\', kWinDir, "Units", "C:\\Work\\App\\Units"},
        {'\\', kWinDir, "\\Shared", "C:\\Shared"},
        {'\\', kWinDir, ".\\Sub", "C:\\Work\\App\\Sub"},
        {'\\', kWinDir, ".", "C:\\Work\\App"},
        {'\\', kWinDir, "..", "C:\\Work"},
        {'\\', kWinDir, "..\\..\\Lib", "C:\\Lib"},
        {'\\', kWinDir, "Units\\..\\Other", "C:\\Work\\App\\Other"},
        {'\\', kWinDir, "Units\\.\\Deep", "C:\\Work\\App\\Units\\Deep"},
        {'\\', kWinDir, "D:\\Abs", "D:\\Abs"},
        {'\\', kWinDir, "\\\\server\\share", "\\\\server\\share"},
        {'\\', kWinDir, "$(BDS)\\lib", "$(BDS)\\lib"},
        {'\\', kWinDir, "X", "C:\\Work\\App\\X"}, // one character is a name like any other
        {'\\', kWinDir, "\\", "C:\\"},
        {'/', kPosixDir, "b", "/home/ann/work/app/b"},
        {'/', kPosixDir, "/", "/"},
        {'/', kPosixDir, "../common", "/home/ann/work/common"},
        {'/', kPosixDir, "units", "/home/ann/work/app/units"},
        {'/', kPosixDir, "/usr/lib/fpc", "/usr/lib/fpc"},
        {'/', kPosixDir, "./sub", "/home/ann/work/app/sub"},
        {'/', kPosixDir, "..", "/home/ann/work"},
        {'/', kPosixDir, "../../../common", "/home/common"},
        {'/', kPosixDir, "a/b/../../common", "/home/ann/work/app/common"},
        {'/', "/app", "..", "/"},
        {'/', "/app", "../x", "/x"},
    };
    for (const Case& c : cases) {
        // A copy, because ResolveRelative changes its first argument in place and MakeAbsolute
        // then continues with that result.
        std::string p = c.in;
        // True means that resolving did not fail, not that something changed: D:\Abs gives true as
        // well.
        EXPECT_TRUE(ResolveRelative(p, c.dir, c.sep)) << c.in;
        EXPECT_EQ(MakeAbsolute(p, c.dir, c.sep), c.out) << c.in;
    }
}

TEST(PathList, ClimbingAboveTheRootFailsAndKeepsThePath)
{
    const char* cases[] = {"../../x", "a/../../x"};
    for (const char* in : cases) {
        std::string p = in;
        EXPECT_FALSE(ResolveRelative(p, "/app", '/')) << in;
        // On failure the caller's string must be untouched. With /app as the directory, the first
        // .. of ../../x reaches the root and the second has nowhere to go.
        EXPECT_EQ(p, in);
    }
    std::string p = "..\\..\\x";
    EXPECT_FALSE(ResolveRelative(p, "C:\\App", '\\'));
    EXPECT_EQ(p, "..\\..\\x");
    // One failing entry leaves the whole list as it was.
    EXPECT_EQ(ResolvePathList("units;../../x", "/app", '/'), "units;../../x");
}

TEST(PathList, ResolveListWhereverTheEntryStands)
{
    EXPECT_EQ(ResolvePathList("..\\Common;Units; \\Shared", kWinDir, '\\'),
              "C:\\Work\\Common;C:\\Work\\App\\Units;C:\\Shared");
    // The same three entries in another order, with blanks before one of them, must give the same
    // paths; the order of the list is kept.
    EXPECT_EQ(ResolvePathList("\\Shared;  ..\\Common;Units", kWinDir, '\\'),
              "C:\\Shared;C:\\Work\\Common;C:\\Work\\App\\Units");
    EXPECT_EQ(ResolvePathList("Units", kWinDir, '\\'), "C:\\Work\\App\\Units");
    EXPECT_EQ(ResolvePathList("../common;units;/opt/lib", kPosixDir),
              "/home/ann/work/common;/home/ann/work/app/units;/opt/lib");
}

TEST(PathList, RemoveEntries)
{
    struct Case {
        std::string list, item, out;
    } cases[] = {
        {"$(BDS)\\lib;C:\\Comp\\Src;$(BDSCOMMONDIR)\\Dcp", "$(BDS)\\", "C:\\Comp\\Src;$(BDSCOMMONDIR)\\Dcp"},
        {"C:\\Comp\\Src;$(BDSCOMMONDIR)\\Dcp", "$(BDSCOMMONDIR)\\", "C:\\Comp\\Src;"},
        {"$(bds)\\LIB;x;$(BDS)\\source", "$(BDS)\\", "x;"},
        {"$(BDS)\\lib", "$(BDS)\\", ""},
        {"a;b", "", "a;b"},
        {"/opt/ide/lib;/home/u/src", "/opt/IDE/", "/home/u/src"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RemovePathEntries(c.list, c.item), c.out) << c.list << " - " << c.item;
    // The library path example end to end: the IDE's own entries go, the user's stay.
    std::string lib = "$(BDS)\\lib;C:\\Comp\\Src;$(BDSCOMMONDIR)\\Dcp";
    for (const char* item : {"$(BDS)\\", "$(BDSCOMMONDIR)\\", "$(BDSLIB)\\", "$(BDSINCLUDE)\\"})
        lib = RemovePathEntries(lib, item);
    // Normalizing is needed at the end because removing the last entry left "C:\Comp\Src;" behind.
    EXPECT_EQ(NormalizePathList(lib, '\\'), "C:\\Comp\\Src");
}

TEST(PathList, ExpandMacros)
{
    std::vector<std::string> undefined;
    MacroSources src;
    // An empty return means that the variable is not defined. The blanks after the HOME value must
    // be trimmed, or they would end up in the middle of /home/ann/lib. NEST returns another macro,
    // which shows that values are expanded in turn.
    src.environment = [](const std::string& n) -> std::string {
        if (n == "HOME")
            return "/home/ann  ";
        if (n == "LOOP")
            return "$(LOOP)x";
        if (n == "NEST")
            return "$(HOME)/nest";
        return "";
    };
    src.ideVariable = [](const std::string& n) -> std::string {
        return n == "BDSCOMMONDIR" ? "C:\\Users\\Public\\Documents\\RAD Studio\\18.0" : "";
    };
    // The callback holds a reference to the vector, so the vector has to outlive src.
    src.undefined = [&](const std::string& n) { undefined.push_back(n); };
    struct Case {
        std::string in, out;
        size_t undefinedCount;
    } cases[] = {
        {"$(HOME)/lib", "/home/ann/lib", 0},
        {"$(BDSCOMMONDIR)\\Dcp", "C:\\Users\\Public\\Documents\\RAD Studio\\18.0\\Dcp", 0},
        {"$(MYLIB)\\src", "!(MYLIB)\\src", 1},
        {"$(NEST);$(HOME)", "/home/ann/nest;/home/ann", 0},
        {"no macro", "no macro", 0},
        {"$(UNCLOSED", "$(UNCLOSED", 0},
    };
    for (const Case& c : cases) {
        // The vector is shared by all rows, so it is emptied before each to make the count belong
        // to one row.
        undefined.clear();
        EXPECT_EQ(ExpandEnvMacros(c.in, src), c.out) << c.in;
        EXPECT_EQ(undefined.size(), c.undefinedCount) << c.in;
    }
    // A variable that names itself stops after a bounded number of passes.
    const std::string loop = ExpandEnvMacros("$(LOOP)", src);
    EXPECT_EQ(loop.rfind("$(LOOP)", 0), 0u);
    // Each pass turns $(LOOP) into $(LOOP)x and so adds one character: 7 for the macro itself plus
    // 64 for 64 passes.
    EXPECT_EQ(loop.size(), 7u + 64u);
}

TEST(PathList, ExpandMacrosFromProcessEnvironment)
{
    setenv("TG_PATHLIST_TEST", "/opt/tg", 1);
    std::vector<std::string> undefined;
    MacroSources src;
    // Just this callback is set. With no environment callback, the values are taken from the
    // process environment.
    src.undefined = [&](const std::string& n) { undefined.push_back(n); };
    EXPECT_EQ(ExpandEnvMacros("$(TG_PATHLIST_TEST)/lib;$(TG_PATHLIST_NONE)", src), "/opt/tg/lib;!(TG_PATHLIST_NONE)");
    EXPECT_EQ(undefined, std::vector<std::string>{"TG_PATHLIST_NONE"});
    unsetenv("TG_PATHLIST_TEST");
}

TEST(PathList, RemoveSubstitutedIdeDirectories)
{
    const auto drives = [](char d) -> std::string {
        if (d == 'S' || d == 's')
            return "\\??\\C:\\Program Files\\Embarcadero\\Studio\\18.0";
        if (d == 'C')
            return "\\Device\\HarddiskVolume1";
        return "";
    };
    const std::string root = "C:\\Program Files\\Embarcadero\\Studio\\18.0";
    // S: leads to the IDE's root, so S:\lib and s:\Source\Rtl are dropped, the drive letter in
    // either case. S:\Other stays although it is on the same drive, so the drive alone does not
    // decide. Once something is dropped, the empty entry goes too.
    EXPECT_EQ(RemoveSubstIdeDirs("S:\\lib;C:\\Comp;;S:\\Other;s:\\Source\\Rtl", root, drives), "C:\\Comp;S:\\Other");
    // Nothing dropped: the list is returned as it was, empty entries included.
    EXPECT_EQ(RemoveSubstIdeDirs("C:\\Comp;;S:\\Other", root, drives), "C:\\Comp;;S:\\Other");
    // Without drive letters (Linux) nothing is ever dropped.
    EXPECT_EQ(RemoveSubstIdeDirs("/opt/ide/lib;;/home/u", "/opt/ide"), "/opt/ide/lib;;/home/u");
}
