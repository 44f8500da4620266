/*
 * Checks the text that formatting produces, both as the debug sink receives it and as FormatString
 * returns it.
 */
#include "app/foundation/debug_trace.h"
#include "debug_sink.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>

namespace {

TEST(DebugTrace, SendsTheFormattedLineWithCrLfToTheSink) {
    DebugCapture capture;
    DebugTrace(L"%d", 3);
    DebugTrace(L"[%s] - %s", L"name", L"x");
    EXPECT_EQ(DebugCapture::Snapshot(), (std::vector<std::wstring>{L"3\r\n", L"[name] - x\r\n"}));
}

TEST(FormatString, Table) {
    // Must come back whole, so a smaller fixed buffer would fail the last row.
    std::wstring big(5000, L'y');
    struct Case {
        CString result;
        std::wstring expected;
    };
    // The double nearest 36.55 lies just below it, hence 36.5 and not 36.6. The CString and atomic
    // rows pass objects straight to the format, which must yield their text and value.
    const Case cases[] = {
        {FormatString(L"no conversions"), L"no conversions"},
        {FormatString(L""), L""},
        {FormatString(L"%s|%s", L"wide", L"\u00e9"), L"wide|\u00e9"},
        {FormatString(L"%hs", "narrow"), L"narrow"},
        {FormatString(L"[%s] %d", CString(L"as text"), 2), L"[as text] 2"},
        {FormatString(L"%d", std::atomic<int>(9)), L"9"},
        {FormatString(L"%02X:%02X", 0x0a, 0xbc), L"0A:BC"},
        {FormatString(L"%.1f %.2f", 36.55, 0.949999), L"36.5 0.95"},
        {FormatString(L"%s", big.c_str()), big},
    };
    for (const Case& c : cases) EXPECT_EQ(std::wstring(c.result.GetString()), c.expected);
}

}  // namespace
