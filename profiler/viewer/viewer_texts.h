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

// The header sets of the result grids: 15 columns for the lists (run first) and the top-twelve
// tables (rank first), 6 for the bar-chart, class and unit pages.
enum class GridHeaders { List, TopTwelve, RuntimeBars, CallsBars, ChildBars, Classes, Units };
std::vector<std::string> HeaderSet(GridHeaders set);

} // namespace viewer
