// The setup window offscreen: its boxes follow the page state, texts switch language, and
// "Start" without any IDE only reports in the status line.
#include "ui/setup_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/registry_store.h"
#include "common/language.h"
#include "support/test_support.h"

using tempograf_test::TempDir;

namespace {

int argc = 1;
char arg0[] = "setup_window_test";
char* argv[] = {arg0, nullptr};

setup::SetupPageState StateWithDelphi7(const TempDir& t)
{
    platform::RegistryStore store(t.File("registry.reg"));
    t.Write("d7/Bin/x", "");
    store.WriteValue("HKEY_LOCAL_MACHINE\\Software\\Borland\\Delphi\\7.0", "RootDir", t.File("d7"));
    setup::SetupPageState s;
    s.Init(store, t.File("setup") + "/", t.File("no-lazarus"));
    s.installPath = t.File("inst");
    return s;
}

} // namespace

TEST(SetupWindow, BoxesTextsAndStartWithoutSelection)
{
    QApplication app(argc, argv);
    TempDir t;
    // Whatever the window writes stays in the scratch directory.
    ::setenv("TEMPOGRAF_REGISTRY", t.File("registry.reg").c_str(), 1);
    ::setenv("XDG_DATA_HOME", t.File("share").c_str(), 1);
    common::SetLanguageDirectory(tempograf_test::BinDir());
    common::SetLanguage("ENGLISH");
    setup_ui::SetupWindow w(StateWithDelphi7(t));
    w.show();

    auto* d7 = w.findChild<QCheckBox*>("D7But");
    auto* d2005 = w.findChild<QCheckBox*>("D9But");
    ASSERT_TRUE(d7 && d2005);
    EXPECT_TRUE(d7->isEnabled());
    EXPECT_FALSE(d2005->isEnabled());

    // The examples box switches the example directory's controls.
    auto* examples = w.findChild<QCheckBox*>("ExampBox");
    auto* exaPath = w.findChild<QLineEdit*>("ExaPath");
    ASSERT_TRUE(examples && exaPath);
    QTest::mouseClick(examples, Qt::LeftButton, {}, QPoint(4, examples->height() / 2));
    EXPECT_FALSE(examples->isChecked());
    EXPECT_FALSE(exaPath->isEnabled());

    // Nothing selected (no Lazarus configuration either): only the status line answers.
    auto* start = w.findChild<QPushButton*>("StartBut");
    auto* status = w.findChild<QLineEdit*>("EditGoingOn");
    ASSERT_TRUE(start && status);
    QTest::mouseClick(start, Qt::LeftButton);
    EXPECT_EQ(status->text().toStdString(), " You did not select a Delphi version !");
    EXPECT_FALSE(tempograf_test::Exists(t.File("inst")));

    common::SetLanguage("DEUTSCH");
    w.ApplyTexts();
    EXPECT_EQ(start->text().toStdString(), "Start");
    EXPECT_EQ(w.findChild<QPushButton*>("UnInstBut")->text().toStdString(), "Deinstallieren");
    EXPECT_EQ(w.Pages()->tabText(0).toStdString(), "      Tempograf installieren      ");
    EXPECT_FALSE(w.findChild<QPushButton*>("UnInstBut")->isEnabled()); // no CREATE.LOG beside setup
    common::SetLanguage("ENGLISH");
}
