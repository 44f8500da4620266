// The shipped program's main window laid out again by the operator: a maximise, a restore, a resize and the
// panels switched on and off. Whatever the panes showed before must be gone once the window has answered, and the
// docked charts' a moment later: the screen then shows what a paint of the whole window from scratch shows. And a
// docked chart's thread that does not answer never holds the window up.
#include <windows.h>

#include "operator_input.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <map>
#include <string>
#include <vector>

namespace {

// Far from every button, so that no hover look or tooltip differs between two grabs.
constexpr POINT kCaptionMiddle{400, 15};

int ScreenGrey(POINT at) {
    HDC screen = GetDC(nullptr);
    const COLORREF c = GetPixel(screen, at.x, at.y);
    ReleaseDC(nullptr, screen);
    return (GetRValue(c) + GetGValue(c) + GetBValue(c)) / 3;
}

struct Difference {
    int pixels = 0;
    RECT box{LONG_MAX, LONG_MAX, LONG_MIN, LONG_MIN};
    std::map<int, int> byPane;
};

// The panes that change with the frames even with a picture that stands still: the time plot (its curve moves on)
// and the source information (the measured frame rate); and, when charts is set, every docked chart.
constexpr int kSourceInfoPane = 1004;
constexpr size_t kTimePlotRow = 2;
std::vector<RECT> LivePaneRects(HWND main, bool charts) {
    std::vector<HWND> live;
    const std::vector<HWND> docked = DockedCharts(main);
    for (size_t row = 0; row < docked.size(); ++row)
        if (charts || row == kTimePlotRow) live.push_back(docked[row]);
    if (HWND info = GetDlgItem(main, kSourceInfoPane)) live.push_back(info);
    std::vector<RECT> rects;
    for (HWND pane : live) {
        RECT r;
        GetWindowRect(pane, &r);
        rects.push_back(r);
    }
    return rects;
}

// The windows shown over the main window (a tooltip, a window the system shows for a moment): what they cover is
// not the window's to paint.
std::vector<RECT> WindowsAbove(HWND main) {
    std::vector<RECT> above;
    for (HWND w = GetWindow(main, GW_HWNDPREV); w; w = GetWindow(w, GW_HWNDPREV)) {
        RECT r;
        if (IsWindowVisible(w) && GetWindowRect(w, &r)) above.push_back(r);
    }
    return above;
}

// The visible panes of the window with their places on the screen, to name where pixels differ (a docked chart,
// which has no id, by its row: -10 - row).
std::vector<std::pair<int, RECT>> Panes(HWND main) {
    std::vector<std::pair<int, RECT>> panes;
    const std::vector<HWND> charts = DockedCharts(main);
    for (HWND w = GetWindow(main, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT)) {
        RECT r;
        if (!IsWindowVisible(w) || !GetWindowRect(w, &r)) continue;
        const auto chart = std::find(charts.begin(), charts.end(), w);
        panes.emplace_back(chart != charts.end() ? -10 - static_cast<int>(chart - charts.begin()) : GetDlgCtrlID(w), r);
    }
    return panes;
}

Difference Compare(HWND main, const ScreenGrab& a, const ScreenGrab& b, const RECT& at, std::vector<RECT> live,
                   bool chartsLive) {
    Difference d;
    for (const RECT& r : LivePaneRects(main, chartsLive)) live.push_back(r);
    const std::vector<std::pair<int, RECT>> panes = Panes(main);
    if (a.Width() != b.Width() || a.Height() != b.Height()) {
        d.pixels = -1;
        return d;
    }
    const std::vector<uint8_t>& pa = a.Bgra();
    const std::vector<uint8_t>& pb = b.Bgra();
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x) {
            const size_t i = (size_t(y) * size_t(a.Width()) + size_t(x)) * 4;
            if (std::abs(pa[i] - pb[i]) + std::abs(pa[i + 1] - pb[i + 1]) + std::abs(pa[i + 2] - pb[i + 2]) <= 24)
                continue;
            const POINT p{at.left + x, at.top + y};
            if (std::any_of(live.begin(), live.end(), [p](const RECT& c) { return PtInRect(&c, p) != 0; })) continue;
            ++d.pixels;
            // -1: the window's own drawing, outside every pane.
            int pane = -1;
            for (const auto& [id, r] : panes)
                if (PtInRect(&r, p)) pane = id;
            ++d.byPane[pane];
            d.box.left = std::min<LONG>(d.box.left, at.left + x);
            d.box.top = std::min<LONG>(d.box.top, at.top + y);
            d.box.right = std::max<LONG>(d.box.right, at.left + x + 1);
            d.box.bottom = std::max<LONG>(d.box.bottom, at.top + y + 1);
        }
    return d;
}

// A grab kept as a picture file beside the test, to look at when the two differ.
void Keep(const ScreenGrab& g, const std::wstring& path) {
    BITMAPINFOHEADER h{sizeof(h), g.Width(), -g.Height(), 1, 32, BI_RGB};
    BITMAPFILEHEADER f{};
    f.bfType = 0x4D42;
    f.bfOffBits = sizeof(f) + sizeof(h);
    f.bfSize = f.bfOffBits + static_cast<DWORD>(g.Bgra().size());
    FILE* out = _wfopen(path.c_str(), L"wb");
    if (!out) return;
    fwrite(&f, sizeof(f), 1, out);
    fwrite(&h, sizeof(h), 1, out);
    fwrite(g.Bgra().data(), 1, g.Bgra().size(), out);
    fclose(out);
}

// How long the window's message loop took to come round to a message posted at the step's time (stepAt), in ms;
// limitMs when it did not within that. The camera list's edit box is given a new text limit, which only the loop
// takes, and read back with a message that any wait serving sent messages answers (also one for another thread's
// answer); the limit is put back after.
ULONGLONG LoopAnswerMs(HWND main, ULONGLONG stepAt, DWORD limitMs) {
    HWND box = GetDlgItem(main, kCameraListEdit);
    auto limit = [box]() -> UINT {
        DWORD_PTR value = 0;
        return SendMessageTimeoutW(box, EM_GETLIMITTEXT, 0, 0, SMTO_NORMAL, 100, &value) ? UINT(value) : 0;
    };
    // The read itself waits for a thread that is busy (a paint serves no sent message).
    UINT before = 0;
    while ((before = limit()) < 2)
        if (GetTickCount64() - stepAt >= limitMs) return limitMs;
    PostMessageW(box, EM_SETLIMITTEXT, before - 1, 0);
    while (limit() != before - 1) {
        if (GetTickCount64() - stepAt >= limitMs) return limitMs;
        Sleep(5);
    }
    const ULONGLONG answered = GetTickCount64() - stepAt;
    PostMessageW(box, EM_SETLIMITTEXT, before, 0);
    WaitUntil([&] { return limit() == before; }, 10000);
    return answered;
}

// What the screen shows of the window as soon as its thread has taken the operator's step and answers again,
// against what it shows once every window of it has been painted again from scratch: the layout paints the
// window's own panes before the window takes anything else, whatever the machine's load. The docked charts paint
// on their own threads meanwhile; they are looked at a second later.
// clicked: the button pressed for the step (window coordinates), left out: its hover look goes once the hover
// poll sees that the pointer left it, on the poll's own timer.
void ExpectSettled(HWND main, const char* step, POINT clicked = POINT{-1000, -1000}) {
    SCOPED_TRACE(step);
    ASSERT_TRUE(WaitForMessageLoop(main, 30000)) << "the window does not answer";
    RECT r;
    GetWindowRect(main, &r);
    const ScreenGrab shown(r);
    Sleep(1000);
    const ScreenGrab withCharts(r);
    std::vector<RECT> covered = WindowsAbove(main);
    covered.push_back(RECT{r.left + clicked.x - 60, r.top + clicked.y - 45, r.left + clicked.x + 60, r.top + clicked.y + 45});
    RedrawWindow(main, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
    // The fresh paint is the reference: it may take as long as the machine needs.
    ASSERT_TRUE(WaitForMessageLoop(main, 30000)) << "the window does not answer";
    Sleep(3000);
    ASSERT_TRUE(WaitForMessageLoop(main, 30000)) << "the window does not answer";
    const ScreenGrab fresh(r);
    for (const RECT& above : WindowsAbove(main)) covered.push_back(above);
    const struct {
        const char* what;
        const ScreenGrab& grab;
        bool chartsLive;
    } looks[] = {{"as the window answered", shown, true}, {"a second later, the docked charts too", withCharts, false}};
    for (const auto& look : looks) {
        const Difference d = Compare(main, look.grab, fresh, r, covered, look.chartsLive);
        // A few pixels for the edit box's caret.
        std::string panes;
        for (auto [id, n] : d.byPane) panes += " " + std::to_string(id) + ":" + std::to_string(n);
        EXPECT_LE(d.pixels, 60) << look.what << ": in panes" << panes << "; pixels that differ from a fresh paint, within ("
                                << d.box.left << "," << d.box.top << ")-(" << d.box.right << "," << d.box.bottom << ")";
        if (d.pixels > 60) {
            const std::wstring name = CurrentFolder() + L"\\relayout-" + std::wstring(step, step + strlen(step));
            Keep(look.grab, name + (look.chartsLive ? L"-shown.bmp" : L"-charts.bmp"));
            Keep(fresh, name + L"-fresh.bmp");
        }
    }
}

// What a layout changes: the window's place, the image pane's place and whether the statistics table shows.
struct LaidOut {
    RECT window{}, image{};
    bool statistics = false;
    explicit LaidOut(HWND main) {
        GetWindowRect(main, &window);
        GetWindowRect(GetDlgItem(main, 1000), &image);
        statistics = IsWindowVisible(GetDlgItem(main, kStatisticsPane)) != 0;
    }
    bool operator==(const LaidOut& o) const {
        return EqualRect(&window, &o.window) && EqualRect(&image, &o.image) && statistics == o.statistics;
    }
};

// The maximise button in the window as it is now (window coordinates).
POINT MaximiseButton(HWND main) {
    RECT r;
    GetWindowRect(main, &r);
    return POINT{(r.right - r.left) - 87, 23};
}

// The step's time: when the button was let go.
ULONGLONG ClickMaximiseButton(HWND main) {
    const ULONGLONG released = Click(main, MaximiseButton(main));
    MoveTo(main, kCaptionMiddle);
    return released;
}

// After a click on the maximise button: the button clicked is where it is once the window has taken the click
// (a loaded machine may not have moved it yet when the click returns).
void ExpectMaximiseSettled(HWND main, const char* step) {
    ASSERT_TRUE(WaitForMessageLoop(main, 30000)) << step << ": the window does not answer";
    ExpectSettled(main, step, MaximiseButton(main));
}

ULONGLONG ClickAway(HWND main, POINT at) {
    const ULONGLONG released = Click(main, at);
    MoveTo(main, kCaptionMiddle);
    return released;
}

// The shipped folder started against a simulated camera whose picture stands still, connected, with the chart
// panel shown.
class LiveWindow : public ::testing::Test {
protected:
    void Start(const wchar_t* name) {
        folder = CopyShippedFolder(name);
        {
            FILE* f = _wfopen((folder + L"\\halvex_data.json").c_str(), L"wb");
            ASSERT_NE(f, nullptr);
            fputs(StartSettings(name).c_str(), f);
            fclose(f);
        }
        // A live camera whose picture stands still, so that the panes that follow the frames show the same each time.
        const std::wstring scenario = CurrentFolder() + L"\\camsim-" + name + L".scenario";
        simulator = std::make_unique<Simulator>(scenario, L"--scene ramp");
        const int port = simulator->WaitForPort(60000);
        ASSERT_GT(port, 0) << "the simulator did not announce itself";
        ASSERT_NO_FATAL_FAILURE(StartShippedProgram(folder, scenario, run, main));
        ASSERT_TRUE(WaitForLog(folder, "< Bonjour > find ThermalCamera", 30000)) << ReadLog(folder);
        Sleep(3000);
        BringMainToFront(main);
        GetWindowRect(main, &start);
        ASSERT_EQ(start.right - start.left, 1440) << "the targets below are for the usual window";
        const POINT toolbarEnd{start.right - 50, start.top + 60};
        ASSERT_TRUE(WaitUntil([&] { return ScreenGrey(toolbarEnd) >= 20; }, 60000)) << "the window is not drawn";

        // The toolbar takes clicks once the window's start is over.
        ASSERT_TRUE(WaitForMessageLoop(main, 60000)) << "the window does not answer";
        Sleep(3000);
        ConnectTo(main, L"127.0.0.1:" + std::to_wstring(port));
        ASSERT_TRUE(WaitForLog(folder, "< ThermalCamera > camera connect success.", 30000)) << ReadLog(folder);
        ClickAway(main, kChartPanelSwitch);
        if (!WaitUntil([&] { return DockedCharts(main).size() == 4; }, 60000)) {
            Keep(ScreenGrab(start), CurrentFolder() + L"\\" + name + L"-no-charts.bmp");
            FAIL() << "the charts are not docked";
        }
    }

    void Close() {
        RECT now;
        GetWindowRect(main, &now);
        Click(main, POINT{kClose.x - (start.right - start.left) + (now.right - now.left), kClose.y});
        EXPECT_EQ(WaitForSingleObject(run->Process(), 10000), WAIT_OBJECT_0) << "still running 10 s after the close";
    }

    std::wstring folder;
    std::unique_ptr<Simulator> simulator;
    std::unique_ptr<ProgramRun> run;
    HWND main = nullptr;
    RECT start{};
};

using HalvexMainWindow = LiveWindow;

TEST_F(HalvexMainWindow, EveryRelayoutLeavesTheScreenAsAFreshPaintOfIt) {
    ASSERT_NO_FATAL_FAILURE(Start(L"relayout"));
    // The charts' first paints come from their own threads, whenever those are ready.
    Sleep(5000);
    ExpectSettled(main, "charts", kChartPanelSwitch);
    ClickAway(main, kStatisticsPanelSwitch);
    ExpectSettled(main, "statistics-shown", kStatisticsPanelSwitch);
    ClickAway(main, kStatisticsPanelSwitch);
    ExpectSettled(main, "statistics-hidden", kStatisticsPanelSwitch);
    ClickAway(main, kStatisticsPanelSwitch);
    ExpectSettled(main, "statistics-shown-again", kStatisticsPanelSwitch);

    ClickMaximiseButton(main);
    ExpectMaximiseSettled(main, "maximised");
    ClickMaximiseButton(main);
    ExpectMaximiseSettled(main, "restored");

    // The operator's drag of the window's corner ends in a size like this one.
    SetWindowPos(main, nullptr, 0, 0, 1024, 768, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    ExpectSettled(main, "resized");
    ClickMaximiseButton(main);
    ExpectMaximiseSettled(main, "maximised-from-small");
    ClickMaximiseButton(main);
    ExpectMaximiseSettled(main, "restored-to-small");
    Close();
}

// A docked chart's thread that does not answer (held by the test, as a hung or very slow chart would be) while the
// operator maximises and restores the window and switches both panels: the window answers each step once it has
// laid out and painted its own panes, and leaves the held chart's window to its thread. The aim is half a second a
// step; the bound is for a loaded machine, where the first paint at a new size takes seconds: a window held up by
// the chart does not answer at all.
TEST_F(HalvexMainWindow, AHeldDockedChartNeverHoldsTheWindowUp) {
    constexpr ULONGLONG kAnswerMs = 5000;
    ASSERT_NO_FATAL_FAILURE(Start(L"relayout-held"));
    Sleep(5000);
    // The histogram: with a picture that stands still it has nothing to paint. Held just after it answered, so that
    // it is held in its message loop, not in the middle of a paint.
    const std::vector<HWND> charts = DockedCharts(main);
    ASSERT_EQ(charts.size(), 4u);
    DWORD_PTR ignored = 0;
    ASSERT_TRUE(SendMessageTimeoutW(charts[0], WM_NULL, 0, 0, SMTO_NORMAL, 10000, &ignored)) << "the chart does not answer";
    HeldThread chart(GetWindowThreadProcessId(charts[0], nullptr));
    ASSERT_TRUE(chart) << "the chart's thread was not held";

    struct Step {
        const char* name;
        std::function<ULONGLONG()> take;
    };
    const Step steps[] = {
        {"maximised", [&] { return ClickMaximiseButton(main); }},
        {"restored", [&] { return ClickMaximiseButton(main); }},
        {"charts hidden", [&] { return ClickAway(main, kChartPanelSwitch); }},
        {"charts shown", [&] { return ClickAway(main, kChartPanelSwitch); }},
        {"statistics shown", [&] { return ClickAway(main, kStatisticsPanelSwitch); }},
        {"statistics hidden", [&] { return ClickAway(main, kStatisticsPanelSwitch); }},
    };
    for (const Step& step : steps) {
        const LaidOut before(main);
        const ULONGLONG at = step.take();
        // Input comes after what is posted: the answer is looked for once the step's layout has begun.
        WaitUntil([&] { return !(LaidOut(main) == before); }, 10000);
        const ULONGLONG answer = LoopAnswerMs(main, at, 10000);
        std::printf("%s: the window answered %llu ms after the step\n", step.name, answer);
        EXPECT_LE(answer, kAnswerMs) << step.name << ": the window was held up by the chart's thread";
        // A window that does not answer takes no more steps.
        if (answer >= 10000) break;
    }
    chart.Resume();
    Close();
}

}  // namespace
