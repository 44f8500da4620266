#include "app/d2dui/d2d_manager.h"
#include "d2dui_fixture.h"
#include "debug_sink.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

namespace {

TEST(D2DManager, FactoriesAndDashedStrokeExist) {
    D2DManager& m = D2DManager::GetInstance();
    EXPECT_TRUE(m.d2dFactory);
    EXPECT_TRUE(m.writeFactory);
    EXPECT_TRUE(m.wicFactory);
    ASSERT_TRUE(m.dashStroke);
    EXPECT_EQ(m.dashStroke->GetDashStyle(), D2D1_DASH_STYLE_CUSTOM);
    EXPECT_EQ(m.dashStroke->GetDashesCount(), 2u);
    // Dashed frames and lines are drawn with plain ends, rounded dashes and bevelled corners.
    EXPECT_EQ(m.dashStroke->GetStartCap(), D2D1_CAP_STYLE_FLAT);
    EXPECT_EQ(m.dashStroke->GetEndCap(), D2D1_CAP_STYLE_FLAT);
    EXPECT_EQ(m.dashStroke->GetDashCap(), D2D1_CAP_STYLE_ROUND);
    EXPECT_EQ(m.dashStroke->GetLineJoin(), D2D1_LINE_JOIN_BEVEL);
    EXPECT_EQ(m.dashStroke->GetMiterLimit(), 10.0f);
    EXPECT_EQ(m.dashStroke->GetDashOffset(), 0.0f);
    float dashes[2] = {};
    m.dashStroke->GetDashes(dashes, 2);
    EXPECT_EQ(dashes[0], 3.0f);
    EXPECT_EQ(dashes[1], 3.0f);
}

// A failed step is one error line naming the step, its result code and the system's text for that code.
TEST(D2DManager, FailuresAreLoggedWithTheStepAndTheSystemsText) {
    D2DManager& m = D2DManager::GetInstance();
    auto logged = [](const wchar_t* step, HRESULT hr) {
        HResultText text(hr);
        wchar_t tail[512];
        swprintf(tail, 512, L"] >> [ E ] %ls Fail. [ 0x%08X : %ls ]\r\n", step, static_cast<unsigned>(hr),
                 text.Text());
        const std::wstring want(tail);
        for (const std::wstring& line : DebugCapture::Snapshot())
            if (line.size() >= want.size() && line.compare(line.size() - want.size(), want.size(), want) == 0)
                return true;
        return false;
    };
    {
        DebugCapture capture;
        WicTarget t(4, 4);
        ComPtr<ID2D1Bitmap> bitmap;
        const HRESULT hr = m.LoadBitmapFromFile(t.target.get(), L"no_such_picture.png", bitmap.receive());
        ASSERT_TRUE(FAILED(hr));
        EXPECT_FALSE(bitmap);
        EXPECT_TRUE(logged(L"CreateDecoderFromFilename", hr));
        EXPECT_EQ(DebugCapture::Snapshot().size(), 1u) << "one line for one failure";
    }
    {
        // A size of nothing is refused by DirectWrite: no format, one line, and the next request tries again.
        DebugCapture capture;
        EXPECT_EQ(m.GetTextFormat(L"Arial", 0.0f, 0, 1, 4), nullptr);
        EXPECT_TRUE(logged(L"CreateTextFormat", E_INVALIDARG));
        EXPECT_EQ(m.GetTextFormat(L"Arial", 0.0f, 0, 1, 4), nullptr);
        EXPECT_EQ(DebugCapture::Snapshot().size(), 2u);
    }
}

TEST(D2DManager, FormatKeys) {
    struct Case {
        float size;
        int bold, h, v;
        const wchar_t* key;
    };
    const Case cases[] = {
        {12.0f, 0, 1, 4, L"12_NCC"}, {12.4f, 0, 1, 4, L"12_NCC"}, {15.0f, 1, 0, 0, L"15_BLT"},
        {9.6f, 0, 2, 8, L"10_NRB"},  {10.0f, 0, 7, 3, L"10_N"},
    };
    for (const Case& c : cases) EXPECT_EQ(D2DManager::FormatKey(c.size, c.bold, c.h, c.v), CString(c.key));
}

TEST(D2DManager, TextFormatsAreCachedByPrintedSize) {
    D2DManager& m = D2DManager::GetInstance();
    IDWriteTextFormat* a = m.GetTextFormat(L"Arial", 12.0f, 0, 1, 4);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(m.GetTextFormat(L"Arial", 12.4f, 0, 1, 4), a);
    EXPECT_NE(m.GetTextFormat(L"Arial", 12.0f, 1, 1, 4), a);
    EXPECT_EQ(a->GetTextAlignment(), DWRITE_TEXT_ALIGNMENT_CENTER);
    EXPECT_EQ(a->GetParagraphAlignment(), DWRITE_PARAGRAPH_ALIGNMENT_CENTER);
    EXPECT_EQ(a->GetWordWrapping(), DWRITE_WORD_WRAPPING_NO_WRAP);
    EXPECT_EQ(m.GetTextFormat(L"Arial", 15.0f, 1, 0, 0)->GetFontWeight(), 950);
}

TEST(D2DManager, MeasuringAddsATenthAndNeedsAFormat) {
    D2DManager& m = D2DManager::GetInstance();
    EXPECT_EQ(m.MeasureTextInFormat(L"TEST", nullptr).width, 0);
    // "Tahoma" stands in for every family in the test prefix; only the rule is checked here.
    IDWriteTextFormat* f = m.GetTextFormat(L"Tahoma", 15.0f, 0, 1, 4);
    ComPtr<IDWriteTextLayout> layout;
    ASSERT_HRESULT_SUCCEEDED(m.writeFactory->CreateTextLayout(L"TEST", 4, f, 1920, 1080, layout.receive()));
    DWRITE_TEXT_METRICS metrics{};
    layout->GetMetrics(&metrics);
    TextSize size = m.MeasureTextInFormat(L"TEST", f);
    EXPECT_GT(size.width, 0);
    EXPECT_EQ(size.width, static_cast<int>(metrics.width) + static_cast<int>(metrics.width / 10.0f));
    EXPECT_EQ(size.height, static_cast<int>(metrics.height) + static_cast<int>(metrics.height / 10.0f));
}

TEST(D2DManager, SlotsOutOfRangeAreEmpty) {
    D2DManager& m = D2DManager::GetInstance();
    EXPECT_TRUE(m.GetFontSlotName(5).IsEmpty());
    EXPECT_TRUE(m.GetFontSlotFamily(7).IsEmpty());
    EXPECT_TRUE(m.GetFontSlotName(-1).IsEmpty());
    m.SetFontSlot(4, L"Arial");
    EXPECT_EQ(m.GetFontSlotName(4), CString(L"Arial"));
    EXPECT_EQ(m.GetFontSlotFamily(4), CString(L"Arial"));
}

TEST(D2DManager, FontFolderLoadsFontsAndSkipsOtherFiles) {
    // The working folder holds Fonts/ with a free font under a slot's file name and a file that is no font.
    FILE* junk = _wfopen(L"Fonts\\notes.ttf", L"wb");
    ASSERT_NE(junk, nullptr);
    fputs("not a font", junk);
    fclose(junk);
    wchar_t folder[MAX_PATH];
    GetFullPathNameW(L"Fonts", MAX_PATH, folder, nullptr);

    D2DManager& m = D2DManager::GetInstance();
    m.LoadFontFolder(folder);
    auto record = m.FindFontFile(L"C:\\elsewhere\\SUITE-Light.ttf");
    ASSERT_TRUE(record);
    EXPECT_EQ(record->fileTitle, CString(L"SUITE-Light"));
    EXPECT_EQ(record->FamilyNameFor(L"en-us"), CString(L"DejaVu Sans"));
    EXPECT_EQ(record->FamilyNameFor(L"xx-yy"), CString(L"DejaVu Sans")) << "falls back to en-us";
    EXPECT_FALSE(m.FindFontFile(L"notes"));

    m.SetFontSlot(3, L"SUITE-Light.ttf");
    EXPECT_EQ(m.GetFontSlotName(3), CString(L"SUITE-Light"));
    EXPECT_EQ(m.GetFontSlotFamily(3), CString(L"DejaVu Sans"));
    EXPECT_EQ(m.GetEditFontFaceName(), CString(L"DejaVu Sans"));

    // A slot's file name gives a format over the file's own collection.
    IDWriteTextFormat* f = m.GetTextFormat(L"SUITE-Light", 12.0f, 0, 1, 4);
    ASSERT_NE(f, nullptr);
    ComPtr<IDWriteFontCollection> collection;
    f->GetFontCollection(collection.receive());
    EXPECT_EQ(collection.get(), record->collection.get());
    EXPECT_GT(m.MeasureTextInFormat(L"TEST", f).width, 0);
}

TEST(FontFileRecord, NamesByLocaleThenEnglishThenArial) {
    FontFileRecord r;
    r.names = {{L"ko-kr", L"Hangul Family", L"Hangul Full"}, {L"en-us", L"English Family", L"English Full"}};
    EXPECT_EQ(r.FamilyNameFor(L"ko-kr"), CString(L"Hangul Family"));
    EXPECT_EQ(r.FullNameFor(L"de-de"), CString(L"English Full"));
    r.names.pop_back();
    EXPECT_EQ(r.FamilyNameFor(L"de-de"), CString(L"Arial"));
}

TEST(D2DManager, OutlinedTextRangesAreFilledWithTheirBrush) {
    WicTarget t(200, 60);
    D2DManager& m = D2DManager::GetInstance();
    OutlinedTextParams p;
    p.text = L"\x2588\x2588";  // full blocks: solid glyphs to sample
    p.left = 0;
    p.top = 0;
    p.right = 200;
    p.bottom = 60;
    p.fillColor = CLR(0, 0, 255);
    p.rangeCount = 1;
    p.ranges[0].range = {1, 1};
    t.target->CreateSolidColorBrush(D2D1::ColorF(1, 0, 0, 1), p.ranges[0].brush.receive());
    IDWriteTextFormat* f = m.GetTextFormat(L"DejaVu Sans", 40.0f, 0, 0, 0);
    ASSERT_NE(f, nullptr);
    ComPtr<IDWriteTextLayout> layout;
    m.writeFactory->CreateTextLayout(p.text, 2, f, 200, 60, layout.receive());
    DWRITE_CLUSTER_METRICS clusters[2] = {};
    UINT32 count = 0;
    ASSERT_HRESULT_SUCCEEDED(layout->GetClusterMetrics(clusters, 2, &count));
    ASSERT_EQ(count, 2u);
    t.target->BeginDraw();
    t.target->Clear(D2D1::ColorF(0, 0, 0, 1));
    m.DrawOutlinedText(t.target.get(), f, p);
    ASSERT_HRESULT_SUCCEEDED(t.target->EndDraw());
    // Samples inside each block, away from its edges.
    EXPECT_EQ(t.Pixel(static_cast<UINT>(clusters[0].width / 2), 20), Rgb(0, 0, 255));
    EXPECT_EQ(t.Pixel(static_cast<UINT>(clusters[0].width + clusters[1].width / 2), 20), Rgb(255, 0, 0));
}

// The fill flag alone decides whether the glyphs take the fill colour; the outline flag whether they are
// outlined. Text drawn with neither leaves the target as it was.
TEST(D2DManagerText, FillAndOutlineFlagsDecideWhatIsDrawn) {
    D2DManager& m = D2DManager::GetInstance();
    IDWriteTextFormat* f = m.GetTextFormat(L"DejaVu Sans", 40.0f, 0, 0, 0);
    ASSERT_NE(f, nullptr);
    struct Case {
        int fill, outline;
        bool blue, red;
    };
    const Case cases[] = {{1, 0, true, false}, {0, 0, false, false}, {0, 1, false, true}, {1, 1, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "fill " << c.fill << ", outline " << c.outline);
        WicTarget t(120, 60);
        OutlinedTextParams p;
        p.text = L"\x2588\x2588";
        p.right = 120;
        p.bottom = 60;
        p.fillFlag = c.fill;
        p.fillColor = CLR(0, 0, 255);
        p.outlineFlag = c.outline;
        p.outlineColor = CLR(255, 0, 0);
        p.outlineWidth = 2.0f;
        t.target->BeginDraw();
        t.target->Clear(D2D1::ColorF(0, 0, 0, 1));
        m.DrawOutlinedText(t.target.get(), f, p);
        ASSERT_HRESULT_SUCCEEDED(t.target->EndDraw());
        int blue = 0, red = 0;
        for (UINT y = 0; y < 60; ++y)
            for (UINT x = 0; x < 120; ++x) {
                const auto px = t.Pixel(x, y);
                if (px[2] > 200 && px[0] < 60) ++blue;
                if (px[0] > 200 && px[2] < 60) ++red;
            }
        EXPECT_EQ(blue > 50, c.blue) << blue << " blue pixels";
        EXPECT_EQ(red > 20, c.red) << red << " red pixels";
        if (!c.blue) EXPECT_EQ(blue, 0);
        if (!c.red) EXPECT_EQ(red, 0);
    }
}

// A hot or cold marker's label as the image view draws it: white, a thin black outline and the dark ring.
OutlinedTextParams MarkerLabel(const wchar_t* text, int left, int top, int right, int bottom) {
    OutlinedTextParams p;
    p.text = text;
    p.left = left;
    p.top = top;
    p.right = right;
    p.bottom = bottom;
    p.fillColor = CLR(255, 255, 255);
    p.outlineFlag = 1;
    p.outlineColor = CLR(0, 0, 0);
    p.outlineWidth = 0.5f;
    p.haloWidth = kImageLabelHalo;
    return p;
}

// Outlined labels (hot and cold markers, time stamps) must mark only their own box: a stray stroke above the
// text would cross the picture it labels.
TEST(D2DManagerText, OutlinedTextMarksNothingOutsideItsBox) {
    D2DManager& m = D2DManager::GetInstance();
    WicTarget t(260, 120);
    const OutlinedTextParams p = MarkerLabel(L"[ 18.0\u00B0C ]", 20, 50, 240, 90);
    IDWriteTextFormat* f = m.GetTextFormat(L"Arial", 15.0f, 1, 2, 2);
    ASSERT_NE(f, nullptr);
    t.target->BeginDraw();
    t.target->Clear(D2D1::ColorF(0.5f, 0.5f, 0.5f, 1));
    m.DrawOutlinedText(t.target.get(), f, p);
    ASSERT_HRESULT_SUCCEEDED(t.target->EndDraw());
    int inside = 0, outside = 0;
    for (UINT y = 0; y < 120; ++y)
        for (UINT x = 0; x < 260; ++x) {
            const bool grey = t.Pixel(x, y) == Rgb(128, 128, 128) || t.Pixel(x, y) == Rgb(127, 127, 127);
            const bool inBox = x >= 18 && x < 242 && y >= 48 && y < 92;
            if (!grey) (inBox ? inside : outside)++;
        }
    EXPECT_GT(inside, 50);
    EXPECT_EQ(outside, 0);
}

// A white label on the picture (the hottest spot's temperature over a white hot spot) must read on any
// background: every glyph sits inside a dark ring, so no light pixel of the background touches a light pixel
// of a glyph, over white as over black.
TEST(D2DManagerText, WhiteImageLabelsAreRingedDarkOverWhiteAndBlack) {
    D2DManager& m = D2DManager::GetInstance();
    IDWriteTextFormat* f = m.GetTextFormat(L"Arial", 15.0f, 1, 2, 2);
    ASSERT_NE(f, nullptr);
    constexpr int kW = 200, kH = 80;
    auto luminance = [](const std::array<int, 3>& c) { return (c[0] * 3 + c[1] * 6 + c[2]) / 10; };
    int glyphsOverBlack = -1;
    for (float background : {0.0f, 1.0f}) {
        SCOPED_TRACE(background ? "over white" : "over black");
        WicTarget t(kW, kH);
        const OutlinedTextParams p = MarkerLabel(L"[ 94.7\u00B0C ]", 20, 20, 180, 60);
        t.target->BeginDraw();
        t.target->Clear(D2D1::ColorF(background, background, background, 1));
        m.DrawOutlinedText(t.target.get(), f, p);
        ASSERT_HRESULT_SUCCEEDED(t.target->EndDraw());
        std::vector<int> lum(kW * kH);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) lum[y * kW + x] = luminance(t.Pixel(UINT(x), UINT(y)));
        // The background: every light pixel reached from the edge without crossing a dark one.
        std::vector<char> outside(kW * kH, 0);
        std::vector<int> todo;
        for (int x = 0; x < kW; ++x) todo.insert(todo.end(), {x, (kH - 1) * kW + x});
        for (int y = 0; y < kH; ++y) todo.insert(todo.end(), {y * kW, y * kW + kW - 1});
        while (!todo.empty()) {
            const int i = todo.back();
            todo.pop_back();
            if (outside[i] || lum[i] <= 96) continue;
            outside[i] = 1;
            const int x = i % kW, y = i / kW;
            if (x > 0) todo.push_back(i - 1);
            if (x < kW - 1) todo.push_back(i + 1);
            if (y > 0) todo.push_back(i - kW);
            if (y < kH - 1) todo.push_back(i + kW);
        }
        // The glyphs: light pixels the background does not reach. None may have a background pixel within
        // two pixels: the ring is solid and more than a pixel and a half wide.
        int glyphs = 0, touching = 0;
        for (int y = 2; y < kH - 2; ++y)
            for (int x = 2; x < kW - 2; ++x) {
                const int i = y * kW + x;
                if (outside[i] || lum[i] < 200) continue;
                ++glyphs;
                bool reached = false;
                for (int dy = -2; dy <= 2; ++dy)
                    for (int dx = -2; dx <= 2; ++dx)
                        reached = reached || (dx * dx + dy * dy <= 4 && outside[i + dy * kW + dx]);
                if (reached) ++touching;
            }
        EXPECT_EQ(touching, 0) << "glyph pixels next to the background, of " << glyphs;
        if (glyphsOverBlack < 0) {
            glyphsOverBlack = glyphs;
        } else {
            EXPECT_GT(glyphs, 100);
            // Over white as many glyph pixels stand out as over black.
            EXPECT_NEAR(glyphs, glyphsOverBlack, glyphsOverBlack / 10);
        }
    }
}

}  // namespace
