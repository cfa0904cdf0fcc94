// guide_pdf MARKDOWN PDF [PICTURES]: renders a user guide kept as Markdown into a PDF document,
// A4, with page numbers. Its pictures (![...](name.png)) are taken from the directory PICTURES
// (default: beside the Markdown file) and shown at their screen size, at most the page's width;
// a picture that is missing fails the run. Run by the build; needs no display (Qt's offscreen
// platform is enough).
#include <QAbstractTextDocumentLayout>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QUrl>

#include <cstdio>
#include <vector>

namespace {

constexpr int kResolution = 300; // of the PDF writer, in which the document is laid out
constexpr int kScreenDpi = 96;   // of the screenshots

// Gives every picture of the document its size on paper: a screen pixel per 1/96 inch, scaled
// down to the page's width (in the writer's pixels). False (naming it on stderr) when a picture cannot be read.
bool SizePictures(QTextDocument& doc, const QString& pictureDir, qreal pageWidth)
{
    // Collected first: changing a format while walking the fragments would change the walk.
    struct Picture {
        int position;
        QTextImageFormat format;
    };
    std::vector<Picture> pictures;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid() || !fragment.charFormat().isImageFormat())
                continue;
            // One fragment may hold several pictures of one format: each is one character.
            for (int i = 0; i < fragment.length(); ++i)
                pictures.push_back({fragment.position() + i, fragment.charFormat().toImageFormat()});
        }
    }
    bool ok = true;
    for (Picture& p : pictures) {
        const QString file = QDir(pictureDir).filePath(p.format.name());
        const QImage image(file);
        if (image.isNull()) {
            std::fprintf(stderr, "guide_pdf: cannot read the picture %s\n", qPrintable(file));
            ok = false;
            continue;
        }
        // In screen pixels: the layout scales them by the writer's resolution per 96 DPI.
        qreal width = image.width();
        qreal height = image.height();
        const qreal widest = pageWidth * kScreenDpi / kResolution;
        if (width > widest) {
            height *= widest / width;
            width = widest;
        }
        doc.addResource(QTextDocument::ImageResource, QUrl(p.format.name()), image);
        p.format.setWidth(width);
        p.format.setHeight(height);
        QTextCursor cursor(&doc);
        cursor.setPosition(p.position);
        cursor.setPosition(p.position + 1, QTextCursor::KeepAnchor);
        cursor.setCharFormat(p.format);
    }
    return ok;
}

// The document laid out on A4 pages of the writer; every page gets its number at the foot.
bool WritePdf(QTextDocument& doc, const QString& path, const QString& title, const QString& pictureDir)
{
    QPdfWriter writer(path);
    writer.setTitle(title);
    writer.setCreator("Tempograf");
    writer.setResolution(kResolution);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(20, 20, 20, 20),
                                     QPageLayout::Millimeter));
    const QRect page = writer.pageLayout().paintRectPixels(writer.resolution());
    const int footer = writer.resolution() / 3; // a third of an inch for the page number

    // Before the layout: lines laid out around a picture's earlier size would stay there.
    if (!SizePictures(doc, pictureDir, page.width() - 2 * doc.documentMargin()))
        return false;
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
    if (argc != 3 && argc != 4) {
        std::fputs("usage: guide_pdf MARKDOWN PDF [PICTURES]\n", stderr);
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
    const QString pictures = argc == 4 ? QString::fromLocal8Bit(argv[3])
                                       : QFileInfo(QString::fromLocal8Bit(argv[1])).absolutePath();
    // The importer keeps a picture only when it can find it.
    doc.setBaseUrl(QUrl::fromLocalFile(QDir(pictures).absolutePath() + QLatin1Char('/')));
    doc.setMarkdown(QString::fromUtf8(in.readAll()), QTextDocument::MarkdownDialectGitHub);
    // The title is the text of the first block: the guide's top heading.
    const QString title = doc.begin().text();
    if (!WritePdf(doc, QString::fromLocal8Bit(argv[2]), title, pictures)) {
        std::fprintf(stderr, "guide_pdf: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
