// The edit boxes' key filter, grouping and geometry as tables.
#include "app/d2dui/d2dui_edit_rules.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Calls the free functions behind the edit boxes directly, with no window, so a failure here
// points at a rule and not at message handling. Each test feeds literal keys, strings or
// rectangles and compares the result.
TEST(EditRules, NumericKeyFilter) {
    for (UINT key :
         {0x30u, 0x39u, 0x60u, 0x65u, 0x69u, 0x6Du, 0x6Eu, 0xBDu, 0xBEu, UINT(VK_BACK), UINT(VK_RETURN), UINT(VK_SPACE),
          UINT(VK_END), UINT(VK_HOME), UINT(VK_LEFT), UINT(VK_RIGHT), UINT(VK_INSERT), UINT(VK_DELETE)})
        EXPECT_TRUE(IsNumericEditKey(key)) << std::hex << key;
    for (UINT key : {0x41u, UINT(VK_TAB), UINT(VK_UP), UINT(VK_DOWN), 0x6Au, 0xBCu})
        EXPECT_FALSE(IsNumericEditKey(key)) << std::hex << key;
}

TEST(EditRules, GroupingKeepsLongNumbersAndEmptiesNonNumbers) {
    EXPECT_EQ(GroupDigits(L"1234567"), CString(L"1,234,567"));
    // Text that already has its commas comes back unchanged, so grouping can be applied again to
    // its own result.
    EXPECT_EQ(GroupDigits(L"1,234,567"), CString(L"1,234,567"));
    EXPECT_EQ(GroupDigits(L"-1000"), CString(L"(1,000)"));  // negative order 0: in brackets
    EXPECT_EQ(GroupDigits(L"12"), CString(L"12"));
    EXPECT_EQ(GroupDigits(L""), CString());
    EXPECT_EQ(GroupDigits(L"12a"), CString());
    // Far past a fixed 64-character buffer: the typed digits are kept.
    const CString digits(std::wstring(60, L'9').c_str());
    // Sixty digits make 20 groups of three, hence 19 commas and 79 characters.
    const CString grouped = GroupDigits(digits);
    EXPECT_EQ(grouped.GetLength(), 60 + 19);
}

TEST(EditRules, FaceNameIsCutToFit) {
    LOGFONTW font{};
    CopyFaceName(font, L"SUITE Light");
    EXPECT_STREQ(font.lfFaceName, L"SUITE Light");
    const CString longName(std::wstring(40, L'x').c_str());
    CopyFaceName(font, longName);
    EXPECT_EQ(wcslen(font.lfFaceName), size_t(LF_FACESIZE - 1));
}

TEST(EditRules, TextLineSitsHalfALineDown) {
    const RECT client{0, 0, 200, 40};
    // Half of 23 in whole numbers is 11, so the line runs from 11 to 11 + 23 = 34, inset by 5 on
    // both sides. In the 20-high box below, the same 34 is cut to 20.
    RECT r = EditTextRect(client, 23);
    EXPECT_EQ(r.left, 5);
    EXPECT_EQ(r.right, 195);
    EXPECT_EQ(r.top, 11);
    EXPECT_EQ(r.bottom, 34);
    r = EditTextRect(RECT{0, 0, 200, 20}, 23);
    EXPECT_EQ(r.bottom, 20) << "never below the box";
}

}  // namespace
