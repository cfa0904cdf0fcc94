// The printed report of a result grid: header lines (date and page, run comment and status line,
// the "*" note), the grid's header row and its data rows page by page, in colour-saving or full
// colour, with a bar column for the short tables. One painter routine serves the printer, the
// PDF file and the screenshots.
#pragma once

#include "viewer/viewer_session.h"

#include <QByteArray>
#include <QString>

class QPagedPaintDevice;
class QPaintDevice;
class QPainter;
class QWidget;

namespace viewer::ui {

struct ReportOptions {
    bool FullColour = false;
    bool ShortTable = false;
    int FirstPage = 1;
    int LastPage = 9999;
    bool CountOnly = false;
};

// Draws the report of `page` on the device (QPrinter or QPdfWriter) from its first page on; the
// painter is active on the device. Returns the number of the last page drawn (or counted).
int PrintReportPages(QPainter& p, QPagedPaintDevice& device, const ViewerSession& m, int page,
                     const ReportOptions& options);

// One page of the report drawn on any device (the screenshots' picture of a printed page).
void PaintReportPage(QPainter& p, QPaintDevice& device, const ViewerSession& m, int page, const ReportOptions& options);

// The report of a page as a PDF file (the print fallback, after the save dialog's question).
// Empty on success, else the message.
QString WriteReportPdf(const QString& fileName, const ViewerSession& m, int page, bool fullColour);
// The same PDF as bytes (headless "--pdf", which writes them to a new file only). Empty when the
// report could not be drawn.
QByteArray ReportPdf(const ViewerSession& m, int page, bool fullColour);

// The print dialog with the page count; without a printer the report goes to a PDF file chosen
// in a save dialog.
void PrintGridWithDialog(QWidget* parent, const ViewerSession& m, int page, bool fullColour);

} // namespace viewer::ui
