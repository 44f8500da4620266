/*
 * Pins down how CString formats, searches, edits and compares text, how GetBuffer and
 * ReleaseBuffer work as a pair, and that copies can be made on many threads at once.
 */
#include "mfc/cstring.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

TEST(CStringFormat, PercentSTakesAWideString) {
    CString text;
    text.Format(L"[%s] - %d %hs", L"wide \u00e9", 42, "narrow");
    EXPECT_STREQ(text, L"[wide \u00e9] - 42 narrow");
}

TEST(CStringFormat, CStringArgumentsPassAsTheirText) {
    CString name(L"caméra");
    CString text;
    // `name` goes through the variable arguments without a cast, so what is passed must read as a
    // pointer to its text.
    text.Format(L"<%s|%s|%d>", name, L"lit", 7);
    EXPECT_STREQ(text, L"<caméra|lit|7>");
    text.AppendFormat(L"%s", CString(L"+"));
    EXPECT_STREQ(text, L"<caméra|lit|7>+");
}

TEST(CStringFormat, LongResultIsNotTruncated) {
    std::wstring big(5000, L'x');
    CString text;
    text.Format(L"<%s>", big.c_str());
    ASSERT_EQ(text.GetLength(), 5002);
    EXPECT_EQ(text.Right(2), CString(L"x>"));
}

TEST(CStringFormat, FloatsUseAPointAndAppendFormatAppends) {
    CString text(L"t=");
    // 36.55f is really about 36.549999, so one decimal gives 36.5 and not 36.6.
    text.AppendFormat(L"%.1f|%.2f", 36.55f, 0.95);
    EXPECT_STREQ(text, L"t=36.5|0.95");
    text.Format(L"");
    EXPECT_TRUE(text.IsEmpty());
}

TEST(CStringEdit, FindMidLeftRightDelete) {
    // The underscores are at 7 and 11, the dot at 20, and the length is 24.
    CString s(L"pixcore_sdk_20240105.log");
    EXPECT_EQ(s.Find(L"_"), 7);
    EXPECT_EQ(s.Find(L"_", 8), 11);
    EXPECT_EQ(s.Find(L"zz"), -1);
    EXPECT_EQ(s.Find(L"a", 100), -1);
    EXPECT_EQ(s.Find(L'.'), 20);
    EXPECT_EQ(s.ReverseFind(L'_'), 11);
    EXPECT_EQ(s.ReverseFind(L'#'), -1);
    EXPECT_EQ(s.Mid(12, 8), CString(L"20240105"));
    EXPECT_EQ(s.Mid(22), CString(L"og"));
    EXPECT_EQ(s.Mid(30), CString());
    // A negative start counts as 0 and leaves the count of 3 as it is.
    EXPECT_EQ(s.Mid(-3, 3), CString(L"pix"));
    EXPECT_EQ(s.Left(3), CString(L"pix"));
    EXPECT_EQ(s.Left(99), s);
    EXPECT_EQ(s.Right(3), CString(L"log"));
    EXPECT_EQ(s[0], L'p');
    // An index past the end yields a null character.
    EXPECT_EQ(s[99], L'\0');

    CString d(L"a,b,c");
    // Delete returns the new length; a count beyond the end, as below, is cut to what is there.
    EXPECT_EQ(d.Delete(0, 2), 3);
    EXPECT_EQ(d, CString(L"b,c"));
    d.Delete(1, 50);
    EXPECT_EQ(d, CString(L"b"));
}

TEST(CStringEdit, ConcatenationAndComparison) {
    CString a(L"C:\\a");
    CString b = a + L"\\" + CString(L"b.txt");
    EXPECT_EQ(b, L"C:\\a\\b.txt");
    EXPECT_TRUE(L"C:\\a" == a);
    EXPECT_NE(a, b);
    b += L'!';
    EXPECT_EQ(b.Right(1), CString(L"!"));
    EXPECT_EQ(CString(L"abc", 2), CString(L"ab"));
    EXPECT_EQ(CString(nullptr).GetLength(), 0);
}

TEST(CStringBuffer, ReleaseBufferCutsAtTerminatorOrLength) {
    CString s;
    wchar_t* buffer = s.GetBuffer(16);
    wcscpy(buffer, L"hello");
    // Without an argument the length is found by the terminator, here 5.
    s.ReleaseBuffer();
    EXPECT_EQ(s, L"hello");
    buffer = s.GetBuffer(10);
    buffer[2] = L'\0';
    // An explicit length wins over the terminator at index 2, so the text keeps 4 characters.
    s.ReleaseBuffer(4);
    EXPECT_EQ(s.GetLength(), 4);
}

TEST(CStringThreads, CopiesOfSharedSourcesOnManyThreads) {
    // Each thread copies its own object made from one shared source many times.
    const CString source(std::wstring(300, L's'));
    std::vector<std::thread> threads;
    // One int per thread, so no two threads write the same element.
    std::vector<int> ok(8, 0);
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            CString mine = source;
            int good = 0;
            for (int i = 0; i < 20000; ++i) {
                CString copy = mine;
                // Appending must change only `copy`: if it reached `mine`, later rounds would no
                // longer give 300 + 1 = 301.
                copy += L'x';
                good += copy.GetLength() == 301;
            }
            ok[t] = good;
        });
    }
    for (auto& th : threads) th.join();
    for (int good : ok) EXPECT_EQ(good, 20000);
}

}  // namespace
