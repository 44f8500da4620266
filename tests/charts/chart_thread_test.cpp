// Each chart kind on its own UI thread, fed by made-up frames: the thread starts, the window is made at its
// size and paints, keys that would close a dialog leave it open, its buttons post the commands its parent
// expects, and it ends within a bound when its thread is told to quit.
#include "app/charts/chart_demo_source.h"
#include "app/charts/chart_panel_slide.h"
#include "app/charts/chart_thread.h"
#include "app/charts/chart_view_histogram.h"
#include "app/charts/chart_view_profile.h"
#include "app/charts/chart_view_time_plot.h"
#include "app/d2dui/d2d_drawing_lock.h"
#include "app/d2dui/d2d_manager.h"
#include "app/d2dui/d2dui_check_button.h"
#include "app/foundation/debug_trace.h"
#include "app/foundation/my_helper.h"
#include "mfc/wnd.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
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
// The bounds here only end a wait that never ends: a loaded machine takes seconds to start a chart's thread.
bool PumpUntil(const std::function<bool()>& done, DWORD ms = 30000) {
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
    if (s.thread) EXPECT_TRUE(WaitChartCreated(created.get(), 60000));
    return s;
}

// A chart's members are written on the chart's own thread: the test reads them there, while its send waits,
// and takes the value back through an atomic.
constexpr UINT kReadOnChartThread = WM_APP + 0x3F0;
std::function<int()> g_read;
std::atomic<int> g_readValue{0};

LRESULT CALLBACK ReadHook(int code, WPARAM wParam, LPARAM lParam) {
    const auto* sent = reinterpret_cast<const CWPSTRUCT*>(lParam);
    if (code == HC_ACTION && sent->message == kReadOnChartThread) g_readValue.store(g_read());
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

int ReadOnChartThread(HWND chart, std::function<int()> read) {
    g_read = std::move(read);
    g_readValue.store(-1);
    HHOOK hook = SetWindowsHookExW(WH_CALLWNDPROC, &ReadHook, nullptr, GetWindowThreadProcessId(chart, nullptr));
    ::SendMessageW(chart, kReadOnChartThread, 0, 0);
    if (hook) UnhookWindowsHookEx(hook);
    return g_readValue.load();
}

RectF ControlRectOnChartThread(HWND chart, const D2DUIControlBase* control) {
    RectF r;
    ReadOnChartThread(chart, [&] {
        r = control->rect;
        return 0;
    });
    return r;
}

bool ShownOnChartThread(HWND chart, D2DUIControlBase* control) {
    return ReadOnChartThread(chart, [control] { return control->enabled && control->visible ? 1 : 0; }) == 1;
}

// The settings panel slides down in steps that a timer thread posts, and its controls move with it; a loaded
// machine holds that thread up, so the panel may still be on its way long after its controls took input. They
// are in their place once the panel is down, to within half a pixel.
bool PanelDownOnChartThread(HWND w, ChartViewBase* chart) {
    const int down = ReadOnChartThread(w, [w, chart] {
        CRect c;
        ::GetClientRect(w, &c);
        const RectF open = OpenPanelRect(c.left, c.top, c.right, c.bottom);
        const RectF& now = chart->panelRect;
        const float off = std::max({std::fabs(now.left - open.left), std::fabs(now.top - open.top),
                                    std::fabs(now.right - open.right), std::fabs(now.bottom - open.bottom)});
        return off < 0.5f ? 1 : 0;
    });
    return down == 1;
}

COLORREF WindowPixel(HWND w, int x, int y) {
    HDC dc = ::GetDC(w);
    const COLORREF pixel = ::GetPixel(dc, x, y);
    ::ReleaseDC(w, dc);
    return pixel;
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
        // The chart painted: its frame, one pixel wide in the frame colour, runs down the left edge.
        CRect client;
        ::GetClientRect(w, &client);
        EXPECT_TRUE(PumpUntil([&] { return WindowPixel(w, 0, client.Height() / 2) == RGB(64, 62, 77); }))
            << std::hex << WindowPixel(w, 0, client.Height() / 2);
        EXPECT_TRUE(EndChartThread(s.thread, 30000));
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
    EXPECT_TRUE(EndChartThread(docked.thread, 30000));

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
    EXPECT_TRUE(EndChartThread(popped.thread, 30000));
}

// A leave can come while the pointer stays on the chart (a window shown elsewhere takes the hover); the press
// that follows without a move still presses the button under it.
TEST(ChartThread, ATitlePressedWithoutAMoveSinceALeaveStillPopsOut) {
    Parent parent;
    Started docked = Start(kChartHistogram, 0, parent);
    ASSERT_NE(docked.thread, nullptr);
    HWND w = docked.thread->chartWindow;
    ::PostMessageW(w, WM_MOUSEMOVE, 0, MAKELPARAM(100, 20));
    ::PostMessageW(w, WM_MOUSELEAVE, 0, 0);
    ::PostMessageW(w, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(100, 20));
    ::PostMessageW(w, WM_LBUTTONUP, 0, MAKELPARAM(100, 20));
    EXPECT_TRUE(PumpUntil([&] { return !parent.commands.empty(); }));
    ASSERT_EQ(parent.commands.size(), 1u);
    EXPECT_EQ(parent.commands[0], std::make_pair(WPARAM(kChartCommandPopOut), LPARAM(kChartHistogram)));
    EXPECT_TRUE(EndChartThread(docked.thread, 30000));
}

TEST(ChartThread, TimePlotFollowsTheNewestSamplesOfItsFeed) {
    Parent parent;
    Started s = Start(kChartTimePlot, 1, parent, 0);
    ASSERT_NE(s.thread, nullptr);
    auto* plot = dynamic_cast<ChartViewTimePlot*>(s.window);
    ASSERT_NE(plot, nullptr);
    ::RedrawWindow(s.thread->chartWindow, nullptr, nullptr, RDW_INVALIDATE);
    // The demo feed holds 300 samples; the default window shows the newest 50.
    HWND w = s.thread->chartWindow;
    EXPECT_TRUE(PumpUntil([&] { return ReadOnChartThread(w, [plot] { return plot->lastShown; }) == 299; }));
    EXPECT_EQ(ReadOnChartThread(w, [plot] { return plot->firstShown; }), 250);
    EXPECT_TRUE(Source().FeedOf(s.thread->chartWindow));
    EXPECT_TRUE(EndChartThread(s.thread, 30000));
}

}  // namespace

namespace {

// A disconnect posts the docked time plot a reset: on its own thread the plot drops the operator's window,
// labels and values and the finished curve, and follows the next source's samples from their newest.
TEST(ChartThread, APostedResetStartsTheTimePlotAfresh) {
    Parent parent;
    // Popped out, so that it shows without a host; the reset is the same message either way.
    Started s = Start(kChartTimePlot, 1, parent, 0);
    ASSERT_NE(s.thread, nullptr);
    auto* plot = dynamic_cast<ChartViewTimePlot*>(s.window);
    ASSERT_NE(plot, nullptr);
    HWND w = s.thread->chartWindow;
    ::RedrawWindow(w, nullptr, nullptr, RDW_INVALIDATE);
    ASSERT_TRUE(PumpUntil([&] { return ReadOnChartThread(w, [plot] { return plot->lastShown; }) == 299; }));
    // The operator stopped following, widened the window and chose other labels and values.
    ReadOnChartThread(w, [plot] {
        plot->follow = 0;
        plot->windowSize = 2 * kTimePlotDefaultWindow;
        plot->labelMode = 1;
        plot->valueMode = 0;
        plot->firstShown = 10;
        plot->lastShown = 20;
        return 0;
    });
    ChartViewTimePlot::PostResetPlot(w);
    ChartViewTimePlot::PostResetPlot(nullptr);  // no docked plot: nothing to post to
    EXPECT_TRUE(PumpUntil([&] { return ReadOnChartThread(w, [plot] { return plot->follow; }) == 1; }));
    EXPECT_EQ(ReadOnChartThread(w, [plot] { return plot->windowSize; }), kTimePlotDefaultWindow);
    EXPECT_EQ(ReadOnChartThread(w, [plot] { return plot->labelMode * 10 + plot->valueMode; }), 2);
    ::RedrawWindow(w, nullptr, nullptr, RDW_INVALIDATE);
    EXPECT_TRUE(PumpUntil([&] { return ReadOnChartThread(w, [plot] { return plot->lastShown; }) == 299; }));
    EXPECT_EQ(ReadOnChartThread(w, [plot] { return plot->firstShown; }), 300 - kTimePlotDefaultWindow);
    EXPECT_TRUE(EndChartThread(s.thread, 30000));
}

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
    ASSERT_TRUE(PumpUntil([&] { return ShownOnChartThread(w, slider); }));
    ASSERT_TRUE(PumpUntil([&] { return PanelDownOnChartThread(w, chart); }));
    const RectF r = ControlRectOnChartThread(w, slider);
    POINT p{static_cast<LONG>((r.left + r.right) / 2), static_cast<LONG>((r.top + r.bottom) / 2)};
    ::ClientToScreen(w, &p);
    auto wheel = [&](short delta) { ::PostMessageW(w, WM_MOUSEWHEEL, MAKEWPARAM(0, delta), MAKELPARAM(p.x, p.y)); };
    auto bins = [&] { return ReadOnChartThread(w, [&config] { return static_cast<int>(config.binCount); }); };
    wheel(-120);
    EXPECT_TRUE(PumpUntil([&] { return bins() == 246; }));
    for (int i = 0; i < 30; ++i) wheel(-120);
    EXPECT_TRUE(PumpUntil([&] { return bins() == 50; }));
    for (int i = 0; i < 30; ++i) wheel(120);
    EXPECT_TRUE(PumpUntil([&] { return bins() == 256; }));
    EXPECT_TRUE(EndChartThread(s.thread, 30000));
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
    ASSERT_TRUE(PumpUntil([&] { return ShownOnChartThread(w, option); }));
    AfxPumpFor(200);
    const RectF r = ControlRectOnChartThread(w, option);
    Click(w, static_cast<int>((r.left + r.right) / 2), static_cast<int>((r.top + r.bottom) / 2));
    EXPECT_TRUE(PumpUntil([&] { return slot.ChartCounter(0) == 1; }));
    EXPECT_EQ(slot.ChartCounter(2), 0);
    // The main window releases the statistic shown when the chart closes: every counter is back.
    const int shown = ReadOnChartThread(w, [chart] { return chart->statisticShown; });
    EXPECT_EQ(shown, 0);
    EXPECT_TRUE(EndChartThread(s.thread, 30000));
    slot.ReleaseChart(shown);
    for (int k = 0; k < kProfileCharts; ++k) EXPECT_EQ(slot.ChartCounter(k), 0) << k;
}

// The pop-out profile's settings read whole in both languages: each statistic's name fits beside its box ("Max"
// and "Mean" read "M..." in 70-px cells).
TEST(ChartThread, PoppedOutProfileSettingsShowTheirNamesWhole) {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    CString folder(path);
    folder = folder.Left(folder.ReverseFind(L'\\'));
    for (const wchar_t* module : {L"Resource_eng.dll", L"Resource_kor.dll"}) {
        SCOPED_TRACE(::testing::Message() << module);
        ASSERT_TRUE(MyHelper::GetInstance().LoadLanguageModule(folder + L"\\Language\\" + module));
        Parent parent;
        Started s = Start(kChartProfile, 1, parent, 1);
        ASSERT_NE(s.thread, nullptr);
        auto* chart = dynamic_cast<ChartViewProfile*>(s.window);
        ASSERT_NE(chart, nullptr);
        HWND w = s.thread->chartWindow;
        for (int id = ChartViewProfile::kFirstOptionId; id < ChartViewProfile::kFirstOptionId + 5; ++id) {
            auto* option = dynamic_cast<D2DUICheckButton*>(chart->FindControl(id));
            ASSERT_NE(option, nullptr);
            float room = 0.0f, width = 0.0f;
            ReadOnChartThread(w, [&] {
                room = option->textRect.right - option->textRect.left;
                width = float(D2DManager::GetInstance()
                                  .MeasureText(option->text, option->fontFace, option->fontSize, option->bold)
                                  .width);
                return 0;
            });
            EXPECT_GT(width, 0.0f) << id;
            EXPECT_LE(width, room) << id;
        }
        EXPECT_TRUE(EndChartThread(s.thread, 30000));
        MyHelper::GetInstance().FreeLanguageResource();
    }
}

}  // namespace

namespace {

// A parent whose layout grid hosts a chart: the grid is its thread's, and only its thread writes it.
class GridParent : public Parent {
public:
    static constexpr int kPanel = 11000;
    GridParent() {
        grid.AddPanel(kPanel, 0, CLR(), 0, 0, 0, 0);
        grid.AddRow(kPanel, -1, 0, CLR(), 0, 0, 0, 0);
        grid.AddRow(kPanel, -1, 0, CLR(), 0, 0, 0, 0);
    }
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override {
        if (message != WM_CHART_WINDOW) return Parent::OnMessage(message, wParam, lParam, result);
        placedOnThread = GetCurrentThreadId();
        PlaceChartWindow(grid, wParam, lParam);
        result = 0;
        return true;
    }
    D2DUIGrid grid;
    DWORD placedOnThread = 0;
};

TEST(ChartThread, AHostedChartReachesTheGridThroughItsParentsThread) {
    GridParent parent;
    ChartThreadRequest r;
    r.type = kChartHistogram;
    // A pop-out: making it sends nothing to this thread, which does not dispatch while it waits below.
    r.popOut = 1;
    r.parent = &parent;
    r.source = &Source();
    r.grid = &parent.grid;
    r.gridPanelId = GridParent::kPanel;
    r.rowIndex = 1;
    halvex::HandleOwner created(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    r.createdEvent = created.get();
    UIThreadBase* thread = StartChartThread(r);
    ASSERT_NE(thread, nullptr);
    ASSERT_EQ(WaitForSingleObject(created.get(), 60000), WAIT_OBJECT_0);
    D2DUIGridRow* row = parent.grid.GetRow(GridParent::kPanel, 1);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->window, nullptr) << "the chart's thread wrote the parent's grid";
    EXPECT_TRUE(PumpUntil([&] { return row->window != nullptr; }));
    ASSERT_NE(row->window, nullptr);
    EXPECT_EQ(row->window->m_hWnd, thread->chartWindow.load());
    EXPECT_EQ(parent.placedOnThread, GetCurrentThreadId());
    EXPECT_EQ(parent.grid.GetRow(GridParent::kPanel, 0)->window, nullptr);
    EXPECT_TRUE(EndChartThread(thread, 30000));
}

std::atomic<int> g_gaveUpLines{0};

// Holds a chart thread at a known point: a message posted to its window is taken by a message hook on the chart's
// thread, which waits there until the test lets it go. The thread is then inside no lock of its own or of Wine's
// that the test thread could need, unlike a thread suspended wherever it happened to be.
constexpr UINT kHoldChartThread = WM_APP + 0x3F1;
HANDLE g_held = nullptr;
HANDLE g_release = nullptr;

LRESULT CALLBACK HoldHook(int code, WPARAM wParam, LPARAM lParam) {
    auto* msg = reinterpret_cast<MSG*>(lParam);
    if (code == HC_ACTION && wParam == PM_REMOVE && msg->message == kHoldChartThread) {
        msg->message = WM_NULL;
        SetEvent(g_held);
        WaitForSingleObject(g_release, INFINITE);
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

// A chart thread that does not answer in time is given up on: its object stays, so that the thread, once it
// wakes, ends on it; the give-up is logged.
TEST(ChartThread, AThreadThatDoesNotEndIsKeptAndEndsOnItsObjectWhenItWakes) {
    Parent parent;
    Started s = Start(kChartOcilloscope, 1, parent);
    ASSERT_NE(s.thread, nullptr);
    const HWND w = s.thread->chartWindow;
    const size_t before = ChartThreadsLeftRunning();
    halvex::HandleOwner held(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    halvex::HandleOwner release(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    g_held = held.get();
    g_release = release.get();
    HHOOK hook = SetWindowsHookExW(WH_GETMESSAGE, &HoldHook, nullptr, GetWindowThreadProcessId(w, nullptr));
    ASSERT_NE(hook, nullptr);
    ASSERT_TRUE(::PostMessageW(w, kHoldChartThread, 0, 0));
    // A generous bound that only a hang reaches: the thread takes the message once it is idle.
    ASSERT_EQ(WaitForSingleObject(held.get(), 30000), WAIT_OBJECT_0) << "the chart thread never took the message";

    g_gaveUpLines.store(0);
    DebugSink previous = SetDebugSink([](const wchar_t* text) {
        if (wcsstr(text, L"did not end")) ++g_gaveUpLines;
    });
    EXPECT_FALSE(EndChartThread(s.thread, 300));
    SetDebugSink(previous);
    EXPECT_EQ(g_gaveUpLines.load(), 1);
    EXPECT_EQ(ChartThreadsLeftRunning(), before + 1);
    EXPECT_TRUE(::IsWindow(w)) << "the chart was closed while its thread was held";

    // Nothing freed it: its handle still names the thread, which ends on the quit already posted, closing its
    // window on its own thread.
    SetEvent(release.get());
    EXPECT_EQ(WaitForSingleObject(s.thread->m_hThread, 30000), WAIT_OBJECT_0);
    UnhookWindowsHookEx(hook);
    EXPECT_EQ(ChartThreadsLeftRunning(), before);
    EXPECT_FALSE(::IsWindow(w));
}

}  // namespace

namespace {

// Charts ended together are each asked before any is waited for. Here the first chart is held until the second
// chart's thread has ended: ended one after the other, the second would be asked only once the first had been
// given up on.
TEST(ChartThread, ChartsEndedTogetherAreAllAskedBeforeAnyIsWaitedFor) {
    Parent parent;
    Started first = Start(kChartOcilloscope, 1, parent);
    Started second = Start(kChartHistogram, 1, parent);
    ASSERT_NE(first.thread, nullptr);
    ASSERT_NE(second.thread, nullptr);
    HANDLE secondThread = nullptr;
    ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), second.thread->m_hThread, GetCurrentProcess(), &secondThread, 0,
                                FALSE, DUPLICATE_SAME_ACCESS));
    halvex::HandleOwner secondEnded(secondThread);
    halvex::HandleOwner held(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    g_held = held.get();
    g_release = secondEnded.get();
    const HWND w = first.thread->chartWindow;
    HHOOK hook = SetWindowsHookExW(WH_GETMESSAGE, &HoldHook, nullptr, GetWindowThreadProcessId(w, nullptr));
    ASSERT_NE(hook, nullptr);
    ASSERT_TRUE(::PostMessageW(w, kHoldChartThread, 0, 0));
    // A generous bound that only a hang reaches: the thread takes the message once it is idle.
    ASSERT_EQ(WaitForSingleObject(held.get(), 30000), WAIT_OBJECT_0) << "the chart thread never took the message";

    // The limit only bounds a hang: a loaded machine ends two charts well within it once both are asked.
    UIThreadBase* threads[2] = {first.thread, second.thread};
    bool ended[2] = {};
    EXPECT_TRUE(EndChartThreads(threads, 2, 30000, ended));
    EXPECT_TRUE(ended[0]) << "the held chart was given up on";
    EXPECT_TRUE(ended[1]);
    // One given up on ends on its kept object once the other is asked; the hook goes only after that.
    EXPECT_EQ(WaitForSingleObject(secondEnded.get(), 30000), WAIT_OBJECT_0);
    ASSERT_TRUE(PumpUntil([&] { return !::IsWindow(w); }));
    UnhookWindowsHookEx(hook);
}

}  // namespace

namespace {

// What a chart window shows, as its own device context reads it.
std::vector<uint32_t> WindowPixels(HWND w) {
    CRect client;
    ::GetClientRect(w, &client);
    HDC dc = ::GetDC(w);
    HDC memory = ::CreateCompatibleDC(dc);
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), client.Width(), -client.Height(), 1, 32, BI_RGB};
    void* bits = nullptr;
    HBITMAP dib = ::CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = ::SelectObject(memory, dib);
    ::BitBlt(memory, 0, 0, client.Width(), client.Height(), dc, 0, 0, SRCCOPY);
    const auto* px = static_cast<const uint32_t*>(bits);
    std::vector<uint32_t> pixels(px, px + size_t(client.Width()) * size_t(client.Height()));
    ::SelectObject(memory, old);
    ::DeleteObject(dib);
    ::DeleteDC(memory);
    ::ReleaseDC(w, dc);
    for (uint32_t& p : pixels) p &= 0xFFFFFFu;
    return pixels;
}

// A docked chart, shown in its parent and painted once, its data notices answered.
struct ShownChart {
    Started started;
    HWND window = nullptr;
    ChartViewBase* chart = nullptr;
};

ShownChart ShowDocked(int type, Parent& parent) {
    ShownChart s;
    s.started = Start(type, 0, parent, 0);
    if (!s.started.thread) return s;
    s.window = s.started.thread->chartWindow;
    s.chart = dynamic_cast<ChartViewBase*>(s.started.window);
    ::ShowWindowAsync(s.window, SW_SHOWNA);
    EXPECT_TRUE(PumpUntil([&] { return s.chart->Paints() > 0; }));
    ::PostMessageW(s.window, WM_CHART_DATA, 0, 0);
    AfxPumpFor(300);
    return s;
}

// What the chart shows from the made-up source changes: another frame is published, and the time plot's feed
// takes another sample.
void NextData(HWND chart) {
    Source().Slot().sequence.fetch_add(2);
    if (ChartFeedPtr feed = Source().FeedOf(chart)) {
        ScopedLock guard(feed->lock);
        ++feed->lastFed;
    }
}

const int kEveryKind[] = {kChartHistogram, kChartProfile, kChartTimePlot, kChartOcilloscope};

// The main window tells its docked charts ten times a second that new data may have come. A chart paints again
// only when what it shows changed, and then only its data: the background, the controls and the grid it keeps.
TEST(ChartThread, AChartPaintsAgainOnlyWhenWhatItShowsChanged) {
    Parent parent;
    parent.ShowWindow(SW_SHOWNA);
    for (int type : kEveryKind) {
        SCOPED_TRACE(testing::Message() << "type " << type);
        ShownChart s = ShowDocked(type, parent);
        ASSERT_NE(s.chart, nullptr);
        const int paints = s.chart->Paints(), layers = s.chart->LayerDraws();
        for (int i = 0; i < 3; ++i) ::PostMessageW(s.window, WM_CHART_DATA, 0, 0);
        AfxPumpFor(300);
        EXPECT_EQ(s.chart->Paints(), paints) << "painted with nothing new to show";

        for (int frame = 1; frame <= 3; ++frame) {
            NextData(s.window);
            // Two notices for one change: the second finds nothing new.
            ::PostMessageW(s.window, WM_CHART_DATA, 0, 0);
            ::PostMessageW(s.window, WM_CHART_DATA, 0, 0);
            EXPECT_TRUE(PumpUntil([&] { return s.chart->Paints() == paints + frame; }));
            AfxPumpFor(100);
            EXPECT_EQ(s.chart->Paints(), paints + frame);
        }
        EXPECT_EQ(s.chart->LayerDraws(), layers) << "the kept layers were drawn again for new data";
        EXPECT_TRUE(EndChartThread(s.started.thread, 30000));
    }
}

// Under Wine every window's paint that may reach Direct3D takes its turn on one process-wide lock; the image view
// holds it for each frame. A chart's paint of new data only lays pixels together and hands them to its window, so
// it never waits for that turn: four charts that did held the image view's frames back.
TEST(ChartThread, AChartPaintsNewDataWhileAnotherWindowHoldsThePaintTurn) {
    Parent parent;
    parent.ShowWindow(SW_SHOWNA);
    ShownChart s = ShowDocked(kChartHistogram, parent);
    ASSERT_NE(s.chart, nullptr);
    {
        // Held on this thread for the whole check, as a long paint of another window would hold it.
        const PaintTurn held;
        ASSERT_TRUE(held.Granted());
        const int paints = s.chart->Paints();
        NextData(s.window);
        ::PostMessageW(s.window, WM_CHART_DATA, 0, 0);
        // Well within the turn's own 2 s wait, after which a paint that waited gives up unpainted.
        EXPECT_TRUE(PumpUntil([&] { return s.chart->Paints() > paints; }, 1000))
            << "the chart's paint waited for the turn held by another window";
    }
    EXPECT_TRUE(EndChartThread(s.started.thread, 30000));
}

// A resize (a maximise, a relayout) has a chart bring its kept layers up to date before it paints. It does so
// without the paint turn too: a chart that took the turn for it and was then held (a slow thread, a hang) held every
// paint of the main window for up to 2 s each.
TEST(ChartThread, AChartBringsItsLayersUpToDateWhileAnotherWindowHoldsThePaintTurn) {
    Parent parent;
    parent.ShowWindow(SW_SHOWNA);
    ShownChart s = ShowDocked(kChartHistogram, parent);
    ASSERT_NE(s.chart, nullptr);
    CRect client;
    ::GetClientRect(s.window, &client);
    {
        const PaintTurn held;
        ASSERT_TRUE(held.Granted());
        const int paints = s.chart->Paints(), layers = s.chart->LayerDraws();
        ::SetWindowPos(s.window, nullptr, 0, 0, client.Width() + 120, client.Height() + 80,
                       SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
        EXPECT_TRUE(PumpUntil([&] { return s.chart->Paints() > paints; }, 1000))
            << "the chart waited for the turn held by another window";
        EXPECT_GT(s.chart->LayerDraws(), layers);
    }
    EXPECT_TRUE(EndChartThread(s.started.thread, 30000));
}

// How many pixels below the title row are within tolerance of colour in each channel.
size_t PixelsOf(const std::vector<uint32_t>& pixels, HWND w, CLR colour, int tolerance) {
    CRect client;
    ::GetClientRect(w, &client);
    size_t n = 0;
    for (size_t i = size_t(client.Width()) * 50; i < pixels.size(); ++i) {
        const uint32_t p = pixels[i];
        n += std::abs(int((p >> 16) & 0xFF) - colour.r) <= tolerance &&
             std::abs(int((p >> 8) & 0xFF) - colour.g) <= tolerance && std::abs(int(p & 0xFF) - colour.b) <= tolerance;
    }
    return n;
}

CLR Over(CLR top, float alpha, CLR under) {
    auto mix = [&](int a, int b) { return int(std::lround(float(a) * alpha + float(b) * (1.0f - alpha))); };
    return CLR(mix(top.r, under.r), mix(top.g, under.g), mix(top.b, under.b));
}

std::vector<uint32_t> PaintedPixels(const ShownChart& s) {
    const int paints = s.chart->Paints();
    ::RedrawWindow(s.window, nullptr, nullptr, RDW_INVALIDATE);
    EXPECT_TRUE(PumpUntil([&] { return s.chart->Paints() > paints; }));
    return WindowPixels(s.window);
}

// One drawing of each chart's data, on every platform: composed on the CPU between the kept layers, its settings
// panel open or not (the data then shows through the panel's shade).
TEST(ChartThread, EveryKindShowsItsComposedDataAlsoThroughItsOpenSettingsPanel) {
    Parent parent;
    parent.ShowWindow(SW_SHOWNA);
    const CLR green(0, 255, 0);  // ROI 0's colour in the made-up source
    const struct {
        int type;
        CLR data;
        int settingsId;
    } cases[] = {{kChartHistogram, chartdraw::kAccent, ChartViewHistogram::kSettingsId},
                 {kChartProfile, green, ChartViewProfile::kSettingsId},
                 {kChartTimePlot, green, ChartViewTimePlot::kSettingsId},
                 {kChartOcilloscope, green, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type);
        ShownChart s = ShowDocked(c.type, parent);
        ASSERT_NE(s.chart, nullptr);
        EXPECT_GT(PixelsOf(PaintedPixels(s), s.window, c.data, 40), 30u) << "the data was not composed";
        if (c.settingsId >= 0) {
            auto* settings = AsControlBase(s.chart->FindControl(c.settingsId));
            ASSERT_NE(settings, nullptr);
            const RectF r = ControlRectOnChartThread(s.window, settings);
            Click(s.window, int((r.left + r.right) / 2), int((r.top + r.bottom) / 2));
            ASSERT_TRUE(PumpUntil([&] { return PanelDownOnChartThread(s.window, s.chart); }));
            AfxPumpFor(200);
            const CLR shaded = Over(c.data, 0.1f, CLR(30, 30, 30));
            EXPECT_GT(PixelsOf(PaintedPixels(s), s.window, shaded, 3), 10u) << "no data under the settings panel";
        }
        EXPECT_TRUE(EndChartThread(s.started.thread, 30000));
    }
}

// A chart's kept layers wait for the drawing lock while a writer holds it; meanwhile the main thread resizes the
// chart and sends it a paint, as a relayout does. No paint of the chart runs inside another (the picture a paint
// composes is never made anew under it), and the chart shows itself at its new size once the writer is done.
TEST(ChartThread, APaintSentWhileTheChartWaitsForTheDrawingLockNeverRunsInsideAnother) {
    Parent parent;
    parent.ShowWindow(SW_SHOWNA);
    for (int type : {kChartHistogram, kChartTimePlot}) {
        SCOPED_TRACE(testing::Message() << "type " << type);
        ShownChart s = ShowDocked(type, parent);
        ASSERT_NE(s.chart, nullptr);
        halvex::HandleOwner taken(CreateEventW(nullptr, TRUE, FALSE, nullptr));
        halvex::HandleOwner release(CreateEventW(nullptr, TRUE, FALSE, nullptr));
        struct Writer {
            HANDLE taken, release;
        } writer{taken.get(), release.get()};
        halvex::HandleOwner thread(CreateThread(
            nullptr, 0,
            [](void* param) -> DWORD {
                auto* w = static_cast<Writer*>(param);
                const D2DDrawingLock drawing(D2DDrawingLock::Kind::Alone);
                SetEvent(w->taken);
                WaitForSingleObject(w->release, 30000);
                return 0;
            },
            &writer, 0, nullptr));
        ASSERT_EQ(WaitForSingleObject(taken.get(), 30000), WAIT_OBJECT_0);
        // The pointer moved over the chart: its controls' looks may have changed, and its layers are drawn again.
        const size_t waiting = D2DDrawingLock::Waiting();
        ::PostMessageW(s.window, WM_MOUSEMOVE, 0, MAKELPARAM(5, 120));
        ::InvalidateRect(s.window, nullptr, FALSE);
        EXPECT_TRUE(PumpUntil([&] { return D2DDrawingLock::Waiting() > waiting; }, 10000));
        ::SetWindowPos(s.window, nullptr, 0, 0, 460, 300, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        ::RedrawWindow(s.window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        SetEvent(release.get());
        EXPECT_EQ(WaitForSingleObject(thread.get(), 30000), WAIT_OBJECT_0);
        // The frame's right edge, one pixel wide, where the new size puts it.
        EXPECT_TRUE(PumpUntil([&] { return WindowPixel(s.window, 459, 150) == RGB(64, 62, 77); }))
            << std::hex << WindowPixel(s.window, 459, 150);
        EXPECT_EQ(s.chart->MostPaintsAtOnce(), 1);
        EXPECT_TRUE(EndChartThread(s.started.thread, 30000));
    }
}

// A paused recording's frame computed again (an edit of the image's settings) takes its place in the time plot's
// feed anew: the plot shows the new value, though the frame, the indices and the counts stay as they were.
TEST(ChartThread, ThePausedRecordingsTimePlotShowsAFrameComputedAgain) {
    Parent parent;
    parent.ShowWindow(SW_SHOWNA);
    Source().recording = true;
    Source().recordingFrames = 100;
    ShownChart s = ShowDocked(kChartTimePlot, parent);
    ASSERT_NE(s.chart, nullptr);
    ChartFeedPtr feed = Source().FeedOf(s.window);
    ASSERT_TRUE(feed);
    auto feedFrame = [&](int index, float value) {
        ScopedLock guard(feed->lock);
        ChartSeries& series = feed->series.front();
        series.frames.Store(size_t(index), TimePlotSample{COleDateTime(2026, 12, 12, 8, 0, index), value, value, value});
        series.sampleCount = series.frames.Held();
        series.minOfMean = std::min(series.minOfMean, value), series.maxOfMean = std::max(series.maxOfMean, value);
        feed->firstIndex = 0;
        feed->lastFed = index;
        ++feed->revision;
    };
    // Played to frame 40 and paused there.
    for (int i = 0; i <= 40; ++i) feedFrame(i, 20.0f + float(i % 7));
    ::PostMessageW(s.window, WM_CHART_DATA, 0, 0);
    ASSERT_TRUE(PumpUntil([&] { return ReadOnChartThread(s.window, [&] { return s.chart->Paints(); }) > 0 &&
                                       ReadOnChartThread(s.window, [&] {
                                           return static_cast<ChartViewTimePlot*>(s.chart)->currentIndex;
                                       }) == 40; }));
    AfxPumpFor(200);
    const int paints = s.chart->Paints();
    const std::vector<uint32_t> before = WindowPixels(s.window);
    feedFrame(40, 24.0f + 0.5f);
    ::PostMessageW(s.window, WM_CHART_DATA, 0, 0);
    EXPECT_TRUE(PumpUntil([&] { return s.chart->Paints() > paints; }, 5000)) << "the plot kept the old value";
    AfxPumpFor(100);
    EXPECT_NE(WindowPixels(s.window), before);
    EXPECT_TRUE(EndChartThread(s.started.thread, 30000));
    Source().recording = false;
    Source().recordingFrames = 0;
}

}  // namespace
