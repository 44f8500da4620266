/*
 * Checks the shared Direct2D, DirectWrite and imaging manager: its factories, error lines, text
 * formats, text measuring and fonts loaded from files. The manager is a single instance, so slots,
 * formats and fonts set by one test are still there in the next. Formats are cached under a key
 * made from size, weight and alignment. A font file is loaded from a folder, recorded by its file
 * title, and can then be named in a slot or in a request for a format.
 */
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
    // With the custom style the stroke uses its own dash array, read below; Direct2D measures
    // those lengths in stroke widths, so 3 on and 3 off grow with the line.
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
    // Compares only the end of each captured line, from the error mark on, so whatever stands
    // before it does not matter. The code is printed as eight hex digits: E_INVALIDARG appears as
    // 0x80070057.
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
        // Each failure has its own block and its own capture, so the line counts start from
        // nothing.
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
        // One line for each of the two requests: the failure was not stored in the cache as a
        // result.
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
    // The size is rounded to a whole number, so 12.4 gives 12 and 9.6 gives 10. Then comes B or N
    // for the weight, and a letter each for horizontal (0 L, 1 C, 2 R) and vertical (0 T, 4 C, 8
    // B). Other values add no letter, so 7 and 3 leave "10_N".
    for (const Case& c : cases) EXPECT_EQ(D2DManager::FormatKey(c.size, c.bold, c.h, c.v), CString(c.key));
}

TEST(D2DManager, TextFormatsAreCachedByPrintedSize) {
    D2DManager& m = D2DManager::GetInstance();
    IDWriteTextFormat* a = m.GetTextFormat(L"Arial", 12.0f, 0, 1, 4);
    ASSERT_NE(a, nullptr);
    // Both sizes print as 12, so the second request gets the first one's format, made at 12.0.
    EXPECT_EQ(m.GetTextFormat(L"Arial", 12.4f, 0, 1, 4), a);
    EXPECT_NE(m.GetTextFormat(L"Arial", 12.0f, 1, 1, 4), a);
    EXPECT_EQ(a->GetTextAlignment(), DWRITE_TEXT_ALIGNMENT_CENTER);
    EXPECT_EQ(a->GetParagraphAlignment(), DWRITE_PARAGRAPH_ALIGNMENT_CENTER);
    EXPECT_EQ(a->GetWordWrapping(), DWRITE_WORD_WRAPPING_NO_WRAP);
    // Bold asks for 950, DirectWrite's extra black, and not for its usual bold of 700.
    EXPECT_EQ(m.GetTextFormat(L"Arial", 15.0f, 1, 0, 0)->GetFontWeight(), 950);
}

TEST(D2DManager, MeasuringAddsATenthAndNeedsAFormat) {
    D2DManager& m = D2DManager::GetInstance();
    // Without a format the answer is a width of 0, so callers may pass on a failed GetTextFormat.
    EXPECT_EQ(m.MeasureTextInFormat(L"TEST", nullptr).width, 0);
    // "Tahoma" stands in for every family in the test prefix; only the rule is checked here.
    IDWriteTextFormat* f = m.GetTextFormat(L"Tahoma", 15.0f, 0, 1, 4);
    ComPtr<IDWriteTextLayout> layout;
    ASSERT_HRESULT_SUCCEEDED(m.writeFactory->CreateTextLayout(L"TEST", 4, f, 1920, 1080, layout.receive()));
    DWRITE_TEXT_METRICS metrics{};
    layout->GetMetrics(&metrics);
    TextSize size = m.MeasureTextInFormat(L"TEST", f);
    EXPECT_GT(size.width, 0);
    // Both parts are truncated separately: a width of 38.7 gives 38 + 3 = 41, while 38.7 * 1.1 cut
    // once would give 42.
    EXPECT_EQ(size.width, static_cast<int>(metrics.width) + static_cast<int>(metrics.width / 10.0f));
    EXPECT_EQ(size.height, static_cast<int>(metrics.height) + static_cast<int>(metrics.height / 10.0f));
}

TEST(D2DManager, SlotsOutOfRangeAreEmpty) {
    D2DManager& m = D2DManager::GetInstance();
    EXPECT_TRUE(m.GetFontSlotName(5).IsEmpty());
    EXPECT_TRUE(m.GetFontSlotFamily(7).IsEmpty());
    EXPECT_TRUE(m.GetFontSlotName(-1).IsEmpty());
    // Slot 4 works while 5 does not. A name that is no font file serves as both the slot's name
    // and its family.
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
    // Only the file title counts in the search: folder and extension are ignored, so a path that
    // does not exist still finds the record.
    auto record = m.FindFontFile(L"C:\\elsewhere\\SUITE-Light.ttf");
    ASSERT_TRUE(record);
    EXPECT_EQ(record->fileTitle, CString(L"SUITE-Light"));
    EXPECT_EQ(record->FamilyNameFor(L"en-us"), CString(L"DejaVu Sans"));
    EXPECT_EQ(record->FamilyNameFor(L"xx-yy"), CString(L"DejaVu Sans")) << "falls back to en-us";
    EXPECT_FALSE(m.FindFontFile(L"notes"));

    m.SetFontSlot(3, L"SUITE-Light.ttf");
    EXPECT_EQ(m.GetFontSlotName(3), CString(L"SUITE-Light"));
    // The slot's name comes from the file title, but the family comes from inside the file, and
    // the two differ here.
    EXPECT_EQ(m.GetFontSlotFamily(3), CString(L"DejaVu Sans"));
    EXPECT_EQ(m.GetEditFontFaceName(), CString(L"DejaVu Sans"));

    // A slot's file name gives a format over the file's own collection.
    IDWriteTextFormat* f = m.GetTextFormat(L"SUITE-Light", 12.0f, 0, 1, 4);
    ASSERT_NE(f, nullptr);
    ComPtr<IDWriteFontCollection> collection;
    f->GetFontCollection(collection.receive());
    // The same collection object, not an equal one: the format finds its font in the loaded file,
    // without the font being installed.
    EXPECT_EQ(collection.get(), record->collection.get());
    EXPECT_GT(m.MeasureTextInFormat(L"TEST", f).width, 0);
}

TEST(FontFileRecord, NamesByLocaleThenEnglishThenArial) {
    FontFileRecord r;
    // The Korean entry stands first, so a fallback that simply took the first name would fail the
    // German request.
    r.names = {{L"ko-kr", L"Hangul Family", L"Hangul Full"}, {L"en-us", L"English Family", L"English Full"}};
    EXPECT_EQ(r.FamilyNameFor(L"ko-kr"), CString(L"Hangul Family"));
    EXPECT_EQ(r.FullNameFor(L"de-de"), CString(L"English Full"));
    // Only the Korean entry is left, and a German request gets Arial rather than a name in another
    // language.
    r.names.pop_back();
    EXPECT_EQ(r.FamilyNameFor(L"de-de"), CString(L"Arial"));
}

}  // namespace
