// Figures of filling a list the way the history and statistics panes do: InsertItem and four SetItemText calls
// a row, on a list window of 800 x 600 with four columns. For each row count n (a quarter, a half and all of the
// largest) it prints the whole fill's time and the time per row; a fill that stays linear keeps the time per
// row flat as n grows.
//   list_fill_bench.exe [largest row count, default 2000]
#include "app/d2dui/d2dui_list.h"

#include <objbase.h>

#include <cstdio>
#include <algorithm>
#include <chrono>
#include <cstdlib>

namespace {

struct Parent : CWnd {
    BOOL Make() { return CreateEx(0, nullptr, L"list bench", WS_POPUP, CRect(0, 0, 820, 620), nullptr, 0); }
};

double FillMs(int rows) {
    Parent parent;
    if (!parent.Make()) return -1.0;
    D2DUIListControl list;
    if (!list.Create(L"", WS_VISIBLE, CRect(0, 0, 800, 600), &parent)) return -1.0;
    list.CreateFrame();
    for (const wchar_t* title : {L"Time", L"Source", L"Kind", L"Event"}) list.AddColumn(title, 150);
    list.SendMessage(WM_SIZE, 0, MAKELPARAM(800, 600));
    const auto began = std::chrono::steady_clock::now();
    {
        // As a worker adds rows: the list's lock held around each row.
        for (int i = 0; i < rows; ++i) {
            ScopedLock hold(list.Lock());
            CString key;
            key.Format(L"row %d", i);
            const int row = list.InsertItem(key);
            for (int c = 0; c < 4; ++c) list.SetItemText(row, c, key, 0);
        }
    }
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began).count();
    parent.DestroyWindow();
    return ms;
}

}  // namespace

int main(int argc, char** argv) {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    const int largest = argc > 1 ? std::max(4, std::atoi(argv[1])) : 2000;
    std::printf("%8s %12s %14s\n", "rows", "fill ms", "us per row");
    for (int n : {largest / 4, largest / 2, largest}) {
        const double ms = FillMs(n);
        std::printf("%8d %12.1f %14.1f\n", n, ms, ms * 1000.0 / n);
    }
    CoUninitialize();
    return 0;
}
