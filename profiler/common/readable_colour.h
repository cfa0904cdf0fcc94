// Colours of texts that stay readable on any background: the relative luminance and contrast
// ratio of two colours as the web's accessibility guidelines define them, and a text colour that
// keeps its hue while it is lightened or darkened until it stands out enough against a
// background (light and dark desktop themes alike).
#pragma once

#include <cstdint>

namespace common {

struct Rgb {
    uint8_t R = 0, G = 0, B = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

// The contrast a body text needs against its background.
inline constexpr double kReadableContrast = 4.5;

// 0 for black .. 1 for white, from the sRGB channels.
double RelativeLuminance(Rgb colour);
// (L1 + 0.05) / (L2 + 0.05) with L1 the lighter one: 1 (equal) .. 21 (black on white).
double ContrastRatio(Rgb a, Rgb b);
// `wanted` itself when it has `minRatio` against `background`; otherwise the least mix of it
// with white (dark background) or black (light background) that has.
Rgb ReadableOn(Rgb wanted, Rgb background, double minRatio = kReadableContrast);

} // namespace common
