// The excluded-directories lists: filling, copying with and without subdirectories, deleting back,
// in-place edits, and the question Save+Close asks.
#include "shell/state/exclusion_editor.h"

#include <gtest/gtest.h>

using shell::ExclusionEditor;
using Strings = std::vector<std::string>;

namespace {

// Open splits two semicolon-separated strings into sorted lists, the excluded directories and
// those of the search path that can still be excluded. Copy and Delete move the selected entry
// between the two, and Text joins the excluded ones again. PrepareSave tells which question the
// changes call for.
TEST(ExclusionEditor, FillDropsTheProjectDirectoryAndDuplicatesAndSorts)
{
    ExclusionEditor e;
    e.Open("/p/app/", "/p/app;/z/gen;/P/APP;/a/lib/*;/Z/GEN", "/p/app;/m/units;/b/x;/z/gen;/B/X");
    // The project directory goes in both spellings despite the trailing slash given to Open, and
    // of two spellings the first stays.
    EXPECT_EQ(e.Excluded(), (Strings{"/a/lib/*", "/z/gen"}));
    // /z/gen is missing here because it is already excluded.
    EXPECT_EQ(e.Excludable(), (Strings{"/b/x", "/m/units"}));
    EXPECT_EQ(e.LeftSelection(), 0);
    EXPECT_EQ(e.Text(), "/a/lib/*;/z/gen");

    // Thirty search-path entries all fit.
    std::string path;
    for (int i = 0; i < 30; ++i)
        path += "/d/" + std::to_string(100 + i) + ";";
    e.Open("/p", "", path);
    EXPECT_EQ(e.Excludable().size(), 30u);
    EXPECT_FALSE(e.DeleteAllEnabled());
}

TEST(ExclusionEditor, CopyDeleteAndTheSaveQuestion)
{
    struct Case {
        const char* what;
        bool subdirs;
        const char* entry;
    };
    for (const Case c : {Case{"plain", false, "/lib"}, Case{"with subdirectories", true, "/lib/*"}}) {
        ExclusionEditor e;
        e.Open("/p", "", "/lib;/src");
        e.SelectLeft(0);
        ASSERT_TRUE(e.CopyEnabled()) << c.what;
        e.Copy(c.subdirs);
        EXPECT_EQ(e.Excluded(), Strings{c.entry}) << c.what;
        EXPECT_EQ(e.Excludable(), Strings{"/src"}) << c.what;
        EXPECT_EQ(e.RightSelection(), 0);
        EXPECT_EQ(e.PrepareSave(), ExclusionEditor::SaveQuestion::Clean) << c.what;
        // The first call used the question up.
        EXPECT_EQ(e.PrepareSave(), ExclusionEditor::SaveQuestion::None) << "asked once";

        e.Delete();
        EXPECT_TRUE(e.Excluded().empty());
        EXPECT_EQ(e.Excludable(), (Strings{"/lib", "/src"})) << c.what << ": back without /*";
        EXPECT_EQ(e.PrepareSave(), ExclusionEditor::SaveQuestion::Reprofile);
    }
}

TEST(ExclusionEditor, AnEmptiedCellIsCompactedAndThatDeleteDoesNothingElse)
{
    ExclusionEditor e;
    e.Open("/p", "/a;/b;/c", "");
    e.EditExcluded(1, "");
    e.SelectRight(0);
    e.Delete();
    // Row 0 was selected, yet /a stays: this Delete just removed the blank cell.
    EXPECT_EQ(e.Excluded(), (Strings{"/a", "/c"}));
    EXPECT_TRUE(e.Excludable().empty());
    e.SelectRight(0);
    e.Delete();
    EXPECT_EQ(e.Excluded(), Strings{"/c"});
    e.DeleteAll();
    EXPECT_TRUE(e.Excluded().empty());
    // /a came over with the second Delete, /c with DeleteAll.
    EXPECT_EQ(e.Excludable(), (Strings{"/a", "/c"}));
    EXPECT_EQ(e.Text(), "");
}

} // namespace
