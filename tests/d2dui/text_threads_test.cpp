// Texts laid out on several threads at once, as the main window and the chart threads do from their first paint
// on. Under Wine a font face let go on one thread could be freed under a layout made on another: the process
// died in DirectWrite or in glibc's heap checks ("double free detected in tcache 2").
#include "app/d2dui/d2d_manager.h"
#include "app/d2dui/kept_font_faces.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

TEST(TextThreads, TextsLaidOutOnManyThreadsAtOnceAllMeasureAsOnOne) {
    D2DManager& m = D2DManager::GetInstance();
    // Latin and Hangul: the second needs a fallback face besides the format's own.
    const CString texts[2] = {L"Halvex 36.5\u00B0C", L"\uC628\uB3C4 36.5"};
    IDWriteTextFormat* formats[2] = {m.GetTextFormat(L"Arial", 13.0f, 0, 0, 0),
                                     m.GetTextFormat(L"Arial", 13.0f, 1, 0, 0)};
    ASSERT_NE(formats[0], nullptr);
    ASSERT_NE(formats[1], nullptr);
    TextSize expected[2][2];
    for (int f = 0; f < 2; ++f)
        for (int t = 0; t < 2; ++t) expected[f][t] = m.MeasureTextInFormat(texts[t], formats[f]);
    ASSERT_GT(expected[0][0].width, 0);

    // Every layout takes the face out of the cache and lets it go again, thousands of times on each thread. A
    // slow machine stops the rounds early rather than run into the test program's hang watchdog.
    constexpr int kThreads = 16, kRounds = 8000;
    const ULONGLONG end = GetTickCount64() + 8000;
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&, i] {
            for (int r = 0; r < kRounds && GetTickCount64() < end; ++r) {
                const int f = (r + i) % 2, t = (r / 2 + i) % 2;
                const TextSize size = m.MeasureTextInFormat(texts[t], formats[f]);
                if (size.width != expected[f][t].width || size.height != expected[f][t].height) ++wrong;
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(wrong.load(), 0);
}

// The face is held from the format's creation on, once per face; a family the collection lacks holds none.
TEST(TextThreads, AFormatHoldsItsFaceOnceAndAnUnknownFamilyNone) {
    D2DManager& m = D2DManager::GetInstance();
    ComPtr<IDWriteTextFormat> first = m.CreateTextFormat(L"Arial", nullptr, 400, 21.0f);
    ASSERT_TRUE(first);
    const size_t held = KeptFontFaceCount();
    EXPECT_GE(held, 1u);
    // Another size of the same font is the same face.
    ComPtr<IDWriteTextFormat> second = m.CreateTextFormat(L"Arial", nullptr, 400, 33.0f);
    ASSERT_TRUE(second);
    EXPECT_EQ(KeptFontFaceCount(), held);
    ComPtr<IDWriteTextFormat> unknown = m.CreateTextFormat(L"No Such Family At All", nullptr, 400, 21.0f);
    ASSERT_TRUE(unknown);
    EXPECT_EQ(KeptFontFaceCount(), held);
}

}  // namespace
