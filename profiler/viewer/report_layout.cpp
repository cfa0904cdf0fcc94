/*
 * Works out the measures of a printed report page, divides the grid rows among pages and words the
 * page head. The layout comes first, as its LinesPerPage is what the pagination takes. All
 * measures are whole numbers in the unit of the page size passed in, and divisions round down.
 */
#include "viewer/report_layout.h"

#include <cstdio>

namespace viewer {

ReportLayout ComputeReportLayout(int pageWidth, int pageHeight, bool landscape, bool shortTable, int textHeight)
{
    ReportLayout r;
    int h = pageHeight - 1;
    int w = pageWidth - 1;
    // Multiplying before dividing keeps the 3 percent from becoming 0. A page width of 1001 gives
    // w = 1000 and a left margin of 30.
    r.TopMargin = h * 3 / 100;
    r.LeftMargin = w * 3 / 100;
    // Landscape leaves 10 units at the right and a full margin at the bottom; portrait does the
    // reverse.
    if (landscape) {
        w = w - r.LeftMargin - 10;
        h = h - 2 * r.TopMargin;
    } else {
        w = w - 2 * r.LeftMargin;
        h = h - r.TopMargin - 10;
    }
    // The bar column takes a third and the table the rest, so both always add up to w: 940 gives
    // 313 and 627.
    r.BarWidth = shortTable ? w / 3 : 0;
    r.TableWidth = w - r.BarWidth;
    r.LineHeight = textHeight + 10;
    r.InnerMargin = r.LineHeight * 15 / 100;
    r.TableTop = r.TopMargin + 4 * r.LineHeight;
    // The four lines above TableTop are taken off the height before the lines are counted.
    h -= 4 * r.LineHeight;
    r.LinesPerPage = r.LineHeight > 0 ? h / r.LineHeight : 0;
    return r;
}

std::vector<ReportPage> PaginateReport(const GridModel& grid, int linesPerPage, int firstPage, int lastPage)
{
    std::vector<ReportPage> pages;
    // One line of each page is not available for rows, so at least two lines are needed to print
    // anything.
    const int perPage = linesPerPage - 1;
    if (perPage < 1 || firstPage < 1)
        return pages;
    // Grid row 0 is skipped. With 40 rows a page, page 3 starts at row 81.
    int row = (firstPage - 1) * perPage + 1;
    for (int k = firstPage; k <= lastPage && row < grid.RowCount(); ++k) {
        ReportPage p{k, row, row};
        bool end = false;
        for (int line = 1; line <= perPage; ++line, ++row) {
            p.LastRow = row;
            // Looks one row ahead: the report ends at the last grid row or before a row with an
            // empty unit. The row count is tested first so that no cell beyond the grid is read.
            if (row + 1 >= grid.RowCount() || grid.Cell(kColUnit, row + 1).empty()) {
                end = true;
                break;
            }
        }
        pages.push_back(p);
        if (end)
            break;
    }
    return pages;
}

std::string ReportDateText(std::time_t when, bool german)
{
    static const char* const kDaysEn[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
    static const char* const kDaysDe[] = {"Sonntag",    "Montag",  "Dienstag", "Mittwoch",
                                          "Donnerstag", "Freitag", "Samstag"};
    static const char* const kMonthsEn[] = {"January", "February", "March",     "April",   "May",      "June",
                                            "July",    "August",   "September", "October", "November", "December"};
    static const char* const kMonthsDe[] = {"Januar", "Februar", "M\xC3\xA4rz", "April",   "Mai",      "Juni",
                                            "Juli",   "August",  "September",   "Oktober", "November", "Dezember"};
    std::tm t{};
    localtime_r(&when, &t);
    // Hours 0 and 12 both show as 12, and 13 as 1.
    const int hour12 = t.tm_hour % 12 == 0 ? 12 : t.tm_hour % 12;
    char buf[128];
    // tm_wday counts from Sunday and tm_mon from January, both starting at 0, which fixes the
    // order of the name tables. tm_year counts from 1900.
    std::snprintf(buf, sizeof buf, "%s, %s %d, %d,   %02d:%02d %s", (german ? kDaysDe : kDaysEn)[t.tm_wday],
                  (german ? kMonthsDe : kMonthsEn)[t.tm_mon], t.tm_mday, t.tm_year + 1900, hour12, t.tm_min,
                  t.tm_hour < 12 ? "AM" : "PM");
    return buf;
}

std::string ReportPageHead(const std::string& date, int page, const std::string& pageWord)
{
    return date + "         " + pageWord + " " + std::to_string(page);
}

} // namespace viewer
