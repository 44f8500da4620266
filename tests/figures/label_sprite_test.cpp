// Labels rasterised on the CPU: the cache's bounds and reuse, the ring that keeps white text readable on any
// background, the coloured range marks, the label drawn on a target within its box, and the sprite landing where
// Direct2D's own drawing of the same text lands, ringed or plain.
#include "app/figures/image_label.h"
#include "app/figures/label_sprite_cache.h"
#include "app/figures/pane_picture.h"
#include "d2dui_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <cstdlib>
#include <cwchar>
#include <string>
#include <vector>

namespace {

IDWriteTextFormat* LabelFormat() { return D2DManager::GetInstance().GetTextFormat(L"Arial", 15.0f, 1, 1, 4); }

ImageLabel Label(const wchar_t* text, CLR outline = CLR(0, 0, 0)) {
    ImageLabel label;
    label.text = text;
    label.outline = outline;
    return label;
}

TEST(LabelSpriteCache, KeepsOneSpritePerLookAndDropsTheLeastRecentlyUsed) {
    LabelSpriteCache cache(3);
    IDWriteTextFormat* format = LabelFormat();
    ASSERT_NE(format, nullptr);
    const auto a = cache.Get(format, Label(L"[ 20.0\x00B0" L"C ]"), 100, 30);
    ASSERT_TRUE(a && a->width > 0 && a->height > 0);
    EXPECT_EQ(cache.Get(format, Label(L"[ 20.0\x00B0" L"C ]"), 100, 30), a) << "the same label is rasterised once";
    const auto red = cache.Get(format, Label(L"[ 20.0\x00B0" L"C ]", CLR(255, 0, 0)), 100, 30);
    EXPECT_NE(red, a) << "another outline colour is another sprite";
    const auto wider = cache.Get(format, Label(L"[ 20.0\x00B0" L"C ]"), 140, 30);
    EXPECT_NE(wider, a) << "another box places the text elsewhere";
    EXPECT_EQ(cache.Size(), 3u);

    // a was used last of the three: the next new label drops red, the least recently used.
    EXPECT_EQ(cache.Get(format, Label(L"[ 20.0\x00B0" L"C ]"), 100, 30), a);
    cache.Get(format, Label(L"[ 21.0\x00B0" L"C ]"), 100, 30);
    EXPECT_EQ(cache.Size(), 3u);
    EXPECT_EQ(cache.Get(format, Label(L"[ 20.0\x00B0" L"C ]"), 100, 30), a);
    EXPECT_EQ(cache.Get(format, Label(L"[ 20.0\x00B0" L"C ]"), 140, 30), wider);
    const auto again = cache.Get(format, Label(L"[ 20.0\x00B0" L"C ]", CLR(255, 0, 0)), 100, 30);
    EXPECT_NE(again, red) << "a dropped label is rasterised anew";
    EXPECT_EQ(cache.Size(), 3u);
    // A sprite that left the cache stays whole for whoever still holds it.
    EXPECT_EQ(red->pixels.size(), size_t(red->width) * size_t(red->height) * 4);
}

TEST(LabelSpriteCache, EverythingThatChangesTheLooksPixelsChangesItsKey) {
    IDWriteTextFormat* format = LabelFormat();
    ASSERT_NE(format, nullptr);
    const ImageLabel base = Label(L"55.1");
    const std::string baseKey = LabelSpriteKey(format, base, 40, 30);
    const struct {
        const char* what;
        void (*change)(ImageLabel&);
    } cases[] = {{"fill", [](ImageLabel& l) { l.fill = CLR(200, 200, 200); }},
                 {"plain", [](ImageLabel& l) { l.plain = true; }},
                 {"on a pane", [](ImageLabel& l) { l.onPane = true; }},
                 {"offset across", [](ImageLabel& l) { l.offsetX = 0.5f; }},
                 {"offset down", [](ImageLabel& l) { l.offsetY = 0.5f; }},
                 {"outline", [](ImageLabel& l) { l.outline = CLR(0, 0, 255); }},
                 {"text", [](ImageLabel& l) { l.text = L"55.2"; }}};
    for (const auto& c : cases) {
        ImageLabel changed = base;
        c.change(changed);
        EXPECT_NE(LabelSpriteKey(format, changed, 40, 30), baseKey) << c.what;
    }
}

using Rgb = std::array<int, 3>;

// The sprite laid over a plain background of colour `back`, as rows of (r, g, b).
std::vector<Rgb> OnBackground(const LabelSprite& s, Rgb back) {
    std::vector<Rgb> out(size_t(s.width) * size_t(s.height));
    for (size_t i = 0; i < out.size(); ++i) {
        const uint8_t* p = &s.pixels[i * 4];
        const int keep = 255 - p[3];
        out[i] = {p[2] + back[0] * keep / 255, p[1] + back[1] * keep / 255, p[0] + back[2] * keep / 255};
    }
    return out;
}
std::vector<Rgb> OnBackground(const LabelSprite& s, int grey) { return OnBackground(s, Rgb{grey, grey, grey}); }

int Luminance(const Rgb& c) { return (c[0] * 3 + c[1] * 6 + c[2]) / 10; }

// Backgrounds a label meets on the picture: paper white and black, the middle grey, and the colours of a hot-iron
// and a rainbow palette from their dark to their light ends.
const Rgb kBackgrounds[] = {{255, 255, 255}, {0, 0, 0},      {128, 128, 128}, {40, 0, 90},    {170, 20, 120},
                            {235, 80, 30},   {255, 190, 0},  {255, 250, 180}, {0, 0, 255},    {0, 255, 255},
                            {0, 255, 0},     {255, 255, 0},  {255, 0, 0}};

// What the ring gives, pixel by pixel: the glyphs' coverage grown by two pixels, so that within a pixel and a half of
// a glyph pixel of coverage c the ring covers at least c, and two pixels off at least three quarters of it. A label
// over a background `back` differs from the same label over black by the background showing through what the
// ring leaves uncovered; the glyph pixels are the ones at least 240 bright over black (coverage three quarters or
// more, as the fill goes on twice). Counts the glyph pixels and the neighbours through which more shows.
struct RingCheck {
    int glyphs = 0, leaks = 0;
};
RingCheck CheckRing(const std::function<Rgb(int, int)>& onBlack, const std::function<Rgb(int, int)>& onBack, Rgb back,
                    int width, int height) {
    RingCheck r;
    for (int y = 2; y < height - 2; ++y)
        for (int x = 2; x < width - 2; ++x) {
            const int v = Luminance(onBlack(x, y));
            if (v < 240) continue;
            ++r.glyphs;
            const double c = 1.0 - std::sqrt(1.0 - std::min(v, 254) / 255.0);
            for (int dy = -2; dy <= 2; ++dy)
                for (int dx = -2; dx <= 2; ++dx) {
                    const int d2 = dx * dx + dy * dy;
                    if (d2 > 4) continue;
                    const double open = d2 <= 2 ? 1.0 - c : 1.0 - 0.75 * c;
                    const Rgb black = onBlack(x + dx, y + dy), over = onBack(x + dx, y + dy);
                    bool leak = false;
                    for (int k = 0; k < 3; ++k) leak = leak || over[k] - black[k] > open * back[k] + 3.0;
                    r.leaks += leak;
                }
        }
    return r;
}

TEST(LabelRaster, WhiteTextKeepsAClosedDarkRingOnAnyBackground) {
    LabelSpriteCache cache(4);
    const auto s = cache.Get(LabelFormat(), Label(L"[ 88.8\x00B0" L"C ]"), 120, 30);
    ASSERT_TRUE(s && s->width > 0);
    const auto onBlack = OnBackground(*s, 0);
    auto at = [&](const std::vector<Rgb>& on) {
        return [&on, w = s->width](int x, int y) { return on[size_t(y) * size_t(w) + size_t(x)]; };
    };
    for (const Rgb& back : kBackgrounds) {
        SCOPED_TRACE(testing::Message() << "over " << back[0] << ", " << back[1] << ", " << back[2]);
        const auto on = OnBackground(*s, back);
        const RingCheck r = CheckRing(at(onBlack), at(on), back, s->width, s->height);
        EXPECT_GT(r.glyphs, 40) << "the glyphs are white";
        EXPECT_EQ(r.leaks, 0) << "pixels beside the glyphs that let more of the background through than the ring does";
    }
    // The ring is black: over black the label is its white glyphs alone.
    int tinted = 0;
    for (const Rgb& p : onBlack) tinted += std::max({p[0], p[1], p[2]}) - std::min({p[0], p[1], p[2]}) > 2;
    EXPECT_EQ(tinted, 0);
    // The corners stay clear: the sprite is the label, not a box.
    EXPECT_EQ(s->pixels[3], 0);
}

// The same on a render target, as the view and the exported pictures draw it: over the middle grey, white, black
// and stripes of palette colours, the label's pixels differ from its pixels over black by no more than the ring lets
// through, and as many glyph pixels stand out over each.
TEST(ImageLabelDrawing, WhiteLabelsAreRingedDarkOverAnyBackground) {
    IDWriteTextFormat* f = D2DManager::GetInstance().GetTextFormat(L"Arial", 15.0f, 1, 2, 2);
    ASSERT_NE(f, nullptr);
    constexpr int kW = 200, kH = 80, kStripe = 8;
    auto draw = [&](WicTarget& t, const std::vector<Rgb>& stripes) {
        t.target->BeginDraw();
        for (int x = 0; x < kW; x += kStripe) {
            const Rgb& c = stripes[size_t(x / kStripe) % stripes.size()];
            t.brush->SetColor(D2D1::ColorF(c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f, 1.0f));
            t.target->FillRectangle(D2D1::RectF(float(x), 0.0f, float(x + kStripe), float(kH)), t.brush.get());
        }
        DrawImageLabel(t.target.get(), f, Label(L"[ 94.7\u00B0C ]"), 20, 20, 160, 40);
        return t.target->EndDraw();
    };
    WicTarget black(kW, kH);
    ASSERT_HRESULT_SUCCEEDED(draw(black, {{0, 0, 0}}));
    const std::vector<Rgb> palette(std::begin(kBackgrounds), std::end(kBackgrounds));
    const struct {
        const char* name;
        std::vector<Rgb> stripes;
    } scenes[] = {{"mid grey", {{128, 128, 128}}}, {"white", {{255, 255, 255}}}, {"palette stripes", palette}};
    auto onBlack = [&](int x, int y) { return black.Pixel(UINT(x), UINT(y)); };
    int glyphsOverBlack = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) glyphsOverBlack += Luminance(onBlack(x, y)) >= 240;
    EXPECT_GT(glyphsOverBlack, 100);
    for (const auto& scene : scenes) {
        SCOPED_TRACE(scene.name);
        WicTarget t(kW, kH);
        ASSERT_HRESULT_SUCCEEDED(draw(t, scene.stripes));
        // Each stripe's own background, checked against what the ring lets through of it.
        int leaks = 0, glyphs = 0;
        for (size_t i = 0; i < scene.stripes.size(); ++i) {
            const Rgb back = scene.stripes[i];
            auto over = [&](int x, int y) {
                const bool mine = size_t(x / kStripe) % scene.stripes.size() == i;
                return mine ? t.Pixel(UINT(x), UINT(y)) : onBlack(x, y);
            };
            leaks += CheckRing(onBlack, over, back, kW, kH).leaks;
        }
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                glyphs += Luminance(onBlack(x, y)) >= 240 && Luminance(t.Pixel(UINT(x), UINT(y))) >= 240;
        EXPECT_EQ(leaks, 0) << "pixels beside the glyphs that let more of the background through than the ring does";
        EXPECT_EQ(glyphs, glyphsOverBlack) << "glyph pixels that stand out";
    }
}

// A label marks only its own box and the ring around it: a stray stroke beyond would cross the picture it labels.
TEST(ImageLabelDrawing, MarksNothingOutsideItsBoxAndRing) {
    IDWriteTextFormat* f = D2DManager::GetInstance().GetTextFormat(L"Arial", 15.0f, 1, 2, 2);
    ASSERT_NE(f, nullptr);
    for (const wchar_t* text : {L"[ 18.0\u00B0C ]", L"Rect 12 [ 1234.5\u00B0C ] and far too long for its box"}) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(text)));
        WicTarget t(260, 120);
        t.target->BeginDraw();
        t.target->Clear(D2D1::ColorF(0.5f, 0.5f, 0.5f, 1));
        DrawImageLabel(t.target.get(), f, Label(text), 20, 50, 220, 40);
        ASSERT_HRESULT_SUCCEEDED(t.target->EndDraw());
        int inside = 0, outside = 0;
        for (UINT y = 0; y < 120; ++y)
            for (UINT x = 0; x < 260; ++x) {
                const auto p = t.Pixel(x, y);
                const bool grey = p == Rgb{128, 128, 128} || p == Rgb{127, 127, 127};
                const bool inBox = x >= 17 && x < 243 && y >= 47 && y < 93;
                if (!grey) (inBox ? inside : outside)++;
            }
        EXPECT_GT(inside, 50);
        EXPECT_EQ(outside, 0);
    }
}

TEST(LabelRaster, RangeMarksKeepTheirColours) {
    ImageLabel label = Label(L"Rect 1 [\x25B2" L"40.0\x00B0" L"C] [\x25BC" L"20.0\x00B0" L"C]");
    label.colouredMarks = true;
    LabelSpriteCache cache(4);
    const auto s = cache.Get(LabelFormat(), label, 260, 30);
    ASSERT_TRUE(s && s->width > 0);
    int red = 0, blue = 0;
    for (const auto& p : OnBackground(*s, 0)) {
        red += p[0] > 200 && p[1] < 60 && p[2] < 60;
        blue += p[2] > 200 && p[0] < 60 && p[1] < 60;
    }
    EXPECT_GT(red, 5);
    EXPECT_GT(blue, 5);
    label.colouredMarks = false;
    const auto plain = cache.Get(LabelFormat(), label, 260, 30);
    ASSERT_TRUE(plain);
    EXPECT_NE(plain, s);
    int coloured = 0;
    for (const auto& p : OnBackground(*plain, 0)) coloured += std::abs(p[0] - p[2]) > 60;
    EXPECT_EQ(coloured, 0) << "without marks the label is white on its dark ring";
}

// The bounding box of the pixels that differ from the background, as left, top, right, bottom.
std::array<int, 4> InkBox(WicTarget& t, int width, int height, int back) {
    std::array<int, 4> box{width, height, -1, -1};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const auto p = t.Pixel(UINT(x), UINT(y));
            if (std::abs(p[0] - back) + std::abs(p[1] - back) + std::abs(p[2] - back) < 60) continue;
            box = {std::min(box[0], x), std::min(box[1], y), std::max(box[2], x), std::max(box[3], y)};
        }
    return box;
}

TEST(LabelRaster, LandsWhereDirect2DDrawsTheSameTextRingedAround) {
    // Boxes as the marker labels (centred in a wider box), the ROI labels (measured) and the time stamp get them.
    // Direct2D's own drawing of the text in the same box places the glyphs; the label's ink is those glyphs and
    // the ring, two pixels (a third at most where its faint rim meets a glyph's rim) around them.
    const struct {
        const wchar_t* text;
        int left, top, width, height;
    } cases[] = {{L"[ 23.4\x00B0" L"C ]", 30, 20, 140, 30},
                 {L"Spot 1 [23.4\x00B0" L"C]", 12, 40, 110, 20},
                 {L"[23.4\x00B0" L"C]\r\n[120, 45]", 50, 10, 90, 40}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "box at " << c.left << ", " << c.top);
        const ImageLabel label = Label(c.text);
        WicTarget before(200, 80), after(200, 80);
        for (WicTarget* t : {&before, &after}) {
            t->target->BeginDraw();
            t->target->Clear(D2D1::ColorF(0.5f, 0.5f, 0.5f, 1.0f));
        }
        before.brush->SetColor(D2D1::ColorF(1.0f, 1.0f, 1.0f, 1.0f));
        const D2D1_RECT_F box = D2D1::RectF(float(c.left), float(c.top), float(c.left + c.width), float(c.top + c.height));
        before.target->DrawText(c.text, UINT32(wcslen(c.text)), LabelFormat(), &box, before.brush.get());
        DrawImageLabel(after.target.get(), LabelFormat(), label, c.left, c.top, c.width, c.height);
        for (WicTarget* t : {&before, &after}) ASSERT_HRESULT_SUCCEEDED(t->target->EndDraw());
        const auto glyphs = InkBox(before, 200, 80, 128), got = InkBox(after, 200, 80, 128);
        ASSERT_GE(glyphs[2], glyphs[0]) << "Direct2D drew the text";
        for (int i = 0; i < 4; ++i) {
            const int out = i < 2 ? glyphs[i] - got[i] : got[i] - glyphs[i];
            EXPECT_GE(out, 1) << "edge " << i << ": the ring reaches past the glyphs";
            EXPECT_LE(out, 3) << "edge " << i;
        }
    }
}

TEST(LabelRaster, PlainTextLandsAndShadesAsDirect2DDrawsIt) {
    // Grey text straight on a dark band, its box between pixels, as the colour bar's captions are: the sprite's
    // ink covers what Direct2D's drawing of the text covers, in the same grey, with no ring. The last text is
    // wider than its box.
    IDWriteTextFormat* format = D2DManager::GetInstance().GetTextFormat(L"Arial", 15.0f, 0, 1, 4);
    ASSERT_NE(format, nullptr);
    const struct {
        const wchar_t* text;
        float offsetX, offsetY;
    } cases[] = {{L"60.0", 0.0f, 0.0f}, {L"-40.5", 0.5f, 0.5f}, {L"12345.6", 0.25f, 0.75f}};
    constexpr int kLeft = 60, kTop = 20, kWidth = 40, kHeight = 30, kBack = 50;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "text " << testing::PrintToString(std::wstring(c.text)));
        ImageLabel label = Label(c.text);
        label.plain = true;
        label.fill = CLR(200, 200, 200);
        label.offsetX = c.offsetX, label.offsetY = c.offsetY;
        WicTarget before(160, 70), after(160, 70);
        for (WicTarget* t : {&before, &after}) {
            t->target->BeginDraw();
            t->target->Clear(D2D1::ColorF(kBack / 255.0f, kBack / 255.0f, kBack / 255.0f, 1.0f));
        }
        before.brush->SetColor(D2D1::ColorF(200 / 255.0f, 200 / 255.0f, 200 / 255.0f, 1.0f));
        const D2D1_RECT_F box = D2D1::RectF(kLeft + c.offsetX, kTop + c.offsetY, kLeft + c.offsetX + kWidth,
                                            kTop + c.offsetY + kHeight);
        before.target->DrawText(c.text, UINT32(wcslen(c.text)), format, &box, before.brush.get());
        DrawImageLabel(after.target.get(), format, label, kLeft, kTop, kWidth, kHeight);
        for (WicTarget* t : {&before, &after}) ASSERT_HRESULT_SUCCEEDED(t->target->EndDraw());
        const auto want = InkBox(before, 160, 70, kBack), got = InkBox(after, 160, 70, kBack);
        ASSERT_GE(want[2], want[0]) << "Direct2D drew the text";
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(got[i], want[i], 1) << "edge " << i;
        int brightest[2] = {0, 0}, darkest[2] = {255, 255};
        for (int k = 0; k < 2; ++k) {
            WicTarget& t = k ? after : before;
            for (int y = 0; y < 70; ++y)
                for (int x = 0; x < 160; ++x) {
                    const auto p = t.Pixel(UINT(x), UINT(y));
                    brightest[k] = std::max({brightest[k], p[0], p[1], p[2]});
                    darkest[k] = std::min({darkest[k], p[0], p[1], p[2]});
                }
        }
        EXPECT_NEAR(brightest[1], brightest[0], 12) << "the text's grey";
        EXPECT_EQ(darkest[1], kBack) << "nothing darker than the band: no ring";
    }
}

// Light text on a dark pane, as the bars write their labels: blended with the labels' fill, it is heavier than the
// plain coverage Wine's Direct2D lays, as Direct2D's gamma-corrected text on Windows is, and never thinner.
TEST(LabelRaster, LightTextOnAPaneIsNotThinnerThanDirect2DText) {
    constexpr int kW = 200, kH = 40, kBack = 34;
    const CLR grey(200, 200, 200);
    for (int bold = 0; bold < 2; ++bold) {
        SCOPED_TRACE(bold ? "bold" : "regular");
        IDWriteTextFormat* format = D2DManager::GetInstance().GetTextFormat(L"Arial", 15.0f, bold, 1, 4);
        ASSERT_NE(format, nullptr);
        const wchar_t* text = L"21.3  46.3  -5.8";
        const D2D1_RECT_F box = D2D1::RectF(10.0f, 5.0f, 190.0f, 35.0f);
        WicTarget direct(kW, kH);
        direct.target->BeginDraw();
        direct.target->Clear(D2D1::ColorF(kBack / 255.0f, kBack / 255.0f, kBack / 255.0f, 1.0f));
        direct.brush->SetColor(D2D1::ColorF(200 / 255.0f, 200 / 255.0f, 200 / 255.0f, 1.0f));
        direct.target->DrawText(text, UINT32(wcslen(text)), format, &box, direct.brush.get());
        ASSERT_HRESULT_SUCCEEDED(direct.target->EndDraw());
        std::vector<uint8_t> pane(size_t(kW) * kH * 4);
        for (size_t i = 0; i < pane.size(); ++i) pane[i] = (i % 4 == 3) ? 255 : kBack;
        BlendPaneText({pane.data(), kW, kH, size_t(kW) * 4}, format, text, grey, box);
        double directInk = 0.0, paneInk = 0.0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                directInk += direct.Pixel(UINT(x), UINT(y))[1] - kBack;
                paneInk += pane[(size_t(y) * kW + size_t(x)) * 4 + 1] - kBack;
            }
        ASSERT_GT(directInk, 0.0);
        EXPECT_GT(paneInk, directInk * 1.1) << "the pane's text has " << paneInk / directInk << " times Direct2D's ink";
    }
}

}  // namespace
