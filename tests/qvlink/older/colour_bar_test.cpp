// The colour bar's tick scale and labels as pure functions (Wine substitutes the font, so text pixels
// say nothing), the marker geometry, and the drawing calls on real device contexts.
#include <gtest/gtest.h>

#include <winsock2.h>
#include <windows.h>

#include <vector>

#include "colour_bar.h"
#include "qvlink/qvlink.h"

namespace {

using qvlink::ColorBarScale;
using qvlink::ColorBarTick;

// Tests the colour bar in three layers: the computed scale and label text, the marker triangles,
// and finally the drawing calls on a real window and a memory bitmap. The scale tests look at the
// tick list, where labelled ticks are the major ones and the rest are minor; two small helpers
// separate them. Only the marker drawing is checked by pixel, while the bar itself just has to
// report success.
std::vector<int> Labels(const ColorBarScale& s) {
    std::vector<int> labels;
    for (const ColorBarTick& t : s.ticks)
        if (t.labelled) labels.push_back(t.label);
    return labels;
}

size_t Minors(const ColorBarScale& s) {
    size_t n = 0;
    for (const ColorBarTick& t : s.ticks) n += !t.labelled;
    return n;
}

TEST(ColourBar, LabelsByUnit) {
    struct Case {
        int unit;
        // In the cases the string is split before the unit letter because a hex escape takes in
        // every hex digit that follows: C and F would otherwise become part of the degree sign's
        // last byte.
        const char* top;
        const char* bottom;
    };
    // Every unit carries the UTF-8 degree bytes, Kelvin included.
    const Case cases[] = {
        {0,
         "30.00\xC2\xB0"
         "C",
         "20.00\xC2\xB0"
         "C"},
        {1,
         "86.00\xC2\xB0"
         "F",
         "68.00\xC2\xB0"
         "F"},
        {2,
         "303.15\xC2\xB0"
         "K",
         "293.15\xC2\xB0"
         "K"},
        {3, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unit);
        float top, bottom;
        // Level 25 with span 10 gives 20 to 30 degrees Celsius. In Fahrenheit the top is 30 * 1.8
        // + 32 = 86, in Kelvin 30 + 273.15 = 303.15.
        qvlink::ColorBarValues(25.0f, 10.0f, c.unit, top, bottom);
        EXPECT_EQ(qvlink::ColorBarLabel(top, c.unit), c.top);
        EXPECT_EQ(qvlink::ColorBarLabel(bottom, c.unit), c.bottom);
    }
}

TEST(ColourBar, ScaleOfLevel25Span10) {
    const ColorBarScale s = qvlink::ComputeColorBarScale(30.0f, 20.0f, 100);
    EXPECT_EQ(s.n, 10);
    EXPECT_EQ(s.step, 5);
    EXPECT_EQ(s.divisions, 5);
    EXPECT_EQ(s.majors, 2);
    EXPECT_EQ(s.rest, 0);
    EXPECT_EQ(s.yTop, 18);
    EXPECT_EQ(s.yBottom, 118);
    // The two ends come first in the list and the inner labels after them, so the order is not by
    // value.
    EXPECT_EQ(Labels(s), std::vector<int>({30, 20, 25}));
    // 100 pixels for 10 degrees is 10 per degree, so 25 lies at 18 + 5 * 10 = 68.
    EXPECT_EQ(s.ticks[2].y, 68);
    EXPECT_EQ(Minors(s), 8u) << "four per major interval, none outside the bar";
    for (const ColorBarTick& t : s.ticks) {
        EXPECT_GE(t.y, 18);
        EXPECT_LE(t.y, 118);
    }
}

// The spans sit on both sides of each change of step: 26 and 25, 10 and 9, 5 and 4. A span of 0
// gets step 5 as well.
TEST(ColourBar, StepTable) {
    struct Case {
        int n, step, divisions;
    };
    const Case cases[] = {{30, 10, 5}, {26, 10, 5}, {25, 5, 5}, {10, 5, 5}, {9, 2, 4},
                          {5, 2, 4},   {4, 1, 5},   {1, 1, 5},  {0, 5, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        const ColorBarScale s = qvlink::ComputeColorBarScale(float(c.n), 0.0f, 200);
        EXPECT_EQ(s.n, c.n);
        EXPECT_EQ(s.step, c.step);
        EXPECT_EQ(s.divisions, c.divisions);
    }
    // Step 2 with four divisions: the middle minor tick is longer.
    const ColorBarScale s = qvlink::ComputeColorBarScale(8.0f, 0.0f, 160);
    bool longMinor = false;
    for (const ColorBarTick& t : s.ticks) longMinor |= !t.labelled && t.length == 5;
    EXPECT_TRUE(longMinor);
}

// Inputs that leave no room for a scale must give at most the two end ticks and no minor ones. The
// huge values do not fit an int, so they also exercise the conversion to whole degrees.
TEST(ColourBar, NarrowOrEmptySpansDrawOnlyTheEnds) {
    struct Case {
        const char* name;
        float top, bottom;
        int h;
    };
    const Case cases[] = {
        {"span below one degree", 25.4f, 25.1f, 200}, {"no span at all", 25.5f, 25.5f, 200},
        {"values out of order", 20.0f, 30.0f, 200},   {"window too short for the bar", 30.0f, 20.0f, -16},
        {"huge values", 3e30f, -3e30f, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ColorBarScale s = qvlink::ComputeColorBarScale(c.top, c.bottom, c.h);
        EXPECT_LE(s.ticks.size(), 2u);
        EXPECT_EQ(Minors(s), 0u);
    }
    const ColorBarScale negative = qvlink::ComputeColorBarScale(-5.5f, -20.5f, 150);
    // The ends are rounded inwards: -5.5 goes down to -6 and -20.5 up to -20, so both labels lie
    // within the span. Cutting off the fraction would give -5, above the top.
    EXPECT_EQ(negative.top, -6);
    EXPECT_EQ(negative.bottom, -20);
    EXPECT_GT(Minors(negative), 0u);
}

TEST(ColourBar, MarkerVertices) {
    // The cold position comes first, then the hot one. Each tip is exactly on its position; y
    // grows downwards, so the hot triangle hangs below its point and the cold one stands above.
    const qvlink::MarkerTriangles m = qvlink::MakeMarkers({100, 200}, {40, 50}, 5);
    const LONG hot[3][2] = {{40, 50}, {35, 58}, {45, 58}};
    const LONG cold[3][2] = {{95, 192}, {105, 192}, {100, 200}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(m.hot[i].x, hot[i][0]);
        EXPECT_EQ(m.hot[i].y, hot[i][1]);
        EXPECT_EQ(m.cold[i].x, cold[i][0]);
        EXPECT_EQ(m.cold[i].y, cold[i][1]);
    }
    // Vertex colours have 16 bits per channel, so full intensity is 0xFF00.
    EXPECT_EQ(m.hot[0].Green, 0xFF00) << "yellow tip";
    EXPECT_EQ(m.hot[1].Green, 0) << "red base";
    EXPECT_EQ(m.cold[0].Blue, 0xFF00) << "blue base";
}

TEST(ColourBar, DrawsOnRealDeviceContexts) {
    std::vector<uint8_t> palette(768);
    // A grey ramp of 256 entries with three equal bytes each: bytes 0 to 2 are 0, bytes 765 to 767
    // are 255.
    for (size_t i = 0; i < palette.size(); ++i) palette[i] = uint8_t(i / 3);
    for (int height : {400, 20}) {
        SCOPED_TRACE(height);
        HWND window = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 300, height, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(window, nullptr);
        HDC dc = GetDC(window);
        EXPECT_TRUE(DrawColorBar(window, dc, palette.data(), 25.0f, 10.0f, 0, false));
        EXPECT_TRUE(DrawColorBar(window, dc, nullptr, 25.0f, 10.0f, 1, true)) << "scale only reads no palette";
        EXPECT_TRUE(DrawColorBar(window, dc, palette.data(), 25.0f, 0.0f, 2, false)) << "no span";
        ReleaseDC(window, dc);
        DestroyWindow(window);
    }

    // The markers on a white 32-bit bitmap: red near the hot marker's base, blue near the cold one's.
    BITMAPINFO info{};
    // The negative height makes the bitmap top-down, so row y starts at y * 100 in the pixel
    // array; at 32 bits per pixel the rows need no padding.
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), 100, -100, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HDC mem = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateDIBSection(mem, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(bitmap, nullptr);
    HGDIOBJ old = SelectObject(mem, bitmap);
    PatBlt(mem, 0, 0, 100, 100, WHITENESS);
    EXPECT_TRUE(DrawMinMaxPos(mem, {50, 80}, {50, 20}, 10));
    // GDI may batch its drawing, so it has to be flushed before the bitmap memory is read
    // directly.
    GdiFlush();
    auto pixel = [&](int x, int y) { return static_cast<const uint32_t*>(bits)[y * 100 + x]; };
    // Both samples lie 15 pixels from a tip towards its base: below the hot tip at y 20 and above
    // the cold tip at y 80. Red is in bits 16 to 23 and blue in the lowest byte.
    const uint32_t nearHotBase = pixel(50, 35), nearColdBase = pixel(50, 65);
    EXPECT_GT((nearHotBase >> 16) & 0xFF, 200u);
    EXPECT_LT(nearHotBase & 0xFF, 60u);
    EXPECT_GT(nearColdBase & 0xFF, 200u);
    EXPECT_LT((nearColdBase >> 16) & 0xFF, 60u);
    EXPECT_EQ(pixel(5, 5) & 0xFFFFFFu, 0xFFFFFFu) << "outside the markers";
    // A bitmap cannot be deleted while selected into a device context, so the old one goes back
    // first.
    SelectObject(mem, old);
    DeleteObject(bitmap);
    DeleteDC(mem);
}

}  // namespace
