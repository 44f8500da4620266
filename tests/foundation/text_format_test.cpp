// Language texts used as formats: expected conversions are filled, anything else prints as written.
#include "app/foundation/text_format.h"

#include <gtest/gtest.h>

namespace {

TEST(FormatText, SubstitutesOnlyWhatItIsGiven) {
    const struct {
        const wchar_t* format;
        std::initializer_list<TextArg> args;
        const wchar_t* expected;
    } cases[] = {
        {L"Alarm %d on", {1}, L"Alarm 1 on"},
        {L"Connecting to %s (%d)", {CString(L"10.0.0.7"), 8000}, L"Connecting to 10.0.0.7 (8000)"},
        {L"[%.1f%s]", {23.25, CString(L"\u00B0C")}, L"[23.2\u00B0C]"},
        {L"%ls wide", {CString(L"\uD55C")}, L"\uD55C wide"},
        {L"%5d|%-4s|", {42, CString(L"ab")}, L"   42|ab  |"},
        // A conversion with no value left, or of another kind, stays as written.
        {L"%s and %s", {CString(L"one")}, L"one and %s"},
        {L"%d%%", {50}, L"50%"},
        {L"%s", {7}, L"%s"},
        {L"%n%p%*d", {1}, L"%n%p%*d"},
        {L"100% sure", {}, L"100% sure"},
        {L"trailing %", {1}, L"trailing %"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatText(c.format, c.args), CString(c.expected)) << c.format;
}

TEST(FormatText, LongTextsAreNotCut) {
    CString longText;
    for (int i = 0; i < 100; ++i) longText += L"0123456789";
    EXPECT_EQ(FormatText(L"<%s>", {longText}).GetLength(), 1002);
}

}  // namespace
