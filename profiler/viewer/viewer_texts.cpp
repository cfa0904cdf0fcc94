/*
 * Fetches the viewer's visible texts from the language section of the window they belong to. The
 * current section is state shared through the language module, so every lookup here goes through
 * SectionText, which switches the section and then puts the previous one back. HeaderSet builds
 * the column titles of the result grids on top of these lookups.
 */
#include "viewer/viewer_texts.h"

#include "common/language.h"

namespace viewer {

std::string SectionText(const char* section, const std::string& key, const std::string& english)
{
    const std::string previous = common::GetLanguageSection();
    common::SetLanguageSection(section);
    std::string text = common::LangText(key, english);
    common::SetLanguageSection(previous);
    return text;
}

std::string WindowCaption(const char* section, const std::string& englishCaption, const std::string& englishTitle)
{
    // The English caption is returned as given; only a translated title passes through
    // FormCaption.
    if (!common::UseLanguageFile() || common::GetLanguage() == "ENGLISH")
        return englishCaption;
    return common::FormCaption(SectionText(section, "Form", englishTitle));
}

std::string ViewText(const std::string& key, const std::string& english)
{
    return SectionText("ViewForm", key, english);
}

std::string CallText(const std::string& key, const std::string& english)
{
    return SectionText("CallForm", key, english);
}

std::string MsgText(const std::string& key, const std::string& english)
{
    return SectionText("MainForm", key, english);
}

std::vector<std::string> HeaderSet(GridHeaders set)
{
    const std::string unit = ViewText("SGUnit", "Unit");
    const std::string cls = ViewText("SGClass", "Class");
    const std::string method = ViewText("SGMethod", "Method");
    const std::string calls = ViewText("SGCalls", "Calls");
    const std::string rtSum = ViewText("SGRTSum", "RT-Sum");
    const std::string no = ViewText("SGNo", "No");
    const bool list = set == GridHeaders::List;
    if (list || set == GridHeaders::TopTwelve) {
        const std::string first = list ? ViewText("SGRun", "Run") : no;
        const std::string minRt = ViewText("SGMinRT", "MinRT");
        const std::string avRt = ViewText("SGRT", "Av. RT");
        const std::string maxRt = ViewText("SGMaxRT", "MaxRT");
        // Uses the same key as maxRt, so a translation gives both columns one word. Only the
        // English fallback differs: a list pairs "MaxRT" with "Max-RT *", a top-twelve table
        // "MaxRT" with "MaxRT *".
        const std::string maxRtChild = ViewText("SGMaxRT", list ? "Max-RT" : "MaxRT");
        return {first,
                unit,
                cls,
                method,
                "%",
                calls,
                minRt,
                avRt,
                maxRt,
                rtSum,
                minRt + " *",
                avRt + " *",
                maxRtChild + " *",
                rtSum + " *",
                "% *"};
    }
    // The short sets share their first four columns and differ only in the last two; ChildBars,
    // for example, ends in "RT-Sum *" and "% *".
    std::string col4;
    std::string col5 = "%";
    switch (set) {
    case GridHeaders::RuntimeBars: col4 = rtSum; break;
    case GridHeaders::CallsBars: col4 = calls; break;
    case GridHeaders::ChildBars:
        col4 = rtSum + " *";
        col5 = "% *";
        break;
    case GridHeaders::Classes: col4 = ViewText("SGClassSum", "Class-Sum"); break;
    // Only Units gets here, because List and TopTwelve have already returned.
    default: col4 = ViewText("SGUnitSum", "Unit-Sum"); break;
    }
    return {no, unit, cls, method, col4, col5};
}

} // namespace viewer
