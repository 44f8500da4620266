/*
 * Tests the small helpers for text, geometry, paths, edit controls and frame rates, largely with
 * tables of inputs and expected results. The text and geometry cases are pure calls, while the
 * path tests create real files and folders and clear what could distort the result. The frame rate
 * tests share one global fake clock and set it before they build an FPSCalc, so they cover minutes
 * of ticks without waiting.
 */
#include "app/foundation/debug_trace.h"
#include "app/foundation/file_helper.h"
#include "app/foundation/fps_calc.h"
#include "app/foundation/my_helper.h"
#include "debug_sink.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

namespace {

// Copies the list into a vector, which gtest can compare and print. GetNext returns the current
// item and moves pos on, and pos becomes null after the last one.
std::vector<std::wstring> Items(const CStringList& list) {
    std::vector<std::wstring> out;
    for (POSITION pos = list.GetHeadPosition(); pos;) out.push_back(list.GetNext(pos).GetString());
    return out;
}

TEST(MyHelper, SplitTable) {
    struct Case {
        const wchar_t* text;
        const wchar_t* delimiter;
        std::vector<std::wstring> parts;
    };
    // Empty parts at the start and in the middle are kept, but one delimiter at the end adds no
    // empty part: "a,b," gives two. Empty text still gives one empty part, a delimiter may be
    // several characters long, and an empty delimiter leaves the text whole.
    const Case cases[] = {
        {L"a,b", L",", {L"a", L"b"}}, {L"a,b,", L",", {L"a", L"b"}},
        {L"", L",", {L""}},           {L"a,,b", L",", {L"a", L"", L"b"}},
        {L",a", L",", {L"", L"a"}},   {L"a@#b", L"@#", {L"a", L"b"}},
        {L"abc", L"", {L"abc"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "'" << std::wstring(c.text).c_str() << "'");
        CStringListEx list;
        MyHelper::Split(c.text, c.delimiter, list);
        EXPECT_EQ(Items(list), c.parts);
    }
    // Split adds to the list and does not clear it, so a caller who reuses a list must empty it
    // first.
    CStringListEx appended;
    appended.AddTail(L"kept");
    MyHelper::Split(L"x", L",", appended);
    EXPECT_EQ(Items(appended), (std::vector<std::wstring>{L"kept", L"x"}));
}

TEST(MyHelper, GetSecondToken) {
    // There must be exactly two tokens. "a:b:" qualifies because the delimiter at the end adds
    // none, while "a:b:c" has three and gives empty text.
    const std::pair<const wchar_t*, const wchar_t*> cases[] = {
        {L"a:b", L"b"}, {L"a:b:", L"b"}, {L"a", L""}, {L"a:", L""}, {L"a:b:c", L""}, {L"192.168.0.1:15001", L"15001"},
    };
    for (auto& [text, second] : cases) EXPECT_EQ(MyHelper::GetSecondToken(text, L":"), CString(second)) << text;
}

TEST(MyHelper, IsValidIPAddress) {
    // Valid means four parts of digits from 0 to 255. Signs, spaces, empty parts, a dot at the end
    // and the four-digit "0001" are all refused.
    const std::pair<const wchar_t*, bool> cases[] = {
        {L"192.168.0.255", true}, {L"0.0.0.0", true},   {L"192.168.0.256", false},
        {L"192.168..1", false},   {L"1.2.3", false},    {L"1.2.3.4.5", false},
        {L"-1.2.3.4", false},     {L"1x.2.3.4", false}, {L" 1.2.3.4", false},
        {L"1.2.3.4.", false},     {L"", false},         {L"0001.2.3.4", false},
    };
    for (auto& [text, valid] : cases) EXPECT_EQ(MyHelper::IsValidIPAddress(text), valid) << text;
}

TEST(MyHelper, GeometryAndColour) {
    // The rectangle is moved and keeps its size: -10..20 is 10 too far left, so it becomes 0..30.
    // The next two are moved back from the right edge by 20 and from the bottom by 10.
    EXPECT_EQ(MyHelper::FitRectInside(RectF(-10, 0, 20, 10), RectF(0, 0, 100, 100)), RectF(0, 0, 30, 10));
    EXPECT_EQ(MyHelper::FitRectInside(RectF(90, 0, 120, 10), RectF(0, 0, 100, 100)), RectF(70, 0, 100, 10));
    EXPECT_EQ(MyHelper::FitRectInside(RectF(5, 95, 15, 110), RectF(0, 0, 100, 100)), RectF(5, 85, 15, 100));
    // Larger than the bounds: aligned to right and bottom.
    EXPECT_EQ(MyHelper::FitRectInside(RectF(-5, -5, 200, 50), RectF(0, 0, 100, 100)), RectF(-105, 0, 100, 55));

    // Each coordinate is limited on its own: x goes from -3 up to 0 and y from 50 down to 10.
    EXPECT_EQ(MyHelper::ClampPointInRect({-3, 50}, RectF(0, 0, 10, 10)), (PointF{0, 10}));
    EXPECT_EQ(MyHelper::ClampPointInRect({4, 5}, RectF(0, 0, 10, 10)), (PointF{4, 5}));

    // Step 1 of 2 is half way, so the right edge goes from 10 to 20 on its way to 30.
    EXPECT_EQ(MyHelper::LerpRect(RectF(0, 0, 10, 10), RectF(10, 20, 30, 50), 1, 2), RectF(5, 10, 20, 30));
    // With a step count of 0 the target rectangle is the answer, with no division by zero.
    EXPECT_EQ(MyHelper::LerpRect(RectF(0, 0, 10, 10), RectF(10, 20, 30, 50), 3, 0), RectF(10, 20, 30, 50));

    struct Case {
        int from, to, step, expected;
    };
    // The step counts tenths, so 0 gives the first colour and 10 the second. Each channel moves on
    // its own: at step 5 in the second case, 0x10 rises to 0x20 while 0x30 falls to 0x20.
    const Case colours[] = {
        {0x000000, 0xFFFFFF, 5, 0x7F7F7F},                                     // 127.5 truncated per channel
        {0x102030, 0x302010, 5, 0x202020}, {0x0000FF, 0x000000, 3, 0x0000B2},  // 255 - 76.5 = 178.5 -> 178
        {0x123456, 0xABCDEF, 0, 0x123456}, {0x123456, 0xABCDEF, 10, 0xABCDEF},
    };
    for (const Case& c : colours) EXPECT_EQ(MyHelper::LerpColor(c.from, c.to, c.step), c.expected) << c.step;
}

TEST(MyHelper, FormatNowIsTheLocalTime) {
    CString stamp = MyHelper::FormatNow(L"%Y-%m-%d %H:%M:%S");
    EXPECT_TRUE(std::regex_match(std::wstring(stamp.GetString()), std::wregex(LR"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)")));
    SYSTEMTIME now;
    GetLocalTime(&now);
    // Only the year is compared, because seconds or minutes could change between the two readings
    // of the clock.
    EXPECT_EQ(MyHelper::FormatNow(L"%Y"), FormatString(L"%04d", now.wYear));
}

TEST(MyHelper, UnknownServiceGivesMinus11AndTheDebugLine) {
    DebugCapture capture;
    EXPECT_EQ(MyHelper::CheckServiceStatus(L"NoSuchSvc"), -11);
    EXPECT_TRUE(DebugCapture::Contains(L">> [E] < Helper >  OpenService [NoSuchSvc] fail.\r\n"));
}

TEST(MyHelper, MonitorListIsFilled) {
    // The constructor alone must fill the list, so this needs a session with at least one monitor.
    MyHelper helper;
    ASSERT_FALSE(helper.m_monitors.empty());
    EXPECT_EQ(helper.m_monitors.front()->name, CString(L"Monitor 0"));
}

TEST(FileHelper, JoinPath) {
    struct Case {
        const wchar_t *folder, *name, *expected;
    };
    // A backslash is added only when neither side brings one, and when both do, both stay. An
    // empty folder gives an empty path, not the bare file name.
    const Case cases[] = {
        {L"C:\\a", L"b.txt", L"C:\\a\\b.txt"},   {L"C:\\a\\", L"b.txt", L"C:\\a\\b.txt"},     {L"", L"b.txt", L""},
        {L"C:\\a", L"\\b.txt", L"C:\\a\\b.txt"}, {L"C:\\a\\", L"\\b.txt", L"C:\\a\\\\b.txt"},
    };
    for (const Case& c : cases) EXPECT_EQ(FileHelper::JoinPath(c.folder, c.name), CString(c.expected)) << c.folder;
}

TEST(FileHelper, ModuleFolderEndsWithABackslash) {
    CString folder = FileHelper::GetModuleFolder();
    ASSERT_FALSE(folder.IsEmpty());
    // Callers append a file name directly to this folder, so the backslash at the end is part of
    // the contract.
    EXPECT_EQ(folder.Right(1), CString(L"\\"));
    EXPECT_TRUE(FileHelper::IsFolder(folder));
    EXPECT_EQ(FileHelper::GetModuleFolderPath(L"x.json"), folder + L"x.json");
}

TEST(FileHelper, CreateFolderPathCreatesEveryLevel) {
    CString root = FreshFolder(L"folders");
    // The inner folder goes first, since RemoveDirectoryW deletes only empty folders.
    RemoveDirectoryW(root + L"\\y\\z");
    RemoveDirectoryW(root + L"\\y");
    CString path = root + L"\\y\\z";
    EXPECT_TRUE(FileHelper::CreateFolderPath(path));
    EXPECT_TRUE(FileHelper::IsFolder(root + L"\\y"));
    EXPECT_TRUE(FileHelper::IsFolder(path));
    // A folder that already exists counts as success, but a file with that name does not.
    EXPECT_TRUE(FileHelper::CreateFolderPath(path));
    WriteBytes(root + L"\\file", "x");
    EXPECT_FALSE(FileHelper::CreateFolderPath(root + L"\\file"));
}

TEST(FileHelper, ListFilesAndTitles) {
    CString folder = FreshFolder(L"listing");
    WriteBytes(folder + L"\\a.txt", "");
    WriteBytes(folder + L"\\b.log", "");
    CreateDirectoryW(folder + L"\\sub", nullptr);
    CStringListEx names;
    names.AddTail(L"before");
    FileHelper::ListFiles(names, folder);
    auto items = Items(names);
    // Files are found in no guaranteed order, so the names are sorted before comparing. The first
    // item stays out of the sort: it was in the list before the call and must still lead it. The
    // subfolder must not show up.
    std::sort(items.begin() + 1, items.end());
    EXPECT_EQ(items, (std::vector<std::wstring>{L"before", L"a.txt", L"b.log"}));
    // Only the last extension is removed, so a dot inside the name survives.
    EXPECT_EQ(FileHelper::GetFileTitleNoExt(L"C:\\x\\rec.2024.qtf"), CString(L"rec.2024"));
    EXPECT_EQ(FileHelper::GetFileTitleNoExt(L"name"), CString(L"name"));
}

TEST(SetEditSelection, SelectsTheFirstCharacters) {
    // Message-only: no window of the display is involved.
    HWND edit = CreateWindowW(L"EDIT", L"0123456789", WS_CHILD | ES_AUTOHSCROLL, 0, 0, 100, 20, HWND_MESSAGE, nullptr,
                              GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(edit, nullptr);
    SetEditSelection(edit, 4);
    // Starting from 99 shows that the 0 and the 4 really came from the control.
    DWORD start = 99, end = 99;
    SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, 0u);
    EXPECT_EQ(end, 4u);
    DestroyWindow(edit);
}

// Time in nanoseconds that moves only when a test changes it. Each FPSCalc here reads this same
// variable.
int64_t g_fakeNs = 0;
int64_t FakeClock() { return g_fakeNs; }

TEST(FPSCalc, RateChangesOnceASecondHasPassed) {
    g_fakeNs = 5'000'000'000;
    FPSCalc fps(&FakeClock);
    // Spreads 30 ticks over 999 ms: the last one, i = 29, falls exactly 999 ms after the first. A
    // full second has not passed, so the rate must still be 0.
    for (int i = 0; i < 30; ++i) {
        g_fakeNs = 5'000'000'000 + static_cast<int64_t>(i) * 999'000'000 / 29;
        fps.Tick();
    }
    EXPECT_EQ(fps.GetRate(), 0.0f);
    // This tick is exactly one second after the first and completes the window: 30 ticks plus this
    // one read as 31.
    g_fakeNs = 6'000'000'000;
    fps.Tick();
    EXPECT_EQ(fps.GetRate(), 31.0f);
    g_fakeNs = 6'500'000'000;
    fps.Tick();
    EXPECT_EQ(fps.GetRate(), 31.0f);
    // The count began again after the tick at 6 s, so only those at 6.5 s and 7 s are in it.
    g_fakeNs = 7'000'000'000;
    fps.Tick();
    EXPECT_EQ(fps.GetRate(), 2.0f);
}

// A source that stopped and sends again: its rate counts from the first tick after the silence, and never reads
// one averaged over a window that spans the silence.
TEST(FPSCalc, ARateAfterASilenceCountsFromTheResume) {
    const int64_t ms = 1'000'000;
    struct Case {
        int64_t intervalMs;  // before and after the silence
        int64_t silentMs;
        int64_t shownWithinMs;  // the rate reads again this long after the resume
    };
    // At 500 ms between ticks no rate can be known within 300 ms, so the last case is given 1000
    // ms.
    const Case cases[] = {{33, 5000, 300}, {33, 1600, 300}, {100, 3000, 300}, {500, 4000, 1000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.intervalMs << " ms, silent " << c.silentMs << " ms");
        g_fakeNs = 100'000 * ms;
        FPSCalc fps(&FakeClock);
        // About three seconds of ticks, for instance 90 of them at 33 ms, so that the rate has
        // settled before the silence.
        for (int i = 0; i < 3000 / c.intervalMs; ++i) {
            g_fakeNs += c.intervalMs * ms;
            fps.Tick();
        }
        const float steady = fps.GetRate();
        ASSERT_NEAR(steady, 1000.0f / float(c.intervalMs), 1.0f);
        // No tick comes here, so GetRate has to notice the silence from the clock alone.
        g_fakeNs += c.silentMs * ms;
        ASSERT_EQ(fps.GetRate(), 0.0f) << "stopped";
        const int64_t resumed = g_fakeNs;
        int64_t shownAt = -1;
        for (int i = 0; i < 3000 / c.intervalMs; ++i) {
            fps.Tick();
            const float rate = fps.GetRate();
            if (rate != 0.0f) {
                // A rate of 0 is allowed until enough ticks are in, but a rate that is shown must
                // be near the steady one. A window including 1600 ms of silence would read far
                // below 30 and fail here.
                EXPECT_NEAR(rate, steady, steady * 0.15f) << "at " << (g_fakeNs - resumed) / ms << " ms";
                if (shownAt < 0) shownAt = (g_fakeNs - resumed) / ms;
            }
            // The clock moves after the reading, so the first tick falls exactly on the resume.
            g_fakeNs += c.intervalMs * ms;
        }
        EXPECT_GE(shownAt, 0) << "no rate after the resume";
        EXPECT_LE(shownAt, c.shownWithinMs);
    }
}

// A source that stops ticking reads 0 well within 2 s; a slow but steady one keeps its rate between ticks.
TEST(FPSCalc, RateOfStoppedTicksFallsToZero) {
    const int64_t ms = 1'000'000;
    struct Case {
        int64_t intervalMs;  // between ticks
        int64_t silentMs;    // after the last tick
        float expected;
    };
    // How long a rate survives depends on the interval. At 2000 ms between ticks, 3000 ms without
    // one is just one and a half intervals and keeps 0.5, while 5000 ms reads 0.
    const Case cases[] = {
        {33, 1000, 30.0f},  // a frame late: still the rate
        {33, 1500, 0.0f},   // stopped
        {33, 1999, 0.0f},
        {2000, 3000, 0.5f},  // one frame every 2 s, read between two of them
        {2000, 5000, 0.0f},
    };
    for (const Case& c : cases) {
        g_fakeNs = 100'000 * ms;
        FPSCalc fps(&FakeClock);
        for (int i = 0; i < 200; ++i) {
            g_fakeNs += c.intervalMs * ms;
            fps.Tick();
        }
        const float steady = fps.GetRate();
        ASSERT_GT(steady, 0.0f);
        g_fakeNs += c.silentMs * ms;
        const float rate = fps.GetRate();
        if (c.expected == 0.0f)
            EXPECT_EQ(rate, 0.0f) << c.intervalMs << " / " << c.silentMs;
        else
            EXPECT_NEAR(rate, c.expected, c.expected * 0.05f) << c.intervalMs << " / " << c.silentMs;
    }
}

}  // namespace
