// The option table: its dependency rules as a table of clicks, the stores it reads and writes,
// and the consistency of the table itself (every flag, control and key named once).
#include "common/option_table.h"
#include "common/settings.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

using namespace common;

namespace {

// One click on the table. `before` is laid over a default-constructed OptionValues, so an empty
// list means the defaults. `changed` is compared as a whole, order and length included, while
// `after` names just the options whose end state matters to the row.
struct Click {
    const char* what;
    std::vector<std::pair<Option, bool>> before;
    Option option;
    bool on;
    std::vector<Option> changed; // in order, the clicked one first
    std::vector<std::pair<Option, bool>> after;
};

TEST(OptionTable, ClicksApplyTheDependencies)
{
    using O = Option;
    // The rows with an empty `before` lean on call graphs being on by default: that is why
    // switching deactivation on reports CallGraph as changed, and why the last click reports
    // nothing. In the fourth row call graphs stay off, because switching deactivation off does not
    // bring them back.
    const Click cases[] = {
        {"call graphs turn off deactivation and inherited",
         {{O::Deactivate, true}, {O::DeactivateAndDelete, true}, {O::Inherited, true}, {O::CallGraph, false}},
         O::CallGraph,
         true,
         {O::CallGraph, O::Inherited, O::Deactivate, O::DeactivateAndDelete},
         {{O::Deactivate, false}, {O::Inherited, false}, {O::DeactivateAndDelete, false}}},
        {"deactivation turns call graphs off", {}, O::Deactivate, true, {O::Deactivate, O::CallGraph}, {{O::CallGraph, false}}},
        {"inherited turns call graphs off", {}, O::Inherited, true, {O::Inherited, O::CallGraph}, {{O::CallGraph, false}}},
        {"deactivation off takes its companion along",
         {{O::CallGraph, false}, {O::Deactivate, true}, {O::DeactivateAndDelete, true}},
         O::Deactivate,
         false,
         {O::Deactivate, O::DeactivateAndDelete},
         {{O::CallGraph, false}}},
        {"threads off keeps main thread only checked",
         {{O::Threads, true}, {O::MainThreadOnly, true}},
         O::Threads,
         false,
         {O::Threads},
         {{O::MainThreadOnly, true}}},
        {"a click that changes nothing reports nothing", {}, O::CallGraph, true, {}, {}},
    };
    for (const Click& c : cases) {
        OptionValues v;
        // The start state goes straight into the members, past SetOption, so that no dependency
        // fires while it is being built. Through SetOption, an entry could undo one set before it.
        for (auto [o, on] : c.before)
            v.*Spec(o).member = on;
        EXPECT_EQ(SetOption(v, c.option, c.on), c.changed) << c.what;
        EXPECT_EQ(Get(v, c.option), c.on) << c.what;
        for (auto [o, on] : c.after)
            EXPECT_EQ(Get(v, o), on) << c.what << ": " << Spec(o).control;
    }
}

TEST(OptionTable, EnabledStates)
{
    // The states build on each other, as one OptionValues serves the whole test: `threads` stays
    // on when `noOnlineWindow` greys out OnTop.
    OptionValues v;
    EXPECT_FALSE(OptionEnabled(v, Option::MainThreadOnly));
    v.threads = true;
    EXPECT_TRUE(OptionEnabled(v, Option::MainThreadOnly));
    EXPECT_TRUE(OptionEnabled(v, Option::OnTop));
    v.noOnlineWindow = true;
    EXPECT_FALSE(OptionEnabled(v, Option::OnTop));
    v.packagesEnabled = false;
    EXPECT_FALSE(OptionEnabled(v, Option::Packages));
}

TEST(OptionTable, NamesAreUniqueAndFindable)
{
    std::set<std::string> flags, controls;
    for (const OptionSpec& s : OptionTable()) {
        // Addresses are compared, not contents: Spec and both finders have to hand out the table's
        // own entry, and a copy with equal fields would fail.
        EXPECT_EQ(&Spec(s.id), &s) << s.control;
        EXPECT_TRUE(flags.insert(s.flag).second) << s.flag;
        EXPECT_TRUE(controls.insert(s.control).second) << s.control;
        EXPECT_EQ(FindOptionByFlag(s.flag), &s);
        EXPECT_EQ(FindOptionByControl(s.control), &s);
        // Unused twin slots are null. A twin name shared by two options fails here, since the
        // lookup can return just one of them.
        for (const char* twin : s.twins) {
            if (twin) {
                EXPECT_EQ(FindOptionByControl(twin), &s) << twin;
            }
        }
        EXPECT_TRUE(s.runs != 0) << s.flag;
    }
    EXPECT_EQ(FindOptionByFlag("no-such-flag"), nullptr);
    ClassLibrary lib;
    EXPECT_TRUE(ParseClassLibrary("Fmx", lib));
    EXPECT_EQ(lib, ClassLibrary::Fmx);
    EXPECT_FALSE(ParseClassLibrary("lcl", lib));
    // Index 1 alone does not settle the library; the text beside it decides between Clx and Vcl.
    EXPECT_EQ(ClassLibraryFromIndex(1, "CLX"), ClassLibrary::Clx);
    EXPECT_EQ(ClassLibraryFromIndex(1, "- - -"), ClassLibrary::Vcl);
    EXPECT_EQ(ClassLibraryFromIndex(2, "FMX"), ClassLibrary::Vcl);
}

// The store paths are global, so TearDown replaces them before `dir_` is destroyed.
class OptionStoreTest : public testing::Test {
protected:
    void SetUp() override
    {
        SetRegistryPath(dir_.File("registry.reg"));
        SetProfileIniPath(dir_.File("out/profile.ini"));
        std::filesystem::create_directories(dir_.File("out"));
    }
    void TearDown() override
    {
        SetRegistryPath("");
        SetProfileIniPath("");
    }
    tempograf_test::TempDir dir_;
};

TEST_F(OptionStoreTest, RegistryDefaultsThenStoredValuesThenProfileIni)
{
    OptionValues v;
    v.localRoutines = false;
    LoadOptionsFromRegistry(v);
    EXPECT_TRUE(v.localRoutines) << "LOCAL defaults to 1";
    EXPECT_TRUE(v.callGraph);
    EXPECT_EQ(v.activation, 1);

    // Stored deactivation counts only without call graphs.
    ASSERT_TRUE(WriteRegString("DEACTIVATE", "1"));
    ASSERT_TRUE(WriteRegString("AUTO", "2"));
    // CALLGRAPH is not stored yet and loads as on, which suppresses the stored DEACTIVATE=1. Once
    // CALLGRAPH is 0, the same stored value takes effect.
    LoadOptionsFromRegistry(v);
    EXPECT_FALSE(v.deactivate);
    EXPECT_EQ(v.activation, 2);
    ASSERT_TRUE(WriteRegString("CALLGRAPH", "0"));
    LoadOptionsFromRegistry(v);
    EXPECT_TRUE(v.deactivate);

    // No profile.ini: nothing restored. A profile.ini without a key keeps the box's state.
    v.mainThreadOnly = true;
    RestoreOptionsFromProfileIni(v);
    EXPECT_TRUE(v.deactivate);
    ASSERT_TRUE(WriteProfileIniString("TEST", "TEST"));
    ASSERT_TRUE(WriteProfileIniString("CALLGRAPH", "1"));
    ASSERT_TRUE(WriteProfileIniString("AUTOSTART", "0"));
    // Activation is AUTO in the registry but AUTOSTART here. Deactivation goes off without a key
    // of its own, because the restored CALLGRAPH=1 rules it out.
    RestoreOptionsFromProfileIni(v);
    EXPECT_TRUE(v.mainThreadOnly);
    EXPECT_TRUE(v.callGraph);
    EXPECT_FALSE(v.deactivate);
    EXPECT_EQ(v.activation, 0);
}

TEST_F(OptionStoreTest, ClickWritesOnlyAnExistingProfileIni)
{
    OptionValues v;
    v.packages = true;
    v.packagesEnabled = false;
    EXPECT_FALSE(WriteOptionToProfileIni(v, Option::Threads));
    EXPECT_FALSE(tempograf_test::Exists(ProfileIniPath()));
    ASSERT_TRUE(WriteProfileIniString("TEST", "TEST"));
    // `packages` itself is still true; the 0 comes from `packagesEnabled`.
    EXPECT_TRUE(WriteOptionToProfileIni(v, Option::Packages));
    EXPECT_EQ(ReadProfileIniString("PACKAGES", ""), "0") << "a disabled Packages box writes 0";
    EXPECT_FALSE(WriteOptionToProfileIni(v, Option::Trace)) << "no key";
}

} // namespace
