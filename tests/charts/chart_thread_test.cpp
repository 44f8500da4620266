// Each chart kind on its own UI thread, fed by made-up frames: the thread starts, the window is made at its
// size and paints, keys that would close a dialog leave it open, its buttons post the commands its parent
// expects, and it ends within a bound when its thread is told to quit.
#include "app/charts/chart_demo_source.h"
#include "app/charts/chart_thread.h"
#include "app/charts/chart_view_histogram.h"
#include "app/charts/chart_view_profile.h"
#include "app/charts/chart_view_time_plot.h"
#include "mfc/wnd.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// A plain top-level window that records the chart commands posted to it.
class Parent : public CWnd {
public:
    Parent() { CreateEx(0, nullptr, L"charts", WS_OVERLAPPEDWINDOW, CRect(0, 0, 900, 600), nullptr, 0); }
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override {
        if (message != WM_CHART_COMMAND) return false;
        commands.push_back({wParam, lParam});
        result = 0;
        return true;
    }
    std::vector<std::pair<WPARAM, LPARAM>> commands;
};

ChartDemoSource& Source() {
    static ChartDemoSource source;
    return source;
}

// Dispatches this thread's messages until the condition holds or the time is up.
bool PumpUntil(const std::function<bool()>& done, DWORD ms = 5000) {
    const ULONGLONG end = GetTickCount64() + ms;
    while (!done()) {
        if (GetTickCount64() > end) return false;
        AfxPumpFor(10);
    }
    return true;
}

struct Started {
    UIThreadBase* thread = nullptr;
    CWnd* window = nullptr;
};

Started Start(int type, int popOut, Parent& parent, int roi = 1) {
    Started s;
    ChartThreadRequest r;
    r.type = type;
    r.popOut = popOut;
    r.roiIndex = roi;
    r.parent = &parent;
    r.source = &Source();
    r.windowOut = &s.window;
    halvex::HandleOwner created(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    r.createdEvent = created.get();
    s.thread = StartChartThread(r);
    if (s.thread) EXPECT_TRUE(WaitChartCreated(created.get(), 10000));
    return s;
}

void Click(HWND w, int x, int y) {
    ::PostMessageW(w, WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
    ::PostMessageW(w, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    ::PostMessageW(w, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
}

TEST(ChartThread, AnInvalidKindStartsNoThread) {
    Parent parent;
    ChartThreadRequest r;
    r.parent = &parent;
    for (int type : {-1, 4, 99}) {
        r.type = type;
        EXPECT_EQ(StartChartThread(r), nullptr) << type;
    }
}

void StartPaintAndEndEveryKind(int popOut) {
    Parent parent;
    parent.ShowWindow(SW_SHOWNA);
    const struct {
        int type;
        int popOut;
    } cases[] = {
        {kChartHistogram, popOut}, {kChartProfile, popOut}, {kChartTimePlot, popOut}, {kChartOcilloscope, popOut}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " pop-out " << c.popOut);
        Started s = Start(c.type, c.popOut, parent);
        ASSERT_NE(s.thread, nullptr);
        HWND w = s.thread->chartWindow;
        ASSERT_TRUE(w && ::IsWindow(w));
        CRect frame;
        ::GetWindowRect(w, &frame);
        EXPECT_EQ(frame.Width(), 400);
        EXPECT_EQ(frame.Height(), 250);
        EXPECT_EQ(::IsWindowVisible(w) != FALSE, c.popOut != 0);
        EXPECT_EQ((::GetWindowLongPtrW(w, GWL_STYLE) & WS_CHILD) != 0, c.popOut == 0);
        // The main window shows a docked chart once a source is open.
        if (!c.popOut) ::ShowWindowAsync(w, SW_SHOWNA);
        // Enter and Escape go to the chart's own thread; it stays.
        for (WPARAM key : {WPARAM(VK_RETURN), WPARAM(VK_ESCAPE)}) ::PostMessageW(w, WM_KEYDOWN, key, 0);
        ::RedrawWindow(w, nullptr, nullptr, RDW_INVALIDATE);
        AfxPumpFor(150);
        EXPECT_TRUE(::IsWindow(w));
        const ULONGLONG start = GetTickCount64();
        EXPECT_TRUE(EndChartThread(s.thread, 8000));
        EXPECT_LT(GetTickCount64() - start, 8000u);
        EXPECT_FALSE(::IsWindow(w));
    }
}

TEST(ChartThread, EveryDockedKindStartsPaintsAndEndsWhenItsThreadQuits) { StartPaintAndEndEveryKind(0); }
TEST(ChartThread, EveryPoppedOutKindStartsPaintsAndEndsWhenItsThreadQuits) { StartPaintAndEndEveryKind(1); }

TEST(ChartThread, TitleAndCloseButtonsPostTheirCommandsToTheParent) {
    Parent parent;
    Started docked = Start(kChartHistogram, 0, parent);
    ASSERT_NE(docked.thread, nullptr);
    Click(docked.thread->chartWindow, 100, 20);
    EXPECT_TRUE(PumpUntil([&] { return !parent.commands.empty(); }));
    ASSERT_EQ(parent.commands.size(), 1u);
    EXPECT_EQ(parent.commands[0], std::make_pair(WPARAM(kChartCommandPopOut), LPARAM(kChartHistogram)));
    EXPECT_TRUE(EndChartThread(docked.thread));

    parent.commands.clear();
    Started popped = Start(kChartOcilloscope, 1, parent);
    ASSERT_NE(popped.thread, nullptr);
    HWND w = popped.thread->chartWindow;
    // The close button is the last 30-px cell of the title row, inside its 10-px margin.
    Click(w, 400 - 10 - 15, 20);
    EXPECT_TRUE(PumpUntil([&] { return !parent.commands.empty(); }));
    AfxPumpFor(100);
    ASSERT_EQ(parent.commands.size(), 1u);
    EXPECT_EQ(parent.commands[0], std::make_pair(WPARAM(kChartCommandClose), reinterpret_cast<LPARAM>(w)));
    EXPECT_TRUE(EndChartThread(popped.thread));
}

TEST(ChartThread, TimePlotFollowsTheNewestSamplesOfItsFeed) {
    Parent parent;
    Started s = Start(kChartTimePlot, 1, parent, 0);
    ASSERT_NE(s.thread, nullptr);
    auto* plot = dynamic_cast<ChartViewTimePlot*>(s.window);
    ASSERT_NE(plot, nullptr);
    ::RedrawWindow(s.thread->chartWindow, nullptr, nullptr, RDW_INVALIDATE);
    // The demo feed holds 300 samples; the default window shows the newest 50.
    EXPECT_TRUE(PumpUntil([&] { return plot->lastShown == 299; }));
    EXPECT_EQ(plot->firstShown, 250);
    EXPECT_TRUE(Source().FeedOf(s.thread->chartWindow));
    EXPECT_TRUE(EndChartThread(s.thread));
}

}  // namespace

namespace {

TEST(ChartThread, HistogramSliderSetsTheBinCountByTensBetween50And256) {
    Parent parent;
    Started s = Start(kChartHistogram, 1, parent, 1);
    ASSERT_NE(s.thread, nullptr);
    auto* chart = dynamic_cast<ChartViewHistogram*>(s.window);
    ASSERT_NE(chart, nullptr);
    HWND w = s.thread->chartWindow;
    EngineHistogramConfig& config = Source().ROI(1).histogramConfig;
    // The slider told the configuration its value once it was built.
    EXPECT_EQ(config.binCount, 256);
    // The settings switch sits left of the close button in the title row.
    Click(w, 400 - 2 - 10 - 30 - 5 - 15, 20);
    auto* slider = AsControlBase(chart->FindControl(ChartViewHistogram::kSliderId));
    ASSERT_NE(slider, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return slider->enabled && slider->visible; }));
    AfxPumpFor(300);
    const RectF r = slider->rect;
    POINT p{static_cast<LONG>((r.left + r.right) / 2), static_cast<LONG>((r.top + r.bottom) / 2)};
    ::ClientToScreen(w, &p);
    auto wheel = [&](short delta) { ::PostMessageW(w, WM_MOUSEWHEEL, MAKEWPARAM(0, delta), MAKELPARAM(p.x, p.y)); };
    wheel(-120);
    EXPECT_TRUE(PumpUntil([&] { return config.binCount == 246; }));
    for (int i = 0; i < 30; ++i) wheel(-120);
    EXPECT_TRUE(PumpUntil([&] { return config.binCount == 50; }));
    for (int i = 0; i < 30; ++i) wheel(120);
    EXPECT_TRUE(PumpUntil([&] { return config.binCount == 256; }));
    EXPECT_TRUE(EndChartThread(s.thread));
}

}  // namespace

namespace {

TEST(ChartThread, ProfileOptionMovesTheRoiCounterToTheChosenStatistic) {
    Parent parent;
    CameraROISlot& slot = Source().ROI(1);
    slot.RaiseChart(2);  // what the main window does when it opens a pop-out profile
    Started s = Start(kChartProfile, 1, parent, 1);
    ASSERT_NE(s.thread, nullptr);
    auto* chart = dynamic_cast<ChartViewProfile*>(s.window);
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chart->statisticShown, 2);
    HWND w = s.thread->chartWindow;
    Click(w, 400 - 2 - 10 - 30 - 5 - 15, 20);
    auto* option = AsControlBase(chart->FindControl(ChartViewProfile::kFirstOptionId));
    ASSERT_NE(option, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return option->enabled && option->visible; }));
    AfxPumpFor(200);
    const RectF r = option->rect;
    Click(w, static_cast<int>((r.left + r.right) / 2), static_cast<int>((r.top + r.bottom) / 2));
    EXPECT_TRUE(PumpUntil([&] { return slot.ChartCounter(0) == 1; }));
    EXPECT_EQ(slot.ChartCounter(2), 0);
    EXPECT_EQ(chart->statisticShown, 0);
    // The main window releases the statistic shown when the chart closes: every counter is back.
    const int shown = chart->statisticShown;
    EXPECT_TRUE(EndChartThread(s.thread));
    slot.ReleaseChart(shown);
    for (int k = 0; k < kProfileCharts; ++k) EXPECT_EQ(slot.ChartCounter(k), 0) << k;
}

}  // namespace
