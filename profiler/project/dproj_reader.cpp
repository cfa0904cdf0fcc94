/*
 * Finds option values in an MSBuild project by matching text line by line, without parsing XML.
 * ReadValue searches the groups for one tag; ReadOption calls it for the base, configuration and
 * platform groups and picks or joins the results, which ReadInt and ReadBool convert.
 * userConfigToken_ links calls: a kDprojUserFirst lookup fills it and kDprojUser lookups build
 * their conditions from it, so the former must come first.
 */
#include "project/dproj_reader.h"

#include <strings.h>

#include "platform/ini_file.h"

namespace project {

namespace {

bool Contains(const std::string& s, const std::string& part) { return s.find(part) != std::string::npos; }

void ReplaceAllNoCase(std::string& s, const std::string& what, const std::string& with)
{
    std::size_t pos = 0;
    // The search resumes behind the inserted text, so a replacement that contains the searched
    // text cannot cause an endless loop.
    while ((pos = FindNoCase(s, what, pos)) != std::string::npos) {
        s.replace(pos, what.size(), with);
        pos += with.size();
    }
}

} // namespace

DprojValue DprojReader::ReadValue(const std::string& section, const std::string& tagIn, const std::string& conditionIn,
                                  int kind)
{
    const std::string open = "<" + section;
    // The closing tag carries no attributes, so the section is cut at its first blank:
    // "PropertyGroup Condition" is closed by "</PropertyGroup>".
    const std::string close = "</" + section.substr(0, section.find(' ')) + ">";
    // A tag given with its own bracket is used unchanged and may be incomplete, such as "<Config
    // Condition", which matches whatever the attribute holds.
    const std::string tag = (!tagIn.empty() && tagIn[0] == '<') ? tagIn : "<DCC_" + tagIn + ">";
    std::string condition = conditionIn;
    const auto& lines = file_.lines;
    std::size_t i = 0;
    while (i < lines.size()) {
        const std::string& head = lines[i++];
        if (!Contains(head, open))
            continue;
        if (!condition.empty() && FindNoCase(head, condition) == std::string::npos)
            continue;
        if (kind == kDprojUserFirst) {
            if (Contains(head, "$(Platform"))
                continue;
            const std::size_t cfg = FindNoCase(head, "$(CFG_");
            if (cfg != std::string::npos) {
                const std::size_t paren = head.find(')', cfg);
                // The token stops before the parenthesis: "$(Cfg_3)" yields "$(Cfg_3". Later
                // groups in this call must then contain the token instead of the configuration's
                // name, which also admits "$(Cfg_3_Win32)".
                userConfigToken_ = head.substr(cfg, paren == std::string::npos ? std::string::npos : paren - cfg);
                condition = userConfigToken_;
            }
        }
        for (; i < lines.size(); ++i) {
            const std::string& line = lines[i];
            if (Contains(line, close))
                break;
            if (!Contains(line, tag) && FindNoCase(line, tag) == std::string::npos)
                continue;
            DprojValue v{ElementValue(line), false};
            // Everything from the macro on is cut off: "DEBUG;$(DCC_Define)" becomes "DEBUG;" with
            // inherits set. A value that is only the macro becomes empty, so the scan goes on.
            const std::size_t inherit = v.value.find("$(DCC_");
            if (inherit != std::string::npos) {
                v.value.erase(inherit);
                v.inherits = true;
            }
            if (!v.value.empty())
                return v;
        }
    }
    return {};
}

std::string DprojReader::ReadOption(const std::string& section, const std::string& name, int configKind,
                                    const std::string& userConfig)
{
    // Clearing first keeps the token of an earlier option from surviving when this lookup finds
    // none.
    if (configKind == kDprojUserFirst)
        userConfigToken_.clear();
    std::string base = ReadValue(section, name, "$(Base_Win32)", kDprojPlain).value;
    if (base.empty())
        base = ReadValue(section, name, "BASE", kDprojPlain).value;
    std::string c1, c2, c3;
    switch (configKind) {
    case kDprojDebug:
        c1 = "$(CFG_2)";
        c2 = "DEBUG";
        c3 = "$(CFG_2_Win32)";
        break;
    case kDprojRelease:
        c1 = "$(CFG_1)";
        c2 = "RELEASE";
        c3 = "$(CFG_1_Win32)";
        break;
    case kDprojUser:
        c1 = userConfigToken_;
        c2 = "xxxx";
        // The token lacks its parenthesis, so this completes it: "$(Cfg_3" gives "$(Cfg_3_Win32)".
        c3 = userConfigToken_ + "_Win32)";
        break;
    default:
        c1 = userConfig;
        c2 = "xxxx";
        c3 = userConfig;
        break;
    }
    DprojValue v = ReadValue(section, name, c2, kDprojPlain);
    if (!v.value.empty())
        return v.value;
    // The only lookup that passes configKind on, and so the one that can set userConfigToken_; the
    // others are plain.
    v = ReadValue(section, name, c3, configKind);
    if (!v.value.empty())
        return v.inherits ? base + v.value : v.value;
    v = ReadValue(section, name, c1, kDprojPlain);
    if (v.inherits)
        return base + v.value;
    return v.value.empty() ? base : v.value;
}

int DprojReader::ReadInt(const std::string& section, const std::string& name, int configKind,
                         const std::string& userConfig, int defaultValue)
{
    return platform::ParseProfileInt(ReadOption(section, name, configKind, userConfig), defaultValue);
}

int DprojReader::ReadBool(const std::string& section, const std::string& name, int configKind,
                          const std::string& userConfig, int defaultValue)
{
    const std::string v = ReadOption(section, name, configKind, userConfig);
    if (strcasecmp(v.c_str(), "TRUE") == 0)
        return 1;
    if (strcasecmp(v.c_str(), "FALSE") == 0)
        return 0;
    return defaultValue;
}

std::string DprojReader::ReadFirst(const std::string& tag)
{
    return ReadValue("PropertyGroup", tag, "", kDprojPlain).value;
}

std::string DprojReader::ExpandConfigMacros(const std::string& path)
{
    // A path without macros returns before the file is searched. With Debug and Win32,
    // "$(Platform)/$(Config)" becomes "Win32/Debug"; other macros stay in place.
    if (!Contains(path, "$("))
        return path;
    std::string s = path;
    const std::string config = activeConfig_.empty() ? ReadFirst("<Config Condition") : activeConfig_;
    if (!config.empty())
        ReplaceAllNoCase(s, "$(CONFIG)", config);
    std::string platformName = activePlatform_.empty() ? ReadFirst("<Platform Condition") : activePlatform_;
    if (platformName.empty())
        platformName = "Win32";
    ReplaceAllNoCase(s, "$(PLATFORM)", platformName);
    return s;
}

} // namespace project
