// Fitting texts and columns into pixel widths. The window measures, these rules decide; so the
// screen, the printed report and the tests share one implementation.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace viewer {

using TextWidth = std::function<int(std::string_view)>;

// A grid cell too wide for its column: characters leave its end one at a time, each time with
// ".." appended, until it is no wider than maxWidth or only two characters of the text remain.
// Characters are whole UTF-8 sequences.
std::string ShortenCellText(const std::string& text, int maxWidth, const TextWidth& width);

// A call-graph box line not narrower than the box: its first k characters and "..", for k from
// its length - 1 down to 3, the first k whose result is narrower than innerWidth (else k = 3).
std::string ShortenBoxText(const std::string& text, int innerWidth, const TextWidth& width);

// Column widths of a grid fitted to its client width. `widths` holds the widest text of every
// column + 4 (any value for hidden columns); hidden columns get 0. Too wide a table first shrinks
// the name columns 1..lastNameColumn in proportion, then pixel by pixel; too narrow a table hands
// the spare pixels to the visible columns from column 1 on.
std::vector<int> FitColumnWidths(std::vector<int> widths, const std::vector<bool>& visible, int clientWidth,
                                 bool horizontalScrollBar = false, int lastNameColumn = 3);

} // namespace viewer
