// The readable-text rule: luminance and contrast as the accessibility guidelines define them, and
// the text colours it makes on light and dark backgrounds.
#include "common/readable_colour.h"

#include <gtest/gtest.h>

using namespace common;

namespace {

TEST(ReadableColour, ContrastOfKnownPairs)
{
    struct Case {
        Rgb a, b;
        double ratio;
    };
    const Case cases[] = {
        {{0, 0, 0}, {255, 255, 255}, 21.0},       {{255, 255, 255}, {0, 0, 0}, 21.0}, // the order does not matter
        {{119, 119, 119}, {255, 255, 255}, 4.48}, // #777 on white: just short of 4.5
        {{118, 118, 118}, {255, 255, 255}, 4.54}, {{255, 0, 0}, {255, 255, 255}, 4.00},
        {{0, 0, 128}, {255, 255, 255}, 16.0},     {{90, 90, 90}, {90, 90, 90}, 1.0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(ContrastRatio(c.a, c.b), c.ratio, 0.01) << int(c.a.R) << "," << int(c.a.G) << "," << int(c.a.B);
    EXPECT_DOUBLE_EQ(RelativeLuminance({255, 255, 255}), 1.0);
    EXPECT_DOUBLE_EQ(RelativeLuminance({0, 0, 0}), 0.0);
}

// Every colour the windows use, on the light and dark backgrounds of the palettes: the result
// reads, keeps what already read, and keeps its hue (the channels keep their order).
TEST(ReadableColour, TextsReadOnLightAndDarkBackgrounds)
{
    const Rgb texts[] = {{128, 0, 128}, {128, 0, 0}, {0, 0, 128}, {255, 0, 0}, {0, 128, 0}, {0, 0, 0}, {255, 255, 255}};
    const Rgb backgrounds[] = {{239, 239, 239}, {255, 255, 255}, {240, 240, 240}, {53, 53, 53},
                               {30, 30, 30},    {0, 0, 0},       {128, 128, 128}, {42, 130, 218}};
    for (const Rgb& text : texts) {
        for (const Rgb& bg : backgrounds) {
            const Rgb r = ReadableOn(text, bg);
            SCOPED_TRACE(testing::Message() << "text " << int(text.R) << "," << int(text.G) << "," << int(text.B)
                                            << " on " << int(bg.R) << "," << int(bg.G) << "," << int(bg.B));
            EXPECT_GE(ContrastRatio(r, bg), kReadableContrast);
            if (ContrastRatio(text, bg) >= kReadableContrast) {
                EXPECT_EQ(r, text);
            }
            EXPECT_EQ(text.R >= text.G, r.R >= r.G);
            EXPECT_EQ(text.G >= text.B, r.G >= r.B);
            EXPECT_EQ(text.R >= text.B, r.R >= r.B);
        }
    }
}

// As little change as reads: purple on a dark grey is lightened, not turned white; red on white is
// darkened just enough.
TEST(ReadableColour, TheLeastChangeThatReads)
{
    const Rgb dark{53, 53, 53};
    const Rgb purple = ReadableOn({128, 0, 128}, dark);
    EXPECT_GT(purple.R, 128);
    EXPECT_LT(purple.G, purple.R);
    EXPECT_LT(ContrastRatio(purple, dark), kReadableContrast + 0.3);
    const Rgb red = ReadableOn({255, 0, 0}, {255, 255, 255});
    EXPECT_LT(red.R, 255);
    EXPECT_GT(red.R, 200);
    EXPECT_EQ(red.G, 0);
    EXPECT_LT(ContrastRatio(red, {255, 255, 255}), kReadableContrast + 0.3);
    // A stricter ratio moves further.
    EXPECT_LT(ReadableOn({255, 0, 0}, {255, 255, 255}, 7.0).R, red.R);
}

} // namespace
