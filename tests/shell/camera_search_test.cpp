// The camera list of the shipped program: the camera discovery found is picked from the list and connected, and
// "Search again" pressed while the search before it is still reporting the simulator lists the simulator once.
// DNS-SD answers slowly in the second case (the stand-in sleeps before each batch of replies), so that the camera
// of the old search is reported while the new one starts.
#include <windows.h>

#include "operator_input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr POINT kSearchAgainButton{74, 146};
// Each batch of DNS-SD replies comes this long after it could: the browse reply at about 1.25 s into a search,
// the camera at about 2.6 s, the end of the search 2 s after the browse reply.
constexpr DWORD kReplyDelayMs = 1300;
const char kSearchStart[] = "< Bonjour > BonjourManager initialize.";

// The height of the camera list's drop-down while it is open (it grows by a row per listed camera); 0 when none
// is open.
int DropDownHeight(DWORD pid, HWND main) {
    // As wide as the list, far wider than a tooltip; never as high as a chart.
    const std::vector<HWND> found = ProcessWindows(pid, main, SIZE{400, 1}, SIZE{100000, 399});
    if (found.size() != 1) return 0;
    RECT r;
    GetWindowRect(found.front(), &r);
    return r.bottom - r.top;
}

int OpenListHeight(DWORD pid, HWND main) {
    Click(main, kCameraList);
    int height = 0;
    WaitUntil([&] { return (height = DropDownHeight(pid, main)) > 0; }, 5000);
    Sleep(500);
    height = DropDownHeight(pid, main);
    PressKey(VK_ESCAPE);
    Sleep(500);
    return height;
}

TEST(HalvexCameraSearch, SearchAgainWhileTheOldSearchReportsListsTheCameraOnce) {
    const std::wstring folder = CopyShippedFolder(L"search");
    const std::wstring announced = CurrentFolder() + L"\\camsim-search.scenario";
    Simulator simulator(announced);
    ASSERT_GT(simulator.WaitForPort(60000), 0) << "the simulator did not announce itself";
    const std::wstring slow = CurrentFolder() + L"\\camsim-search-slow.scenario";
    {
        const std::string text = ReadFile(announced) + "\nprocess-delay " + std::to_string(kReplyDelayMs) + "\n";
        FILE* f = _wfopen(slow.c_str(), L"wb");
        ASSERT_NE(f, nullptr);
        fwrite(text.data(), 1, text.size(), f);
        fclose(f);
    }
    std::unique_ptr<ProgramRun> run;
    HWND main = nullptr;
    ASSERT_NO_FATAL_FAILURE(StartShippedProgram(folder, slow, run, main));
    const DWORD pid = GetProcessId(run->Process());
    ASSERT_TRUE(WaitForLog(folder, "< Bonjour > find ThermalCamera", 30000)) << ReadLog(folder);
    Sleep(3000);
    const int one = OpenListHeight(pid, main);
    ASSERT_GT(one, 0) << "the camera list did not open";

    // A new search; once it runs, another one pressed while its camera is being reported.
    SetForegroundWindow(main);
    Click(main, kSearchAgainButton);
    ASSERT_TRUE(WaitForLog(folder, kSearchStart, 10000, 2)) << ReadLog(folder);
    // The press lands between the browse reply and the camera's report (the click takes 0.4 s itself).
    Sleep(kReplyDelayMs);
    Click(main, kSearchAgainButton);
    ASSERT_TRUE(WaitForLog(folder, kSearchStart, 10000, 3)) << ReadLog(folder);
    // The last search reports the camera and ends (the one it replaced was stopped before its end); the list
    // takes clicks again once its animation is over.
    ASSERT_TRUE(run->WaitForDebugLine(L"Bonjr Notify Search finish.", 20000, 2)) << ReadLog(folder);
    Sleep(1000);
    EXPECT_EQ(OpenListHeight(pid, main), one) << "the list does not hold the one camera once";

    Click(main, kClose);
    EXPECT_EQ(WaitForSingleObject(run->Process(), 10000), WAIT_OBJECT_0) << "still running 10 s after the close";
}

// The first row of the camera list's drop-down (window coordinates).
constexpr POINT kFirstListedCamera{300, 197};
constexpr int kImagePane = 1000;

// What the screen itself shows at that point (the dark panes, or the empty screen where no window is).
int ScreenGrey(POINT at) {
    HDC screen = GetDC(nullptr);
    const COLORREF c = GetPixel(screen, at.x, at.y);
    ReleaseDC(nullptr, screen);
    return (GetRValue(c) + GetGValue(c) + GetBValue(c)) / 3;
}

// With no window manager to size a maximised window, the window must size itself: the panes laid out for the
// whole work area while the window kept its size left the caption's restore button off the screen.
TEST(HalvexMainWindow, MaximiseFillsTheWorkAreaAndRestoreGivesTheSizeBack) {
    const std::wstring folder = CopyShippedFolder(L"maximise");
    ProgramRun run(folder);
    ASSERT_TRUE(run.Started());
    HWND main = run.WaitForMainWindow(120000, nullptr);
    ASSERT_NE(main, nullptr) << "no main window";
    SetForegroundWindow(main);
    RECT before, work;
    GetWindowRect(main, &before);
    // The click must find the window drawn, whatever the machine's load.
    const POINT toolbarEnd{before.right - 50, before.top + 60};
    ASSERT_TRUE(WaitUntil([&] { return ScreenGrey(toolbarEnd) >= 20; }, 60000)) << "the window is not drawn";
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    ASSERT_GT(work.right - work.left, before.right - before.left + 100) << "the screen leaves no room to maximise";
    // Right of the last toolbar button, beyond the window's old right edge.
    const POINT beyond{before.right + 50, work.top + 60};
    EXPECT_LT(ScreenGrey(beyond), 10) << "the empty screen is not dark";

    Click(main, POINT{(before.right - before.left) - 87, 23});
    // The bounds only end a wait that never ends: a loaded machine takes seconds to paint a screen-sized window.
    EXPECT_TRUE(WaitUntil([&] { return ScreenGrey(beyond) >= 20; }, 30000)) << "the window did not grow on the screen";
    RECT grown;
    GetWindowRect(main, &grown);
    EXPECT_EQ(grown.left, work.left);
    EXPECT_EQ(grown.top, work.top);
    EXPECT_EQ(grown.right, work.right);
    EXPECT_EQ(grown.bottom, work.bottom);

    // The restore button, at the maximised caption's right end.
    Click(main, POINT{(work.right - work.left) - 87, 23});
    EXPECT_TRUE(WaitUntil([&] { return ScreenGrey(beyond) < 10; }, 30000)) << "the window did not shrink on the screen";
    RECT restored;
    GetWindowRect(main, &restored);
    EXPECT_EQ(restored.right - restored.left, before.right - before.left);
    EXPECT_EQ(restored.bottom - restored.top, before.bottom - before.top);

    Click(main, kClose);
    EXPECT_EQ(WaitForSingleObject(run.Process(), 10000), WAIT_OBJECT_0) << "still running 10 s after the close";
}

// The operator picks the camera discovery found instead of typing its address. A picked camera is reached on
// the port every camera listens on, so the simulator takes that port.
TEST(HalvexCameraSearch, TheCameraDiscoveryFoundIsPickedFromTheListAndConnected) {
    const std::wstring folder = CopyShippedFolder(L"picked");
    const std::wstring scenario = CurrentFolder() + L"\\camsim-picked.scenario";
    Simulator simulator(scenario, L"--port 15001");
    ASSERT_EQ(simulator.WaitForPort(60000), 15001) << "the simulator could not take the cameras' port";
    std::unique_ptr<ProgramRun> run;
    HWND main = nullptr;
    ASSERT_NO_FATAL_FAILURE(StartShippedProgram(folder, scenario, run, main));
    const DWORD pid = GetProcessId(run->Process());
    ASSERT_TRUE(WaitForLog(folder, "< Bonjour > find ThermalCamera", 30000)) << ReadLog(folder);
    // The list takes clicks once its search animation is over.
    Sleep(3000);
    HWND edit = GetDlgItem(main, kCameraListEdit);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(ControlText(edit), L"") << "an address in the list before one was picked";

    Click(main, kCameraList);
    ASSERT_TRUE(WaitUntil([&] { return DropDownHeight(pid, main) > 0; }, 5000)) << "the camera list did not open";
    Sleep(500);
    Click(main, kFirstListedCamera);
    EXPECT_TRUE(WaitUntil([&] { return ControlText(edit) == L"127.0.0.1"; }, 5000))
        << "the list shows \"" << std::string(ControlText(edit).begin(), ControlText(edit).end()) << "\"";
    EXPECT_TRUE(WaitUntil([&] { return DropDownHeight(pid, main) == 0; }, 5000)) << "the drop-down stayed open";

    Click(main, kConnect);
    ASSERT_TRUE(WaitForLog(folder, "< ThermalCamera > camera connect success.", 30000)) << ReadLog(folder);
    HWND image = GetDlgItem(main, kImagePane);
    ASSERT_NE(image, nullptr);
    MoveTo(main, kClose);
    EXPECT_TRUE(WaitUntil([&] { return ScreenSpread(image) > 20.0; }, 20000)) << "no live picture";

    Click(main, kClose);
    EXPECT_EQ(WaitForSingleObject(run->Process(), 10000), WAIT_OBJECT_0) << "still running 10 s after the close";
}

}  // namespace
