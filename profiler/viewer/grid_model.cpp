/*
 * Stores texts and marks in two row-major arrays of the same shape and writes the data rows out as
 * semicolon-separated lines. SetRowCount sizes both arrays together, so one Index value addresses
 * a cell's text and its mark alike. Single-cell access goes through Inside first: reads outside
 * the grid give a blank result and writes there do nothing. WriteCsv builds the whole output in
 * memory before it touches the file.
 */
#include "viewer/grid_model.h"

#include "platform/file_system.h"
#include "platform/safe_rewrite.h"

#include <cerrno>

#include <cstdio>

namespace viewer {

namespace {
// Cell returns a reference, so the blank result needs an object that outlives the call.
const std::string kEmpty;
}

GridModel::GridModel(int colCount, int rowCount) : colCount_(colCount), rowCount_(0), columns_(size_t(colCount))
{
    SetRowCount(rowCount);
}

void GridModel::SetRowCount(int rows)
{
    // Row 0 holds the headers, so the grid keeps at least that row even for a count of 0 or less.
    if (rows < 1)
        rows = 1;
    rowCount_ = rows;
    // Row-major order keeps the remaining cells in place when the row count changes: with 3
    // columns, column 1 of row 2 is at 2 * 3 + 1 = 7 for any number of rows.
    cells_.resize(size_t(rows) * size_t(colCount_));
    marks_.resize(size_t(rows) * size_t(colCount_), kMarkNone);
}

const std::string& GridModel::Cell(int col, int row) const
{
    return Inside(col, row) ? cells_[Index(col, row)] : kEmpty;
}

void GridModel::SetCell(int col, int row, std::string&& text)
{
    if (Inside(col, row))
        cells_[Index(col, row)] = std::move(text);
}

void GridModel::SetCell(int col, int row, const std::string& text)
{
    if (Inside(col, row))
        cells_[Index(col, row)] = text;
}

// Goes through temporary arrays, because moving rows in place would overwrite some that are still
// to be read. With sourceRows {0, 3, 1, 2}, row 1 gets old row 3, row 2 old row 1 and row 3 old
// row 2; entry 0 is not read. Index does no range check and texts are moved out, so each entry
// must be an existing row and appear once.
void GridModel::PermuteRows(const std::vector<int32_t>& sourceRows)
{
    const size_t cols = size_t(colCount_);
    std::vector<std::string> cells(sourceRows.size() * cols);
    std::vector<uint8_t> marks(sourceRows.size() * cols);
    for (size_t r = 1; r < sourceRows.size(); ++r)
        for (size_t c = 0; c < cols; ++c) {
            cells[r * cols + c] = std::move(cells_[Index(int(c), sourceRows[r])]);
            marks[r * cols + c] = marks_[Index(int(c), sourceRows[r])];
        }
    for (size_t r = 1; r < sourceRows.size(); ++r)
        for (size_t c = 0; c < cols; ++c) {
            cells_[Index(int(c), int(r))] = std::move(cells[r * cols + c]);
            marks_[Index(int(c), int(r))] = marks[r * cols + c];
        }
}

uint8_t GridModel::Mark(int col, int row) const
{
    return Inside(col, row) ? marks_[Index(col, row)] : uint8_t(kMarkNone);
}

void GridModel::SetMark(int col, int row, uint8_t mark)
{
    if (Inside(col, row))
        marks_[Index(col, row)] = mark;
}

void GridModel::ClearRow(int row)
{
    // This call empties texts only, so the marks need their own loop.
    ClearColumnsOfRows(0, colCount_ - 1, row, row);
    for (int c = 0; c < colCount_; ++c)
        SetMark(c, row, kMarkNone);
}

void GridModel::ClearColumnsOfRows(int firstCol, int lastCol, int firstRow, int lastRow)
{
    for (int r = firstRow; r <= lastRow && r < rowCount_; ++r)
        for (int c = firstCol; c <= lastCol && c < colCount_; ++c)
            if (Inside(c, r))
                cells_[Index(c, r)].clear();
}

void GridModel::ClearMarksOfColumn(int col)
{
    for (int r = 0; r < rowCount_; ++r)
        SetMark(col, r, kMarkNone);
}

void GridModel::ClearAll()
{
    for (int r = 1; r < rowCount_; ++r)
        ClearRow(r);
}

void GridModel::SetHeaders(const std::vector<std::string>& texts)
{
    for (int c = 0; c < colCount_ && size_t(c) < texts.size(); ++c)
        SetCell(c, 0, texts[size_t(c)]);
}

int WriteCsv(const GridModel& grid, const std::string& fileName, bool replace)
{
    std::string out;
    std::string line;
    for (int r = 1; r < grid.RowCount(); ++r) {
        line.clear();
        for (int c = 0; c < grid.ColCount(); ++c) {
            // The separator depends on the grid's last column, not the last visible one: of
            // columns a, b, c, hiding c gives "a;b;" and hiding b gives "a;c".
            if (!grid.Column(c).Visible)
                continue;
            line += grid.Cell(c, r);
            if (c != grid.ColCount() - 1)
                line += ';';
        }
        // Spreadsheets mistake the micro sign for other characters; the unit reads as "us".
        for (size_t i = 0; i < line.size(); ++i) {
            // The micro sign is two bytes in UTF-8, so the second is skipped as well. A lone first
            // byte at the end of the line is copied unchanged.
            if (line[i] == '\xC2' && i + 1 < line.size() && line[i + 1] == '\xB5') {
                out += 'u';
                ++i;
            } else {
                out += line[i];
            }
        }
        out += "\r\n";
    }
    if (replace)
        return platform::ReplaceFileAtomically(fileName, out) ? 0 : -1;
    // A new file only: an export never replaces a file or writes through a symbolic link.
    if (const int err = platform::CreateNewFile(fileName, out); err != 0) {
        // Passes the reason on to the caller, since the return value only says that the write
        // failed.
        errno = err;
        return -1;
    }
    return 0;
}

} // namespace viewer
