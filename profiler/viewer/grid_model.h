// A result grid as plain data: rows x columns of texts (row 0 is the header), a mark per cell,
// and per-column visibility, boldness, colour group and alignment. The viewer window draws it;
// the report, the CSV export and the command line read it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace viewer {

enum CellMark : uint8_t { kMarkNone = 0, kMarkGreen = 1, kMarkRed = 2, kMarkPurple = 3, kMarkHidden = 4 };

struct GridColumn {
    bool Visible = true;
    bool Bold = false;
    uint8_t ColourGroup = 0; // 0 black, 1 maroon, 2 navy
    bool AlignRight = false;
    uint8_t Background = 0;  // 0 white, 1 cream
};

class GridModel {
public:
    GridModel(int colCount, int rowCount);

    int ColCount() const { return colCount_; }
    int RowCount() const { return rowCount_; }
    // Rows added are blank; rows dropped lose their texts and marks.
    void SetRowCount(int rows);

    const std::string& Cell(int col, int row) const;
    void SetCell(int col, int row, std::string&& text);
    void SetCell(int col, int row, const std::string& text); // reuses the cell's storage
    uint8_t Mark(int col, int row) const;  // 0 outside the grid
    void SetMark(int col, int row, uint8_t mark); // ignored outside the grid
    void ClearRow(int row);                 // texts and marks
    void ClearColumnsOfRows(int firstCol, int lastCol, int firstRow, int lastRow);
    void ClearMarksOfColumn(int col);
    void ClearAll();                        // every data row's texts and marks (not the header)

    GridColumn& Column(int col) { return columns_[size_t(col)]; }
    const GridColumn& Column(int col) const { return columns_[size_t(col)]; }
    void SetHeaders(const std::vector<std::string>& texts);

    int SelectedRow = -1;  // -1: none
    int TopRow = 1;        // first visible data row
    int VisibleRows = 20;  // data rows that fit the window

private:
    size_t Index(int col, int row) const { return size_t(row) * size_t(colCount_) + size_t(col); }
    bool Inside(int col, int row) const
    {
        return col >= 0 && col < colCount_ && row >= 0 && row < rowCount_;
    }

    int colCount_;
    int rowCount_;
    std::vector<std::string> cells_;
    std::vector<uint8_t> marks_;
    std::vector<GridColumn> columns_;
};

// The CSV export of a grid: every row after the header, the visible columns each followed by ";"
// unless it is the grid's last column, "µ" written as "u", CR LF line ends.
// 0 success, -1 the file cannot be created, -2 write error.
int WriteCsv(const GridModel& grid, const std::string& fileName);

} // namespace viewer
