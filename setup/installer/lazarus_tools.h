// Lazarus external tools in a configuration's environmentoptions.xml, edited as text so that
// every byte outside the one entry stays as Lazarus wrote it. Lazarus keeps them as
//   <ExternalTools Version="3" Count="N"> <Tool1> <Title Value=".."/> <Filename Value=".."/>
//   <CmdLineParams Value=".."/> <WorkingDirectory Value=".."/> </Tool1> ... </ExternalTools>
// inside <EnvironmentOptions>, values escaped as its XML writer escapes them.
#pragma once

#include <string>

namespace setup {

inline constexpr const char* kLazarusOptionsFile = "environmentoptions.xml";
// Lazarus saves all modified files, then passes the project's main source file.
inline constexpr const char* kLazarusToolParams = "$SaveAll()$(ProjFile)";

struct LazarusTool {
    std::string title;
    std::string filename;
    std::string params;
    std::string workingDirectory;
};

// Appends the tool as the last external tool. `createdElement` tells whether the file had no
// ExternalTools element (removal then takes the whole element out again). False (text unchanged)
// when the text has no EnvironmentOptions element.
bool AddLazarusTool(std::string& xml, const LazarusTool& tool, bool& createdElement);

// Removes the first tool whose Filename is `filename`, renumbers the tools after it and lowers
// Count; with no tool left, the element becomes what it was before AddLazarusTool. False (text
// unchanged) when there is no such tool.
bool RemoveLazarusTool(std::string& xml, const std::string& filename, bool removeCreatedElement);

// The filenames of the external tools in order (for tests and the log).
bool HasLazarusTool(const std::string& xml, const std::string& filename);

// XML attribute text as Lazarus writes it and reads it back.
std::string EscapeXmlAttribute(const std::string& text);
std::string UnescapeXmlAttribute(const std::string& text);

} // namespace setup
