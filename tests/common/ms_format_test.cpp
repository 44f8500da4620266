// Microsoft-style formatting: %s in a wide format is a wide string whatever the C99 printf switch says,
// and a cut text is reported and still terminated.
#include <gtest/gtest.h>

#include <cstdarg>
#include <string>

#include "common/ms_format.h"

namespace {

// The formatter takes a va_list, so this and Into turn a plain argument list into one and end it
// after the call.
int Count(const wchar_t* format, ...) {
    va_list args;
    va_start(args, format);
    const int n = halvex::MsFormatCount(format, args);
    va_end(args);
    return n;
}

int Into(wchar_t* buffer, size_t capacity, const wchar_t* format, ...) {
    va_list args;
    va_start(args, format);
    const int n = halvex::MsFormatInto(buffer, capacity, format, args);
    va_end(args);
    return n;
}

}  // namespace

TEST(MsFormat, WidePercentSIsAWideString) {
    wchar_t buffer[64];
    // In a wide format %S takes the narrow string. The result counts characters without the
    // terminator: 6 + 1 + 2 + 1 + 6 = 16.
    EXPECT_EQ(Into(buffer, 64, L"[%s] %d %S", L"wide", 42, "narrow"), 16);
    EXPECT_EQ(std::wstring(buffer), L"[wide] 42 narrow");
    EXPECT_EQ(Count(L"[%s] %d %S", L"wide", 42, "narrow"), 16);
}

TEST(MsFormat, CutTextIsReportedAndTerminated) {
    struct Case {
        const char* name;
        size_t capacity;
        int result;
        const wchar_t* text;
    };
    // The capacity includes the terminator: 8 holds seven letters and the zero, so the text is cut
    // and the result is -1, not the length.
    const Case cases[] = {
        {"room to spare", 16, 8, L"abcdefgh"},
        {"exactly the text and its terminator", 9, 8, L"abcdefgh"},
        {"one character short", 8, -1, L"abcdefg"},
        {"room for the terminator alone", 1, -1, L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        wchar_t buffer[16];
        // The filler makes a write beyond the given capacity visible.
        std::fill(std::begin(buffer), std::end(buffer), L'#');
        EXPECT_EQ(Into(buffer, c.capacity, L"%s", L"abcdefgh"), c.result);
        EXPECT_EQ(std::wstring(buffer), c.text);
        // At capacity 16 the index would lie outside the array itself.
        if (c.capacity < 16) {
            EXPECT_EQ(buffer[c.capacity], L'#') << "wrote past the capacity";
        }
    }
    wchar_t one[1];
    // With nowhere to write, the result is the same -1 as for a cut text.
    EXPECT_EQ(Into(nullptr, 4, L"x"), -1);
    EXPECT_EQ(Into(one, 0, L"x"), -1);
}
