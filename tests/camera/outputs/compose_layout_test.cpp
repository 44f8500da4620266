// The pure parts of the exported picture and of the file names, as tables.
#include "app/figures/compose_layout.h"
#include "app/camera/outputs/output_naming.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

// Feeds fixed inputs to the functions that lay out an exported picture and name output files, and
// compares the results with literal figures. No camera or drawing target is involved, so a failure
// points at the arithmetic or the text rule itself. The tests share no state and can run in any
// order. The one that looks for a free path also creates and deletes files in the working folder.
TEST(ComposeLayout, OutputSizeByImgSize) {
    struct Case {
        int imgSize;
        uint32_t w, h;
        int outW, outH;
    };
    // Sizes 1 to 3 replace the sensor's size, up or down: 384 x 288 becomes 1024 x 768 for 3.
    // Values 4 and -1 give the sensor's own size back.
    const Case cases[] = {{0, 640, 480, 640, 480},  {1, 640, 480, 480, 360}, {2, 1024, 768, 640, 480},
                          {3, 384, 288, 1024, 768}, {4, 384, 288, 384, 288}, {-1, 1024, 768, 1024, 768}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.imgSize);
        int w = 0, h = 0;
        OutputSizeFor(c.imgSize, c.w, c.h, w, h);
        EXPECT_EQ(w, c.outW);
        EXPECT_EQ(h, c.outH);
    }
}

TEST(ComposeLayout, Regions) {
    // The bar takes 80 columns on the right (640 - 80 = 560) and the stamp 40 rows at the bottom
    // (480 - 40 = 440). The bar ends where the stamp's band begins.
    ComposeLayout l = LayoutFor(640, 480, true, true, 1);
    EXPECT_EQ(l.image.right, 560.0f);
    EXPECT_EQ(l.image.bottom, 440.0f);
    EXPECT_EQ(l.bar.left, 560.0f);
    EXPECT_EQ(l.bar.right, 640.0f);
    EXPECT_EQ(l.bar.bottom, 440.0f);
    EXPECT_TRUE(l.stampBand);
    EXPECT_EQ(l.stamp.top, 440.0f);
    EXPECT_EQ(l.stamp.bottom, 480.0f);

    l = LayoutFor(640, 480, true, true, 0);
    EXPECT_EQ(l.image.bottom, 480.0f) << "location 0: the image keeps every row";
    EXPECT_FALSE(l.stampBand);
    // The stamp keeps its place, so it now lies over the image's last 40 rows.
    EXPECT_EQ(l.stamp.top, 440.0f);

    l = LayoutFor(640, 480, false, false, 1);
    EXPECT_EQ(l.image.right, 640.0f);
    EXPECT_EQ(l.image.bottom, 480.0f);
    EXPECT_FALSE(l.hasBar);
    EXPECT_FALSE(l.hasStamp);
}

TEST(ComposeLayout, ColorBarTicks) {
    const LayoutRect bar = ColorBarRect({560, 0, 640, 440});
    EXPECT_EQ(bar.left, 565.0f);
    EXPECT_EQ(bar.top, 10.0f);
    EXPECT_EQ(bar.right, 580.0f);
    EXPECT_EQ(bar.bottom, 430.0f);
    // Ticks count upwards while y grows downwards: tick 0 is the bottom edge, tick 8 the top, with
    // 420 / 8 = 52.5 pixels between neighbours.
    EXPECT_EQ(ColorBarTickY(bar, 0), 430.0f);
    EXPECT_EQ(ColorBarTickY(bar, 8), 10.0f);
    EXPECT_FLOAT_EQ(ColorBarTickY(bar, 4), 220.0f);

    float levels[257];
    for (int i = 0; i < 257; ++i) levels[i] = 20.0f + float(i) * 0.1f;
    // A tick reads the middle of its level's range: tick 1 is level 32, halfway between 23.2 and
    // 23.3. Tick 8 is entry 256, which has no upper neighbour, so it is taken as it stands: 45.6.
    EXPECT_FLOAT_EQ(ColorBarTickValue(levels, 0, 0), 20.05f);
    EXPECT_FLOAT_EQ(ColorBarTickValue(levels, 1, 0), 23.25f);
    EXPECT_FLOAT_EQ(ColorBarTickValue(levels, 8, 0), 45.6f);
    EXPECT_FLOAT_EQ(ColorBarTickValue(levels, 8, 1), 45.6f * 1.8f + 32.0f);
    EXPECT_EQ(ColorBarTickValue(levels, 8, 2), 0.0f);
}

TEST(ComposeLayout, IsothermBands) {
    const LayoutRect bar{565, 10, 580, 430};
    EngineIsothermConfigV2 iso{};
    float top = 0, bottom = 0;
    iso.trackByColor = 1;
    iso.levelMin = 0;
    iso.levelMax = 255;
    // Both temperatures are 0 here, yet there is a band: grey levels need no temperature span.
    ASSERT_TRUE(IsothermBandOnBar(iso, bar, 0, 0, top, bottom));
    EXPECT_FLOAT_EQ(top, 10.0f);
    EXPECT_FLOAT_EQ(bottom, 430.0f);

    iso.trackByColor = 0;
    iso.tempMin = 30.0f;
    iso.tempMax = 50.0f;
    ASSERT_TRUE(IsothermBandOnBar(iso, bar, 20.0f, 40.0f, top, bottom));
    EXPECT_FLOAT_EQ(top, 10.0f) << "50 is clamped to 40, the top of the bar";
    EXPECT_FLOAT_EQ(bottom, 220.0f) << "30 lies halfway";
    EXPECT_FALSE(IsothermBandOnBar(iso, bar, 30.0f, 30.0f, top, bottom)) << "no span: no band";
}

TEST(ComposeLayout, PlaceLabelBoxRules) {
    const LayoutRect b{0, 0, 560, 440};
    struct Case {
        const char* name;
        float x, y;
        int k;
        int rule;
        float angle;
        LayoutRect marker;
        float ax, ay;  // anchor offset
    };
    // k is 0 for the lowest point and 1 for the highest. Away from the edges the lowest has its 16
    // x 16 marker above it (184 to 200 for y = 200) and the highest below. Near the top or bottom
    // edge the side flips, so that the marker stays inside the bounds.
    const Case cases[] = {
        {"top right", 530, 20, 0, 1, 45, {514, 20, 530, 36}, -40, 10},
        {"bottom right", 530, 420, 1, 2, 135, {514, 404, 530, 420}, -40, -10},
        {"bottom left", 20, 420, 0, 3, 225, {20, 404, 36, 420}, 40, -10},
        {"top left", 20, 20, 1, 4, 315, {20, 20, 36, 36}, 40, 10},
        {"left", 30, 200, 0, 5, 270, {30, 192, 46, 208}, 60, 0},
        {"right, 10 px in", 550, 200, 1, 6, 90, {534, 192, 550, 208}, -60, 0},
        {"lowest inside", 300, 200, 0, 7, 180, {292, 184, 308, 200}, 0, -20},
        {"lowest near the top", 300, 30, 0, 8, 0, {292, 30, 308, 46}, 0, 20},
        {"highest inside", 300, 200, 1, 9, 0, {292, 200, 308, 216}, 0, 20},
        {"highest near the bottom", 300, 420, 1, 10, 180, {292, 404, 308, 420}, 0, -20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LabelPlacement p = PlaceLabelBox({c.x, c.y}, c.k, b);
        EXPECT_EQ(p.rule, c.rule);
        EXPECT_EQ(p.angle, c.angle);
        EXPECT_EQ(p.marker.left, c.marker.left);
        EXPECT_EQ(p.marker.top, c.marker.top);
        EXPECT_EQ(p.marker.right, c.marker.right);
        EXPECT_EQ(p.marker.bottom, c.marker.bottom);
        // Measured from the marker's corner, not from the point; the signs lead away from the near
        // edge.
        EXPECT_EQ(p.anchor.left - p.marker.left, c.ax);
        EXPECT_EQ(p.anchor.top - p.marker.top, c.ay);
        EXPECT_EQ(p.label.right - p.label.left, 96.0f);
        EXPECT_EQ(p.label.bottom - p.label.top, 36.0f);
    }
}

TEST(ComposeLayout, MarkerFigure) {
    const auto f = MarkerFigure({100, 50});
    EXPECT_EQ(f[0].x, 100);
    // The first corner is the point itself; the two sides lie 7 pixels left and right of it.
    EXPECT_EQ(f[1].x, 93);
    EXPECT_EQ(f[1].y, 65);
    EXPECT_EQ(f[2].y, 62);
    EXPECT_EQ(f[3].x, 107);
}

TEST(ComposeLayout, TimestampTexts) {
    SYSTEMTIME t{};
    // Day and month differ, so swapped fields show, and the single digits show the zero padding.
    t.wYear = 2024, t.wMonth = 3, t.wDay = 7, t.wHour = 9, t.wMinute = 5, t.wSecond = 1;
    EXPECT_EQ(TimestampText(0, t), L"2024-03-07 09:05:01");
    EXPECT_EQ(TimestampText(1, t), L"07-03-2024 09:05:01");
    EXPECT_EQ(TimestampText(2, t), L"03-07-2024 09:05:01");
    EXPECT_EQ(TimestampText(3, t), L"");
}

TEST(OutputNaming, UnsafeCharactersInNames) {
    struct Case {
        const wchar_t* in;
        const wchar_t* out;
    };
    // One underscore stands in for one character, so the length stays. Dots are kept: without
    // separators they no longer climb folders.
    const Case cases[] = {{L"Oven 1", L"Oven 1"},     {L"..\\..\\x", L".._.._x"}, {L"a/b", L"a_b"},
                          {L"c:stream", L"c_stream"}, {L"*?\"<>|", L"______"},    {L"tab\there", L"tab_here"}};
    for (const Case& c : cases) EXPECT_EQ(SafeNamePart(c.in), CString(c.out)) << c.in;
}

TEST(OutputNaming, FoldersAndClock) {
    SYSTEMTIME t{};
    t.wYear = 2024, t.wMonth = 12, t.wDay = 31, t.wHour = 23, t.wMinute = 59, t.wSecond = 58;
    EXPECT_EQ(KindFolder(L"C:\\out", t, L"CSV"), CString(L"C:\\out\\20241231\\CSV"));
    EXPECT_EQ(NameClock(t), CString(L"235958"));
    EXPECT_EQ(FolderOf(L"C:\\a\\b.csv"), CString(L"C:\\a"));
}

TEST(OutputNaming, FirstFreePathNumbersRecordings) {
    const CString path = L"free_path_test.qtf";
    // Files left by a broken run would make the first expectation fail.
    DeleteFileW(path);
    DeleteFileW(L"free_path_test_1.qtf");
    EXPECT_EQ(FirstFreePath(path), path);
    FILE* f = _wfopen(path, L"wb");
    ASSERT_NE(f, nullptr);
    fclose(f);
    EXPECT_EQ(FirstFreePath(path), CString(L"free_path_test_1.qtf"));
    DeleteFileW(path);
}

TEST(OutputNaming, AnsiForms) {
    std::string out;
    EXPECT_TRUE(AnsiPath(L"C:\\a\\b.avi", out));
    EXPECT_EQ(out, "C:\\a\\b.avi");
    EXPECT_FALSE(AnsiPath(CString(L'x', 300), out)) << "never truncated";
    EXPECT_FALSE(AnsiPath(L"C:\\\x4E2D.avi", out)) << "no ANSI form";
    EXPECT_EQ(AnsiField(L"Oven", 20), "Oven");
    // A field of 20 takes 19 letters, a to s, which leaves room for a closing zero.
    EXPECT_EQ(AnsiField(L"abcdefghijklmnopqrstuvwxyz", 20), "abcdefghijklmnopqrs");
}

}  // namespace
