// Texts laid out on several threads at once, as the main window and the chart threads do from their first paint
// on, beside the start-up's warm-up frame. Under Wine a font face let go on one thread could be freed under a
// layout made on another: the process died in DirectWrite or in glibc's heap checks ("double free detected in
// tcache 2"). Korean texts in a Latin format are drawn from a fallback face, which is let go the same way.
#include "app/d2dui/d2d_manager.h"
#include "app/d2dui/d2d_warm_up.h"
#include "app/d2dui/kept_font_faces.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace {

// The faces a layout draws its glyph runs from.
class FaceCollector final : public IDWriteTextRenderer {
public:
    std::vector<ComPtr<IDWriteFontFace>> faces;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (iid == __uuidof(IUnknown) || iid == __uuidof(IDWritePixelSnapping) ||
            iid == __uuidof(IDWriteTextRenderer)) {
            *out = this;
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE IsPixelSnappingDisabled(void*, BOOL* disabled) override {
        *disabled = FALSE;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetCurrentTransform(void*, DWRITE_MATRIX* transform) override {
        *transform = DWRITE_MATRIX{1, 0, 0, 1, 0, 0};
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetPixelsPerDip(void*, FLOAT* pixels) override {
        *pixels = 1.0f;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE DrawGlyphRun(void*, FLOAT, FLOAT, DWRITE_MEASURING_MODE, const DWRITE_GLYPH_RUN* run,
                                           const DWRITE_GLYPH_RUN_DESCRIPTION*, IUnknown*) override {
        if (run && run->fontFace) {
            run->fontFace->AddRef();
            faces.emplace_back(run->fontFace);
        }
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE DrawUnderline(void*, FLOAT, FLOAT, const DWRITE_UNDERLINE*, IUnknown*) override {
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE DrawStrikethrough(void*, FLOAT, FLOAT, const DWRITE_STRIKETHROUGH*,
                                                IUnknown*) override {
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE DrawInlineObject(void*, FLOAT, FLOAT, IDWriteInlineObject*, BOOL, BOOL,
                                               IUnknown*) override {
        return S_OK;
    }
};

// Every face a format draws a Latin or Korean text from is held from the format's creation on: its own, and the
// faces the system's fallback draws from what its family lacks (all of the text, for a family the collection
// does not have).
TEST(TextThreads, EveryFaceAFormatDrawsLatinOrKoreanFromIsHeld) {
    D2DManager& m = D2DManager::GetInstance();
    const wchar_t text[] = L"Halvex \uC628\uB3C4 36.5\u00B0C \uCD5C\uACE0";
    struct Case {
        const char* name;
        const wchar_t* family;
        int weight;
    };
    const Case cases[] = {{"Arial", L"Arial", 400},
                          {"Arial bold", L"Arial", 700},
                          {"Tahoma", L"Tahoma", 400},
                          {"Courier New bold", L"Courier New", 700},
                          {"a family nobody has", L"No Such Family At All", 400}};
    size_t fallbacks = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ComPtr<IDWriteTextFormat> format = m.CreateTextFormat(c.family, nullptr, c.weight, 17.0f);
        ASSERT_TRUE(format);
        ComPtr<IDWriteTextLayout> layout;
        ASSERT_HRESULT_SUCCEEDED(m.writeFactory->CreateTextLayout(text, static_cast<UINT32>(wcslen(text)),
                                                                  format.get(), 500.0f, 50.0f, layout.receive()));
        FaceCollector collector;
        ASSERT_HRESULT_SUCCEEDED(layout->Draw(nullptr, &collector, 0.0f, 0.0f));
        ASSERT_FALSE(collector.faces.empty());
        for (const ComPtr<IDWriteFontFace>& face : collector.faces) {
            EXPECT_TRUE(FontFaceKept(face.get())) << "a face of the layout is not held";
            fallbacks += face.get() != collector.faces.front().get() ? 1 : 0;
        }
    }
    std::printf("glyph runs from a face other than the first: %zu\n", fallbacks);
}

TEST(TextThreads, TextsLaidOutOnManyThreadsAtOnceAllMeasureAsOnOne) {
    D2DManager& m = D2DManager::GetInstance();
    // Latin and Hangul in Latin formats: the second needs a fallback face besides the format's own where the
    // system has one; a family the system lacks is drawn from fallback faces alone.
    const CString texts[2] = {L"Halvex 36.5\u00B0C", L"\uC628\uB3C4 36.5"};
    constexpr int kFormats = 3;
    IDWriteTextFormat* formats[kFormats] = {m.GetTextFormat(L"Arial", 13.0f, 0, 0, 0),
                                            m.GetTextFormat(L"Arial", 13.0f, 1, 0, 0),
                                            m.GetTextFormat(L"No Such Family At All", 13.0f, 0, 0, 0)};
    for (IDWriteTextFormat* format : formats) ASSERT_NE(format, nullptr);
    TextSize expected[kFormats][2];
    for (int f = 0; f < kFormats; ++f)
        for (int t = 0; t < 2; ++t) expected[f][t] = m.MeasureTextInFormat(texts[t], formats[f]);
    ASSERT_GT(expected[0][0].width, 0);

    // Every layout takes the face out of the cache and lets it go again, thousands of times on each thread, while
    // the start-up's warm-up frame is drawn over and over beside them. A slow machine stops the rounds early
    // rather than run into the test program's hang watchdog.
    constexpr int kThreads = 16, kRounds = 8000;
    const ULONGLONG end = GetTickCount64() + 8000;
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    threads.emplace_back([&] {
        while (GetTickCount64() < end) {
            D2DWarmUp warmUp;
            warmUp.Start();
            warmUp.Finish();
        }
    });
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&, i] {
            for (int r = 0; r < kRounds && GetTickCount64() < end; ++r) {
                const int f = (r + i) % kFormats, t = (r / kFormats + i) % 2;
                const TextSize size = m.MeasureTextInFormat(texts[t], formats[f]);
                if (size.width != expected[f][t].width || size.height != expected[f][t].height) ++wrong;
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(wrong.load(), 0);
}

// A face is held once, however many formats draw from it.
TEST(TextThreads, AFaceIsHeldOnce) {
    D2DManager& m = D2DManager::GetInstance();
    ComPtr<IDWriteTextFormat> first = m.CreateTextFormat(L"Arial", nullptr, 400, 21.0f);
    ASSERT_TRUE(first);
    const size_t held = KeptFontFaceCount();
    EXPECT_GE(held, 1u);
    // Another size of the same font is the same face.
    ComPtr<IDWriteTextFormat> second = m.CreateTextFormat(L"Arial", nullptr, 400, 33.0f);
    ASSERT_TRUE(second);
    EXPECT_EQ(KeptFontFaceCount(), held);
}

}  // namespace
