// What a person checks on a rendered picture: it opens, it has the size of what was drawn, and
// something is drawn on it. Byte sizes of PNG files say none of that (they change with zlib and
// font builds).
#pragma once

#include <QColor>
#include <QHash>
#include <QImage>
#include <QString>

#include <string>

namespace tempograf_test {

// Empty when the picture at path decodes, is width x height (any size at least 32 x 16 when
// both are 0) and is not one flat colour; otherwise what is wrong with it.
inline std::string PictureProblem(const std::string& path, int width = 0, int height = 0)
{
    const QImage image(QString::fromStdString(path));
    if (image.isNull())
        return path + ": not a picture that decodes";
    if (width > 0 && (image.width() != width || image.height() != height))
        return path + ": " + std::to_string(image.width()) + " x " + std::to_string(image.height()) + " instead of " +
               std::to_string(width) + " x " + std::to_string(height);
    if (width == 0 && (image.width() < 32 || image.height() < 16))
        return path + ": only " + std::to_string(image.width()) + " x " + std::to_string(image.height());
    // Drawn means more than a frame: text or lines cover some pixels beside the background.
    QHash<QRgb, qint64> counts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ++counts[image.pixel(x, y)];
    qint64 background = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        background = std::max(background, it.value());
    const qint64 drawn = qint64(image.width()) * image.height() - background;
    if (counts.size() < 3 || drawn < 100)
        return path + ": nearly one flat colour (" + std::to_string(drawn) + " pixels drawn)";
    return {};
}

} // namespace tempograf_test
