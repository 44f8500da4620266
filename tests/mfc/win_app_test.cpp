/*
 * Checks the order of calls around an application object. Two tests call AfxWinMain in this
 * process with a local app; the last starts the separate probe program and judges it by its exit
 * code and the file it leaves behind.
 */
#include "mfc/win_app.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct RecordingApp : CWinApp {
    BOOL InitInstance() override {
        calls.push_back("init");
        return FALSE;
    }
    int ExitInstance() override {
        calls.push_back("exit");
        return 7;
    }
    std::vector<std::string> calls;
};

TEST(CWinApp, InitInstanceFalseRunsExitInstanceWithoutMessageLoop) {
    RecordingApp app;
    // Constructing the app object is what registers it; AfxWinMain is given no app and finds it
    // that way.
    ASSERT_EQ(AfxGetApp(), &app);
    EXPECT_EQ(AfxWinMain(nullptr, L"-x", SW_HIDE), 7);
    EXPECT_EQ(app.calls, (std::vector<std::string>{"init", "exit"}));
    EXPECT_STREQ(app.m_lpCmdLine, L"-x");
}

TEST(CWinApp, MessageLoopEndsWithQuitCode) {
    struct LoopApp : CWinApp {
        BOOL InitInstance() override {
            // The quit message is already waiting when the loop starts, so the loop ends at once
            // and its code 3 becomes the result.
            PostQuitMessage(3);
            return TRUE;
        }
    } app;
    EXPECT_EQ(AfxWinMain(nullptr, L"", SW_HIDE), 3);
}

// The probe program is a real GUI entry point; the static destructor's line
// proves that the entry returned instead of ending the process.
TEST(CWinApp, EntryPointReturnsSoStaticDestructorsRun) {
    wchar_t exe[MAX_PATH];
    GetModuleFileNameW(nullptr, exe, MAX_PATH);
    std::wstring probe(exe);
    probe = probe.substr(0, probe.find_last_of(L'\\') + 1) + L"mfc_entry_probe.exe";
    wchar_t cwd[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, cwd);
    std::wstring out = std::wstring(cwd) + L"\\entry_probe.txt";
    // The probe appends to its output, so lines left from an earlier run would spoil the
    // comparison.
    DeleteFileW(out.c_str());
    std::wstring command = L"\"" + probe + L"\" \"" + out + L"\"";
    STARTUPINFOW si{};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi{};
    ASSERT_TRUE(CreateProcessW(probe.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
        << GetLastError();
    // The file is complete only after the process has ended, since the last line is written during
    // static destruction.
    ASSERT_EQ(WaitForSingleObject(pi.hProcess, 60000), WAIT_OBJECT_0);
    DWORD code = 0;
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    EXPECT_EQ(code, 5u);
    std::ifstream in(out.c_str());
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "init\nexit\nstatic\n");
}

}  // namespace
