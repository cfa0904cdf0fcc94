// The activating-methods rules on real procedure lists: loading the tree and the marked methods,
// expanding units, which nodes can be chosen, adding (never twice, never a 33rd), deleting,
// saving the marks back, and the question before closing.
#include "shell/state/activation_editor.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

using shell::ActivationEditor;
using shell::ActivationRow;
using tempograf_test::TempDir;
using Strings = std::vector<std::string>;

namespace {

// The tests write small proflst.asc lists, load them into an ActivationEditor and follow a method
// from the tree choice through Add or Delete to Save. A leading plus in a list line is the mark
// that turns the method into a row. Changes stay in memory until Save puts the marks back into the
// file. Rows count from 1, and a selected row of 0 means no selection.
const char* const kHeader = "1,Chronint-Application.Process/HandleMessages;/o/Chronint.pas;305";

// Three marked methods, one of them outside any class; units in two spellings of one name.
std::string List()
{
    // The Chronint line does not show up among the units. It is not skipped for its position: the
    // progress test's list starts with number 2 and has all its 500 entries counted.
    return std::string(kHeader) + "\r\n"
                                  "2,Main-TForm1.FormCreate;/p/Main.pas;20\r\n"
                                  "+3,Main-TForm1.Paint;/p/Main.pas;40\r\n"
                                  "4,Main-Helper;/p/Main.pas;60\r\n"
                                  "+5,MAIN-Compute;/p/Main.pas;70\r\n"
                                  "6,Main-TGrid.Draw;/p/Main.pas;90\r\n"
                                  "+7,Calc-TCalc.Add;/p/Calc.pas;10\r\n"
                                  "8,Calc-TCalc.Sub;/p/Calc.pas;20\r\n";
}

// Joins each row into unit|class|method so that whole lists compare in one line; a routine outside
// any class has --- as its class.
Strings Texts(const std::vector<ActivationRow>& rows)
{
    Strings out;
    for (const ActivationRow& r : rows)
        out.push_back(r.unit + "|" + r.klass + "|" + r.method);
    return out;
}

// Members are initialised in declaration order, so dir must stay above path, which is built from
// it. The constructor uses EXPECT because a fatal ASSERT contains a return that a constructor does
// not accept.
struct Fixture {
    TempDir dir;
    ActivationEditor editor;
    std::string path = dir.File("proflst.asc");

    explicit Fixture(const std::string& list = List())
    {
        dir.Write("proflst.asc", list);
        EXPECT_TRUE(editor.Load(path));
    }
};

} // namespace

TEST(ActivationEditor, LoadsUnitsInTableOrderAndTheMarkedMethods)
{
    Fixture f;
    // Table order is sorted, not file order. Routines without class come first in a unit, so
    // MAIN-Compute precedes the Main entries and lends the node its spelling, although
    // Main-TForm1.FormCreate stands earlier in the file.
    EXPECT_EQ(f.editor.Units(), (Strings{"Calc", "MAIN"})) << "a unit node shows its first entry's spelling";
    EXPECT_EQ(Texts(f.editor.Rows()), (Strings{"Calc|TCalc|Add", "MAIN|---|Compute", "Main|TForm1|Paint"}));
    EXPECT_EQ(f.editor.Cell(1, 1), "Calc");
    EXPECT_EQ(f.editor.Cell(2, 2), "---");
    EXPECT_EQ(f.editor.Cell(3, 3), "Paint");
    // There are three rows; a cell beyond them gives an empty text instead of an error.
    EXPECT_EQ(f.editor.Cell(4, 1), "");
    EXPECT_FALSE(f.editor.SaveEnabled());
    EXPECT_TRUE(f.editor.DeleteAllEnabled());
    EXPECT_FALSE(f.editor.DeleteEnabled());
    EXPECT_FALSE(f.editor.AddEnabled()) << "nothing chosen in the tree yet";
    EXPECT_EQ(f.editor.AskOnClose(), ActivationEditor::CloseQuestion::None);
}

TEST(ActivationEditor, ExpandingAUnitPutsRoutinesWithoutClassUnderTheUnit)
{
    Fixture f;
    // The name is compared without case and gathers both spellings: Compute comes from MAIN, the
    // other children from Main.
    const std::vector<shell::ActivationTreeChild> main = f.editor.Expand("main");
    ASSERT_EQ(main.size(), 4u);
    EXPECT_FALSE(main[0].isClass);
    EXPECT_EQ(main[0].text, "Compute");
    EXPECT_FALSE(main[1].isClass);
    EXPECT_EQ(main[1].text, "Helper");
    EXPECT_TRUE(main[2].isClass);
    EXPECT_EQ(main[2].text, "TForm1");
    EXPECT_EQ(main[2].methods, (Strings{"FormCreate", "Paint"}));
    EXPECT_EQ(main[3].text, "TGrid");
    EXPECT_EQ(main[3].methods, Strings{"Draw"});
    EXPECT_TRUE(f.editor.Expand("Nowhere").empty());
}

TEST(ActivationEditor, OnlyMethodNodesCanBeChosen)
{
    struct Case {
        Strings path;
        // A class and a routine without class both have a path of two parts, so this flag is what
        // tells TForm1 from Helper.
        bool hasChildren;
        // Accepted and addable differ for a method that is already a row: it can be chosen, but
        // not added twice.
        bool accepted;
        bool addable;
    };
    const Case cases[] = {
        {{"Main"}, true, false, false},            // a unit
        {{"Main", "TForm1"}, true, false, false},  // a class
        {{"Main", "Helper"}, false, true, true},   // outside any class
        {{"Main", "Compute"}, false, true, false}, // listed as MAIN|---|Compute
        {{"Main", "TForm1", "FormCreate"}, false, true, true},
        {{"main", "tform1", "PAINT"}, false, true, false}, // listed, compared without case
    };
    for (const Case& c : cases) {
        // A fresh editor per case keeps an earlier choice from deciding the next result.
        Fixture f;
        EXPECT_EQ(f.editor.SelectTree(c.path, c.hasChildren), c.accepted) << c.path.back();
        EXPECT_EQ(f.editor.AddEnabled(), c.addable) << c.path.back();
    }
}

TEST(ActivationEditor, AddDeleteAndSaveWriteTheMarksBack)
{
    Fixture f;
    ASSERT_TRUE(f.editor.SelectTree({"Main", "Helper"}, false));
    f.editor.SelectRow(2);
    // Column 0 holds the row marker, >> for the selected row and a blank for the others.
    EXPECT_EQ(f.editor.Cell(2, 0), ">>");
    f.editor.Add();
    EXPECT_EQ(f.editor.SelectedRow(), 0) << "Add clears the row marker";
    EXPECT_EQ(f.editor.Cell(2, 0), " ");
    // A new row goes to the end and is not sorted in.
    EXPECT_EQ(Texts(f.editor.Rows()).back(), "MAIN|---|Helper") << "the parent's text upper-cased";
    EXPECT_FALSE(f.editor.AddEnabled());
    EXPECT_TRUE(f.editor.SaveEnabled());
    EXPECT_EQ(f.editor.AskOnClose(), ActivationEditor::CloseQuestion::Unsaved);

    // Deleting Paint clears its mark; the rows below move up.
    f.editor.SelectRow(3);
    ASSERT_TRUE(f.editor.DeleteEnabled());
    f.editor.Delete();
    // Paint was row 3, so Helper moves up from row 4 to row 3.
    EXPECT_EQ(Texts(f.editor.Rows()), (Strings{"Calc|TCalc|Add", "MAIN|---|Compute", "MAIN|---|Helper"}));
    EXPECT_FALSE(f.editor.DeleteEnabled());
    f.editor.SelectRow(9); // beyond the entries: no selection
    EXPECT_EQ(f.editor.SelectedRow(), 0);
    ASSERT_TRUE(f.editor.SelectTree({"Main", "TForm1", "Paint"}, false));
    EXPECT_TRUE(f.editor.AddEnabled()) << "a deleted method can be added again";

    ASSERT_TRUE(f.editor.Save());
    EXPECT_FALSE(f.editor.SaveEnabled());
    EXPECT_EQ(f.dir.Read("proflst.asc"), std::string(kHeader) + "\r\n"
                                                                "2,Main-TForm1.FormCreate;/p/Main.pas;20\r\n"
                                                                "3,Main-TForm1.Paint;/p/Main.pas;40\r\n"
                                                                "+4,Main-Helper;/p/Main.pas;60\r\n"
                                                                "+5,MAIN-Compute;/p/Main.pas;70\r\n"
                                                                "6,Main-TGrid.Draw;/p/Main.pas;90\r\n"
                                                                "+7,Calc-TCalc.Add;/p/Calc.pas;10\r\n"
                                                                "8,Calc-TCalc.Sub;/p/Calc.pas;20\r\n");

    f.editor.DeleteAll();
    EXPECT_TRUE(f.editor.Rows().empty());
    EXPECT_FALSE(f.editor.DeleteAllEnabled());
    // An empty list gets its own question, although the file still holds the old marks at this
    // point.
    EXPECT_EQ(f.editor.AskOnClose(), ActivationEditor::CloseQuestion::NoMethods);
    ASSERT_TRUE(f.editor.Save());
    EXPECT_EQ(f.dir.Read("proflst.asc").find('+'), std::string::npos);
}

TEST(ActivationEditor, TheListHoldsThirtyTwoMethods)
{
    std::string list;
    // Makes P100 to P133, 34 entries, with a plus on the first 33, one more than the list can
    // hold. P133 is the unmarked one, so only the lack of room can keep it from being added.
    // Three-digit numbers make text order equal numeric order.
    for (int i = 0; i < 34; ++i)
        list += (i < 33 ? "+" : "") + std::to_string(i + 2) + ",U-P" + std::to_string(100 + i) + ";/p/U.pas;1\r\n";
    Fixture f(list);
    EXPECT_EQ(f.editor.Rows().size(), 32u) << "marks beyond the list's room stay in the file";
    ASSERT_TRUE(f.editor.SelectTree({"U", "P133"}, false));
    EXPECT_FALSE(f.editor.AddEnabled()) << "no 33rd row";
    // Calling Add while it is disabled must change nothing.
    f.editor.Add();
    EXPECT_EQ(f.editor.Rows().size(), 32u);
    f.editor.SelectRow(32);
    f.editor.Delete();
    // Deleting a row frees a place and leaves the tree choice alone, so P133 can be added without
    // choosing it again.
    EXPECT_TRUE(f.editor.AddEnabled());
    f.editor.Add();
    EXPECT_EQ(f.editor.Rows().back().method, "P133");
}

TEST(ActivationEditor, AnUnreadableListShowsTheErrorAndIsNeverOverwritten)
{
    // The null entry stands for a missing file, the other for a list whose second line lacks the
    // file and line fields; that one line makes the whole load fail. The cast gives both entries
    // one type, which the loop needs to deduce the list.
    for (const char* content : {static_cast<const char*>(nullptr), "2,U-A;/f;1\r\n3,U-B\r\n"}) {
        TempDir dir;
        const std::string path = dir.File("proflst.asc");
        if (content)
            dir.Write("proflst.asc", content);
        ActivationEditor e;
        EXPECT_FALSE(e.Load(path));
        EXPECT_EQ(e.Cell(1, 1), "Error at file access:");
        EXPECT_EQ(e.Cell(2, 1), path);
        EXPECT_TRUE(e.Units().empty());
        EXPECT_FALSE(e.SelectTree({"U", "A"}, false) && e.AddEnabled());
        EXPECT_FALSE(e.Save());
        // Save must neither create the missing file nor touch the damaged one.
        EXPECT_EQ(tempograf_test::Exists(path), content != nullptr);
        if (content) {
            EXPECT_EQ(dir.Read("proflst.asc"), content);
        }
    }
}

TEST(ActivationEditor, ProgressMovesAboutOncePerPixel)
{
    std::string list;
    for (int i = 0; i < 500; ++i)
        list += std::to_string(i + 2) + ",U-P" + std::to_string(i) + ";/p/U.pas;1\r\n";
    struct Case {
        int barWidth;
        int calls;
    };
    // For 102 the divisor is 100 and the step 6: calls at 6, 12 and so on up to 498 are 83, and
    // the one for entry 500 makes 84. For 1000 the quotient is 0 and the step 1, which gives 500
    // calls.
    for (const Case c : {Case{1000, 500}, Case{102, 84}}) { // 500 / 100 + 1 = every 6th entry, and the last
        TempDir dir;
        dir.Write("proflst.asc", list);
        ActivationEditor e;
        int calls = 0;
        int last = 0;
        e.Load(dir.File("proflst.asc"), c.barWidth, [&](int done, int total) {
            ++calls;
            last = done;
            EXPECT_EQ(total, 500);
        });
        EXPECT_EQ(calls, c.calls) << c.barWidth;
        EXPECT_EQ(last, 500);
    }
}
