/*
 * Lays out a grid as printed pages and draws them on a printer, a PDF or another paint device. The
 * output runs through DrawReport, which measures fonts on the target device, computes the layout,
 * fits the columns, splits the rows into pages and draws them. The public functions differ in the
 * device they prepare, in how a new page is begun and in the page range. The PDF functions share
 * DrawReportPdf, and the print dialog is preceded by a counting run of DrawReport that tells it
 * how many pages to offer.
 */
#include "viewer/ui/report_printer.h"

#include "platform/version.h"

#include "viewer/page_texts.h"
#include "viewer/report_layout.h"
#include "viewer/text_fit.h"
#include "viewer/viewer_texts.h"
#include "viewer/ui/bar_chart.h"
#include "viewer/ui/grid_painting.h"

#include <QBuffer>
#include <QFile>
#include <QFileDialog>
#include <QFontMetrics>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include <ctime>
#include <functional>

namespace viewer::ui {

namespace {

// The size is in points, so it scales with the resolution of the device it is measured and drawn
// on: 9 points are 37.5 pixels at 300 dpi.
QFont PrintFont(const QString& family, QPaintDevice& device, bool bold = false)
{
    QFont f(family, 9);
    f.setBold(bold);
    (void)device;
    return f;
}

// Column widths fitted to the table width, measured on the device: data in Times, header in Arial.
std::vector<int> FitPrintColumns(const GridModel& g, QPaintDevice& device, int tableWidth)
{
    const int cols = g.ColCount();
    std::vector<int> widths(size_t(cols), 0);
    std::vector<bool> visible(size_t(cols), false);
    const QFontMetrics data(PrintFont(QStringLiteral("Times New Roman"), device), &device);
    const QFontMetrics dataBold(PrintFont(QStringLiteral("Times New Roman"), device, true), &device);
    const QFontMetrics header(PrintFont(QStringLiteral("Arial"), device, true), &device);
    for (int c = 0; c < cols; ++c) {
        visible[size_t(c)] = g.Column(c).Visible;
        if (!visible[size_t(c)])
            continue;
        int widest = header.horizontalAdvance(QString::fromStdString(g.Cell(c, 0)));
        const QFontMetrics& fm = g.Column(c).Bold ? dataBold : data;
        for (int r = 1; r < g.RowCount(); ++r)
            if (!g.Cell(c, r).empty())
                widest = std::max(widest, fm.horizontalAdvance(QString::fromStdString(g.Cell(c, r))));
        // 12 is the text padding of 6 on both sides that drawRow asks for, and 4 is spare: a
        // widest text of 80 gives 96.
        widths[size_t(c)] = widest + 4 + 12;
    }
    return FitColumnWidths(widths, visible, tableWidth + 5);
}

// Reads a shown percentage, with a comma taken as the decimal point. Text that does not begin with
// a number gives 0, for which no bar is drawn.
double PercentOf(const std::string& text)
{
    std::string t = text;
    for (char& ch : t)
        if (ch == ',')
            ch = '.';
    return std::atof(t.c_str());
}

} // namespace

namespace {

// Draws the pages PaginateReport picks for the range in `o` and returns the number of the last
// one, or o.FirstPage when there are none. An empty newPage is allowed and suits a device that
// takes a single page.
int DrawReport(QPainter& p, QPaintDevice& device, QSize pageSize, bool landscape, const std::function<void()>& newPage,
               const ViewerSession& m, int pageIndex, const ReportOptions& o)
{
    const GridModel& g = m.Tables.Grids[size_t(pageIndex)];
    const int pageWidth = pageSize.width();
    const int pageHeight = pageSize.height();
    const QFont times = PrintFont(QStringLiteral("Times New Roman"), device);
    const QFont arial = PrintFont(QStringLiteral("Arial"), device);
    const QFontMetrics tm(times, &device);
    const ReportLayout L = ComputeReportLayout(pageWidth, pageHeight, landscape, o.ShortTable,
                                               tm.boundingRect(QStringLiteral("ÜYg")).height());
    const std::vector<int> widths = FitPrintColumns(g, device, L.TableWidth);
    const std::vector<ReportPage> pages = PaginateReport(g, L.LinesPerPage, o.FirstPage, o.LastPage);
    // Must come before any use of `p`: the counting call passes a painter that was never begun.
    if (o.CountOnly)
        return pages.empty() ? o.FirstPage : pages.back().Number;
    const std::string date = ReportDateText(std::time(nullptr), m.Options.German);
    const QString pageWord = QString::fromStdString(ViewText("Page", "Page"));
    const int h = L.LineHeight;
    const int l = L.LeftMargin;
    auto drawRow = [&](int row, int line, bool lastOnPage) {
        const int y = L.TableTop + line * h;
        int x = l;
        int lastVisible = 0;
        for (int c = 0; c < g.ColCount(); ++c)
            if (g.Column(c).Visible)
                lastVisible = c;
        for (int c = 0; c < g.ColCount(); ++c) {
            if (!g.Column(c).Visible)
                continue;
            const int w = widths[size_t(c)];
            CellStyle style;
            style.Header = row == 0;
            style.ColourText = o.FullColour;
            style.DoubleFrame = o.FullColour;
            style.Borders = true;
            style.TextPadding = 6;
            p.setFont(row == 0 ? arial : times);
            p.setPen(Qt::black);
            PaintGridCell(p, QRect(x, y, w, h), g, c, row, style);
            p.setPen(Qt::black);
            // Cells draw only their left and top lines, so the right edge is closed here; in a
            // short table the bar's box does that.
            if (c == lastVisible && !o.ShortTable)
                p.drawLine(x + w, y, x + w, y + h);
            x += w;
        }
        if (lastOnPage)
            p.drawLine(l, y + h, x, y + h);
        if (o.ShortTable) {
            const int bx = l + L.TableWidth;
            const int bw = L.BarWidth;
            p.setPen(Qt::black);
            p.setBrush(Qt::NoBrush);
            p.drawRect(bx, y, bw, h);
            if (row == 0) {
                p.setFont(arial);
                p.drawText(QRect(bx, y, bw, h), Qt::AlignCenter,
                           QString::fromStdString(ViewText("PercentRTPrint", "Percentage of Runtime")));
            } else {
                const double v = PercentOf(g.Cell(kColSmallPercent, row));
                // Multiplies before dividing to keep the precision: with bw 1000, an inner margin
                // of 4 and 12.5 percent, 990 * 12.5 = 12375, and the integer division by 100 gives
                // 123. The 2 pixels taken off leave room for the box's outline.
                const int len = int(std::lround((bw - 2 * L.InnerMargin - 2) * v)) / 100;
                if (len > 0)
                    p.fillRect(QRect(bx + 1 + L.InnerMargin, y + L.InnerMargin, len, h - 2 * L.InnerMargin),
                               o.FullColour ? BarColour(line) : QColor(128, 128, 128));
            }
        }
    };
    bool first = true;
    for (const ReportPage& page : pages) {
        // The device already starts on its first page, so a new one is begun only between pages;
        // otherwise the output would open with a blank sheet.
        if (!first && newPage)
            newPage();
        first = false;
        p.setFont(arial);
        p.setPen(Qt::black);
        const QFontMetrics am(arial, &device);
        // drawText with a point takes the baseline, hence the ascent added to the top of each of
        // the three lines.
        p.drawText(l + 4, L.TopMargin + am.ascent(),
                   QString::fromStdString(date) + QStringLiteral("         ") + pageWord + QLatin1Char(' ') +
                       QString::number(page.Number));
        p.drawText(l + 4, L.TopMargin + h + am.ascent(),
                   QString::fromStdString(m.Run.Comment + "   /   " + m.Texts.StatusLine));
        p.drawText(l + 4, L.TopMargin + 2 * h + am.ascent(),
                   QString::fromStdString(ViewText("StarNote", "* : Values include child methods")));
        drawRow(0, 0, false);
        int line = 1;
        for (int row = page.FirstRow; row <= page.LastRow; ++row, ++line)
            drawRow(row, line, row == page.LastRow);
    }
    return pages.empty() ? o.FirstPage : pages.back().Number;
}

} // namespace

// The device's page layout decides about landscape here, while PaintReportPage, whose device need
// not have one, compares width and height.
int PrintReportPages(QPainter& p, QPagedPaintDevice& device, const ViewerSession& m, int page, const ReportOptions& o)
{
    return DrawReport(
        p, device, QSize(device.width(), device.height()), device.pageLayout().orientation() == QPageLayout::Landscape,
        [&] { device.newPage(); }, m, page, o);
}

void PaintReportPage(QPainter& p, QPaintDevice& device, const ViewerSession& m, int page, const ReportOptions& o)
{
    // Without a way to begin a new page the range is cut to one, or pages would be painted over
    // each other.
    ReportOptions one = o;
    one.LastPage = one.FirstPage;
    DrawReport(p, device, QSize(device.width(), device.height()), device.width() > device.height(), {}, m, page, one);
}

namespace {

// The report as PDF onto an open device; false when it could not be drawn.
bool DrawReportPdf(QIODevice& out, const ViewerSession& m, int page, bool fullColour)
{
    QPdfWriter pdf(&out);
    pdf.setTitle(QStringLiteral("Tempograf - Report"));
    pdf.setCreator(QStringLiteral("Tempograf ") + QString::fromUtf8(platform::kVersionText));
    // Resolution, size, orientation and margins come before begin(), since DrawReport takes its
    // pixel size and font metrics from them; at 300 dpi A4 landscape is about 3508 pixels wide.
    pdf.setResolution(300);
    pdf.setPageSize(QPageSize(QPageSize::A4));
    pdf.setPageOrientation(QPageLayout::Landscape);
    pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter p;
    if (!p.begin(&pdf))
        return false;
    ReportOptions o;
    o.FullColour = fullColour;
    o.ShortTable = PageInfoOf(page).ShortTable;
    PrintReportPages(p, pdf, m, page, o);
    return p.end();
}

} // namespace

QString WriteReportPdf(const QString& fileName, const ViewerSession& m, int page, bool fullColour)
{
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || !DrawReportPdf(file, m, page, fullColour))
        return QStringLiteral("cannot write %1").arg(fileName);
    return {};
}

QByteArray ReportPdf(const ViewerSession& m, int page, bool fullColour)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!DrawReportPdf(buffer, m, page, fullColour))
        return {};
    buffer.close();
    return bytes;
}

void PrintGridWithDialog(QWidget* parent, const ViewerSession& m, int page, bool fullColour)
{
    ReportOptions o;
    o.FullColour = fullColour;
    o.ShortTable = PageInfoOf(page).ShortTable;
    // Without a printer the report goes to a PDF file; a cancelled dialog gives an empty name and
    // nothing is written.
    if (QPrinterInfo::availablePrinters().isEmpty()) {
        const QString name = QFileDialog::getSaveFileName(parent, QStringLiteral("Tempograf - Report"),
                                                          QString::fromStdString(m.Options.ResultDirectory),
                                                          QStringLiteral("PDF (*.pdf)"));
        if (!name.isEmpty())
            WriteReportPdf(name.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive) ? name : name + ".pdf", m, page,
                           fullColour);
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(QStringLiteral("Tempograf - Report"));
    printer.setPageOrientation(QPageLayout::Landscape);
    int pages = 1;
    {
        QPainter counter;
        ReportOptions count = o;
        count.CountOnly = true;
        pages = PrintReportPages(counter, printer, m, page, count);
    }
    QPrintDialog dialog(&printer, parent);
    dialog.setMinMax(1, pages);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    if (dialog.exec() != QDialog::Accepted)
        return;
    if (printer.printRange() == QPrinter::PageRange) {
        o.FirstPage = printer.fromPage();
        o.LastPage = printer.toPage();
    }
    // The painter is begun only after the dialog, because the choices of printer and paper must
    // stand before drawing starts.
    QPainter p(&printer);
    PrintReportPages(p, printer, m, page, o);
}

} // namespace viewer::ui
