// The main window's pop-out charts in this process, against a camera without a source and real chart threads:
// the ROI data each kind opens and releases, closing by window, closing a deleted ROI's charts before the
// deletion goes on, and quitting them all, also within a limit that a chart thread which does not end outlasts.
#include <winsock2.h>

#include "app/camera/thermal_camera.h"
#include "app/charts/chart_view_profile.h"
#include "app/d2dui/d2dui_control.h"
#include "app/shell/popout_charts.h"
#include "testkit/camera_access.h"
#include "common/owned.h"
#include "mfc/wnd.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// A plain top-level window standing in for the main window: the charts post their commands to it.
class Parent : public CWnd {
public:
    Parent() { CreateEx(0, nullptr, L"popouts", WS_OVERLAPPEDWINDOW, CRect(0, 0, 900, 600), nullptr, 0); }
    ~Parent() override { DestroyWindow(); }
};

ThermalCamera& Camera() {
    static ThermalCamera* camera = [] {
        CameraServices services;
        services.noPaletteModule = true;
        return new ThermalCamera(std::move(services));
    }();
    return *camera;
}

bool PumpUntil(const std::function<bool()>& done, DWORD ms = 60000) {
    const ULONGLONG end = GetTickCount64() + ms;
    while (!done()) {
        if (GetTickCount64() > end) return false;
        AfxPumpFor(10);
    }
    return true;
}

// Opens pop-outs and waits until each has its window; the windows in the order of the list.
std::vector<HWND> Open(PopoutCharts& popouts, const std::vector<std::pair<int, int>>& typeAndRoi) {
    const size_t before = popouts.Windows().size();
    for (auto [type, roi] : typeAndRoi) EXPECT_TRUE(popouts.OpenPopoutChart(type, roi)) << type;
    EXPECT_TRUE(PumpUntil([&] { return popouts.Windows().size() == before + typeAndRoi.size(); }));
    return popouts.Windows();
}

int Counters(CameraROISlot& slot) {
    int sum = 0;
    for (int k = 0; k < kProfileCharts; ++k) sum += slot.ChartCounter(k);
    return sum;
}

// Holds a chart's thread where it takes its next message, where it holds nothing, until it is let go or the
// time given has passed: a chart thread that does not answer its quit for a while.
class HeldChartThread {
public:
    HeldChartThread(HWND chart, DWORD holdMs) {
        s_held = held_.get();
        s_release = release_.get();
        s_until = GetTickCount64() + holdMs;
        hook_ = SetWindowsHookExW(WH_GETMESSAGE, &Hold, nullptr, GetWindowThreadProcessId(chart, nullptr));
        PostMessageW(chart, WM_NULL, 0, 0);
    }
    ~HeldChartThread() {
        LetGo();
        if (hook_) UnhookWindowsHookEx(hook_);
    }
    HeldChartThread(const HeldChartThread&) = delete;
    HeldChartThread& operator=(const HeldChartThread&) = delete;

    bool Held(DWORD ms) const { return hook_ && WaitForSingleObject(held_.get(), ms) == WAIT_OBJECT_0; }
    void LetGo() const { SetEvent(release_.get()); }

private:
    static LRESULT CALLBACK Hold(int code, WPARAM wParam, LPARAM lParam) {
        const ULONGLONG now = GetTickCount64();
        if (now < s_until && SetEvent(s_held)) WaitForSingleObject(s_release, static_cast<DWORD>(s_until - now));
        return CallNextHookEx(nullptr, code, wParam, lParam);
    }
    static inline HANDLE s_held = nullptr, s_release = nullptr;
    static inline ULONGLONG s_until = 0;
    halvex::HandleOwner held_{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    halvex::HandleOwner release_{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    HHOOK hook_ = nullptr;
};

void Click(HWND w, int x, int y) {
    ::PostMessageW(w, WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
    ::PostMessageW(w, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    ::PostMessageW(w, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
}

TEST(PopoutCharts, ClosingOneOfTwoHistogramsKeepsTheOtherAndItsData) {
    Parent parent;
    PopoutCharts popouts(&parent, &Camera());
    CameraROISlot& slot = ThermalCameraTestAccess::ROI(Camera(), 3);
    const std::vector<HWND> windows = Open(popouts, {{kChartHistogram, 3}, {kChartHistogram, 3}});
    ASSERT_EQ(windows.size(), 2u);
    EXPECT_EQ(slot.histogramFlag, 1);
    for (HWND w : windows) EXPECT_TRUE(IsWindowVisible(w));

    EXPECT_FALSE(popouts.ClosePopoutChart(parent.m_hWnd)) << "not a pop-out";
    EXPECT_FALSE(popouts.ClosePopoutChart(nullptr));
    EXPECT_EQ(popouts.Count(), 2u);

    EXPECT_TRUE(popouts.ClosePopoutChart(windows[0]));
    EXPECT_TRUE(PumpUntil([&] { return !IsWindow(windows[0]); }));
    EXPECT_EQ(popouts.Count(), 1u);
    EXPECT_TRUE(IsWindow(windows[1]));
    EXPECT_EQ(slot.histogramFlag, 1) << "the histogram still open needs the data";

    // Disconnect and shutdown quit the rest at once, and release what they held as well.
    popouts.CloseAllPopoutCharts();
    EXPECT_EQ(popouts.Count(), 0u);
    EXPECT_FALSE(IsWindow(windows[1]));
    EXPECT_EQ(slot.histogramFlag, 0);
}

// The watcher tells its chart every 50 ms that new data may have come; with nothing new to show (the camera has no
// source) the chart paints no more once it is shown.
TEST(PopoutCharts, APopOutPaintsOnlyWhenItsDataChanged) {
    Parent parent;
    PopoutCharts popouts(&parent, &Camera());
    const std::vector<HWND> windows = Open(popouts, {{kChartHistogram, 2}});
    ASSERT_EQ(windows.size(), 1u);
    auto* chart = dynamic_cast<ChartViewBase*>(CWnd::FromHandlePermanent(windows[0]));
    ASSERT_NE(chart, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return chart->Paints() > 0; }));
    AfxPumpFor(300);
    const int paints = chart->Paints();
    AfxPumpFor(500);
    EXPECT_EQ(chart->Paints(), paints) << "painted with nothing new to show";
    popouts.CloseAllPopoutCharts();
}

TEST(PopoutCharts, DeletingARoiClosesItsChartsFirstAndEveryCounterEndsWhereItBegan) {
    Parent parent;
    PopoutCharts popouts(&parent, &Camera());
    CameraROISlot& four = ThermalCameraTestAccess::ROI(Camera(), 4);
    const std::vector<HWND> windows = Open(popouts, {{kChartProfile, 4}, {kChartOcilloscope, 4}, {kChartHistogram, 5}});
    ASSERT_EQ(windows.size(), 3u);
    EXPECT_EQ(four.ChartCounter(2), 1) << "a new profile shows the mean";
    EXPECT_EQ(four.consumers.load(), 1);

    // The operator switches the profile to the standard deviation: the chart moves the counter itself.
    HWND profileWindow = windows[0];
    Click(profileWindow, 400 - 2 - 10 - 30 - 5 - 15, 20);
    ChartViewProfile* profile = nullptr;
    for (HWND w : windows)
        if (auto* p = dynamic_cast<ChartViewProfile*>(CWnd::FromHandlePermanent(w))) profile = p;
    ASSERT_NE(profile, nullptr);
    auto* option = AsControlBase(profile->FindControl(ChartViewProfile::kFirstOptionId + 4));
    ASSERT_NE(option, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return option->enabled && option->visible; }));
    AfxPumpFor(300);
    const RectF r = option->rect;
    Click(profileWindow, static_cast<int>((r.left + r.right) / 2), static_cast<int>((r.top + r.bottom) / 2));
    ASSERT_TRUE(PumpUntil([&] { return four.ChartCounter(4) == 1; }));
    EXPECT_EQ(four.ChartCounter(2), 0);
    AfxPumpFor(200);

    // Once the call returns the ROI's charts are gone and their data released; the other ROI's chart stays.
    popouts.CloseROIPopoutCharts(4);
    for (int i = 0; i < 2; ++i) EXPECT_FALSE(IsWindow(windows[i])) << i;
    EXPECT_EQ(Counters(four), 0);
    EXPECT_EQ(four.consumers.load(), 0);
    EXPECT_EQ(popouts.Count(), 1u);
    EXPECT_TRUE(IsWindow(windows[2]));

    popouts.CloseAllPopoutCharts();
    EXPECT_FALSE(IsWindow(windows[2]));
}

// The program's shutdown gives its pop-outs a time of their own: a chart thread that does not end within it is left
// running, and neither the charts after it nor the rest of the close wait for it. Every chart's data is released.
TEST(PopoutCharts, AQuitWithALimitLeavesAChartThreadThatDoesNotEndAndReleasesEveryChartsData) {
    Parent parent;
    PopoutCharts popouts(&parent, &Camera());
    CameraROISlot& slot = ThermalCameraTestAccess::ROI(Camera(), 6);
    const size_t leftBefore = ChartThreadsLeftRunning();
    const std::vector<HWND> windows = Open(popouts, {{kChartHistogram, 6}, {kChartOcilloscope, 6}});
    ASSERT_EQ(windows.size(), 2u);
    EXPECT_EQ(slot.consumers.load() & 1, 1);

    // The waveform's thread, ended last, answers nothing for far longer than the limit; a close that waited for
    // it would find it ended when it returns.
    HeldChartThread held(windows[1], 8000);
    ASSERT_TRUE(held.Held(10000)) << "the chart thread was not held";
    popouts.CloseAllPopoutCharts(1000);
    EXPECT_TRUE(IsWindow(windows[1])) << "the quit waited for the held chart";
    EXPECT_GT(ChartThreadsLeftRunning(), leftBefore) << "the held chart thread was not left running";
    EXPECT_FALSE(IsWindow(windows[0]));
    EXPECT_EQ(popouts.Count(), 0u);
    EXPECT_EQ(slot.histogramFlag, 0);
    EXPECT_EQ(slot.consumers.load() & 1, 0) << "the waveform's data is released too";

    // Let go, the chart thread ends by itself.
    held.LetGo();
    EXPECT_TRUE(PumpUntil([&] { return !IsWindow(windows[1]) && ChartThreadsLeftRunning() == leftBefore; }));
}

}  // namespace
