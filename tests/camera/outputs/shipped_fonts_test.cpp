// The private fonts the build ships beside the executables load into D2DManager under the names the program
// binds to its font slots, and their licence travels with them.
#include "app/d2dui/d2d_manager.h"
#include "app/d2dui/d2dui_draw_text.h"
#include "app/foundation/file_helper.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <vector>

namespace {

TEST(ShippedFonts, LoadFromTheBuildsFontsFolder) {
    D2DManager& d2d = D2DManager::GetInstance();
    d2d.LoadFontFolder(FileHelper::GetModuleFolderPath(L"Fonts"));
    const wchar_t* names[] = {L"SEBANG Gothic Bold.ttf", L"kangwon_edu_bold.ttf", L"SUITE-Heavy.ttf",
                              L"SUITE-Light.ttf"};
    for (int slot = 0; slot < 4; ++slot) {
        SCOPED_TRACE(testing::Message() << "slot " << slot);
        auto record = d2d.FindFontFile(names[slot]);
        ASSERT_TRUE(record) << "not loaded";
        d2d.SetFontSlot(slot, names[slot]);
        EXPECT_FALSE(d2d.GetFontSlotFamily(slot).IsEmpty());
        EXPECT_NE(d2d.GetTextFormat(d2d.GetFontSlotName(slot), 14.0f, slot % 2, 1, 4), nullptr);
    }
    d2d.SetFontSlot(4, L"Arial");
    EXPECT_EQ(d2d.GetFontSlotFamily(4), CString(L"Arial"));
}

// White text on black through the caption drawing every control uses, as pixels.
std::vector<uint32_t> DrawnCaption(const CString& text, const CString& font) {
    D2DManager& d2d = D2DManager::GetInstance();
    ComPtr<IWICBitmap> bitmap;
    ComPtr<ID2D1RenderTarget> target;
    ComPtr<ID2D1SolidColorBrush> brush;
    d2d.wicFactory->CreateBitmap(120, 40, GUID_WICPixelFormat32bppPBGRA, WICBitmapCacheOnLoad, bitmap.receive());
    const auto props = D2D1::RenderTargetProperties(
        D2D1_RENDER_TARGET_TYPE_DEFAULT, D2D1::PixelFormat(DXGI_FORMAT_B8G8R8A8_UNORM, D2D1_ALPHA_MODE_PREMULTIPLIED));
    std::vector<uint32_t> pixels(120 * 40);
    if (!bitmap || FAILED(d2d.d2dFactory->CreateWicBitmapRenderTarget(bitmap.get(), props, target.receive())))
        return pixels;
    target->CreateSolidColorBrush(D2D1::ColorF(1, 1, 1, 1), brush.receive());
    target->BeginDraw();
    target->Clear(D2D1::ColorF(0, 0, 0, 1));
    DrawCaption(target.get(), brush.get(), text, font, 20.0f, 0, 0, 4, RectF(4.0f, 0.0f, 116.0f, 40.0f));
    target->EndDraw();
    bitmap->CopyPixels(nullptr, 120 * 4, UINT(pixels.size() * 4), reinterpret_cast<BYTE*>(pixels.data()));
    return pixels;
}

// The shipped Korean faces draw 0x5C as the won sign: the English UI draws a text holding one, a path, in the
// Latin face, and every other text in the face it asks for.
TEST(ShippedFonts, TheEnglishUiDrawsAPathsSeparatorAsABackslash) {
    D2DManager& d2d = D2DManager::GetInstance();
    d2d.LoadFontFolder(FileHelper::GetModuleFolderPath(L"Fonts"));
    d2d.SetFontSlot(3, L"SUITE-Light.ttf");
    d2d.SetFontSlot(4, L"Arial");
    const CString value = d2d.GetFontSlotName(3);
    const CString path = L"C:\\a\\b", plain = L"C:/a/b";

    SetLatinPathSeparator(false);
    const std::vector<uint32_t> koreanPath = DrawnCaption(path, value), koreanPlain = DrawnCaption(plain, value);
    const std::vector<uint32_t> latinPath = DrawnCaption(path, L"Arial");
    ASSERT_NE(koreanPath, latinPath) << "the Korean face's separator is not the Latin one";
    EXPECT_EQ(FontForPaths(d2d.GetEditFontFaceName()), d2d.GetEditFontFaceName());

    SetLatinPathSeparator(true);
    EXPECT_EQ(DrawnCaption(path, value), latinPath);
    EXPECT_EQ(DrawnCaption(plain, value), koreanPlain) << "a text without the separator keeps its face";
    EXPECT_EQ(FontForPaths(d2d.GetEditFontFaceName()), CString(L"Arial")) << "the typed address or path";
    SetLatinPathSeparator(false);
}

TEST(ShippedFonts, TheirLicenceIsInTheFontsFolder) {
    const CString path = FileHelper::JoinPath(FileHelper::GetModuleFolderPath(L"Fonts"), L"Nanum-OFL.txt");
    std::ifstream in(path.GetString(), std::ios::binary);
    ASSERT_TRUE(in.good()) << "no licence file beside the fonts";
    std::ostringstream text;
    text << in.rdbuf();
    const std::string licence = text.str();
    for (const char* part : {"SIL OPEN FONT LICENSE", "Version 1.1", "Reserved Font Name", "NanumBarunGothic",
                             "PERMISSION & CONDITIONS", "DISCLAIMER"})
        EXPECT_NE(licence.find(part), std::string::npos) << part;
}

}  // namespace
