// The shared notice texts in English and in the shipped German file, as the shell's notice
// windows and the viewer's message boxes show them; the caller's language section stays.
#include "common/notice_texts.h"

#include <gtest/gtest.h>

using namespace common;

namespace {

class NoticeTexts : public testing::Test {
protected:
    void SetUp() override { SetLanguageDirectory(std::string(TEMPOGRAF_SOURCE_DIR) + "/profiler/common/lang"); }
    void TearDown() override
    {
        SetLanguage("ENGLISH");
        SetLanguageSection("MainForm");
    }
};

TEST_F(NoticeTexts, CaptionLinesAndCheckBoxInBothLanguages)
{
    struct Case {
        const char* language;
        NoticeKind kind;
        const char* caption;
        const char* firstLine;
        size_t lines;
        const char* dontShow;
    };
    const Case cases[] = {
        {"ENGLISH", NoticeKind::Cache, "Tempograf - Hint", "Attention !!!", 12, "Dont show this message anymore"},
        {"ENGLISH", NoticeKind::TimeStamp, "Tempograf - Time stamp warning", "Caution !!!", 10,
         "Don't show this message in the future"},
        {"ENGLISH", NoticeKind::Backup, "Tempograf - Warning", "Tempograf will now insert statements for", 6, ""},
        {"DEUTSCH", NoticeKind::Cache, "Tempograf - Hinweis", "Achtung !!!", 12, "Diese Meldung nicht mehr zeigen"},
        {"DEUTSCH", NoticeKind::TimeStamp, "Tempograf - Zeitstempel-Warnung", "Vorsicht !!!", 10,
         "Diese Meldung künftig nicht mehr zeigen"},
    };
    for (const Case& c : cases) {
        SetLanguage(c.language);
        SetLanguageSection("MainForm");
        const std::vector<std::string> lines = NoticeLines(c.kind);
        EXPECT_EQ(NoticeCaption(c.kind), c.caption) << c.language;
        ASSERT_EQ(lines.size(), c.lines) << c.language;
        EXPECT_EQ(lines[0], c.firstLine) << c.language;
        EXPECT_EQ(NoticeDontShowText(c.kind), c.dontShow) << c.language;
        EXPECT_EQ(GetLanguageSection(), "MainForm");
    }
}

} // namespace
