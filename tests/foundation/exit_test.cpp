/*
 * Starts a separate probe program, waits for it to end and then judges it by its exit code and the
 * files it leaves. It has to be another process, because joining workers in static destructors and
 * forced ends happen when a test inside that process could no longer look. RunProbe does this for
 * the forced ends, while the normal end is checked in its own test. The text that names leftover
 * threads is also tested directly, with made-up thread lists.
 */
#include "app/foundation/file_helper.h"
#include "app/foundation/my_helper.h"
#include "app/foundation/process_end.h"
#include "app/foundation/running_threads.h"
#include "test_files.h"

#include <gtest/gtest.h>

namespace {

// The probe program lives in a folder of its own (its LOG folder and settings
// file go beside it).
TEST(ProcessExit, StaticTeardownJoinsWorkersAndWritesTheLastLines) {
    CString folder = FileHelper::GetModuleFolder() + L"..\\testrun\\foundation_exit_probe\\";
    CString probe = folder + L"foundation_exit_probe.exe";
    ASSERT_TRUE(FileHelper::IsFile(probe));
    // The log and the settings file of an earlier run must go first, or their lines could satisfy
    // the checks below.
    RemoveTree(folder + L"LOG");
    DeleteFileW(folder + L"halvex_data.json");

    STARTUPINFOW si{};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi{};
    CString command = L"\"" + probe + L"\"";
    // CreateProcessW may write into its command line, so it gets the string's own buffer, with
    // room for the terminating null.
    ASSERT_TRUE(CreateProcessW(probe, command.GetBuffer(command.GetLength() + 1), nullptr, nullptr, FALSE, 0, nullptr,
                               folder, &si, &pi));
    // A teardown that hangs must fail the test and not block the whole run, hence the limit of 60
    // seconds.
    DWORD waited = WaitForSingleObject(pi.hProcess, 60000);
    DWORD code = 1;
    GetExitCodeProcess(pi.hProcess, &code);
    // A probe still running is killed, so that it does not outlive the test. This and the closing
    // of the handles come before the ASSERT, which leaves the function at once when it fails.
    if (waited != WAIT_OBJECT_0) TerminateProcess(pi.hProcess, 99);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    ASSERT_EQ(waited, WAIT_OBJECT_0) << "the process did not end";
    EXPECT_EQ(code, 0u);

    std::string log = ReadBytes(folder + L"LOG\\LOG_" + MyHelper::FormatNow(L"%Y%m%d") + L".txt");
    size_t start = log.find("< Halvex > Start.");
    // The pooled job sleeps 300 ms before it logs, while InitInstance goes on to return. Its line
    // reaches the file only if teardown joins the pool while the log can still take lines.
    size_t job = log.find("< Probe > pooled job done.");
    size_t end = log.find("< Halvex > End.");
    EXPECT_NE(start, std::string::npos) << log;
    EXPECT_NE(job, std::string::npos) << "the pool joined its worker before the log closed\n" << log;
    EXPECT_NE(end, std::string::npos) << "lines queued at exit are written\n" << log;
    EXPECT_NE(log.find("< AutoDeleteThread > End."), std::string::npos) << log;
    EXPECT_NE(ReadBytes(folder + L"halvex_data.json").find("\"ENVIRONMENT\""), std::string::npos);
}

TEST(ProcessExit, TheThreadsLeftAreNamedAndTheUnnamedCounted) {
    struct Case {
        std::vector<RunningThread> threads;
        DWORD closing;
        const wchar_t* text;
    };
    // Named threads come first with their ids, and those without a name are only counted. An
    // unnamed thread whose id equals the closing one is shown as "closing thread (8)" and drops
    // out of that count; a closing id of 0 marks none.
    const Case cases[] = {
        {{}, 0, L"none"},
        {{{7, L"a"}, {8, L""}, {9, L"b"}}, 0, L"a (7), b (9) and 1 unnamed"},
        {{{8, L""}, {9, L""}}, 0, L"2 unnamed"},
        {{{8, L""}, {9, L"b"}}, 8, L"closing thread (8), b (9)"},
        // A closing thread with a name of its own keeps it.
        {{{8, L"ui"}}, 8, L"ui (8)"},
    };
    for (const Case& c : cases) EXPECT_STREQ(DescribeThreads(c.threads, c.closing).GetString(), c.text);
}

// The probe run with those arguments in its folder, from a fresh start: its exit code and its log.
struct ProbeEnd {
    // Stays 1 when the probe could not be started, so that failure does not look like a normal end
    // with 0.
    DWORD code = 1;
    std::string log;
};
// It returns a value, so it reports with EXPECT and ADD_FAILURE; the ASSERT macros work only in
// functions that return void.
ProbeEnd RunProbe(const wchar_t* arguments) {
    CString folder = FileHelper::GetModuleFolder() + L"..\\testrun\\foundation_exit_probe\\";
    CString probe = folder + L"foundation_exit_probe.exe";
    EXPECT_TRUE(FileHelper::IsFile(probe));
    RemoveTree(folder + L"LOG");
    STARTUPINFOW si{};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi{};
    CString command = L"\"" + probe + L"\" " + arguments;
    ProbeEnd end;
    if (!CreateProcessW(probe, command.GetBuffer(command.GetLength() + 1), nullptr, nullptr, FALSE, 0, nullptr, folder,
                        &si, &pi)) {
        ADD_FAILURE() << "the probe did not start";
        return end;
    }
    const DWORD waited = WaitForSingleObject(pi.hProcess, 60000);
    GetExitCodeProcess(pi.hProcess, &end.code);
    if (waited != WAIT_OBJECT_0) TerminateProcess(pi.hProcess, 99);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    EXPECT_EQ(waited, WAIT_OBJECT_0) << "the process did not end";
    end.log = ReadBytes(folder + L"LOG\\LOG_" + MyHelper::FormatNow(L"%Y%m%d") + L".txt");
    return end;
}

// A forced end tells whoever started the program that it was one, by a code of its own, and its log names the
// threads it left: the stuck one by its name, and the thread that closed the program when it is the one stuck.
TEST(ProcessExit, AForcedEndHasAnExitCodeOfItsOwnAndNamesTheThreadsLeft) {
    struct Case {
        const wchar_t* arguments;
        UINT code;
        const char* reason;
        bool closingThreadLeft;
    };
    // With the first argument the probe's main thread ends the process itself, so only the stuck
    // thread is left. With the second it waits for that thread beyond its 500 ms limit and so is
    // left running too, as the closing thread.
    const Case cases[] = {
        {L"--leave-thread", kExitLeavingThreads, "< Probe > a thread did not end.", false},
        {L"--hang-past-limit", kExitPastTimeLimit,
         ">> [E] < Halvex > the program did not end in time after its close: it is ended now.", true},
    };
    // The codes are useful to the caller only if they differ from a normal end and from each
    // other.
    EXPECT_NE(kExitLeavingThreads, 0u);
    EXPECT_NE(kExitPastTimeLimit, 0u);
    EXPECT_NE(kExitLeavingThreads, kExitPastTimeLimit);
    for (const Case& c : cases) {
        SCOPED_TRACE(CString(c.arguments).GetString());
        const ProbeEnd end = RunProbe(c.arguments);
        EXPECT_EQ(end.code, c.code);
        const size_t reason = end.log.find(c.reason);
        const size_t left = end.log.find(">> [E] < Halvex > threads left running: ");
        ASSERT_NE(reason, std::string::npos) << end.log;
        ASSERT_NE(left, std::string::npos) << end.log;
        EXPECT_LT(reason, left) << end.log;
        // Cuts out the one line with the list, so that a thread name elsewhere in the log cannot
        // pass the check.
        const std::string line = end.log.substr(left, end.log.find('\n', left) - left);
        EXPECT_NE(line.find("probe stuck thread ("), std::string::npos) << line;
        // Comparing two booleans also checks the opposite case: no closing thread may be listed
        // after --leave-thread.
        EXPECT_EQ(line.find("closing thread (") != std::string::npos, c.closingThreadLeft) << line;
    }
}

}  // namespace
