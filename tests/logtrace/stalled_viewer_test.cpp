#include "logtrace/logtrace.h"
#include "common/owned.h"
#include "test_support.h"
#include "viewer_files.h"

#include <gtest/gtest.h>

using namespace lttest;

namespace {

// Loading the library where the viewer never connects still completes: logtrace_probe.exe runs
// in stall_load, where the build put a copy of the fake viewer, told here to stall. (Named pipes
// are machine-wide: this cannot run in logtrace_pipe_tests, which holds "qv_global".) The viewer
// that was given up does not outlive the wait (it would stall for a minute).
TEST(LogtraceStalledViewer, StallingGlobalViewerDoesNotHangTheLoad) {
    const std::wstring folder = CurrentDirectory() + L"\\stall_load";
    ASSERT_NE(::GetFileAttributesW((folder + L"\\qv_console.exe").c_str()), INVALID_FILE_ATTRIBUTES);
    halvex::HandleOwner marker(::CreateFileW((folder + L"\\stall_all").c_str(), GENERIC_WRITE, 0, nullptr,
                                             CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(marker);
    marker.reset();
    for (const wchar_t* ext : {L".cmd", L".pid"}) ::DeleteFileW((folder + L"\\qv_global" + ext).c_str());

    std::wstring command = L"logtrace_probe.exe load";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    ASSERT_TRUE(::CreateProcessW((ExeDirectory() + L"\\logtrace_probe.exe").c_str(), command.data(), nullptr, nullptr,
                                 FALSE, 0, nullptr, folder.c_str(), &startup, &started));
    const halvex::HandleOwner probe(started.hProcess), probeThread(started.hThread);
    const bool ended = ::WaitForSingleObject(probe.get(), 60000) == WAIT_OBJECT_0;
    if (!ended) ::TerminateProcess(probe.get(), 99);
    DWORD exitCode = 0;
    ::GetExitCodeProcess(probe.get(), &exitCode);
    EXPECT_TRUE(ended);
    EXPECT_EQ(exitCode, 0u);  // and the process-wide pipe was given up: nothing sent
    EXPECT_FALSE(ReadBytes(folder + L"\\qv_global.cmd").empty());  // the viewer had been started
    EXPECT_TRUE(ViewerEnded(folder + L"\\qv_global", 5000));
}

}  // namespace
