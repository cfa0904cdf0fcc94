// The viewer's visible texts by language key, English by default.
#pragma once

#include <string>
#include <vector>

namespace viewer {

// A text of any window's section.
std::string SectionText(const char* section, const std::string& key, const std::string& english);
// A window caption: the English one, or "Tempograf - " + the section's "Form" title in another
// language.
std::string WindowCaption(const char* section, const std::string& englishCaption, const std::string& englishTitle);

// A text of the viewer window (section "ViewForm").
std::string ViewText(const std::string& key, const std::string& english);
// A text of the call-graph window (section "CallForm").
std::string CallText(const std::string& key, const std::string& english);
// A message text (section "MainForm").
std::string MsgText(const std::string& key, const std::string& english);

// Header sets of the result grids, 'A'..'G' (15 columns for A and B, else 6).
std::vector<std::string> HeaderSet(char set);

} // namespace viewer
