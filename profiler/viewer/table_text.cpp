/*
 * Turns a grid or plain rows of cells into aligned text. Both entry points collect rows and one
 * alignment flag per column and pass them to Render, which measures all cells first and then pads
 * each column to its widest one.
 */
#include "viewer/table_text.h"

#include <algorithm>

namespace viewer {

namespace {

// Characters, not bytes: names and the micro sign are UTF-8.
size_t DisplayWidth(const std::string& s)
{
    // Bytes of the form 10xxxxxx continue a UTF-8 character and are not counted, so "µs" has three
    // bytes but a width of 2.
    size_t n = 0;
    for (unsigned char c : s)
        n += (c & 0xC0) != 0x80;
    return n;
}

std::string Pad(const std::string& s, size_t width, bool right)
{
    const size_t w = DisplayWidth(s);
    // Also guards the unsigned subtraction below.
    if (w >= width)
        return s;
    const std::string fill(width - w, ' ');
    return right ? fill + s : s + fill;
}

std::string Render(const std::vector<std::vector<std::string>>& rows, const std::vector<bool>& right)
{
    // The alignment flags set the number of columns: extra cells in a row are dropped, missing
    // ones are padded as empty.
    std::vector<size_t> widths(right.size(), 0);
    for (const auto& row : rows)
        for (size_t c = 0; c < row.size() && c < widths.size(); ++c)
            widths[c] = std::max(widths[c], DisplayWidth(row[c]));
    std::string out;
    for (size_t r = 0; r < rows.size(); ++r) {
        std::string line;
        for (size_t c = 0; c < widths.size(); ++c) {
            if (c > 0)
                line += "  ";
            // Headers read best centred over right-aligned numbers when they are right-aligned too.
            line += Pad(c < rows[r].size() ? rows[r][c] : std::string(), widths[c], right[c]);
        }
        // Padding of a left-aligned last column would otherwise leave blanks at the line's end.
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
        out += line + "\n";
    }
    return out;
}

} // namespace

std::string GridAsText(const GridModel& grid)
{
    std::vector<int> cols;
    for (int c = 0; c < grid.ColCount(); ++c)
        if (grid.Column(c).Visible)
            cols.push_back(c);
    std::vector<bool> right;
    right.reserve(cols.size());
    for (int c : cols)
        right.push_back(grid.Column(c).AlignRight);
    std::vector<std::vector<std::string>> rows;
    for (int r = 0; r < grid.RowCount(); ++r) {
        // Hidden columns count too, so a row with text only in a hidden column still gives a line.
        // Row 0 is kept even when empty.
        bool blank = true;
        for (int c = 0; c < grid.ColCount(); ++c)
            blank = blank && grid.Cell(c, r).empty();
        if (r > 0 && blank)
            continue;
        std::vector<std::string> row;
        row.reserve(cols.size());
        for (int c : cols)
            row.push_back(grid.Cell(c, r));
        rows.push_back(std::move(row));
    }
    return Render(rows, right);
}

std::string RowsAsText(const std::vector<std::vector<std::string>>& rows)
{
    // The first row fixes the number of columns for all rows.
    const size_t cols = rows.empty() ? 0 : rows.front().size();
    return Render(rows, std::vector<bool>(cols, false));
}

} // namespace viewer
