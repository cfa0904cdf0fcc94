// guide_pdf MARKDOWN PDF: renders a user guide kept as Markdown into a PDF document, A4, with
// page numbers. Run by the build; needs no display (Qt's offscreen platform is enough).
#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTextBlock>
#include <QTextDocument>

#include <cstdio>

namespace {

// The document laid out on A4 pages of the writer; every page gets its number at the foot.
bool WritePdf(QTextDocument& doc, const QString& path, const QString& title)
{
    QPdfWriter writer(path);
    writer.setTitle(title);
    writer.setCreator("Tempograf");
    writer.setResolution(300);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(20, 20, 20, 20),
                                     QPageLayout::Millimeter));
    const QRect page = writer.pageLayout().paintRectPixels(writer.resolution());
    const int footer = writer.resolution() / 3; // a third of an inch for the page number

    // Layout in points of the writer's resolution, so that fonts keep their size on paper.
    doc.documentLayout()->setPaintDevice(&writer);
    doc.setPageSize(QSizeF(page.width(), page.height() - footer));

    QPainter painter;
    if (!painter.begin(&writer))
        return false;
    const int pages = doc.pageCount();
    for (int i = 0; i < pages; ++i) {
        if (i > 0)
            writer.newPage();
        painter.save();
        const QRectF view(0, i * doc.pageSize().height(), doc.pageSize().width(), doc.pageSize().height());
        painter.translate(0, -view.top());
        doc.drawContents(&painter, view);
        painter.restore();
        painter.drawText(QRect(0, page.height() - footer, page.width(), footer), Qt::AlignHCenter | Qt::AlignBottom,
                         QString::number(i + 1));
    }
    return painter.end();
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fputs("usage: guide_pdf MARKDOWN PDF\n", stderr);
        return 2;
    }
    QFile in(QString::fromLocal8Bit(argv[1]));
    if (!in.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "guide_pdf: cannot read %s\n", argv[1]);
        return 1;
    }
    QTextDocument doc;
    QFont font("DejaVu Sans");
    font.setPointSizeF(10);
    doc.setDefaultFont(font);
    doc.setMarkdown(QString::fromUtf8(in.readAll()), QTextDocument::MarkdownDialectGitHub);
    // The title is the text of the first block: the guide's top heading.
    const QString title = doc.begin().text();
    if (!WritePdf(doc, QString::fromLocal8Bit(argv[2]), title)) {
        std::fprintf(stderr, "guide_pdf: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
