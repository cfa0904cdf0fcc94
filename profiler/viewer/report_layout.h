// The printed report of a result grid: page geometry, which rows go on which page, and the texts
// of the page head. Drawing is the window's; these rules are shared by printer, PDF and tests.
#pragma once

#include "viewer/grid_model.h"

#include <ctime>
#include <string>
#include <vector>

namespace viewer {

struct ReportLayout {
    int LeftMargin = 0;   // l
    int TopMargin = 0;    // m
    int TableWidth = 0;   // the table's part of the printable width
    int BarWidth = 0;     // the bar column of short tables (0 otherwise)
    int LineHeight = 0;   // h
    int InnerMargin = 0;  // p
    int TableTop = 0;     // m + 4h
    int LinesPerPage = 0; // n: the header line and n - 1 data rows
};

// pageWidth/pageHeight in device pixels; textHeight: the height of "ÜYg" in the data font.
ReportLayout ComputeReportLayout(int pageWidth, int pageHeight, bool landscape, bool shortTable, int textHeight);

struct ReportPage {
    int Number = 0;
    int FirstRow = 0; // grid rows FirstRow..LastRow on this page
    int LastRow = 0;
};
// Pages firstPage..lastPage of a grid's rows 1.. (a row whose unit column is empty ends the
// report). linesPerPage counts the header line.
std::vector<ReportPage> PaginateReport(const GridModel& grid, int linesPerPage, int firstPage = 1, int lastPage = 9999);

// "Monday, December 14, 2026,   05:10 PM" (German day and month names in German).
std::string ReportDateText(std::time_t when, bool german);
// "<date>         Page <k>"
std::string ReportPageHead(const std::string& date, int page, const std::string& pageWord);

} // namespace viewer
