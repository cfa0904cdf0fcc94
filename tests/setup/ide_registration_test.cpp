// Delphi registration in the registry store: Tools-menu entries in both layouts, link-package
// registration, failures and removal.
#include "installer/ide_registration.h"

#include <gtest/gtest.h>

#include "platform/registry_store.h"
#include "support/test_support.h"

using namespace setup;
using tempograf_test::TempDir;

namespace {

// Drives the registration functions against a registry store kept in a file of a temporary
// directory, so no real registry or IDE is touched. A test seeds the keys an IDE would have, calls
// the function that adds, registers or removes, and reads the store, the copied files, the
// collected messages and the log back. Inside a test the steps build on each other: a removal
// works on what the addition before it left, so their order matters. Separate fixtures start from
// an empty registry.
const std::string kD7 = "HKEY_CURRENT_USER\\Software\\Borland\\Delphi\\7.0";
const std::string kD7Machine = "HKEY_LOCAL_MACHINE\\Software\\Borland\\Delphi\\7.0";
const std::string kD2006 = "HKEY_CURRENT_USER\\Software\\Borland\\BDS\\4.0";
const std::string kD2005 = "HKEY_CURRENT_USER\\Software\\Borland\\BDS\\3.0";
const std::string kXE2 = "HKEY_CURRENT_USER\\Software\\Embarcadero\\BDS\\9.0";

// Members are initialised in declaration order, and that order is needed: store takes its file
// name from dir, and run is built from store and log. Destruction runs backwards, so the directory
// outlives the store and the log.
struct Fixture {
    TempDir dir;
    platform::RegistryStore store{dir.File("registry.reg")};
    CreateLogWriter log;
    std::vector<std::string> lines;
    // The callback captures this, so a copied Fixture would still write its messages into the
    // lines of the one it was copied from.
    SetupRun run{store, log, [this](const std::string& s) { lines.push_back(s); }, "/opt/Tempograf", "", false, {}};
    Fixture()
    {
        run.setupDir = dir.Path() + "/setup/";
        for (const char* f : {"Navlink70.bpl", "Navlink10.dll", "Navlink90.dll", "Navlink15.bpl"})
            dir.Write(std::string("setup/") + f, "link");
        log.Create(dir.File("CREATE.LOG"));
    }
    // Creates an IDE root with a Bin directory, which is where the link file is expected after
    // registration, and returns the path without a trailing separator.
    std::string Root(const std::string& name)
    {
        dir.Write(name + "/Bin/.keep", "");
        return dir.File(name);
    }
    // Returns a marker for an absent value. The result of ReadValue is ignored, so this relies on
    // ReadValue leaving v alone when it finds nothing.
    std::string Get(const std::string& key, const std::string& name)
    {
        std::string v = "<missing>";
        store.ReadValue(key, name, v);
        return v;
    }
};

} // namespace

TEST(IdeRegistration, NumberedLayoutFindsOrAppendsItsSlotAndRemovesIt)
{
    Fixture f;
    const std::string t = kD7 + "\\Transfer";
    // Slots count from 0, so three tools fill 0 to 2 and Count, 3, is also the index of the next
    // free slot.
    for (int i = 0; i < 3; ++i)
        f.store.WriteValues(t, {{"Title" + std::to_string(i), "Tool" + std::to_string(i)},
                                {"Path" + std::to_string(i), "/x" + std::to_string(i)}});
    f.store.WriteDwordValue(t, "Count", 3);
    ASSERT_TRUE(AddToolsEntry(f.run, *FindSetupIde(7)));
    // Delphi 7 is passed the program with $EXENAME; the entries for 10 and 15 further down use
    // $PROJECT.
    EXPECT_EQ(f.Get(t, "Params3"), "$SAVEALL $EXENAME /D7");
    EXPECT_EQ(f.Get(t, "Path3"), "/opt/Tempograf/profiler");
    EXPECT_EQ(f.Get(t, "WorkingDir3"), "/opt/Tempograf/");
    EXPECT_EQ(f.Get(t, "Count"), "4");
    EXPECT_TRUE(f.store.IsDwordValue(t, "Count")); // written back in the type it was read
    ASSERT_TRUE(AddToolsEntry(f.run, *FindSetupIde(7)));
    EXPECT_EQ(f.Get(t, "Count"), "4"); // found again by its title

    // Ours is the last slot here, so nothing has to move: slot 3 goes, Count falls from 4 to 3 and
    // the other tools stay as they were.
    RemoveToolsEntry(f.run, 7);
    EXPECT_EQ(f.Get(t, "Count"), "3");
    EXPECT_EQ(f.Get(t, "Title3"), "<missing>");
    EXPECT_EQ(f.Get(t, "Title2"), "Tool2");

    // Slot 1 of 3: slot 2 moves down, Count 2 (a string Count stays a string).
    const std::string t6 = kD2006 + "\\Transfer";
    f.store.WriteValues(
        t6,
        {{"Title0", "A"}, {"Title1", "Tempograf"}, {"Params1", "p"}, {"Title2", "C"}, {"Path2", "/c"}, {"Count", "3"}});
    RemoveToolsEntry(f.run, 10);
    EXPECT_EQ(f.Get(t6, "Title1"), "C");
    EXPECT_EQ(f.Get(t6, "Path1"), "/c");
    // The tool moving down from slot 2 has no Params. The old "p" must be deleted and not merely
    // left unwritten, or tool C would inherit the parameters of the removed entry.
    EXPECT_EQ(f.Get(t6, "Params1"), "<missing>");
    EXPECT_EQ(f.Get(t6, "Title2"), "<missing>");
    EXPECT_EQ(f.Get(t6, "Count"), "2");
    EXPECT_FALSE(f.store.IsDwordValue(t6, "Count"));

    // Delphi 2006 in the numbered layout passes the project.
    f.store.WriteValue(t6, "Count", "0");
    // Title0 still holds "A", but Count is 0, so the new entry goes to slot 0: Count decides, not
    // leftover titles.
    ASSERT_TRUE(AddToolsEntry(f.run, *FindSetupIde(10)));
    EXPECT_EQ(f.Get(t6, "Params0"), "$SAVEALL $PROJECT /D10");
    EXPECT_EQ(f.Get(t6, "Count"), "1");
}

TEST(IdeRegistration, NamedLayoutKeepsOneOrderEntry)
{
    Fixture f;
    const std::string t = kXE2 + "\\Transfer";
    f.store.WriteValue(t, "Order", "A;B");
    // The second round must find the name already in Order; appending blindly would give
    // "A;B;Tempograf;Tempograf".
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(AddToolsEntry(f.run, *FindSetupIde(15)));
    EXPECT_EQ(f.Get(t, "Order"), "A;B;Tempograf");
    EXPECT_EQ(f.Get(t + "\\Tempograf", "Params"), "$SAVEALL $PROJECT /D15");
    EXPECT_EQ(f.Get(t + "\\Tempograf", "Title"), "Tempograf");
    // Puts the name in the middle, so the removal has to take one separator with it and leave
    // neither "A;;B" nor "AB".
    f.store.WriteValue(t, "Order", "A;Tempograf;B");
    RemoveToolsEntry(f.run, 15);
    EXPECT_EQ(f.Get(t, "Order"), "A;B");
    EXPECT_FALSE(f.store.KeyExists(t + "\\Tempograf"));
}

TEST(IdeRegistration, PassCopiesRegistersAndStopsAfterTheFirstFailure)
{
    Fixture f;
    // Delphi 7 complete; Delphi 2005 without a Transfer key fails; Delphi 2006 after the failure
    // gets its file but no entries.
    f.store.WriteValue(kD7Machine, "RootDir", f.Root("d7"));
    // The root directory comes from the machine key, while the Tools entry and the package list
    // belong to the user key.
    f.store.WriteValue(kD7 + "\\Transfer", "Count", "0");
    // The list has to exist beforehand for Delphi 7. Fixture g below leaves it out and gets the
    // no-navigation notice instead.
    f.store.WriteValue(kD7 + "\\Known IDE Packages", "other.bpl", "Other");
    // The extra backslash checks that a root ending in a separator still gives
    // d2005/Bin/Navlink90.dll.
    f.store.WriteValue(kD2005, "RootDir", f.Root("d2005") + "\\");
    f.store.WriteValue(kD2006, "RootDir", f.Root("d2006"));
    f.store.WriteValue(kD2006 + "\\Transfer", "Count", "0");
    // The numbers are passed in descending order, yet 7 is registered, 9 fails and 10 gets no
    // entries. The pass therefore does not follow the order of the list; if it did, 10 would be
    // registered before the failure.
    RegisterIdes(f.run, {10, 9, 7}, true);
    f.log.Close();
    EXPECT_EQ(f.Get(kD7 + "\\Transfer", "Title0"), "Tempograf");
    EXPECT_EQ(f.Get(kD7 + "\\Known IDE Packages", f.dir.File("d7/Bin/Navlink70.bpl")), "Interface for Tempograf viewer");
    EXPECT_TRUE(tempograf_test::Exists(f.dir.File("d2005/Bin/Navlink90.dll")));
    EXPECT_TRUE(tempograf_test::Exists(f.dir.File("d2006/Bin/Navlink10.dll")));
    EXPECT_EQ(f.Get(kD2006 + "\\Transfer", "Title0"), "<missing>");
    EXPECT_FALSE(f.store.KeyExists(kD2006 + "\\Known IDE Assemblies"));
    EXPECT_TRUE(f.run.errorFlag);
    // One notice for the whole pass: the skipped Delphi 2006 adds none of its own.
    EXPECT_EQ(f.run.notices, std::vector<Notice>{Notice::NoToolsEntry});
    bool message = false;
    for (const std::string& l : f.lines)
        message = message || l == "   Cannot add Tempograf into Delphi9 Tools-Menu !!!";
    EXPECT_TRUE(message);
    const std::string log = f.dir.Read("CREATE.LOG");
    // The package leaves two records, one with the full path and one with the $(DELPHI) form, each
    // as "+key;value" ended by CR LF.
    EXPECT_NE(log.find("+" + kD7 + "\\Known IDE Packages;" + f.dir.File("d7/Bin/Navlink70.bpl") + "\r\n"),
              std::string::npos);
    EXPECT_NE(log.find("+" + kD7 + "\\Known IDE Packages;$(DELPHI)/bin/Navlink70.bpl\r\n"), std::string::npos);
    EXPECT_EQ(log.find(f.dir.File("d2006/Bin/Navlink10.dll") + "\r\n"), std::string::npos); // "-10" removes it

    // Removal takes the Tools entry and the link-package file out again.
    RemoveToolsEntry(f.run, 7);
    EXPECT_FALSE(tempograf_test::Exists(f.dir.File("d7/Bin/Navlink70.bpl")));
    // Adding raised Count from 0 to 1. Removing the only tool deletes the value instead of writing
    // "0" back.
    EXPECT_EQ(f.Get(kD7 + "\\Transfer", "Count"), "<missing>");

    // Delphi 7 without "Known IDE Packages": message and the no-navigation form; Delphi 2005
    // without "Known IDE Assemblies": the key is created.
    Fixture g;
    g.store.WriteValue(kD7Machine, "RootDir", g.Root("d7"));
    g.store.WriteValue(kD2005, "RootDir", g.Root("d2005"));
    // With false no Tools entry is attempted, so the missing Transfer keys cause no notice and
    // only the navigation one remains.
    RegisterIdes(g.run, {7, 9}, false);
    EXPECT_EQ(g.run.notices, std::vector<Notice>{Notice::NoNavigation});
    bool nav = false;
    for (const std::string& l : g.lines)
        nav = nav || l == "   Cannot install Tempograf navigation interface for Delphi70 !!!";
    EXPECT_TRUE(nav);
    // A fresh fixture with Delphi 2005 alone keeps the Delphi 7 failure above from influencing the
    // result.
    Fixture h;
    h.store.WriteValue(kD2005, "RootDir", h.Root("d2005"));
    RegisterIdes(h.run, {9}, false);
    EXPECT_EQ(h.Get(kD2005 + "\\Known IDE Assemblies", h.dir.File("d2005/Bin/Navlink90.dll")),
              "Interface for Tempograf viewer");
    EXPECT_FALSE(h.run.errorFlag);
}

// A "+" record takes out only a value setup writes, whatever an edited log names.
TEST(IdeRegistration, ValueRecordsRemoveOnlySetupsOwnValues)
{
    const std::string d7Packages = kD7 + "\\Known IDE Packages";
    const std::string d2005Assemblies = kD2005 + "\\Known IDE Assemblies";
    const std::string xe2Named = kXE2 + "\\Transfer\\Tempograf";
    // setups says whether setup could have written the value. If true, the record may remove it;
    // if false, the value must survive. Keys and names match without regard to case, and for link
    // files the last path component has to be the row's own file.
    struct Case {
        std::string key, value;
        bool setups;
    } cases[] = {
        {d7Packages, "/ides/d7/Bin/Navlink70.bpl", true},
        {d7Packages, "$(DELPHI)/bin/Navlink70.bpl", true},
        {d7Packages, "$(DELPHI)\\bin\\Navlink70.bpl", true},
        {"hkey_current_user\\software\\borland\\delphi\\7.0\\known ide packages", "/x/NAVLINK70.BPL", true},
        {d2005Assemblies, "/ides/d2005/Bin/Navlink90.dll", true},
        {xe2Named, "Path", true},
        {xe2Named, "title", true},
        {d7Packages, "$(DELPHI)\\Bin\\dclstd70.bpl", false}, // the IDE's own package
        {d7Packages, "/ides/d7/Bin/Navlink60.bpl", false},   // another row's link file
        {d7Packages, "Navlink70.bpl", false},                // setup always names a directory
        {d7Packages, "/x/Navlink70.bpl.old", false},
        {kD7 + "\\Known IDE Assemblies", "/x/Navlink70.bpl", false}, // not the row's list
        {kD7 + "\\Transfer", "Title0", false},                       // a numbered slot of another tool
        {kD7 + "\\Transfer", "Count", false},
        {xe2Named, "Order", false},
        {kXE2 + "\\Transfer\\GExperts", "Path", false},
        {"HKEY_CURRENT_USER\\Software\\Other\\Known IDE Packages", "/opt/other/Navlink70.bpl", false},
        {"HKEY_CURRENT_USER\\Software\\Tempograf", "LANGUAGE", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsSetupRegistryValue(c.key, c.value), c.setups) << c.key << ";" << c.value;
        // Each case gets its own store, since several share a key and a value left by one could
        // hide the result of another.
        Fixture f;
        f.store.WriteValue(c.key, c.value, "data");
        EXPECT_EQ(RemoveRegistryValue(f.run, c.key, c.value), c.setups) << c.key << ";" << c.value;
        std::string v;
        // ReadValue returns whether the value exists, so this checks the store itself and not just
        // what the removal reported.
        EXPECT_EQ(f.store.ReadValue(c.key, c.value, v), !c.setups) << c.key << ";" << c.value;
    }
}
