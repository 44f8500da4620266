/*
 * Checks the log's file names, line format, day change and clean-up of old files. The logger takes
 * its folder, clock and day limit from outside, so the tests can set the date and get exact text.
 * Many of them call the writer and clean-up procedures directly on the test thread, which makes
 * the result independent of timing. The others start the real threads and stop them before reading
 * the file.
 */
#include "app/foundation/logger.h"
#include "debug_sink.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <thread>

namespace {

// A settable local clock shared by the logger under test.
struct FakeClock {
    // The third value of a SYSTEMTIME is the day of the week, so this is 10 May 2024,
    // 12:34:56.789.
    SYSTEMTIME now{2024, 5, 3, 10, 12, 34, 56, 789};
    Logger::LocalClock Get() {
        // The lambda refers to this object, so a later change to now reaches the logger. The clock
        // must therefore outlive the logger, which is why tests declare it first.
        return [this] { return now; };
    }
};

SYSTEMTIME Day(int y, int m, int d) { return SYSTEMTIME{WORD(y), WORD(m), 0, WORD(d), 9, 0, 0, 0}; }

// Runs the writer's procedure once on the calling thread; the lines queued so far have been
// handled when it returns.
void Pass(Logger& logger) { logger.WriterThreadProc(nullptr); }

TEST(Logger, FileNameLineFormatAndStampAtWriteTime) {
    DebugCapture capture;
    CString folder = FreshFolder(L"log_format");
    FakeClock clock;
    Logger logger(folder, clock.Get(), [] { return 7; });
    EXPECT_EQ(logger.GetFilePath(), folder + L"\\LOG_20240510.txt");
    // Write takes its text as it is, so percent signs stay; only WriteFormat fills in arguments.
    logger.Write(L"100% %s %d");
    clock.now.wHour = 23;  // the writer runs later; the stamp stays
    logger.WriteFormat(L"< %s > %d", L"Tag", 5);
    Pass(logger);
    std::string bytes = ReadBytes(folder + L"\\LOG_20240510.txt");
    EXPECT_EQ(bytes, "[12:34:56.789] 100% %s %d\r\n[23:34:56.789] < Tag > 5\r\n");
    EXPECT_TRUE(DebugCapture::Contains(L"[12:34:56.789] 100% %s %d\r\n"));
    EXPECT_EQ(logger.GetQueuedCount(), 0u);
}

TEST(Logger, RealClockLinesMatchTheStampPattern) {
    CString folder = FreshFolder(L"log_real");
    // An empty clock makes the logger use the real time, so the lines can only be checked by
    // pattern.
    Logger logger(folder, {}, [] { return 7; });
    std::thread other([&] { logger.Write(L"from another thread"); });
    // Joining before the second Write fixes the order of the two lines.
    other.join();
    logger.Write(L"second");
    logger.StartWriter();
    ULONGLONG start = GetTickCount64();
    while (logger.GetQueuedCount() > 0 && GetTickCount64() - start < 5000) Sleep(20);
    // The writer is stopped before the file is read, so the test does not depend on an empty queue
    // alone to mean that the file is complete.
    logger.GetWriter().Stop(INFINITE);
    std::string bytes = ReadBytes(logger.GetFilePath());
    std::regex line(R"(\[\d\d:\d\d:\d\d\.\d\d\d\] from another thread\r\n\[\d\d:\d\d:\d\d\.\d\d\d\] second\r\n)");
    EXPECT_TRUE(std::regex_match(bytes, line)) << bytes;
}

TEST(Logger, MissingFolderDropsLinesThenLaterLinesAreWritten) {
    CString parent = FreshFolder(L"log_missing");
    CString folder = parent + L"\\LOG";
    RemoveDirectoryW(folder);
    FakeClock clock;
    Logger logger(folder, clock.Get(), [] { return 7; });
    logger.Write(L"lost");
    Pass(logger);
    // Lines that cannot be written are dropped and not kept for a retry, so the queue cannot grow
    // while the folder is missing. The file later holds "kept" alone.
    EXPECT_EQ(logger.GetQueuedCount(), 0u);
    CreateDirectoryW(folder, nullptr);
    logger.Write(L"kept");
    Pass(logger);
    EXPECT_EQ(ReadBytes(logger.GetFilePath()), "[12:34:56.789] kept\r\n");
}

TEST(Logger, StartWriterCreatesTheFolderAndExitWritesTheLastLines) {
    CString parent = FreshFolder(L"log_exit");
    CString folder = parent + L"\\LOG";
    CString path;
    {
        FakeClock clock;
        Logger logger(folder, clock.Get(), [] { return 7; });
        logger.StartWriter();
        logger.GetWriter().Stop(INFINITE);  // as if the writer had no chance to run again
        logger.Write(L"closing line");
        // The path is copied out because the logger is destroyed at the end of this block, and it
        // is that destruction which must write the closing line.
        path = logger.GetFilePath();
    }
    EXPECT_EQ(ReadBytes(path), "[12:34:56.789] closing line\r\n");
}

TEST(Logger, DayChangeComparesTheWholeDateAndRestartsTheCleanUp) {
    CString folder = FreshFolder(L"log_day");
    FakeClock clock;
    clock.now = Day(2024, 1, 5);
    // The January file is 31 days old after the change of date. A limit of 400 keeps the restarted
    // clean-up from deleting it before it is read.
    Logger logger(folder, clock.Get(), [] { return 400; });
    logger.Write(L"january");
    Pass(logger);
    clock.now = Day(2024, 2, 5);  // same day of the month, a month later
    logger.Write(L"february");
    Pass(logger);
    // Waits for the clean-up to finish, so that its lines are in the queue before the last pass.
    logger.GetCleaner().Stop(INFINITE);
    EXPECT_EQ(ReadBytes(folder + L"\\LOG_20240105.txt"), "[09:00:00.000] january\r\n");
    std::string feb = ReadBytes(folder + L"\\LOG_20240205.txt");
    EXPECT_NE(feb.find("february"), std::string::npos) << feb;
    // The restarted clean-up logged into the queue; the next pass writes it.
    Pass(logger);
    feb = ReadBytes(folder + L"\\LOG_20240205.txt");
    EXPECT_NE(feb.find("< AutoDeleteThread > Start."), std::string::npos) << feb;
}

TEST(Logger, CleanUpCountsWholeCalendarDays) {
    struct Case {
        const wchar_t* name;
        int limit;
        bool kept;
    };
    // A file stays only if its date lies from 0 to limit days back. The date is read from the 8
    // characters before the last dot, so other prefixes and extensions work too. Future dates,
    // impossible dates and names without a date are deleted.
    const Case cases[] = {
        {L"LOG_20240510.txt", 7, true},          // today
        {L"LOG_20240503.txt", 7, true},          // 7 days ago
        {L"LOG_20240502.txt", 7, false},         // 8 days ago
        {L"LOG_20240511.txt", 7, false},         // tomorrow
        {L"LOG_20240512.txt", 7, false},         // 2 days ahead
        {L"readme.txt", 7, false},               // no date
        {L"LOG_20240230.txt", 7, false},         // no such date
        {L"pixcore_sdk_20240504.log", 7, true},  // 8 characters before the last '.'
        {L"pixcore_sdk_20240401.log", 7, false},
        {L"LOG_20240509.txt", 0, false},  // yesterday with limit 0
        {L"LOG_20240510.txt", 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::wstring(c.name).c_str() << " limit " << c.limit);
        CString folder = FreshFolder(L"log_cleanup");
        WriteBytes(folder + L"\\" + c.name, "x");
        FakeClock clock;
        // One second after midnight shows the difference between days and hours. Tomorrow's date
        // begins less than 24 hours ahead, which would round to 0 days and be kept; counted by the
        // calendar it is one day ahead and is deleted.
        clock.now = SYSTEMTIME{2024, 5, 5, 10, 0, 0, 1, 0};  // just after midnight
        int limit = c.limit;
        Logger logger(folder, clock.Get(), [limit] { return limit; });
        logger.AutoDeleteThreadProc(nullptr);
        EXPECT_EQ(Exists(folder + L"\\" + c.name), c.kept);
    }
}

TEST(Logger, CleanUpLogsEachDeletion) {
    CString folder = FreshFolder(L"log_cleanup_lines");
    WriteBytes(folder + L"\\LOG_20240501.txt", "x");
    FakeClock clock;
    Logger logger(folder, clock.Get(), [] { return 7; });
    // The lines reach the debug output as they are logged, so no writer pass is needed here. From
    // 1 May to 10 May is 9 days, over the limit of 7.
    DebugCapture capture;
    logger.AutoDeleteThreadProc(nullptr);
    auto lines = DebugCapture::Snapshot();
    ASSERT_EQ(lines.size(), 3u) << testing::PrintToString(lines);
    EXPECT_EQ(lines[0], L"[12:34:56.789] < AutoDeleteThread > Start.\r\n");
    EXPECT_EQ(lines[1],
              L"[12:34:56.789] < AutoDeleteThread > logfile[LOG_20240501.txt], overDay[9], LimitDay[7] => delete.\r\n");
    EXPECT_EQ(lines[2], L"[12:34:56.789] < AutoDeleteThread > End.\r\n");
}

}  // namespace
