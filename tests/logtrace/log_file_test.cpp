// The daily UTF-16 log file of file mode.
#include "logtrace/logtrace.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <regex>
#include <thread>

using namespace lttest;

namespace {

// The UTF-16 byte-order mark in little-endian order, as it lies on disk. Every expected file
// content starts with it.
const std::vector<uint8_t> kBom = {0xFF, 0xFE};

// Takes `a` by value and appends to that copy, so kBom and `first` keep their content and can be
// used again.
std::vector<uint8_t> Concat(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The file must be gone beforehand: the library appends to an existing one, and the byte-for-byte
// comparisons would then see lines of an earlier run.
TEST(LogtraceLogFile, NewFileHasMarkAndReopenedFileIsAppendedWithoutSecondMark) {
    const std::wstring path = TodayLogPath(L"lt_reopen");
    ::DeleteFileW(path.c_str());

    LGHANDLE h = LGAPI_CreateObject(L"reopen", LG_MODE_FILE, 7, L"lt_reopen");
    ASSERT_NE(h, 0u);
    // The mark is written when the object is created, before any line: the file is exactly two
    // bytes long here.
    EXPECT_EQ(ReadBytes(path), kBom);
    EXPECT_EQ(LGAPI_DebugOutputMessage(h, 1, L"abc"), 1);
    LGAPI_DeleteObject(h);
    // Format 7 adds nothing but the line end to the message: 2 bytes of mark plus 5 characters of
    // 2 bytes make 12.
    const std::vector<uint8_t> first = Concat(kBom, Utf16Bytes(L"abc\r\n"));
    EXPECT_EQ(ReadBytes(path), first);

    h = LGAPI_CreateObject(L"reopen", LG_MODE_FILE, 7, L"lt_reopen");
    ASSERT_NE(h, 0u);
    EXPECT_EQ(LGAPI_DebugOutputMessage(h, 1, L"def"), 1);
    LGAPI_DeleteObject(h);
    EXPECT_EQ(ReadBytes(path), Concat(first, Utf16Bytes(L"def\r\n")));
}

TEST(LogtraceLogFile, OpenFileIsNotSharedForWriting) {
    const LGHANDLE h = LGAPI_CreateObject(L"holder", LG_MODE_FILE, 0, L"lt_shared");
    ASSERT_NE(h, 0u);
    // The same prefix on the same day means the same file, so the second creation fails with
    // handle 0 while the first object holds it.
    EXPECT_EQ(LGAPI_CreateObject(L"second", LG_MODE_FILE, 0, L"lt_shared"), 0u);
    // Readers are welcome.
    EXPECT_FALSE(ReadBytes(TodayLogPath(L"lt_shared")).empty());
    LGAPI_DeleteObject(h);
    const LGHANDLE again = LGAPI_CreateObject(L"second", LG_MODE_FILE, 0, L"lt_shared");
    EXPECT_NE(again, 0u);
    LGAPI_DeleteObject(again);
}

TEST(LogtraceLogFile, SwitchingModesOpensAndClosesTheFile) {
    const std::wstring path = TodayLogPath(L"lt_switch");
    ::DeleteFileW(path.c_str());
    const LGHANDLE h = LGAPI_CreateObject(L"switch", LG_MODE_DEBUGGER, 7, L"lt_switch");
    ASSERT_NE(h, 0u);
    // A prefix alone opens nothing: in debugger mode the file is not even created.
    EXPECT_EQ(::GetFileAttributesW(path.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(LGAPI_SetOutputMode(h, LG_MODE_FILE), 1);
    EXPECT_EQ(LGAPI_DebugOutputMessage(h, 1, L"to file"), 1);
    EXPECT_EQ(LGAPI_SetOutputMode(h, LG_MODE_DEBUGGER), 1);
    EXPECT_EQ(LGAPI_DebugOutputMessage(h, 1, L"to debugger"), 1);
    // Closed on leaving file mode: another object may open it now.
    const LGHANDLE other = LGAPI_CreateObject(L"other", LG_MODE_FILE, 7, L"lt_switch");
    EXPECT_NE(other, 0u);
    LGAPI_DeleteObject(other);
    LGAPI_DeleteObject(h);
    // Only the line written in file mode is there. The second object added a mark neither at its
    // start nor after the existing text.
    EXPECT_EQ(ReadLogText(path), "to file\r\n");
}

TEST(LogtraceLogFile, LibraryOwnLogIsCreatedAtLoad) {
    const std::vector<uint8_t> own = ReadBytes(TodayLogPath(L"qv_debug_sdk"));
    // Only the mark is checked, since the library may have written lines of its own after it.
    ASSERT_GE(own.size(), 2u);
    EXPECT_EQ(own[0], 0xFF);
    EXPECT_EQ(own[1], 0xFE);
}

TEST(LogtraceLogFile, LinesFromManyThreadsArriveWhole) {
    const std::wstring path = TodayLogPath(L"lt_threads");
    ::DeleteFileW(path.c_str());
    const LGHANDLE h = LGAPI_CreateObject(L"threads", LG_MODE_FILE, 7, L"lt_threads");
    ASSERT_NE(h, 0u);
    constexpr int kThreads = 4, kLines = 200;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([h, t] {
            for (int i = 0; i < kLines; ++i) LGAPI_DebugOutputFormat(h, 1, L"thread %d line %03d", t, i);
        });
    // All writers must be done before the object is deleted, as lines written after that would be
    // refused and missing from the count.
    for (auto& th : threads) th.join();
    LGAPI_DeleteObject(h);
    const std::string text = ReadLogText(path);
    const std::regex line("thread [0-3] line [0-9]{3}\r\n");
    const auto count = std::distance(std::sregex_iterator(text.begin(), text.end(), line), std::sregex_iterator());
    EXPECT_EQ(count, kThreads * kLines);
    // Each line is 17 characters plus CR LF, so 4 * 200 * 19 = 15200. The regex count alone would
    // overlook stray fragments between whole lines; the exact size rules them out.
    EXPECT_EQ(text.size(), static_cast<size_t>(kThreads * kLines) * 19);
}

// Deleting an object while other threads write through it: the delete waits for a line in
// progress, later writes answer 0, and every line reported as written is in the file, whole.
TEST(LogtraceLogFile, DeletingAnObjectWhileThreadsWriteLosesNoReportedLine) {
    const std::wstring path = TodayLogPath(L"lt_deleted");
    ::DeleteFileW(path.c_str());
    const LGHANDLE h = LGAPI_CreateObject(L"deleted", LG_MODE_FILE, 7, L"lt_deleted");
    ASSERT_NE(h, 0u);
    constexpr int kThreads = 4;
    std::atomic<int> written{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            // A thread stops at the first answer other than 1, so `written` counts just the lines
            // the library acknowledged.
            for (int i = 0; LGAPI_DebugOutputFormat(h, 1, L"thread %d line %05d", t, i) == 1; ++i) ++written;
        });
    // Makes sure that writing is well under way when the delete comes.
    EXPECT_TRUE(WaitUntil([&] { return written >= 200; }));
    // The delete has to come before the joins: the threads end only once their writes are refused.
    LGAPI_DeleteObject(h);
    for (auto& th : threads) th.join();
    const std::string text = ReadLogText(path);
    const std::regex line("thread [0-3] line [0-9]{5}\r\n");
    const auto count = std::distance(std::sregex_iterator(text.begin(), text.end(), line), std::sregex_iterator());
    EXPECT_EQ(count, written.load());
    // Five digits here instead of three: 19 characters plus CR LF give 21.
    EXPECT_EQ(text.size(), static_cast<size_t>(written.load()) * 21);
}

}  // namespace
