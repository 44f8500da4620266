// The waveform chart's canvas: its side, where each pixel's dot goes, and the guards that keep every read
// inside the image and every write inside the canvas.
#include "app/charts/waveform_canvas.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(WaveformCanvas, SideIsTheRectangleCappedByThePlotAndTheCanvas) {
    struct Case {
        const char* name;
        PixelRect r;
        float pw, ph;
        int side;
    };
    const Case cases[] = {
        {"200-px line in a 305 x 150 plot", {20, 50, 219, 50}, 305, 150, 150},
        {"small rectangle", {0, 0, 9, 19}, 305, 150, 20},
        {"huge plot", {0, 0, 1023, 767}, 2000, 1500, 886},
        {"no plot", {0, 0, 9, 9}, 0, 150, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WaveformSide(c.r, c.pw, c.ph), c.side);
    }
}

TEST(WaveformCanvas, RowsAndColumns) {
    EXPECT_EQ(WaveformRow(40, 20, 40, 150), 0);    // hottest at the top
    EXPECT_EQ(WaveformRow(20, 20, 40, 150), 149);  // coldest at the bottom
    EXPECT_EQ(WaveformRow(99, 20, 40, 150), 0);    // clamped
    EXPECT_EQ(WaveformRow(-5, 20, 40, 150), 149);
    EXPECT_EQ(WaveformRow(30, 30, 30, 150), 74);  // empty range: middle row
    EXPECT_EQ(WaveformColumn(20, 20, 219, 150), 0);
    EXPECT_EQ(WaveformColumn(219, 20, 219, 150), 149);
    EXPECT_EQ(WaveformColumn(7, 7, 7, 150), 74);  // one column: middle
    EXPECT_EQ(PackCanvasColor(CLR(0x12, 0x34, 0x56)), 0x123456u);
}

TEST(WaveformCanvas, RectangleIsCutToTheImage) {
    PixelRect out;
    ASSERT_TRUE(ClampToImage({-5, -5, 2000, 2000}, 160, 120, out));
    EXPECT_EQ(out.x1, 0);
    EXPECT_EQ(out.y2, 119);
    EXPECT_EQ(out.x2, 159);
    EXPECT_FALSE(ClampToImage({200, 0, 300, 10}, 160, 120, out));
    EXPECT_FALSE(ClampToImage({10, 10, 5, 20}, 160, 120, out));
    EXPECT_FALSE(ClampToImage({0, 0, 5, 5}, 0, 0, out));
}

struct Scene {
    static constexpr int W = 8, H = 4;
    std::vector<float> t = std::vector<float>(W * H, 20.0f);
    std::vector<uint8_t> mask = std::vector<uint8_t>(W * H, 0);
    WaveformInput In(PixelRect r, float min, float max) {
        WaveformInput in;
        in.temperatures = t.data();
        in.mask = mask.data();
        in.imageWidth = W;
        in.imageHeight = H;
        in.rect = r;
        in.min = min;
        in.max = max;
        in.color = 0xABCDEF;
        return in;
    }
};

TEST(WaveformCanvas, HottestPixelOfALineIsInTheTopRowAndUnmaskedPixelsDrawNothing) {
    Scene s;
    for (int x = 0; x < 8; ++x) {
        s.t[1 * 8 + x] = 20.0f + x;  // row 1 warms to the right
        s.mask[1 * 8 + x] = x != 3;  // pixel 3 is outside the ROI
    }
    std::vector<uint32_t> canvas(8 * 8, 0);
    EXPECT_EQ(PlotWaveformDots(s.In({0, 0, 7, 3}, 20, 27), canvas.data(), 8), 7);
    EXPECT_EQ(canvas[0 * 8 + 7], 0xABCDEFu);  // x 7 at 27 degrees: top row, last column
    EXPECT_EQ(canvas[7 * 8 + 0], 0xABCDEFu);  // x 0 at 20 degrees: bottom row, first column
    EXPECT_EQ(canvas[(7 - 3) * 8 + 3], 0u);   // the unmasked pixel
}

TEST(WaveformCanvas, PixelsAllAtTheMinimumDrawOneRowAtTheBottom) {
    Scene s;
    for (int x = 0; x < 8; ++x) s.mask[2 * 8 + x] = 1;
    std::vector<uint32_t> canvas(8 * 8, 0);
    PlotWaveformDots(s.In({0, 2, 7, 2}, 20, 30), canvas.data(), 8);
    for (int row = 0; row < 8; ++row)
        for (int col = 0; col < 8; ++col) EXPECT_EQ(canvas[row * 8 + col] != 0, row == 7) << row << "," << col;
}

TEST(WaveformCanvas, DegenerateFramesStayInsideTheCanvas) {
    Scene s;
    std::fill(s.mask.begin(), s.mask.end(), uint8_t(1));
    // One canvas larger than needed, so that a write past side x side would show.
    std::vector<uint32_t> canvas(16 * 16, 0);
    EXPECT_EQ(PlotWaveformDots(s.In({5, 0, 5, 3}, 20, 20), canvas.data(), 4), 4);  // dx 0 and an empty range
    for (size_t i = 16; i < canvas.size(); ++i) EXPECT_EQ(canvas[i], 0u) << i;
    EXPECT_EQ(PlotWaveformDots(s.In({-100, -100, 900, 900}, 0, 50), canvas.data(), 4), 32);  // cut to the image
    EXPECT_EQ(PlotWaveformDots(s.In({0, 0, 7, 3}, 0, 50), canvas.data(), 887), 0);           // too large a side
}

}  // namespace
