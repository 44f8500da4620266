// The private fonts the build ships beside the executables load into D2DManager under the names the program
// binds to its font slots, and their licence travels with them.
#include "app/d2dui/d2d_manager.h"
#include "app/foundation/file_helper.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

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
