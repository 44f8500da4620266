// Pipe output to the console viewer. This test's folder holds the fake viewer qv_console.exe
// (see fake_viewer.cpp), so the library started one on "qv_global" when this process loaded.
#include "logtrace/logtrace.h"
#include "test_support.h"
#include "viewer_files.h"

#include <gtest/gtest.h>

#include <regex>

using namespace lttest;

namespace {

// No object is created first. The command line read here must come from the viewer that the
// library started while loading, with the pipe name, the fixed word and the title as its three
// arguments.
TEST(LogtraceConsolePipe, GlobalViewerWasStartedAtLoad) {
    EXPECT_EQ(ReadCommandLine(L"qv_global"), L"qv_console.exe qv_global QV_DEBUG_MESSAGE GLOBAL");
}

TEST(LogtraceConsolePipe, GlobalModeSendsOneRecordPerLine) {
    // The process-wide viewer's records are shared by every test in this process, so the count is
    // taken first and only the newest record is compared.
    const size_t before = ReadRecords(L"qv_global").size();
    const LGHANDLE h = LGAPI_CreateObject(L"global_user", LG_MODE_GLOBAL_PIPE, 7, nullptr);
    ASSERT_NE(h, 0u);
    EXPECT_EQ(LGAPI_DebugOutputMessage(h, 3, L"abc"), 1);
    LGAPI_DeleteObject(h);
    const std::vector<Record> records = WaitForRecords(L"qv_global", before + 1);
    ASSERT_EQ(records.size(), before + 1);
    // The bytes are spelled out instead of being built with Expected, so the layout is checked
    // independently of that helper. There are 18 bytes: 8 before the text, then 10 for the five
    // UTF-16 units of "abc", CR and LF.
    const Record expected = {0x56, 0x51, 0x02, 0x00, 0x0C, 0x00, 0x04, 0x00, 0x61,
                             0x00, 0x62, 0x00, 0x63, 0x00, 0x0D, 0x00, 0x0A, 0x00};
    EXPECT_EQ(records.back(), expected);
}

TEST(LogtraceConsolePipe, OwnPipeRecordsCarryTheLevelColour) {
    // Earlier viewers under this title are dropped first, so that the count of one below covers
    // only what this test starts.
    ForgetViewers(L"colours");
    const LGHANDLE h = LGAPI_CreateObject(L"colours", LG_MODE_OWN_PIPE, 6, nullptr);
    ASSERT_NE(h, 0u);
    const std::vector<std::wstring> viewers = ViewersOf(L"colours");
    ASSERT_EQ(viewers.size(), 1u);
    // The pipe name is the object's name, an underscore and a number that may be negative, hence
    // the optional minus sign in the pattern.
    EXPECT_TRUE(std::regex_match(Narrow(ReadCommandLine(viewers[0])),
                                 std::regex("qv_console\\.exe colours_-?[0-9]+ QV_DEBUG_MESSAGE colours")))
        << Narrow(ReadCommandLine(viewers[0]));
    // Levels 1, 2 and 3 give colours 1, 2 and 4. Level 0 and the levels outside that range, 4 and
    // -1, give 0, and such lines are still written rather than refused.
    const struct {
        int level;
        uint16_t colour;
    } cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 4}, {4, 0}, {-1, 0}};
    for (const auto& c : cases) EXPECT_EQ(LGAPI_DebugOutputMessage(h, c.level, L"hue"), 1);
    const std::vector<Record> records = WaitForRecords(viewers[0], std::size(cases));
    ASSERT_EQ(records.size(), std::size(cases));
    // Records are matched to cases by index, which relies on the pipe delivering messages in the
    // order they were written.
    for (size_t i = 0; i < records.size(); ++i) {
        SCOPED_TRACE(cases[i].level);
        EXPECT_EQ(records[i], Expected(cases[i].colour, L"<colours> hue\r\n"));
    }
    LGAPI_DeleteObject(h);
    EXPECT_TRUE(ViewerEnded(viewers[0]));  // deleting the object closed its pipe
}

TEST(LogtraceConsolePipe, LongestLineFitsOneRecord) {
    ForgetViewers(L"longest");
    const LGHANDLE h = LGAPI_CreateObject(L"longest", LG_MODE_OWN_PIPE, 7, nullptr);
    ASSERT_NE(h, 0u);
    // 1021 characters plus CR and LF make 1023 units, or 2046 bytes after the 8-byte header. The
    // text goes in through "%s" because a plain message or a format string may hold only 512
    // characters.
    const std::wstring text(1021, L'z');
    EXPECT_EQ(LGAPI_DebugOutputFormat(h, 2, L"%s", text.c_str()), 1);
    const std::vector<std::wstring> viewers = ViewersOf(L"longest");
    ASSERT_EQ(viewers.size(), 1u);
    const std::vector<Record> records = WaitForRecords(viewers[0], 1);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0], Expected(2, text + L"\r\n"));
    EXPECT_EQ(records[0].size(), 8u + 1023 * 2);
    LGAPI_DeleteObject(h);
}

// An equal name must not make two objects share a pipe. Comparing the whole record list for each
// viewer also shows that neither one received the other's line. The indexes below need ViewersOf
// to list the first object's viewer first.
TEST(LogtraceConsolePipe, SameNameGetsASecondPipeAndViewer) {
    ForgetViewers(L"twin");
    const LGHANDLE first = LGAPI_CreateObject(L"twin", LG_MODE_OWN_PIPE, 7, nullptr);
    const LGHANDLE second = LGAPI_CreateObject(L"twin", LG_MODE_OWN_PIPE, 7, nullptr);
    ASSERT_NE(first, 0u);
    ASSERT_NE(second, 0u);
    const std::vector<std::wstring> viewers = ViewersOf(L"twin");
    ASSERT_EQ(viewers.size(), 2u);
    EXPECT_EQ(LGAPI_DebugOutputMessage(first, 1, L"one"), 1);
    EXPECT_EQ(LGAPI_DebugOutputMessage(second, 1, L"two"), 1);
    EXPECT_EQ(WaitForRecords(viewers[0], 1), std::vector<Record>{Expected(1, L"one\r\n")});
    EXPECT_EQ(WaitForRecords(viewers[1], 1), std::vector<Record>{Expected(1, L"two\r\n")});
    LGAPI_DeleteObject(first);
    LGAPI_DeleteObject(second);
}

TEST(LogtraceConsolePipe, EnteringAndLeavingOwnPipeMode) {
    ForgetViewers(L"switcher");
    const LGHANDLE h = LGAPI_CreateObject(L"switcher", LG_MODE_DEBUGGER, 7, nullptr);
    ASSERT_NE(h, 0u);
    // Debugger mode needs no viewer, so the one found after the switch was started by
    // LGAPI_SetOutputMode.
    EXPECT_TRUE(ViewersOf(L"switcher").empty());
    ASSERT_EQ(LGAPI_SetOutputMode(h, LG_MODE_OWN_PIPE), 1);
    EXPECT_EQ(LGAPI_GetOutputMode(h), LG_MODE_OWN_PIPE);
    EXPECT_EQ(LGAPI_DebugOutputMessage(h, 0, L"piped"), 1);
    const std::vector<std::wstring> viewers = ViewersOf(L"switcher");
    ASSERT_EQ(viewers.size(), 1u);
    EXPECT_EQ(WaitForRecords(viewers[0], 1), std::vector<Record>{Expected(0, L"piped\r\n")});
    ASSERT_EQ(LGAPI_SetOutputMode(h, LG_MODE_DEBUGGER), 1);
    // The object still exists here, so it is the mode change alone that closes the pipe and ends
    // the viewer.
    EXPECT_TRUE(ViewerEnded(viewers[0]));
    LGAPI_DeleteObject(h);
}

// A viewer that dies before connecting, or never connects, must not hang the caller; one that is
// given up is ended rather than left running (the stalling one would run for a minute).
TEST(LogtraceConsolePipe, BrokenViewersAreGivenUp) {
    const struct {
        const wchar_t* title;
        const char* name;
    } cases[] = {{L"exit_early", "viewer exits at once"}, {L"stall", "viewer never connects"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ForgetViewers(c.title);
        const ULONGLONG start = ::GetTickCount64();
        // Creation in pipe mode fails as a whole: the handle is 0, so there is nothing to delete.
        EXPECT_EQ(LGAPI_CreateObject(c.title, LG_MODE_OWN_PIPE, 7, nullptr), 0u);
        const LGHANDLE h = LGAPI_CreateObject(c.title, LG_MODE_DEBUGGER, 7, nullptr);
        ASSERT_NE(h, 0u);
        // A failed switch leaves the object alive in its former mode, so it still has to be
        // deleted.
        EXPECT_EQ(LGAPI_SetOutputMode(h, LG_MODE_OWN_PIPE), 0);
        EXPECT_EQ(LGAPI_GetOutputMode(h), LG_MODE_DEBUGGER);
        LGAPI_DeleteObject(h);
        // The limit covers both attempts together. The stalling viewer sleeps for 60 seconds, so a
        // shorter total shows that the library did not simply wait for it to exit.
        EXPECT_LT(::GetTickCount64() - start, 60000u);
        const std::vector<std::wstring> viewers = ViewersOf(c.title);
        EXPECT_EQ(viewers.size(), 2u);  // both attempts did start a viewer
        for (const std::wstring& viewer : viewers) EXPECT_TRUE(ViewerEnded(viewer, 5000)) << Narrow(viewer);
    }
}

// A viewer that connects but stops reading fills the pipe; a write then gives up after a while
// instead of stalling the writer for good, and the failure is reported like any other.
TEST(LogtraceConsolePipe, AViewerThatStopsReadingStallsAWriteOnlyForAWhile) {
    ForgetViewers(L"deaf");
    const LGHANDLE h = LGAPI_CreateObject(L"deaf", LG_MODE_OWN_PIPE, 7, nullptr);
    ASSERT_NE(h, 0u);
    // The library's own log is kept across tests, so its present text is noted and cut off later,
    // leaving only what this test adds.
    const std::string ownLogBefore = ReadLogText(TodayLogPath(L"qv_debug_sdk"));
    // Each record takes 8 + 2 * 1002 = 2012 bytes. Two come to 4024, and the 72 bytes left cannot
    // hold a third.
    const std::wstring text(1000, L'd');  // two records fill the pipe's 4096 bytes
    const ULONGLONG start = ::GetTickCount64();
    int written = 0;
    while (written < 20 && LGAPI_DebugOutputFormat(h, 1, L"%s", text.c_str()) == 1) ++written;
    // The cap of 20 only ends the loop if no write ever fails, and this check then reports it.
    EXPECT_LT(written, 20);
    EXPECT_LT(::GetTickCount64() - start, 60000u);
    const std::string added = ReadLogText(TodayLogPath(L"qv_debug_sdk")).substr(ownLogBefore.size());
    // The code is matched exactly here, while the test for exited viewers accepts any eight hex
    // digits.
    EXPECT_TRUE(std::regex_search(added, std::regex(R"(\] ERROR : write object console\. 000005B4\r\n)"))) << added;
    const std::vector<std::wstring> viewers = ViewersOf(L"deaf");
    LGAPI_DeleteObject(h);
    // The viewer is checked after the object is deleted because the "deaf" viewer keeps polling
    // its pipe until the library's end closes.
    ASSERT_EQ(viewers.size(), 1u);
    EXPECT_TRUE(ViewerEnded(viewers[0]));
}

// One pipe mode and the tail of the log line its failed writes must leave. The tail is a regular
// expression, and the timestamp pattern is put in front of it by the test.
struct ExitCase {
    const char* name;
    int mode;
    const char* errorLine;
};

// Runs last: the global case ends the process-wide viewer.
TEST(LogtraceConsolePipe, WritesAfterTheViewerExitedFailAndAreReported) {
    const ExitCase cases[] = {
        {"own pipe", LG_MODE_OWN_PIPE, R"(ERROR : write object console\. [0-9A-F]{8}\r\n)"},
        {"process-wide pipe", LG_MODE_GLOBAL_PIPE, R"(ERROR : write console\. [0-9A-F]{8}\r\n)"},
    };
    for (const ExitCase& c : cases) {
        SCOPED_TRACE(c.name);
        ForgetViewers(L"quitter");
        const LGHANDLE h = LGAPI_CreateObject(L"quitter", c.mode, 7, nullptr);
        ASSERT_NE(h, 0u);
        // A viewer of an object's own pipe has a generated name that must be looked up, while the
        // process-wide one has a fixed name.
        const std::wstring viewer = c.mode == LG_MODE_OWN_PIPE ? ViewersOf(L"quitter").at(0) : L"qv_global";
        // This write succeeds, since the viewer is still reading. It records the message and then
        // exits.
        EXPECT_EQ(LGAPI_DebugOutputMessage(h, 1, L"viewer:exit"), 1);
        // Waiting for the exit is essential: a write made while the viewer still holds its end of
        // the pipe could succeed.
        ASSERT_TRUE(ViewerEnded(viewer));
        const std::string ownLogBefore = ReadLogText(TodayLogPath(L"qv_debug_sdk"));
        EXPECT_EQ(LGAPI_DebugOutputMessage(h, 1, L"nobody reads this"), 0);
        // The second write shows that a broken pipe keeps failing and that each failure gets its
        // own log line, hence the count of 2 below.
        EXPECT_EQ(LGAPI_DebugOutputMessage(h, 1, L"nor this"), 0);
        const std::string added = ReadLogText(TodayLogPath(L"qv_debug_sdk")).substr(ownLogBefore.size());
        const std::regex errorLine(R"(\[\d{4}/\d{2}/\d{2} \d{2}:\d{2}:\d{2}\.\d{3}\] )" + std::string(c.errorLine));
        const auto count =
            std::distance(std::sregex_iterator(added.begin(), added.end(), errorLine), std::sregex_iterator());
        EXPECT_EQ(count, 2) << added;
        LGAPI_DeleteObject(h);
    }
}

}  // namespace
