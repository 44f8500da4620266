// The bars, the minimap and the overlays drawn on WIC targets, sampled away from edges and text.
#include "app/camera/published_frame.h"
#include "app/view/colorbar.h"
#include "app/view/level_span_bar.h"
#include "app/view/minimap_model.h"
#include "app/view/minimap_view.h"
#include "app/view/overlay_rules.h"
#include "app/view/screen_overlays.h"
#include "app/view/view_picture.h"
#include "bars_fixture.h"
#include "d2dui_fixture.h"
#include "testkit/bars_reference.h"
#include "testkit/camera_access.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

namespace {

// Whether a sample is within 3 of the wanted colour.
::testing::AssertionResult Near(std::array<int, 3> got, std::array<int, 3> want) {
    for (int i = 0; i < 3; ++i)
        if (std::abs(got[i] - want[i]) > 3)
            return ::testing::AssertionFailure() << "(" << got[0] << "," << got[1] << "," << got[2] << ") instead of ("
                                                 << want[0] << "," << want[1] << "," << want[2] << ")";
    return ::testing::AssertionSuccess();
}

void Clear(WicTarget& t, CLR c) {
    t.target->BeginDraw();
    t.target->Clear(ToD2DColor(c));
}

// The image view's picture on the CPU, for the overlays laid on it there; read like a WicTarget.
struct CpuPicture {
    CpuPicture(int w, int h) : width(w), height(h), pixels(size_t(w) * size_t(h) * 4) {}
    PixelRows Rows() { return {pixels.data(), width, height, size_t(width) * 4}; }
    void Fill(CLR c) {
        for (size_t i = 0; i < pixels.size(); i += 4)
            pixels[i] = c.b, pixels[i + 1] = c.g, pixels[i + 2] = c.r, pixels[i + 3] = 255;
    }
    std::array<int, 3> Pixel(UINT x, UINT y) const {
        const uint8_t* p = pixels.data() + (size_t(y) * size_t(width) + x) * 4;
        return {p[2], p[1], p[0]};
    }
    int width, height;
    std::vector<uint8_t> pixels;
};

// A pixel of a bar's last composed picture, width pixels wide.
template <class Bar>
std::array<int, 3> ComposedPixel(const Bar& bar, int width, int x, int y) {
    const uint8_t* p = bar.ComposedPicture().data() + (size_t(y) * size_t(width) + size_t(x)) * 4;
    return {p[2], p[1], p[0]};
}

// The level-span bar at 820 x 160 on an axis from 0 to 100.
void PlaceSpanBar(LevelSpanbar& bar, ThermalCamera* camera) {
    bar.camera = camera;
    bar.layout = LayoutSpan(RectF(0.0f, 0.0f, 820.0f, 160.0f));
    bar.windowLow = 0.0f;
    bar.windowHigh = 100.0f;
}

TEST(BarsDraw, ColorbarScaleAndBands) {
    auto camera = MakeBarsCamera();
    IsothermRecord& red = ThermalCameraTestAccess::Image(*camera).isotherms[0];
    red.config.enabled = 1;  // levels 100..200 in red: y 79.7 .. 197.4 on a bar from 15 to 315
    IsothermRecord& pal = ThermalCameraTestAccess::Image(*camera).isotherms[1];
    pal.config.enabled = 1;
    pal.config.levelMin = 20;  // y 244 .. 291
    pal.config.levelMax = 60;
    pal.config.usePalette = 1;
    pal.config.paletteIndex = 1;  // blue

    Colorbar bar(nullptr);
    bar.camera = camera.get();
    WicTarget t(80, 330);  // Direct2D for the kept scale
    auto pixel = [&](int x, int y) { return ComposedPixel(bar, 80, x, y); };
    for (int live = 0; live < 2; ++live) {
        SCOPED_TRACE(live ? "with a frame" : "without a frame");
        if (live) PublishFrame(*camera);
        ASSERT_TRUE(bar.ComposePicture(80, 330));
        EXPECT_TRUE(Near(pixel(12, 305), Rgb(0, 255, 0))) << "the palette scale";
        EXPECT_TRUE(Near(pixel(12, 140), live ? Rgb(255, 0, 0) : Rgb(0, 255, 0))) << "isotherm 0";
        EXPECT_TRUE(Near(pixel(12, 270), live ? Rgb(0, 0, 255) : Rgb(0, 255, 0))) << "isotherm 1 in its palette";
        EXPECT_TRUE(Near(pixel(60, 100), Rgb(34, 32, 47))) << "beside the bar";
    }
    // A hovered body is outlined in the accent colour.
    bar.hover.body = 0;
    ASSERT_TRUE(bar.ComposePicture(80, 330));
    EXPECT_TRUE(Near(pixel(2, 140), Rgb(118, 194, 175)));
    EXPECT_TRUE(Near(pixel(12, 140), Rgb(255, 0, 0)));
}

TEST(BarsDraw, LevelSpanBoxesAndBand) {
    auto camera = MakeBarsCamera();
    ThermalCameraTestAccess::Image(*camera).levelMode = 0;  // manual: the axis stays where the bar put it
    LevelSpanbar bar(nullptr);
    PlaceSpanBar(bar, camera.get());
    WicTarget t(820, 200);  // Direct2D for the kept controls
    const RectF& low = bar.layout.lowBox;
    const RectF& high = bar.layout.highBox;
    auto pixel = [&](float x, float y) { return ComposedPixel(bar, 820, int(x), int(y)); };

    ASSERT_TRUE(bar.ComposePicture(820, 200));
    EXPECT_TRUE(Near(pixel(low.left + 6, low.bottom - 4), Rgb(34, 32, 47))) << "low box, idle";
    EXPECT_TRUE(Near(pixel(300, 60), Rgb(34, 32, 47))) << "no band without a frame";

    PublishFrame(*camera);
    bar.editingHigh = 1;
    bar.hover.range = 1;
    ASSERT_TRUE(bar.ComposePicture(820, 200));
    EXPECT_TRUE(Near(pixel(high.left + 6, high.bottom - 4), Rgb(24, 22, 37))) << "high box, editing";
    // The hovered band 20..60 spans x 170..490: filled at 0.3 over the background.
    EXPECT_TRUE(Near(pixel(330, 60), Rgb(50, 72, 76)));
    EXPECT_TRUE(Near(pixel(600, 60), Rgb(34, 32, 47))) << "right of the band";
    bar.hover.range = 0;
    bar.hover.low = 1;
    ASSERT_TRUE(bar.ComposePicture(820, 200));
    EXPECT_TRUE(Near(pixel(167, 60), Rgb(50, 72, 76))) << "the low handle";
    EXPECT_TRUE(Near(pixel(330, 60), Rgb(34, 32, 47))) << "a band not hovered is only outlined";
}

// The stream thread writes the levels of the frame it computes into the camera's settings before that frame is
// published: the bands of a paint stand on the levels of the frame whose ticks it shows, not on those.
TEST(BarsDraw, ColourBarBandsStandOnTheLevelsOfTheFrameItShows) {
    auto camera = MakeBarsCamera();
    IsothermRecord& red = ThermalCameraTestAccess::Image(*camera).isotherms[0];
    red.config.enabled = 1;
    red.config.trackByColor = 0;
    red.config.tempMin = 30.0f;  // on the frame's levels 20..60: y 90 .. 240 on a bar from 15 to 315
    red.config.tempMax = 50.0f;
    PublishFrame(*camera);
    ThermalCameraTestAccess::Image(*camera).agc.low = 40.0f;  // the next frame's: y 240 .. 315
    ThermalCameraTestAccess::Image(*camera).agc.high = 80.0f;

    Colorbar bar(nullptr);
    bar.camera = camera.get();
    WicTarget t(80, 330);  // Direct2D for the kept scale
    ASSERT_TRUE(bar.ComposePicture(80, 330));
    EXPECT_TRUE(Near(ComposedPixel(bar, 80, 12, 150), Rgb(255, 0, 0))) << "inside the band";
    EXPECT_TRUE(Near(ComposedPixel(bar, 80, 12, 280), Rgb(0, 255, 0))) << "below the band: the palette";
}

// The same for the level-span bar following the image: its axis, its histogram and its range come from the frame
// whose histogram it draws, not from the levels and the extremes written for the next.
TEST(BarsDraw, LevelSpanBarFollowsTheFrameItShows) {
    auto camera = MakeBarsCamera();
    FrameSlot& slot = ThermalCameraTestAccess::Slot(*camera, 0);
    for (int i = 0; i < kHistogramBins; ++i) {  // a flat histogram over the frame's levels 20..60
        slot.histogram1.counts[i] = 100;
        slot.histogram1.edges[i] = 20.0f + 40.0f * float(i) / float(kHistogramBins);
    }
    slot.histogram1.edges[kHistogramBins] = 60.0f;
    slot.rois[0].stats.min = 20.0f;  // the axis from 15 to 65
    slot.rois[0].stats.max = 60.0f;
    PublishFrame(*camera);
    ImageSettings& im = ThermalCameraTestAccess::Image(*camera);
    for (int j = 0; j < 256; ++j) {
        im.palettes[0].normal[3 * j] = 0;
        im.palettes[0].normal[3 * j + 1] = 255;
        im.palettes[0].normal[3 * j + 2] = 0;
    }
    im.levelMode = 2;
    im.agc.low = 40.0f;  // the next frame's: an axis from 35 to 85
    im.agc.high = 80.0f;
    im.histogram1Config.min = 40.0f;
    im.histogram1Config.max = 80.0f;

    WicTarget target(820, 200);  // Direct2D for the kept parts
    LevelSpanbar span(nullptr);
    PlaceSpanBar(span, camera.get());
    ASSERT_TRUE(span.ComposePicture(820, 200));
    EXPECT_FLOAT_EQ(span.windowLow, 15.0f);
    EXPECT_FLOAT_EQ(span.windowHigh, 65.0f);
    SpanState frame = span.ReadState();
    frame.rangeLow = 20.0f;
    frame.rangeHigh = 60.0f;
    const RectF& in = span.layout.inner;
    const int middle = int((in.top + in.bottom) / 2.0f);
    EXPECT_TRUE(Near(ComposedPixel(span, 820, int(AxisX(in, frame, 55.0f)), middle), Rgb(0, 255, 0)))
        << "the histogram at 55";
    EXPECT_TRUE(Near(ComposedPixel(span, 820, int(AxisX(in, frame, 17.0f)), middle), Rgb(34, 32, 47)))
        << "no histogram below the frame's lowest";
}

// A palette chosen between two paints shows at once in the colour bar's palette band and under the level-span
// bar's histogram.
TEST(BarsDraw, KeptPaletteFillsFollowThePalette) {
    auto camera = MakeBarsCamera();
    ImageSettings& im = ThermalCameraTestAccess::Image(*camera);
    const uint8_t flat[3][3] = {{0, 255, 0}, {0, 0, 255}, {255, 255, 0}};
    for (int p = 0; p < 3; ++p)
        for (int j = 0; j < 256; ++j)
            for (int c = 0; c < 3; ++c) im.palettes[size_t(p)].normal[3 * j + c] = flat[p][c];
    IsothermRecord& band = im.isotherms[1];
    band.config.enabled = 1;
    band.config.levelMin = 20;  // y 244 .. 291
    band.config.levelMax = 60;
    band.config.usePalette = 1;
    band.config.paletteIndex = 1;
    im.levelMode = 0;
    FrameSlot& slot = ThermalCameraTestAccess::Slot(*camera, 0);
    for (int i = 0; i < kHistogramBins; ++i) {  // a flat histogram over the levels 20..60
        slot.histogram1.counts[i] = 100;
        slot.histogram1.edges[i] = 20.0f + 40.0f * float(i) / float(kHistogramBins);
    }
    slot.histogram1.edges[kHistogramBins] = 60.0f;
    PublishFrame(*camera);

    WicTarget target(80, 330);  // Direct2D for the kept parts
    Colorbar colours(nullptr);
    colours.camera = camera.get();
    LevelSpanbar span(nullptr);
    PlaceSpanBar(span, camera.get());
    const RectF& in = span.layout.inner;
    const UINT histogramX = UINT(AxisX(in, span.ReadState(), 40.0f));
    const UINT histogramY = UINT((in.top + in.bottom) / 2.0f);

    const struct {
        int bandPalette;
        int imagePalette;
        std::array<int, 3> band;
        std::array<int, 3> histogram;
    } paints[] = {{1, 0, Rgb(0, 0, 255), Rgb(0, 255, 0)},
                  {2, 1, Rgb(255, 255, 0), Rgb(0, 0, 255)},
                  {1, 2, Rgb(0, 0, 255), Rgb(255, 255, 0)}};
    for (const auto& paint : paints) {
        SCOPED_TRACE(paint.imagePalette);
        band.config.paletteIndex = paint.bandPalette;
        im.palette.palette = paint.imagePalette;
        ASSERT_TRUE(colours.ComposePicture(80, 330));
        EXPECT_TRUE(Near(ComposedPixel(colours, 80, 12, 270), paint.band)) << "the palette band";
        ASSERT_TRUE(span.ComposePicture(820, 200));
        EXPECT_TRUE(Near(ComposedPixel(span, 820, int(histogramX), int(histogramY)), paint.histogram))
            << "the histogram";
    }
}

// The level-span bar composed on the CPU shows what its straight Direct2D drawing shows: the histogram in the palette's
// colours along the axis, its outline, the range band and handles as hover and drags show them, the value boxes
// and the axis labels.
TEST(BarsDraw, LevelSpanBarComposedAsDirect2DDrawsIt) {
    auto camera = MakeBarsCamera();
    ImageSettings& im = ThermalCameraTestAccess::Image(*camera);
    im.levelMode = 0;  // manual: the axis stays where the bar put it
    for (int j = 0; j < 256; ++j) {
        uint8_t* rgb = &im.palettes[0].normal[3 * j];
        rgb[0] = uint8_t(j), rgb[1] = uint8_t(255 - j), rgb[2] = uint8_t(64 + j / 2);
    }
    HistogramResult& h = ThermalCameraTestAccess::Slot(*camera, 0).histogram1;
    h.binCount = kHistogramBins;
    for (int i = 0; i < kHistogramBins; ++i) {
        h.counts[i] = uint32_t(400 + 380 * std::sin(float(i) / 9.0f)) + uint32_t(i % 7) * 40;
        h.edges[i] = 20.0f + 40.0f * float(i) / float(kHistogramBins);
    }
    h.edges[kHistogramBins] = 60.0f;
    PublishFrame(*camera);
    LevelSpanbar bar(nullptr);
    PlaceSpanBar(bar, camera.get());
    const RectF& in = bar.layout.inner;
    const SpanRects range = RangeRects(bar.layout, bar.ReadState());

    const struct {
        const char* name;
        SpanHover hover;
        int hoverLowBox, editingHigh, dragRange;
    } cases[] = {{"idle", {}, 0, 0, 0},
                 {"the band hovered, the high value typed", {1, 0, 0}, 0, 1, 0},
                 {"the low handle hovered and its box lit", {0, 1, 0}, 1, 0, 0},
                 {"the band dragged", {}, 0, 0, 1}};
    constexpr int kWidth = 820, kHeight = 200;
    WicTarget t(kWidth, kHeight);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bar.hover = c.hover;
        bar.hoverLowBox = c.hoverLowBox;
        bar.editingHigh = c.editingHigh;
        bar.dragRange = c.dragRange;
        ASSERT_HRESULT_SUCCEEDED(DrawBarReference(bar, t.target.get(), t.brush.get(), RectF(0, 0, kWidth, kHeight)));
        ASSERT_TRUE(bar.ComposePicture(kWidth, kHeight));
        const uint8_t* composed = bar.ComposedPicture().data();
        auto cpu = [&](int x, int y) {
            const uint8_t* p = composed + (size_t(y) * kWidth + size_t(x)) * 4;
            return std::array<int, 3>{p[2], p[1], p[0]};
        };
        // Named points: inside the histogram (its palette colour), the band's outline, the boxes' fill.
        const int hx = int(AxisX(in, bar.ReadState(), 40.0f)), hy = int(in.bottom) - 3;
        EXPECT_TRUE(Near(cpu(hx, hy), t.Pixel(UINT(hx), UINT(hy)))) << "the histogram";
        const int ox = int((range.range.left + range.range.right) / 2.0f), oy = int(range.range.top);
        const auto reference = [&](int x, int y) { return t.Pixel(UINT(x), UINT(y)); };
        EXPECT_TRUE(WithinNeighbourhood(cpu(ox, oy), reference, ox, oy, kWidth, kHeight, 3)) << "the band's outline";
        for (const RectF* box : {&bar.layout.lowBox, &bar.layout.highBox}) {
            const int bx = int(box->left) + 6, by = int(box->bottom) - 4;
            EXPECT_TRUE(Near(cpu(bx, by), t.Pixel(UINT(bx), UINT(by)))) << "a value box";
        }
        // Every pixel within the colours Direct2D put around it (an antialiased edge mixes those of the aliased
        // pixels beside it), but for a glyph's edge now and then; over the histogram, where Wine's Direct2D leaves
        // stripes and dashes of its own along a jagged outline, nearly every one.
        const RectF& plot = bar.layout.outer;
        const int plotLeft = int(range.range.left) - 5, plotRight = int(range.range.right) + 5;
        int farOff = 0, farInPlot = 0, plotPixels = 0, glyphs = 0, glyphsShown = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const std::array<int, 3> want = t.Pixel(UINT(x), UINT(y)), got = cpu(x, y);
                const bool inSpan = WithinNeighbourhood(got, reference, x, y, kWidth, kHeight, 40, 40);
                if (x >= plotLeft && x < plotRight && y < int(plot.bottom) + 5) {
                    ++plotPixels;
                    if (!inSpan) ++farInPlot;
                } else if (!inSpan) {
                    ++farOff;
                }
                // Text is light on the dark pane: the pixels Direct2D lit brightly should be lit here too.
                if (y > int(in.bottom) + 20 && want[0] > 150 && want[1] > 150) {
                    ++glyphs;
                    if (got[0] > 90 && got[1] > 90) ++glyphsShown;
                }
            }
        EXPECT_LT(farOff, 60) << "pixels off away from the histogram";
        EXPECT_LT(farInPlot * 50, plotPixels) << farInPlot << " of " << plotPixels << " pixels off over the histogram";
        ASSERT_GT(glyphs, 100);
        EXPECT_GT(glyphsShown * 100, glyphs * 95) << glyphsShown << " of " << glyphs << " label pixels";
    }
}

// The colour bar composed on the CPU shows what its straight Direct2D drawing shows: the palette scale with its frame and
// ticks, the tick labels with and without a frame, the isotherm bands in their colour or palette, the hover
// outlines and the drawing mode's frame with the band being drawn.
TEST(BarsDraw, ColourBarComposedAsDirect2DDrawsIt) {
    auto camera = MakeBarsCamera();
    ImageSettings& im = ThermalCameraTestAccess::Image(*camera);
    for (int p = 0; p < 2; ++p)
        for (int j = 0; j < 256; ++j) {
            GradientStop& stop = im.Stops(p, 0)[j];
            const float f = float(j) / 255.0f;
            stop.color[0] = p ? 1.0f - f : f, stop.color[1] = p ? 0.3f : 1.0f - f, stop.color[2] = p ? f : 0.5f;
        }
    IsothermRecord& solid = im.isotherms[0];
    solid.config.enabled = 1;  // levels 100..200 in red
    IsothermRecord& palette = im.isotherms[1];
    palette.config.enabled = 1;
    palette.config.levelMin = 20;
    palette.config.levelMax = 60;
    palette.config.usePalette = 1;
    palette.config.paletteIndex = 1;
    Colorbar bar(nullptr);
    bar.camera = camera.get();
    constexpr int kWidth = 80, kHeight = 330;
    WicTarget t(kWidth, kHeight);
    const struct {
        const char* name;
        bool live;
        std::function<void(Colorbar&)> set;
    } cases[] = {
        {"without a frame", false, [](Colorbar&) {}},
        {"two bands", true, [](Colorbar&) {}},
        {"a band's body hovered", true, [](Colorbar& b) { b.hover.body = 0; }},
        {"a band's top hovered", true,
         [](Colorbar& b) {
             b.hover = BandHover{};
             b.hover.top = 1;
         }},
        {"a band being drawn", true,
         [](Colorbar& b) {
             b.hover = BandHover{};
             b.drawing.editing = 1;
             b.drawing.working.config.enabled = 1;
             b.drawing.working.config.levelMin = 200;
             b.drawing.working.config.levelMax = 240;
             b.drawing.working.config.color = 0x00ff00;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.live) PublishFrame(*camera);
        c.set(bar);
        ASSERT_HRESULT_SUCCEEDED(DrawBarReference(bar, t.target.get(), t.brush.get(), RectF(0, 0, kWidth, kHeight)));
        ASSERT_TRUE(bar.ComposePicture(kWidth, kHeight));
        const uint8_t* composed = bar.ComposedPicture().data();
        const auto reference = [&](int x, int y) { return t.Pixel(UINT(x), UINT(y)); };
        int off = 0, glyphs = 0, glyphsShown = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const uint8_t* p = composed + (size_t(y) * kWidth + size_t(x)) * 4;
                const std::array<int, 3> want = t.Pixel(UINT(x), UINT(y)), got{p[2], p[1], p[0]};
                if (!WithinNeighbourhood(got, reference, x, y, kWidth, kHeight, 24, 40) && ++off <= 5)
                    ADD_FAILURE() << "at " << x << "," << y << ": (" << got[0] << "," << got[1] << "," << got[2]
                                  << ") instead of (" << want[0] << "," << want[1] << "," << want[2] << ")";
                if (x > 30 && want[0] > 150) {
                    ++glyphs;
                    if (got[0] > 90) ++glyphsShown;
                }
            }
        // A glyph's edge pixel now and then.
        EXPECT_LT(off, 40) << "pixels off";
        ASSERT_GT(glyphs, 50);
        EXPECT_GT(glyphsShown * 100, glyphs * 95) << glyphsShown << " of " << glyphs << " label pixels";
    }
}

class FakeZoom : public IZoomView {
public:
    int IsZoomed() const override { return zoomed; }
    RectF GetZoomRect() const override { return rect; }
    void SetZoomRect(const RectF& r) override {
        rect = r;
        ++moves;
    }
    int zoomed = 1;
    RectF rect{100.0f, 100.0f, 300.0f, 250.0f};
    int moves = 0;
};

// The outline lies on the pixels Direct2D's aliased one-pixel rectangle covered, wherever the scale puts its
// edges (whole, half and other fractions of a pixel).
TEST(BarsDraw, MinimapBackgroundAndOutline) {
    auto camera = MakeBarsCamera();
    FakeZoom zoom;
    MinimapView minimap;
    minimap.camera = camera.get();
    minimap.zoomView = &zoom;
    minimap.scaleX = minimap.scaleY = 0.5f;
    auto pixel = [&](UINT x, UINT y) {
        const uint8_t* c = minimap.Picture().data() + (size_t(y) * 320 + x) * 4;
        return std::array<int, 3>{int(c[2]), int(c[1]), int(c[0])};
    };
    EXPECT_FALSE(minimap.ComposePicture(320, 240)) << "no frame: the background alone, drawn by the window";
    PublishFrame(*camera);
    ASSERT_TRUE(minimap.ComposePicture(320, 240));
    EXPECT_TRUE(Near(pixel(10, 10), Rgb(24, 22, 37))) << "the background before the first image";
    EXPECT_TRUE(Near(pixel(100, 80), Rgb(24, 22, 37)));
    const RectF zooms[] = {{100.0f, 100.0f, 300.0f, 250.0f}, {101.0f, 99.0f, 299.0f, 251.0f},
                           {100.6f, 120.3f, 250.9f, 200.2f}, {0.0f, 0.0f, 640.0f, 480.0f}};
    for (const RectF& z : zooms) {
        SCOPED_TRACE(::testing::Message() << z.left << "," << z.top << " - " << z.right << "," << z.bottom);
        zoom.rect = z;
        ASSERT_TRUE(minimap.ComposePicture(320, 240));
        WicTarget t(320, 240);
        t.target->BeginDraw();
        t.target->Clear(D2D1::ColorF(0, 0, 0, 1));
        t.brush->SetColor(D2D1::ColorF(1.0f, 0.0f, 0.0f, 1.0f));
        t.target->SetAntialiasMode(D2D1_ANTIALIAS_MODE_ALIASED);
        t.target->DrawRectangle(ToD2DRect(MinimapOutline(z, 0.5f, 0.5f)), t.brush.get(), 1.0f);
        ASSERT_HRESULT_SUCCEEDED(t.target->EndDraw());
        int outline = 0, off = 0;
        for (UINT y = 0; y < 240; ++y)
            for (UINT x = 0; x < 320; ++x) {
                const bool want = t.Pixel(x, y)[0] > 128, got = Near(pixel(x, y), Rgb(255, 0, 0));
                outline += want;
                off += want != got;
            }
        EXPECT_GT(outline, 100);
        EXPECT_EQ(off, 0);
    }
}

// The pane shows the frame as the full frame drawn scaled down with linear filtering would: sampled between the
// same pixels, at 3.2 frame pixels a pane pixel, on stripes sharp enough that a sample half a pixel off shows.
// The second frame comes in the same slot, as the stream thread reuses its slots.
TEST(BarsDraw, MinimapThumbnailIsTheFrameScaledDown) {
    constexpr int kW = 1024, kH = 768, kPaneW = 320, kPaneH = 240;
    std::vector<uint32_t> frame(size_t(kW) * kH);
    auto fill = [&](int shift) {
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const uint32_t r = uint32_t(x * 255 / (kW - 1));
                const uint32_t g = ((x + shift) / 3) % 2 ? 255u : 0u;
                const uint32_t b = ((y + 2 * shift) / 5) % 2 ? 230u : 20u;
                frame[size_t(y) * kW + x] = 0xFF000000u | (r << 16) | (g << 8) | b;
            }
    };
    auto camera = MakeBarsCamera();
    PublishFrame(*camera);
    MinimapView minimap;
    minimap.camera = camera.get();
    minimap.SetImageSize(kW, kH, 4);
    WicTarget reference(kPaneW, kPaneH);
    auto shown = [&](UINT x, UINT y) {
        const uint8_t* c = minimap.Picture().data() + (size_t(y) * kPaneW + x) * 4;
        return std::array<int, 3>{int(c[2]), int(c[1]), int(c[0])};
    };
    ComPtr<ID2D1Bitmap> full;
    ASSERT_HRESULT_SUCCEEDED(reference.target->CreateBitmap(
        D2D1::SizeU(kW, kH), nullptr, 0,
        D2D1::BitmapProperties(D2D1::PixelFormat(DXGI_FORMAT_B8G8R8A8_UNORM, D2D1_ALPHA_MODE_IGNORE)),
        full.receive()));
    for (int shift = 0; shift < 2; ++shift) {
        SCOPED_TRACE(shift ? "second frame" : "first frame");
        fill(shift);
        FrameSlot& slot = ThermalCameraTestAccess::Slot(*camera, 0);
        BeginSlotWrite(slot);
        std::memcpy(slot.display.get(), frame.data(), frame.size() * 4);
        EndSlotWrite(slot);
        ASSERT_TRUE(minimap.ComposePicture(kPaneW, kPaneH));
        full->CopyFromMemory(nullptr, frame.data(), kW * 4);
        reference.target->BeginDraw();
        reference.target->DrawBitmap(full.get(), D2D1::RectF(0, 0, kPaneW, kPaneH), 1.0f,
                                     D2D1_BITMAP_INTERPOLATION_MODE_LINEAR, nullptr);
        ASSERT_HRESULT_SUCCEEDED(reference.target->EndDraw());
        for (UINT y = 0; y < UINT(kPaneH); y += 17)
            for (UINT x = 0; x < UINT(kPaneW); x += 13)
                EXPECT_TRUE(Near(shown(x, y), reference.Pixel(x, y))) << "at " << x << "," << y;
        EXPECT_TRUE(Near(shown(kPaneW - 1, kPaneH - 1), reference.Pixel(kPaneW - 1, kPaneH - 1)));
    }
    ThermalCameraTestAccess::SourceOpen(*camera) = 0;
    EXPECT_FALSE(minimap.ComposePicture(kPaneW, kPaneH))
        << "a closed source: the background alone, drawn by the window";
}

// The image view's picture is scaled on the CPU as Direct2D's bitmap drawing scaled it: linearly over the whole
// image, by nearest neighbour over a zoomed part (a fractional one too), opaque whatever the fourth byte says.
TEST(BarsDraw, ViewPictureIsTheFrameAsDirect2DScaledIt) {
    constexpr int kW = 96, kH = 72;
    std::vector<uint32_t> frame(size_t(kW) * kH);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const uint32_t r = uint32_t(x * 255 / (kW - 1)), g = (x / 3 + y / 2) % 2 ? 250u : 10u;
            const uint32_t b = uint32_t((y * 7) % 256);
            frame[size_t(y) * kW + x] = (uint32_t((x + y) % 256) << 24) | (r << 16) | (g << 8) | b;
        }
    struct Case {
        const char* name;
        int width, height;
        int level;  // 1: the whole image
        RectF zoom;
    };
    const Case cases[] = {
        {"whole image, enlarged", 320, 200, 1, RectF()},
        {"whole image, same size", kW, kH, 1, RectF()},
        {"whole image, reduced", 60, 50, 1, RectF()},
        {"zoomed on whole pixels", 320, 240, 4, RectF(10.0f, 8.0f, 34.0f, 26.0f)},
        {"zoomed on a fractional part", 300, 220, 3, RectF(20.25f, 10.5f, 52.75f, 34.3f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ViewGeometry g;
        g.imageWidth = kW;
        g.imageHeight = kH;
        g.level = c.level;
        g.zoomed = c.level > 1;
        g.zoomRect = c.level > 1 ? c.zoom : RectF(0.0f, 0.0f, float(kW), float(kH));
        CpuPicture picture(c.width, c.height);
        ScaleToView(reinterpret_cast<const uint8_t*>(frame.data()), g, picture.Rows());
        WicTarget reference(UINT(c.width), UINT(c.height));
        ComPtr<ID2D1Bitmap> full;
        ASSERT_HRESULT_SUCCEEDED(reference.target->CreateBitmap(
            D2D1::SizeU(kW, kH), frame.data(), kW * 4,
            D2D1::BitmapProperties(D2D1::PixelFormat(DXGI_FORMAT_B8G8R8A8_UNORM, D2D1_ALPHA_MODE_IGNORE)),
            full.receive()));
        const D2D1_RECT_F source = D2D1::RectF(c.zoom.left, c.zoom.top, c.zoom.right, c.zoom.bottom);
        reference.target->BeginDraw();
        reference.target->DrawBitmap(
            full.get(), D2D1::RectF(0, 0, float(c.width), float(c.height)), 1.0f,
            g.zoomed ? D2D1_BITMAP_INTERPOLATION_MODE_NEAREST_NEIGHBOR : D2D1_BITMAP_INTERPOLATION_MODE_LINEAR,
            g.zoomed ? &source : nullptr);
        ASSERT_HRESULT_SUCCEEDED(reference.target->EndDraw());
        int off = 0;
        for (UINT y = 0; y < UINT(c.height); ++y)
            for (UINT x = 0; x < UINT(c.width); ++x) off += !Near(picture.Pixel(x, y), reference.Pixel(x, y));
        EXPECT_EQ(off, 0) << "pixels off by more than 3";
        int opaque = 0;
        for (size_t i = 3; i < picture.pixels.size(); i += 4) opaque += picture.pixels[i] == 255;
        EXPECT_EQ(size_t(opaque), picture.pixels.size() / 4);
    }
}

TEST(BarsDraw, AlarmEffectBlinksEachActiveAlarmInTurn) {
    auto camera = MakeBarsCamera();
    AlarmSlot& a = ThermalCameraTestAccess::Alarms(*camera)[0];
    a.enabled = 1;
    a.effect.fill = 1;
    a.effect.alpha = 1.0f;
    a.effect.color = 0x00FF00;
    AlarmSlot& b = ThermalCameraTestAccess::Alarms(*camera)[2];
    b.enabled = 1;
    b.effect.fill = 0;
    b.effect.thickness = 6;
    b.effect.color = 0x0000FF;
    ThermalCameraTestAccess::Alarms(*camera)[1].enabled = 0;  // raised but switched off: never shown

    DWORD now = 0;
    uint32_t mask = 0x7;
    ScreenOverlays overlays;
    overlays.SetClock([&] { return now; });
    overlays.SetAlarmMaskSource([&] { return mask; });
    CpuPicture t(100, 80);
    OverlayFrame f;
    f.picture = t.Rows();
    f.client = RectF(0.0f, 0.0f, 100.0f, 80.0f);
    f.camera = camera.get();
    struct Step {
        DWORD at;
        std::array<int, 3> centre, edge;
    };
    const Step steps[] = {
        {100, Rgb(0, 0, 0), Rgb(0, 0, 0)},       // the first dark phase
        {600, Rgb(0, 255, 0), Rgb(0, 255, 0)},   // alarm 1 fills
        {1200, Rgb(0, 0, 0), Rgb(255, 0, 0)},    // alarm 3 draws its border
        {1800, Rgb(0, 0, 0), Rgb(0, 0, 0)},      // dark
        {2400, Rgb(0, 255, 0), Rgb(0, 255, 0)},  // and again
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.at);
        now = s.at;
        t.Fill(CLR(0, 0, 0));
        overlays.DrawAlarmEffect(f);
        EXPECT_TRUE(Near(t.Pixel(50, 40), s.centre));
        EXPECT_TRUE(Near(t.Pixel(2, 40), s.edge));
    }
    mask = 0;
    t.Fill(CLR(0, 0, 0));
    overlays.DrawAlarmEffect(f);
    EXPECT_TRUE(Near(t.Pixel(50, 40), Rgb(0, 0, 0)));
}

TEST(BarsDraw, ModeBoxAndMarkers) {
    auto camera = MakeBarsCamera();
    ScreenOverlays overlays;
    WicTarget t(400, 300);
    OverlayFrame f;
    f.target = t.target.get();
    f.brush = t.brush.get();
    f.client = RectF(0.0f, 0.0f, 400.0f, 300.0f);
    f.camera = camera.get();
    Clear(t, CLR(255, 255, 255));
    overlays.DrawModeBox(f);  // mode -1: nothing
    overlays.SetDrawingMode(1);
    EXPECT_EQ(overlays.GetDrawingMode(), 1);
    overlays.DrawModeBox(f);
    ASSERT_HRESULT_SUCCEEDED(t.target->EndDraw());
    EXPECT_TRUE(Near(t.Pixel(385, 35), Rgb(128, 128, 128))) << "black at half opacity in the top-right corner";
    EXPECT_TRUE(Near(t.Pixel(300, 150), Rgb(255, 255, 255)));

    // The coldest pixel gets the blue marker, the hottest the red one, at the pixel's top-left times the scale.
    PublishFrame(*camera);
    EngineROIStatistics& w = ThermalCameraTestAccess::Slot(*camera, 0).rois[0].stats;
    w.min = -5.0f;
    w.minX = 10;
    w.minY = 10;
    w.max = 80.0f;
    w.maxX = 40;
    w.maxY = 30;
    ViewGeometry g;
    g.imageWidth = 64;
    g.imageHeight = 48;
    RecalcScales(g, 400.0f, 300.0f);
    f.geometry = &g;
    CpuPicture picture(400, 300);
    picture.Fill(CLR(255, 255, 255));
    f.picture = picture.Rows();
    overlays.DrawHotColdMarkers(f);
    const auto blueish = [](std::array<int, 3> c) { return c[2] > 200 && c[0] < 60 && c[1] < 60; };
    const auto redish = [](std::array<int, 3> c) { return c[0] > 200 && c[1] < 60 && c[2] < 60; };
    int blue = 0, red = 0;
    for (int dy = -20; dy <= 20; ++dy)
        for (int dx = -20; dx <= 20; ++dx) {
            blue += blueish(picture.Pixel(UINT(62 + dx), UINT(62 + dy)));
            red += redish(picture.Pixel(UINT(250 + dx), UINT(187 + dy)));
        }
    EXPECT_GT(blue, 20) << "cold marker near (62, 62)";
    EXPECT_GT(red, 20) << "hot marker near (250, 187)";
}

// The readout is drawn once into a bitmap and copied while its text stays: each copy must land in the box of the
// cursor it is drawn for, with its text, also when the text is the same as at a cursor elsewhere.
TEST(BarsDraw, CursorReadoutFollowsTheCursorWhenItsTextRepeats) {
    auto camera = MakeBarsCamera();
    PublishFrame(*camera);
    ScreenOverlays overlays;
    CpuPicture t(400, 300);
    ViewGeometry g;
    // 50 client pixels per image pixel: a cursor can move far and keep the readout's text.
    g.imageWidth = 8;
    g.imageHeight = 6;
    RecalcScales(g, 400.0f, 300.0f);
    OverlayFrame f;
    f.picture = t.Rows();
    f.client = RectF(0.0f, 0.0f, 400.0f, 300.0f);
    f.camera = camera.get();
    f.geometry = &g;
    const auto light = [](std::array<int, 3> c) { return c[0] > 200 && c[1] > 200 && c[2] > 200; };
    const auto lightIn = [&](const RectF& box) {
        int n = 0;
        for (int y = int(box.top); y < int(box.bottom); ++y)
            for (int x = int(box.left); x < int(box.right); ++x)
                if (x >= 0 && y >= 0 && x < 400 && y < 300) n += light(t.Pixel(UINT(x), UINT(y)));
        return n;
    };
    struct Case {
        const char* name;
        PointF cursor;
    };
    // The first two lie in one image pixel: the same text, boxes 40 pixels apart.
    const Case cases[] = {
        {"first", {55.0f, 55.0f}},
        {"same text, moved", {95.0f, 95.0f}},
        {"same text again", {95.0f, 95.0f}},
        {"another pixel", {300.0f, 60.0f}},
        {"near the bottom-right corner", {390.0f, 290.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        t.Fill(CLR(0, 0, 0));
        overlays.DrawCursorTemp(f, c.cursor);
        const RectF box = CursorBox(c.cursor, f.client);
        EXPECT_GT(lightIn(box), 20) << "text inside the readout box";
        EXPECT_EQ(lightIn(RectF(0.0f, 0.0f, 400.0f, 300.0f)),
                  lightIn(RectF(box.left - 3.0f, box.top - 3.0f, box.right + 3.0f, box.bottom + 3.0f)))
            << "nothing outside it";
    }
}

TEST(BarsDraw, IdleLogoFadesIn) {
    WicTarget t(200, 100);
    std::vector<uint32_t> white(40 * 20, 0xFFFFFFFFu);
    ComPtr<ID2D1Bitmap> logo;
    ASSERT_HRESULT_SUCCEEDED(t.target->CreateBitmap(
        D2D1::SizeU(40, 20), white.data(), 40 * 4,
        D2D1::BitmapProperties(D2D1::PixelFormat(DXGI_FORMAT_B8G8R8A8_UNORM, D2D1_ALPHA_MODE_PREMULTIPLIED)),
        logo.receive()));
    ScreenOverlays overlays;
    OverlayFrame f;
    f.target = t.target.get();
    f.brush = t.brush.get();
    f.client = RectF(0.0f, 0.0f, 200.0f, 100.0f);
    const struct {
        float effect;
        int grey;
    } cases[] = {{0.0f, 0}, {50.0f, 128}, {300.0f, 255}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.effect);
        Clear(t, CLR(0, 0, 0));
        overlays.DrawIdleLogo(f, logo.get(), c.effect);
        ASSERT_HRESULT_SUCCEEDED(t.target->EndDraw());
        EXPECT_TRUE(Near(t.Pixel(100, 50), Rgb(c.grey, c.grey, c.grey))) << "the logo's centre";
        EXPECT_TRUE(Near(t.Pixel(10, 10), Rgb(0, 0, 0))) << "outside the logo (natural size 40 x 20)";
    }
}

TEST(BarsDraw, PixelGridLinesAndValueBoxes) {
    auto camera = MakeBarsCamera();
    PublishFrame(*camera);
    FrameSlot& slot = ThermalCameraTestAccess::Slot(*camera, 0);
    for (int i = 0; i < 64 * 48; ++i) {
        slot.temperatures[size_t(i)] = 21.5f;
        slot.rois[0].temperatures[size_t(i)] = 30.0f;
    }
    ViewGeometry g;
    g.imageWidth = 64;
    g.imageHeight = 48;
    g.zoomed = 1;
    g.zoomRect = RectF(10.0f, 10.0f, 14.0f, 13.0f);  // 100 px per pixel
    RecalcScales(g, 400.0f, 300.0f);
    WicTarget t(400, 300);
    OverlayFrame f;
    f.target = t.target.get();
    f.brush = t.brush.get();
    f.client = RectF(0.0f, 0.0f, 400.0f, 300.0f);
    f.geometry = &g;
    f.camera = camera.get();
    ScreenOverlays overlays;
    Clear(t, CLR(255, 255, 255));
    overlays.DrawPixelGrid(f);
    ASSERT_HRESULT_SUCCEEDED(t.target->EndDraw());
    EXPECT_TRUE(Near(t.Pixel(50, 100), Rgb(127, 127, 127))) << "the line under the first row";
    EXPECT_TRUE(Near(t.Pixel(100, 50), Rgb(127, 127, 127))) << "the line right of the first column";
    EXPECT_TRUE(Near(t.Pixel(22, 85), Rgb(204, 204, 204))) << "the value box, black at 0.2";
    EXPECT_TRUE(Near(t.Pixel(50, 40), Rgb(255, 255, 255))) << "above the box";
}

}  // namespace
