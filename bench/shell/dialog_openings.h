#pragma once
// The answer benchmark's dialogs phase: with a camera live, every toolbar menu and dialog, the ROI right-click
// menu and ROI properties clicked open as an operator opens them, twice each, and the time from the click to the
// window shown and drawn printed beside the budget; then the time from a correction applied to the picture
// showing it, beside the same measure of a change the benchmark makes itself.
#include <windows.h>

#include "live_program.h"
#include "opening_time.h"
#include "prober.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace openings {

constexpr long kBudgetMs = 250;
// How often a correction is applied: one figure of a loaded machine says little.
constexpr int kCorrectionRuns = 7;
// Dialogs are far larger than a tooltip; a menu is at least 150 wide and two items high.
constexpr SIZE kDialogSize{300, 200};
constexpr SIZE kMenuSize{140, 80};

// The main toolbar: one 90-px cell per button, 10 px apart.
POINT ToolbarButton(int index) { return POINT{50 + 100 * index, 80}; }
enum Toolbar {
    kRoiSetButton = 5,
    kPaletteButton = 6,
    kCorrectionButton = 7,
    kAlarmButton = 8,
    kIsothermButton = 11,
    kFilterButton = 12,
    kSettingsButton = 13
};
// The correction dialog (dialog coordinates).
constexpr POINT kUserCorrection{256, 68}, kEmissivity{252, 184}, kApply{285, 378};
// A menu's items are 35 high and 4 apart, under a margin of 10.
POINT MenuItem(int index) { return POINT{60, 10 + 39 * index + 17}; }

struct Case {
    const char* name;
    SIZE least;
    // Whatever comes before the measured press (another window opened), then the press; its tick.
    std::function<ULONGLONG()> open;
    // The window that was opened first, to close after the measured one (a menu under a dialog).
    HWND* also = nullptr;
};

struct Row {
    const char* name;
    Opening runs[2];
};

// Replaces what the focused edit box holds, as keys of a keyboard (the value editors filter by virtual key).
void Retype(const std::wstring& digits) {
    SelectAll();
    for (wchar_t c : digits) PressKey(c == L'.' ? VK_OEM_PERIOD : static_cast<WORD>(c));
    PressKey(VK_RETURN);
}

void PrintTable(const std::vector<Row>& rows) {
    std::printf("\n%-24s %18s %18s %8s\n", "case (ms from click)", "first shown/drawn", "second shown/drawn",
                "budget");
    for (const Row& row : rows) {
        char cells[2][32];
        bool over = false;
        for (int i = 0; i < 2; ++i) {
            const Opening& o = row.runs[i];
            if (o.shown < 0)
                std::snprintf(cells[i], sizeof cells[i], "no window");
            else if (o.drawn < 0)
                std::snprintf(cells[i], sizeof cells[i], "%ld / never", o.shown);
            else
                std::snprintf(cells[i], sizeof cells[i], "%ld / %ld", o.shown, o.drawn);
            over = over || o.drawn < 0 || o.drawn > kBudgetMs;
        }
        std::printf("%-24s %18s %18s %5ld%s\n", row.name, cells[0], cells[1], kBudgetMs, over ? " OVER" : "");
    }
}

// A look at a few rows of a rectangle of the screen, every third pixel of each, from the tick it began to the
// tick it ended. A look at the whole image pane takes tens of milliseconds under Wine, longer than the frame it is
// to time; a few rows, each taken from the screen on its own into one bitmap, take a fraction of it.
struct RowLook {
    ULONGLONG began = 0, ended = 0;
    std::vector<uint32_t> samples;
    std::vector<POINT> at;  // the screen point of each sample
};

RowLook LookAtRows(const RECT& r) {
    RowLook look;
    look.began = GetTickCount64();
    const ScreenGrab grab(r, 8);
    look.ended = GetTickCount64();
    const std::vector<uint8_t>& px = grab.Bgra();
    for (int i = 0; i < grab.Height(); ++i)
        for (int x = 1; x < grab.Width(); x += 3) {
            const uint8_t* p = &px[(size_t(i) * size_t(grab.Width()) + size_t(x)) * 4];
            look.samples.push_back(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16);
            look.at.push_back(POINT{r.left + x, grab.RowY(i)});
        }
    return look;
}

// When a change came into sight: from the tick the change was made (the release of a button, which acts on
// release) to the end of the first look that saw it; longestLook is how long a look took, the figure's grain.
struct Sighting {
    long shown = -1;
    long longestLook = 0;
};

// The change made by `change` (which returns its tick) as the pane shows it: more than 1% of the samples differ
// from what the pane showed, not counting what changed by itself in the second before (a clock, a moving value)
// nor what lies under `over` (the dialog whose button makes the change, which changes its own look); shown -1
// when it did not within 10 s.
Sighting SeeChange(HWND pane, const std::function<ULONGLONG()>& change, HWND over = nullptr) {
    RECT r, covered{};
    GetWindowRect(pane, &r);
    if (over) GetWindowRect(over, &covered);
    const RowLook a = LookAtRows(r);
    Sleep(1000);
    const RowLook b = LookAtRows(r);
    std::vector<bool> still(b.samples.size(), true);
    for (size_t i = 0; i < still.size() && i < a.samples.size(); ++i)
        still[i] = a.samples[i] == b.samples[i] && !PtInRect(&covered, b.at[i]);
    Sighting seen;
    const ULONGLONG made = change();
    while (GetTickCount64() < made + 10000) {
        const RowLook now = LookAtRows(r);
        seen.longestLook = std::max(seen.longestLook, long(now.ended - now.began));
        size_t changed = 0;
        for (size_t i = 0; i < still.size() && i < now.samples.size(); ++i)
            changed += still[i] && now.samples[i] != b.samples[i];
        if (changed * 100 > still.size()) {
            seen.shown = long(now.ended - made);
            return seen;
        }
        // Wine hands a window's drawing to the screen from its thread's message loop: the benchmark's own window
        // needs one as the program's windows have theirs.
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
        Sleep(1);
    }
    return seen;
}

// The measurement's own share, timed the same way: a window of the benchmark's own, filled with one colour,
// shown over the pane from one tick on.
Sighting SeeOwnWindow(HWND pane) {
    static const wchar_t* const kClass = L"HalvexBenchCover";
    static const bool registered = [] {
        WNDCLASSW cls{};
        cls.lpfnWndProc = DefWindowProcW;
        cls.hInstance = GetModuleHandleW(nullptr);
        cls.hbrBackground = CreateSolidBrush(RGB(255, 0, 255));
        cls.lpszClassName = kClass;
        return RegisterClassW(&cls) != 0;
    }();
    if (!registered) return Sighting{};
    RECT r;
    GetWindowRect(pane, &r);
    HWND cover = CreateWindowExW(WS_EX_TOPMOST | WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW, kClass, L"", WS_POPUP, r.left,
                                 r.top, r.right - r.left, r.bottom - r.top, nullptr, nullptr, GetModuleHandleW(nullptr),
                                 nullptr);
    const Sighting seen = SeeChange(pane, [cover] {
        const ULONGLONG shown = GetTickCount64();
        ShowWindow(cover, SW_SHOWNOACTIVATE);
        UpdateWindow(cover);
        return shown;
    });
    DestroyWindow(cover);
    return seen;
}

// A row of sightings, their median and the longest look among them.
void PrintSightings(const char* name, std::vector<Sighting> seen, const char* meaning) {
    std::printf("%-24s", name);
    long grain = 0;
    for (const Sighting& s : seen) {
        std::printf(" %5ld", s.shown);
        grain = std::max(grain, s.longestLook);
    }
    std::sort(seen.begin(), seen.end(), [](const Sighting& a, const Sighting& b) { return a.shown < b.shown; });
    const long median = seen.empty() ? -1 : seen[seen.size() / 2].shown;
    std::printf("  median %ld, looks up to %ld ms: %s\n", median, grain, meaning);
}

// The dialogs phase against the live program; false when the program could not be brought live.
bool Run(const std::wstring& model, bool trace) {
    std::wprintf(L"\ndialogs: Halvex live against a %ls camera (ramp scene), one box ROI\n", model.c_str());
    LiveProgram live(L"answer-dialogs", model, L"30", false, 1, L"ramp");
    if (!live.Failure().empty()) {
        std::printf("%s\n", live.Failure().c_str());
        return false;
    }
    const HWND main = live.Main();
    const HANDLE process = live.Process();
    HWND image = GetDlgItem(main, 1000);
    const POINT box = InPane(main, image, -320, -20);
    Prober prober(main, GetProcessId(process), trace);
    prober.Arm(trace);
    auto press = [main](POINT at) { return [main, at] { return PressAt(main, at); }; };
    // A window opened before the measured one, whose item is then pressed.
    HWND first = nullptr;
    auto openThenPress = [&](std::function<ULONGLONG()> opener, SIZE least, int item) {
        return [&, opener, least, item] {
            first = MeasureOpening(process, main, least, opener, 10000, 800).window;
            return first ? PressAt(first, MenuItem(item)) : GetTickCount64();
        };
    };
    const std::vector<Case> cases = {
        {"palette dialog", kDialogSize, press(ToolbarButton(kPaletteButton))},
        {"correction dialog", kDialogSize, press(ToolbarButton(kCorrectionButton))},
        {"alarm configuration", kDialogSize, press(ToolbarButton(kAlarmButton))},
        {"filter dialog", kDialogSize, press(ToolbarButton(kFilterButton))},
        {"settings dialog", kDialogSize, press(ToolbarButton(kSettingsButton))},
        {"isotherm menu", kMenuSize, press(ToolbarButton(kIsothermButton))},
        {"ROI-set menu", kMenuSize, press(ToolbarButton(kRoiSetButton))},
        {"ROI-set save dialog", kDialogSize, openThenPress(press(ToolbarButton(kRoiSetButton)), kMenuSize, 0), &first},
        {"ROI right-click menu", kMenuSize, [&] { return PressAt(main, box, true); }},
        {"ROI properties", kDialogSize, openThenPress([&] { return PressAt(main, box, true); }, kMenuSize, 2), &first},
    };
    std::vector<Row> rows;
    for (const Case& c : cases) rows.push_back({c.name, {}});
    for (int round = 0; round < 2; ++round)
        for (size_t i = 0; i < cases.size(); ++i) {
            BringMainToFront(main);
            first = nullptr;
            rows[i].runs[round] = MeasureOpening(process, main, cases[i].least, cases[i].open);
            CloseOpened(rows[i].runs[round].window);
            if (cases[i].also) CloseOpened(*cases[i].also);
            SetCursorPos(0, GetSystemMetrics(SM_CYSCREEN) - 1);
            Sleep(500);
        }
    PrintTable(rows);

    // A correction applied again and again in one dialog, the emissivity from 1 to 0.5, then 0.8, 0.5...; then
    // the benchmark's own window shown as often.
    std::vector<Sighting> shows, own;
    BringMainToFront(main);
    HWND dialog = MeasureOpening(process, main, kDialogSize, press(ToolbarButton(kCorrectionButton)), 10000, 800).window;
    if (dialog) {
        PressAt(dialog, kUserCorrection);
        for (int run = 0; run < kCorrectionRuns; ++run) {
            Sleep(300);
            PressAt(dialog, kEmissivity);
            Sleep(300);
            Retype(run % 2 == 0 ? L"0.50" : L"0.80");
            shows.push_back(SeeChange(image, [&] { return PressAt(dialog, kApply); }, dialog));
        }
        CloseOpened(dialog);
    }
    Sleep(500);
    for (int run = 0; run < kCorrectionRuns; ++run) own.push_back(SeeOwnWindow(image));
    std::printf("\n");
    PrintSightings("correction shown", shows, "ms from the click of Apply (as released) to the picture changed");
    PrintSightings("own window shown", own, "the same measure of a window the benchmark shows over the pane");
    prober.Arm(false);
    return true;
}

}  // namespace openings

}  // namespace
