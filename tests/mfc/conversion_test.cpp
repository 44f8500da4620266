/*
 * Checks conversion between wide and multi-byte text for given code pages, through the functions
 * and the CW2A and CA2W classes alike.
 */
#include "mfc/conversion.h"

#include <gtest/gtest.h>

namespace {

TEST(Conversion, ExplicitCodePagesRoundTrip) {
    struct Case {
        UINT codePage;
        const wchar_t* wide;
        std::string bytes;
    };
    // The same é takes one byte in 1252 but two in UTF-8.
    const Case cases[] = {
        {1252, L"caf\u00e9", "caf\xE9"},
        {CP_UTF8, L"caf\u00e9", "caf\xC3\xA9"},
        {949, L"\uD55C", "\xC7\xD1"},
        {1252, L"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.codePage);
        EXPECT_EQ(WideToMultiByte(c.wide, c.codePage), c.bytes);
        EXPECT_EQ(MultiByteToWide(c.bytes, c.codePage), CString(c.wide));
        EXPECT_STREQ(CW2A(c.wide, c.codePage), c.bytes.c_str());
        EXPECT_STREQ(CA2W(c.bytes.c_str(), c.codePage), c.wide);
    }
}

TEST(Conversion, UnmappableCharacterBecomesDefaultCharacter) {
    EXPECT_EQ(WideToMultiByte(L"a\uD55Cb", 1252), "a?b");
    // The cast gives the null a definite pointer type; null converts to an empty string.
    EXPECT_EQ(WideToMultiByte(static_cast<const wchar_t*>(nullptr), CP_ACP), "");
}

}  // namespace
