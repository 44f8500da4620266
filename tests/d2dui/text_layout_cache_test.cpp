// Captions drawn from kept layouts against the DrawText they stand in for, and the cache's reuse and bound.
#include "app/d2dui/d2dui_draw_text.h"
#include "app/d2dui/d2dui_text_layout_cache.h"
#include "d2dui_fixture.h"

#include <gtest/gtest.h>

namespace {

constexpr UINT kWidth = 90, kHeight = 36;

TEST(TextLayoutCache, CaptionsMatchDrawTextPixelForPixel) {
    struct Case {
        const wchar_t* text;
        int bold, hAlign, vAlign;
        RectF box;
    };
    // The level bar's axis labels (leading, centred, trailing) and value boxes, and a text cut by its box.
    const Case cases[] = {
        {L"-12.5", 1, 0, 4, RectF(4.0f, 4.0f, 64.0f, 32.0f)},
        {L"37.0", 1, 1, 4, RectF(15.0f, 4.0f, 75.0f, 32.0f)},
        {L"120.0", 1, 2, 4, RectF(26.0f, 4.0f, 86.0f, 32.0f)},
        {L"88.8", 0, 1, 4, RectF(10.5f, 6.5f, 80.5f, 30.5f)},
        {L"1234567.8", 0, 0, 0, RectF(2.0f, 2.0f, 40.0f, 20.0f)},
    };
    const CString font = L"Arial";
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
        WicTarget drawn(kWidth, kHeight), cached(kWidth, kHeight);
        TextLayoutCache cache;
        for (int pass = 0; pass < 2; ++pass) {  // the second from the kept layout
            for (WicTarget* w : {&drawn, &cached}) {
                w->target->BeginDraw();
                w->target->Clear(D2D1::ColorF(0.13f, 0.12f, 0.18f, 1.0f));
                w->brush->SetColor(D2D1::ColorF(0.8f, 0.8f, 0.8f, 1.0f));
            }
            DrawCaption(drawn.target.get(), drawn.brush.get(), c.text, font, 15.0f, c.bold, c.hAlign, c.vAlign, c.box);
            DrawCachedCaption(cached.target.get(), cached.brush.get(), cache, c.text, font, 15.0f, c.bold, c.hAlign,
                              c.vAlign, ToD2DRect(c.box));
            ASSERT_HRESULT_SUCCEEDED(drawn.target->EndDraw());
            ASSERT_HRESULT_SUCCEEDED(cached.target->EndDraw());
            int inked = 0, differing = 0;
            for (UINT y = 0; y < kHeight; ++y)
                for (UINT x = 0; x < kWidth; ++x) {
                    if (drawn.Pixel(x, y) != drawn.Pixel(0, 0)) ++inked;
                    if (drawn.Pixel(x, y) != cached.Pixel(x, y)) ++differing;
                }
            EXPECT_GT(inked, 20) << "pass " << pass;
            EXPECT_EQ(differing, 0) << "pass " << pass;
        }
        EXPECT_EQ(cache.Size(), 1u);
    }
}

TEST(TextLayoutCache, ReusesLayoutsAndDropsTheLeastRecentlyUsedPastItsCapacity) {
    D2DManager& m = D2DManager::GetInstance();
    IDWriteFactory* factory = m.writeFactory.get();
    IDWriteTextFormat* format = m.GetTextFormat(L"Arial", 15.0f, 1, 1, 4);
    ASSERT_NE(format, nullptr);
    TextLayoutCache cache(3);
    IDWriteTextLayout* first = cache.Get(factory, L"20.0", format, 60.0f, 28.0f);
    ASSERT_NE(first, nullptr);
    first->AddRef();  // keeps it alive, so that a new layout cannot take its address
    EXPECT_EQ(cache.Get(factory, L"20.0", format, 60.0f, 28.0f), first);
    // Another box, text or format is another layout.
    EXPECT_NE(cache.Get(factory, L"20.0", format, 70.0f, 28.0f), first);
    EXPECT_NE(cache.Get(factory, L"20.1", format, 60.0f, 28.0f), first);
    EXPECT_EQ(cache.Size(), 3u);
    // Used again, the first outlives a newer one when texts that change with every frame come in.
    EXPECT_EQ(cache.Get(factory, L"20.0", format, 60.0f, 28.0f), first);
    for (int i = 0; i < 50; ++i) {
        CString changing;
        changing.Format(L"%d.5", i);
        ASSERT_NE(cache.Get(factory, changing, format, 60.0f, 28.0f), nullptr);
        if (i == 0) EXPECT_EQ(cache.Get(factory, L"20.0", format, 60.0f, 28.0f), first);
        EXPECT_LE(cache.Size(), 3u);
    }
    EXPECT_NE(cache.Get(factory, L"20.0", format, 60.0f, 28.0f), first);  // made again once dropped
    first->Release();
    EXPECT_EQ(cache.Get(factory, L"20.0", nullptr, 60.0f, 28.0f), nullptr);
}

}  // namespace
