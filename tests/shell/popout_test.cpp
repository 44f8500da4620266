// The shipped program's pop-out charts, worked through real input against the camera simulator: the docked
// charts' title buttons open pop-outs, a pop-out's close button closes only itself, a disconnect closes them
// all, and closing the main window with pop-outs open and a raw recording running ends the whole process.
#include <windows.h>

#include "operator_input.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// A pop-out's close button, at the right end of its title row (client coordinates of a 400 x 250 chart).
constexpr POINT kPopoutClose{373, 20};

// Pop-outs of one chart open over one another. The one meant is raised first and the click waits until it is
// the window under the button: once, the click meant for the top one of two closed the other.
void ClickPopoutClose(HWND main, HWND popout) {
    POINT at = kPopoutClose;
    ClientToScreen(popout, &at);
    SetWindowPos(popout, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    WaitUntil([&] { return GetAncestor(WindowFromPoint(at), GA_ROOT) == popout; }, 5000);
    RECT m;
    GetWindowRect(main, &m);
    Click(main, POINT{at.x - m.left, at.y - m.top});
}

// The program's last trace lines and what the screen has at a point of the main window, for a failure to show.
std::string LastLines(const ProgramRun& run, HWND main, POINT at, size_t n = 40) {
    const std::string text = run.LastDebugLines(n);
    RECT m;
    GetWindowRect(main, &m);
    const POINT screen{m.left + at.x, m.top + at.y};
    char under[160];
    snprintf(under, sizeof under, "main window at (%ld, %ld); under (%ld, %ld): %p, the main window is %p\n", m.left,
             m.top, screen.x, screen.y, static_cast<void*>(GetAncestor(WindowFromPoint(screen), GA_ROOT)),
             static_cast<void*>(main));
    return text + under;
}

// Whether the thread of a window still answers (a hung thread takes no click), which of its windows are active,
// have the focus or the capture, whether it is in a move or size loop or a menu, and the foreground window.
std::string WindowStates(HWND window) {
    DWORD_PTR answer = 0;
    const bool answers = SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, 3000, &answer) != 0;
    GUITHREADINFO info{sizeof(info)};
    GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info);
    char text[280];
    snprintf(text, sizeof text, "the thread of %p %s: active %p, focus %p, capture %p, flags 0x%lx; foreground %p\n",
             static_cast<void*>(window), answers ? "answers" : "does not answer in 3 s",
             static_cast<void*>(info.hwndActive), static_cast<void*>(info.hwndFocus),
             static_cast<void*>(info.hwndCapture), info.flags, static_cast<void*>(GetForegroundWindow()));
    return text;
}

// The start of each "[ CHART CLOSE ]" trace line, up to the list's size.
std::vector<std::wstring> ChartCloseLines(const ProgramRun& run) {
    std::vector<std::wstring> found;
    for (const std::wstring& line : run.DebugLines()) {
        const size_t at = line.find(L"[ CHART CLOSE ] size[");
        if (at != std::wstring::npos) found.push_back(line.substr(at, line.find(L']', at + 16) + 1 - at));
    }
    return found;
}

class HalvexPopouts : public ShippedProgramTest {};

TEST_F(HalvexPopouts, OpenCloseDisconnectAndShutdownWithPopoutsOpen) {
    // Its recording is looked for in an output folder of its own: in the shared default one, a recording another
    // run made meanwhile counted as this one's, and one made in the same second took this one's name.
    ASSERT_NO_FATAL_FAILURE(Launch(L"popouts", StartSettings(L"popouts").c_str()));
    const DWORD pid = GetProcessId(run->Process());
    ASSERT_TRUE(WaitForLog(folder, "< Bonjour > find ThermalCamera", 30000)) << ReadLog(folder);
    Sleep(3000);
    ConnectTo(main, L"127.0.0.1:" + std::to_wstring(port));
    ASSERT_TRUE(WaitForLog(folder, "< ThermalCamera > camera connect success.", 30000)) << ReadLog(folder);

    Click(main, kChartPanelSwitch);
    std::vector<HWND> docked;
    for (int i = 0; i < 50 && docked.size() != 4; ++i) {
        Sleep(200);
        docked = DockedCharts(main);
    }
    ASSERT_EQ(docked.size(), 4u) << "the chart panel did not show the four docked charts";
    EXPECT_TRUE(PopoutWindows(pid, main).empty());

    // Two histograms of the whole image (no ROI is selected); closing the top one leaves the other.
    ClickTitle(main, docked[0]);
    ASSERT_TRUE(WaitForPopouts(pid, main, 1, 60000));
    ClickTitle(main, docked[0]);
    ASSERT_TRUE(WaitForPopouts(pid, main, 2, 60000)) << "the second histogram did not open";
    const std::vector<HWND> two = PopoutWindows(pid, main);
    ClickPopoutClose(main, two.front());
    ASSERT_TRUE(WaitForPopouts(pid, main, 1, 60000))
        << "closing one histogram did not leave the other; " << WindowStates(two.front()) << WindowStates(main);
    EXPECT_EQ(PopoutWindows(pid, main).front(), two.back());
    // The watcher said which chart of the list of two it took out: a histogram (0) of the whole image (0).
    EXPECT_TRUE(run->WaitForDebugLine(L"Chart[0], roi[0]  => delete,  size[1]", 5000));
    EXPECT_EQ(ChartCloseLines(*run), std::vector<std::wstring>{L"[ CHART CLOSE ] size[2]"});

    // A waveform beside it; the disconnect closes both.
    ClickTitle(main, docked[3]);
    ASSERT_TRUE(WaitForPopouts(pid, main, 2, 60000)) << "the waveform did not open; " << WindowStates(main);
    BringMainToFront(main);
    Click(main, kDisconnectBesideCharts);
    EXPECT_TRUE(WaitForPopouts(pid, main, 0, 60000))
        << "pop-outs left after the disconnect; the last trace lines:\n"
        << LastLines(*run, main, kDisconnectBesideCharts);
    EXPECT_TRUE(IsWindow(main));
    EXPECT_EQ(ChartCloseLines(*run).size(), 1u) << "pop-outs the disconnect quits are not closed one by one";

    // Connected again, three pop-outs and a raw recording: closing the main window ends the process.
    ConnectTo(main, L"127.0.0.1:" + std::to_wstring(port), kConnectBesideCharts);
    ASSERT_TRUE(WaitForLog(folder, "< ThermalCamera > camera connect success.", 30000, 2)) << ReadLog(folder);
    // Each pop-out is waited for before the next click, as an operator sees it open: one that opens between the
    // next click's press and release takes the activation and with it the main window's capture, and a press
    // whose capture is taken is cancelled, as a Windows button cancels it.
    size_t opened = 0;
    for (size_t row : {0u, 1u, 3u}) {
        ClickTitle(main, docked[row]);
        ASSERT_TRUE(WaitForPopouts(pid, main, ++opened, 60000))
            << PopoutWindows(pid, main).size() << " pop-outs; " << WindowStates(main);
    }
    BringMainToFront(main);
    const ULONGLONG recordAt = GetTickCount64();
    Click(main, kRawRecord);
    Sleep(3000);
    // A close that did not end says where it stood: what the program traced from the recording's click on, and
    // when (a close click that was not taken traces nothing after it), its log, and which of its windows were
    // active, had the focus or the capture, or under the close button.
    const ULONGLONG closeAt = GetTickCount64();
    Click(main, kClose);
    ASSERT_EQ(WaitForSingleObject(run->Process(), 10000), WAIT_OBJECT_0)
        << "still running 10 s after the close; what it traced from the recording's click on (the close clicked at +"
        << closeAt - recordAt << " ms):\n"
        << run->DebugLinesSince(recordAt) << "its log:\n"
        << ReadLog(folder) << LastLines(*run, main, kClose, 0) << WindowStates(main);
    EXPECT_TRUE(PopoutWindows(pid, main).empty());
    // The recording was written out before the charts went: whatever holds their end up, the process's time
    // limit then ends it with the recording whole.
    const std::string closing = run->DebugLinesSince(closeAt);
    const size_t saved = closing.find("Raw recording saved");
    const size_t chartGone = closing.find("[ UIThreadBase::~UIThreadBase ]");
    EXPECT_TRUE(saved != std::string::npos && saved < chartGone)
        << "the recording was not written out before the charts went:\n"
        << closing;
    const std::string log = ReadLog(folder);
    EXPECT_NE(InOrder(log, {"< ThermalCamera > thermal release.", "< ThermalCamera > thermal release finish!."}),
              std::string::npos)
        << log;

    const std::vector<std::pair<std::wstring, ULONGLONG>> made = Recordings(ReadFile(folder + L"\\halvex_data.json"));
    ASSERT_EQ(made.size(), 1u) << "one .qtf under the output folder";
    // More than one raw 384 x 288 frame of 16 bits.
    EXPECT_GT(made.front().second, 384ull * 288 * 2);
}

}  // namespace
