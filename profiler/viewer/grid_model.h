// A result grid as plain data: rows x columns of texts (row 0 is the header), a mark per cell,
// and per-column visibility, boldness, colour group and alignment. The viewer window draws it;
// the report, the CSV export and the command line read it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace viewer {

// The columns of the result grids, by the numbers the grids, the report and the export share.
// A 15-column row: column 0 is the run (Details, StartPoints) or the rank (top-twelve tables).
enum GridCol : int {
    kColRun = 0,
    kColRank = 0,
    kColUnit = 1,
    kColClass = 2,
    kColMethod = 3,
    kColPercent = 4,
    kColCalls = 5,
    kColMinRT = 6,
    kColAvgRT = 7,
    kColMaxRT = 8,
    kColRTSum = 9,
    kColMinRTChild = 10,
    kColAvgRTChild = 11,
    kColMaxRTChild = 12,
    kColRTSumChild = 13,
    kColPercentChild = 14,
    kFullColumns = 15,
    // The 6-column tables (bar-chart, class and unit pages): rank, unit, class, method, then the
    // page's value and its percentage.
    kColSmallValue = 4,
    kColSmallPercent = 5,
    kSmallColumns = 6,
};

// The never-called list: the three name columns alone.
enum NameCol : int { kNameUnit = 0, kNameClass = 1, kNameMethod = 2, kNameColumns = 3 };

// kMarkUncertain: a runtime sum that lies within its own uncertainty (calls x per-call uncertainty).
enum CellMark : uint8_t {
    kMarkNone = 0,
    kMarkGreen = 1,
    kMarkRed = 2,
    kMarkPurple = 3,
    kMarkHidden = 4,
    kMarkUncertain = 5
};

struct GridColumn {
    bool Visible = true;
    bool Bold = false;
    uint8_t ColourGroup = 0; // 0 black, 1 maroon, 2 navy
    bool AlignRight = false;
    uint8_t Background = 0; // 0 white, 1 cream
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
    uint8_t Mark(int col, int row) const;                    // 0 outside the grid
    void SetMark(int col, int row, uint8_t mark);            // ignored outside the grid
    void ClearRow(int row);                                  // texts and marks
    void ClearColumnsOfRows(int firstCol, int lastCol, int firstRow, int lastRow);
    void ClearMarksOfColumn(int col);
    void ClearAll(); // every data row's texts and marks (not the header)
    // Row r (1..sourceRows.size() - 1) takes the texts and marks that row sourceRows[r] had; the
    // source rows are a permutation of those rows.
    void PermuteRows(const std::vector<int32_t>& sourceRows);

    GridColumn& Column(int col) { return columns_[size_t(col)]; }
    const GridColumn& Column(int col) const { return columns_[size_t(col)]; }
    void SetHeaders(const std::vector<std::string>& texts);

private:
    size_t Index(int col, int row) const { return size_t(row) * size_t(colCount_) + size_t(col); }
    bool Inside(int col, int row) const { return col >= 0 && col < colCount_ && row >= 0 && row < rowCount_; }

    int colCount_;
    int rowCount_;
    std::vector<std::string> cells_;
    std::vector<uint8_t> marks_;
    std::vector<GridColumn> columns_;
};

// The CSV export of a grid: every row after the header, the visible columns each followed by ";"
// unless it is the grid's last column, "µ" written as "u", CR LF line ends.
// A new file only, unless `replace` (the user agreed to replace it): then the file is swapped for
// the new one, never written through a symbolic link. 0 success, -1 the file cannot be written.
int WriteCsv(const GridModel& grid, const std::string& fileName, bool replace = false);

} // namespace viewer
