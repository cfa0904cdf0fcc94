// Lazarus external tools edited in environmentoptions.xml: the entry as Lazarus writes it, and
// removal that gives back every byte of the file.
#include "installer/lazarus_tools.h"

#include <gtest/gtest.h>

using namespace setup;

namespace {

// Edits environment options held in strings, without any file: a tool is added, looked up and
// removed, and the text is compared with what it was. The created flag links the two edits, since
// adding reports whether it had to make the ExternalTools element and removing needs that to know
// whether to take the element out too. The tool's paths contain &, < and > so that escaping is
// exercised on the way in and the lookup by unescaped filename on the way back.
const LazarusTool kTool{"Tempograf", "/opt/T&G <x>/profiler", kLazarusToolParams, "/opt/T&G <x>/"};

// Head and tail meet where the ExternalTools element belongs, so joined directly they form a file
// without any tools.
const char* const kHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<CONFIG>\n  <EnvironmentOptions>\n"
                          "    <Version Value=\"110\" Lazarus=\"2.2.6\"/>\n";
const char* const kTail = "  </EnvironmentOptions>\n</CONFIG>\n";

const char* const kOtherTool =
    "      <Tool1>\n        <Title Value=\"Make\"/>\n        <Filename Value=\"/usr/bin/make\"/>\n"
    "      </Tool1>\n";

} // namespace

TEST(LazarusTools, AddsTheEntryAsLazarusWritesItAndRemovesItByteForByte)
{
    struct Case {
        const char* name;
        std::string before;
        std::string expectedAfterAdd; // "" = not checked
    } cases[] = {
        {"no element", std::string(kHead) + kTail,
         std::string(kHead) +
             "    <ExternalTools Version=\"3\" Count=\"1\">\n      <Tool1>\n"
             "        <Title Value=\"Tempograf\"/>\n        <Filename Value=\"/opt/T&amp;G &lt;x>/profiler\"/>\n"
             "        <CmdLineParams Value=\"$SaveAll()$(ProjFile)\"/>\n"
             "        <WorkingDirectory Value=\"/opt/T&amp;G &lt;x>/\"/>\n      </Tool1>\n    </ExternalTools>\n" +
             kTail},
        {"empty element", std::string(kHead) + "    <ExternalTools Version=\"3\"/>\n" + kTail, ""},
        {"one tool",
         std::string(kHead) + "    <ExternalTools Version=\"3\" Count=\"1\">\n" + kOtherTool +
             "    </ExternalTools>\n" + kTail,
         ""},
        {"CR LF", "<CONFIG>\r\n  <EnvironmentOptions>\r\n  </EnvironmentOptions>\r\n</CONFIG>\r\n", ""},
    };
    for (const Case& c : cases) {
        std::string xml = c.before;
        bool created = false;
        ASSERT_TRUE(AddLazarusTool(xml, kTool, created)) << c.name;
        EXPECT_EQ(created, c.before.find("<ExternalTools") == std::string::npos) << c.name;
        if (!c.expectedAfterAdd.empty()) {
            EXPECT_EQ(xml, c.expectedAfterAdd) << c.name;
        }
        EXPECT_TRUE(HasLazarusTool(xml, kTool.filename)) << c.name;
        if (c.before.find("\r\n") != std::string::npos) {
            // "<Tool1>" is seven characters long, so with CR LF the line feed sits at offset 8; a
            // bare line feed would be at 7.
            EXPECT_EQ(xml.find("\n", xml.find("<Tool1>")), xml.find("<Tool1>") + 8) << "CR LF kept";
        }
        // For the empty element created is false, so the removal must restore the self-closing
        // form without a Count.
        ASSERT_TRUE(RemoveLazarusTool(xml, kTool.filename, created)) << c.name;
        EXPECT_EQ(xml, c.before) << c.name;
        EXPECT_FALSE(RemoveLazarusTool(xml, kTool.filename, created)) << c.name;
    }
}

// Tools added after ours keep their place: ours goes, theirs move up one number.
TEST(LazarusTools, RemovalRenumbersLaterTools)
{
    std::string xml = std::string(kHead) + kTail;
    bool created = false;
    ASSERT_TRUE(AddLazarusTool(xml, kTool, created));
    // Empty parameters and working directory write no elements at all, as the expected text below
    // shows.
    ASSERT_TRUE(AddLazarusTool(xml, {"Make", "/usr/bin/make", "", ""}, created));
    EXPECT_FALSE(created);
    EXPECT_NE(xml.find("Count=\"2\""), std::string::npos);
    // Passing true would allow the element to go, but Make is still in it. So the element stays,
    // Tool2 becomes Tool1 and Count falls from 2 to 1.
    ASSERT_TRUE(RemoveLazarusTool(xml, kTool.filename, true));
    EXPECT_EQ(xml, std::string(kHead) + "    <ExternalTools Version=\"3\" Count=\"1\">\n" +
                       "      <Tool1>\n        <Title Value=\"Make\"/>\n        <Filename Value=\"/usr/bin/make\"/>\n"
                       "      </Tool1>\n    </ExternalTools>\n" +
                       kTail);
}

TEST(LazarusTools, RefusesTextsThatAreNoEnvironmentOptions)
{
    // Empty text, a document without the options element, and one whose element is never closed. A
    // refusal must leave the text unchanged.
    for (std::string xml : {std::string(), std::string("<CONFIG/>\n"), std::string("<EnvironmentOptions>")}) {
        const std::string before = xml;
        bool created = false;
        EXPECT_FALSE(AddLazarusTool(xml, kTool, created));
        EXPECT_EQ(xml, before);
    }
    EXPECT_EQ(UnescapeXmlAttribute(EscapeXmlAttribute("a&b<c>\"d'")), "a&b<c>\"d'");
    // Unescaping runs once: "&amp;lt;" becomes "&lt;" and must not be turned into "<".
    EXPECT_EQ(UnescapeXmlAttribute("&apos;&gt;&amp;lt;"), "'>&lt;");
}
