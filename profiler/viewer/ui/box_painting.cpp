/*
 * Draws one method box and builds the text of its tooltip. PaintMethodBox derives the frame, the
 * text area and the line spacing from the box rectangle and the pen width, and has ShortenBoxText
 * cut each line to fit. It saves and restores the painter, so callers keep their own font, pen and
 * brush.
 */
#include "viewer/ui/box_painting.h"

#include "viewer/text_fit.h"
#include "viewer/ui/grid_painting.h"
#include "viewer/viewer_texts.h"

#include <QFontMetrics>
#include <QPainter>

namespace viewer::ui {

QColor ColourOfBoxStyle(BoxStyle style)
{
    switch (style) {
    case kBoxOtherCaller: return QColor(0, 128, 0);
    case kBoxTopCaller: return QColor(0, 255, 0);
    case kBoxTopCallee: return QColor(0, 0, 255);
    default: return QColor(0, 0, 128);
    }
}

void PaintMethodBox(QPainter& p, const BoxRect& r, BoxStyle style, const BoxTexts& texts, int penWidth)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(ColourOfBoxStyle(style), penWidth));
    p.setBrush(Qt::white);
    // The outline is centred on its path, so moving it in by half a pen width keeps the whole
    // stroke inside r.
    const QRectF box(r.Left + penWidth / 2.0, r.Top + penWidth / 2.0, r.Width - penWidth, r.Height - penWidth);
    p.drawRoundedRect(box, 8, 8);
    p.setRenderHint(QPainter::Antialiasing, false);
    const QFont font = GridFont();
    p.setFont(font);
    const QFontMetrics fm(font, p.device());
    const int inner = r.Width - 2 * penWidth - 3;
    const int left = r.Left + penWidth + 2;
    // Three equal lines share the height: 49 with a pen of 2 gives 14 each.
    const int step = (r.Height - 3 * penWidth) / 3;
    const std::string* lines[3] = {&texts.Unit, &texts.Class, &texts.Method};
    for (int i = 0; i < 3; ++i) {
        // Measured with the metrics of the device painted on, since a printer's differ from the
        // screen's.
        const std::string shown = ShortenBoxText(*lines[i], inner, [&](std::string_view s) {
            return fm.horizontalAdvance(QString::fromUtf8(s.data(), qsizetype(s.size())));
        });
        p.setPen(i == 2 && texts.Recursive ? QColor(128, 0, 0) : QColor(Qt::black));
        const QRect line(left, r.Top + penWidth + 2 + i * step, inner, step);
        p.drawText(line, Qt::AlignHCenter | Qt::AlignTop, QString::fromStdString(shown));
    }
    p.restore();
}

QString MethodBoxHint(const BoxTexts& t, bool clickable, bool opensSource)
{
    // An empty hint tells the caller to show no tooltip.
    if (t.Unit.empty() || t.Unit[0] == '-')
        return {};
    std::string hint;
    if (clickable)
        hint += "Left click selects times of: \n";
    hint += " " + t.Unit + " \n " + t.Class + " \n " + t.Method + " ";
    if (t.Recursive)
        hint += "(Called recursive) ";
    if (opensSource)
        hint += "\nRight click opens source in editor ";
    return QString::fromStdString(hint);
}

} // namespace viewer::ui
