#include "app/foundation/file_helper.h"
#include "app/foundation/my_helper.h"
#include "test_files.h"

#include <gtest/gtest.h>

namespace {

// The probe program lives in a folder of its own (its LOG folder and settings
// file go beside it).
TEST(ProcessExit, StaticTeardownJoinsWorkersAndWritesTheLastLines) {
    CString folder = FileHelper::GetModuleFolder() + L"..\\testrun\\foundation_exit_probe\\";
    CString probe = folder + L"foundation_exit_probe.exe";
    ASSERT_TRUE(FileHelper::IsFile(probe));
    RemoveTree(folder + L"LOG");
    DeleteFileW(folder + L"halvex_data.json");

    STARTUPINFOW si{};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi{};
    CString command = L"\"" + probe + L"\"";
    ASSERT_TRUE(CreateProcessW(probe, command.GetBuffer(command.GetLength() + 1), nullptr, nullptr, FALSE, 0, nullptr,
                               folder, &si, &pi));
    DWORD waited = WaitForSingleObject(pi.hProcess, 60000);
    DWORD code = 1;
    GetExitCodeProcess(pi.hProcess, &code);
    if (waited != WAIT_OBJECT_0) TerminateProcess(pi.hProcess, 99);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    ASSERT_EQ(waited, WAIT_OBJECT_0) << "the process did not end";
    EXPECT_EQ(code, 0u);

    std::string log = ReadBytes(folder + L"LOG\\LOG_" + MyHelper::FormatNow(L"%Y%m%d") + L".txt");
    size_t start = log.find("< Halvex > Start.");
    size_t job = log.find("< Probe > pooled job done.");
    size_t end = log.find("< Halvex > End.");
    EXPECT_NE(start, std::string::npos) << log;
    EXPECT_NE(job, std::string::npos) << "the pool joined its worker before the log closed\n" << log;
    EXPECT_NE(end, std::string::npos) << "lines queued at exit are written\n" << log;
    EXPECT_NE(log.find("< AutoDeleteThread > End."), std::string::npos) << log;
    EXPECT_NE(ReadBytes(folder + L"halvex_data.json").find("\"ENVIRONMENT\""), std::string::npos);
}

}  // namespace
