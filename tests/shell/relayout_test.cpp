// The shipped program's main window laid out again by the operator: a maximise, a restore, a resize and the
// panels switched on and off. Whatever the panes showed before must be gone once the window has answered: the
// screen then shows what a paint of the whole window from scratch shows.
#include <windows.h>

#include "operator_input.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

// The panes that change with the frames even with a picture that stands still: the docked charts (the time
// plot moves on), drawn on their own threads, and the source information (the measured frame rate).
constexpr int kSourceInfoPane = 1004;
std::vector<RECT> LivePaneRects(HWND main) {
    std::vector<HWND> live = DockedCharts(main);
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

// The visible panes of the window with their places on the screen, to name where pixels differ.
std::vector<std::pair<int, RECT>> Panes(HWND main) {
    std::vector<std::pair<int, RECT>> panes;
    for (HWND w = GetWindow(main, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT)) {
        RECT r;
        if (IsWindowVisible(w) && GetWindowRect(w, &r)) panes.emplace_back(GetDlgCtrlID(w), r);
    }
    return panes;
}

Difference Compare(HWND main, const ScreenGrab& a, const ScreenGrab& b, const RECT& at, std::vector<RECT> live) {
    Difference d;
    for (const RECT& r : LivePaneRects(main)) live.push_back(r);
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

// What the screen shows of the window as soon as its thread has taken the operator's step and answers again,
// against what it shows once every window of it has been painted again from scratch. No wait in between: the
// layout paints its panes before the window takes anything else, whatever the machine's load.
// clicked: the button pressed for the step (window coordinates), left out: its hover look goes once the hover
// poll sees that the pointer left it, on the poll's own timer.
void ExpectSettled(HWND main, const char* step, POINT clicked = POINT{-1000, -1000}) {
    SCOPED_TRACE(step);
    ASSERT_TRUE(WaitForMessageLoop(main, 30000)) << "the window does not answer";
    RECT r;
    GetWindowRect(main, &r);
    const ScreenGrab shown(r);
    std::vector<RECT> covered = WindowsAbove(main);
    covered.push_back(RECT{r.left + clicked.x - 60, r.top + clicked.y - 45, r.left + clicked.x + 60, r.top + clicked.y + 45});
    RedrawWindow(main, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
    // The fresh paint is the reference: it may take as long as the machine needs.
    ASSERT_TRUE(WaitForMessageLoop(main, 30000)) << "the window does not answer";
    Sleep(3000);
    ASSERT_TRUE(WaitForMessageLoop(main, 30000)) << "the window does not answer";
    const ScreenGrab fresh(r);
    for (const RECT& above : WindowsAbove(main)) covered.push_back(above);
    const Difference d = Compare(main, shown, fresh, r, covered);
    // A few pixels for the edit box's caret.
    std::string panes;
    for (auto [id, n] : d.byPane) panes += " " + std::to_string(id) + ":" + std::to_string(n);
    EXPECT_LE(d.pixels, 60) << "in panes" << panes << "; pixels that differ from a fresh paint, within (" << d.box.left << "," << d.box.top
                            << ")-(" << d.box.right << "," << d.box.bottom << ")";
    if (d.pixels > 60) {
        const std::wstring name = CurrentFolder() + L"\\relayout-" + std::wstring(step, step + strlen(step));
        Keep(shown, name + L"-shown.bmp");
        Keep(fresh, name + L"-fresh.bmp");
    }
}

void ClickMaximiseButton(HWND main) {
    RECT r;
    GetWindowRect(main, &r);
    Click(main, POINT{(r.right - r.left) - 87, 23});
    MoveTo(main, kCaptionMiddle);
}

TEST(HalvexMainWindow, EveryRelayoutLeavesTheScreenAsAFreshPaintOfIt) {
    const std::wstring folder = CopyShippedFolder(L"relayout");
    {
        FILE* f = _wfopen((folder + L"\\halvex_data.json").c_str(), L"wb");
        ASSERT_NE(f, nullptr);
        fputs(StartSettings(L"relayout").c_str(), f);
        fclose(f);
    }
    // A live camera whose picture stands still, so that the panes that follow the frames show the same each time.
    const std::wstring scenario = CurrentFolder() + L"\\camsim-relayout.scenario";
    Simulator simulator(scenario, L"--scene ramp");
    const int port = simulator.WaitForPort(60000);
    ASSERT_GT(port, 0) << "the simulator did not announce itself";
    std::unique_ptr<ProgramRun> run;
    HWND main = nullptr;
    ASSERT_NO_FATAL_FAILURE(StartShippedProgram(folder, scenario, run, main));
    ASSERT_TRUE(WaitForLog(folder, "< Bonjour > find ThermalCamera", 30000)) << ReadLog(folder);
    Sleep(3000);
    BringMainToFront(main);
    RECT before;
    GetWindowRect(main, &before);
    ASSERT_EQ(before.right - before.left, 1440) << "the targets below are for the usual window";
    const POINT toolbarEnd{before.right - 50, before.top + 60};
    ASSERT_TRUE(WaitUntil([&] { return ScreenGrey(toolbarEnd) >= 20; }, 60000)) << "the window is not drawn";

    // The toolbar takes clicks once the window's start is over.
    ASSERT_TRUE(WaitForMessageLoop(main, 60000)) << "the window does not answer";
    Sleep(3000);
    ConnectTo(main, L"127.0.0.1:" + std::to_wstring(port));
    ASSERT_TRUE(WaitForLog(folder, "< ThermalCamera > camera connect success.", 30000)) << ReadLog(folder);
    Click(main, kChartPanelSwitch);
    MoveTo(main, kCaptionMiddle);
    if (!WaitUntil([&] { return DockedCharts(main).size() == 4; }, 60000)) {
        Keep(ScreenGrab(before), CurrentFolder() + L"\\relayout-no-charts.bmp");
        FAIL() << "the charts are not docked";
    }
    // The charts' first paints come from their own threads, whenever those are ready.
    Sleep(5000);
    ExpectSettled(main, "charts", kChartPanelSwitch);
    Click(main, kStatisticsPanelSwitch);
    MoveTo(main, kCaptionMiddle);
    ExpectSettled(main, "statistics-shown", kStatisticsPanelSwitch);
    Click(main, kStatisticsPanelSwitch);
    MoveTo(main, kCaptionMiddle);
    ExpectSettled(main, "statistics-hidden", kStatisticsPanelSwitch);
    Click(main, kStatisticsPanelSwitch);
    MoveTo(main, kCaptionMiddle);
    ExpectSettled(main, "statistics-shown-again", kStatisticsPanelSwitch);

    ClickMaximiseButton(main);
    ExpectSettled(main, "maximised");
    ClickMaximiseButton(main);
    ExpectSettled(main, "restored");

    // The operator's drag of the window's corner ends in a size like this one.
    SetWindowPos(main, nullptr, 0, 0, 1024, 768, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    ExpectSettled(main, "resized");
    ClickMaximiseButton(main);
    ExpectSettled(main, "maximised-from-small");
    ClickMaximiseButton(main);
    ExpectSettled(main, "restored-to-small");

    RECT small;
    GetWindowRect(main, &small);
    Click(main, POINT{kClose.x - (before.right - before.left) + (small.right - small.left), kClose.y});
    EXPECT_EQ(WaitForSingleObject(run->Process(), 10000), WAIT_OBJECT_0) << "still running 10 s after the close";
}

}  // namespace
