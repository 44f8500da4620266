// The history list: rows from several threads at once, the link look of rows with a file, the double click.
#include "app/panels/history_list.h"
#include "panels_fixture.h"

#include "app/foundation/debug_trace.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>

namespace {

// Guards g_historyLines while the sink adds to it. Both are globals because the sink is a plain
// function with no context argument.
std::mutex g_sinkMutex;
std::vector<std::wstring> g_historyLines;

// Keeps only lines with the history tag and cuts off what stands before the tag and the line break
// at the end. Null text counts as empty and is dropped.
void HistorySink(const wchar_t* text) {
    const std::wstring line = text ? text : L"";
    const size_t at = line.find(L"< History > ");
    if (at == std::wstring::npos) return;
    std::lock_guard<std::mutex> guard(g_sinkMutex);
    g_historyLines.push_back(line.substr(at, line.find_last_not_of(L"\r\n") + 1 - at));
}

class HistoryListTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(parent.Make(600, 400));
        ASSERT_TRUE(list.Create(L"", WS_VISIBLE, CRect(0, 0, 500, 300), &parent));
        // A fixed time makes the first column predictable, and the launcher below records the
        // command instead of starting a program.
        list.timeOfDay = [] { return CString(L"12:00:00"); };
        list.launcher = [this](const CString& program, const CString& parameters) {
            launched.push_back(program + L" " + parameters);
        };
        list.Init();
        list.SendMessage(WM_SIZE, 0, MAKELPARAM(500, 300));
    }
    // Destroys the parent window, and the list's window with it, while both objects still exist.
    void TearDown() override { parent.DestroyWindow(); }

    PanelParent parent;
    HistoryList list;
    std::vector<CString> launched;
};

TEST_F(HistoryListTest, RowsFromSeveralThreadsKeepTheirPathsAndOrder) {
    constexpr int kThreads = 4, kRows = 60;
    std::vector<std::thread> writers;
    for (int t = 0; t < kThreads; ++t)
        writers.emplace_back([this, t] {
            for (int i = 0; i < kRows; ++i) {
                CString text, path;
                text.Format(L"%d %d", t, i);
                path.Format(L"C:\\out\\%d_%d.png", t, i);
                // Every other row has no file.
                list.AddItem(text, 0x0000FF, i % 2 ? CString() : path);
            }
        });
    // The UI thread paints meanwhile, under the same lock the writers take.
    std::atomic<bool> joined{false};
    // The joins are done on a separate thread, because joining here would keep the UI thread from
    // painting and pumping while rows come in.
    std::thread joiner([&] {
        for (auto& w : writers) w.join();
        joined.store(true);
    });
    while (!joined.load()) {
        list.UpdateWindow();
        AfxPumpFor(5);
    }
    joiner.join();

    ASSERT_EQ(list.itemCount, kThreads * kRows);
    // Starts at -1 so that row 0 of each thread passes the check for a rising number.
    int last[kThreads] = {-1, -1, -1, -1};
    for (int row = 0; row < list.itemCount; ++row) {
        const ListItem& item = *list.items[static_cast<size_t>(row)];
        CString key;
        key.Format(L"%d", row + 1);
        ASSERT_EQ(item.key, key) << "keys count the rows";
        ASSERT_EQ(item.cells.size(), 2u);
        int t = -1, i = -1;
        // The text names the writer and its row, so the check needs no fixed order between
        // threads, only within each one.
        ASSERT_EQ(swscanf(item.cells[1]->text.GetString(), L"%d %d", &t, &i), 2);
        ASSERT_TRUE(t >= 0 && t < kThreads);
        EXPECT_GT(i, last[t]) << "a thread's rows keep their order";
        last[t] = i;
        CString path;
        if (i % 2 == 0) path.Format(L"C:\\out\\%d_%d.png", t, i);
        EXPECT_EQ(list.PathOf(row), path) << "row " << row;
        // Colours arrive with red in the low byte, so 0x0000FF is full red.
        EXPECT_EQ(item.cells[1]->textColor.r, 255);
        EXPECT_EQ(item.cells[0]->text, CString(L"12:00:00"));
    }
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(last[t], kRows - 1);
    EXPECT_EQ(list.selectedRow, list.itemCount - 1) << "the newest row is selected";
    const ListLayout& l = list.Layout();
    ASSERT_TRUE(l.vertical.needed);
    EXPECT_FLOAT_EQ(l.vertical.thumb.bottom, l.vertical.track.bottom) << "and scrolled into view";
}

TEST_F(HistoryListTest, DoubleClickShowsTheFileOrItsFolder) {
    wchar_t folder[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, folder);
    const CString file = CString(folder) + L"\\history_shot.png";
    // An empty file is enough, since only its existence decides between selecting the file and
    // opening its folder.
    FILE* f = _wfopen(file.GetString(), L"wb");
    ASSERT_NE(f, nullptr);
    fclose(f);
    list.AddItem(L"saved", 0xFFFFFF, file);
    list.AddItem(L"connected", 0xFFFFFF, CString());
    list.AddItem(L"deleted", 0xFFFFFF, file);

    list.onListItemDbClick(0);
    list.onListItemDbClick(1);
    // There are only rows 0 to 2, so this number must be ignored without reading past the end.
    list.onListItemDbClick(7);
    DeleteFileW(file.GetString());
    // The row still has its path but the file is gone by now, so the folder is opened instead.
    list.onListItemDbClick(2);
    ASSERT_EQ(launched.size(), 2u) << "rows without a file, and rows that do not exist, show nothing";
    EXPECT_EQ(launched[0], L"explorer /select, \"" + file + L"\"");
    EXPECT_EQ(launched[1], L"explorer /open, \"" + CString(folder) + L"\"");
}

TEST_F(HistoryListTest, RowsWithAFileAreUnderlinedInTheCallersColour) {
    list.AddItem(L"MMMMMM", 0x5C63C7, L"C:\\out\\a.png");  // (199, 99, 92)
    list.AddItem(L"MMMMMM", 0x5C63C7, CString());
    WicCanvas canvas(200, 40);
    int lit[2] = {};
    for (int row = 0; row < 2; ++row) {
        canvas.Begin();
        list.DrawItem(row, 1, list.items[static_cast<size_t>(row)]->cells[1].get(), RectF(0.0f, 0.0f, 200.0f, 40.0f),
                      canvas.brush.get(), canvas.target.get());
        canvas.End();
        // Both rows draw the same text in the same colour, so extra lit pixels in row 0 can only
        // come from the underline.
        lit[row] = canvas.LitPixels(0, 0, 200, 40);
        ASSERT_GT(lit[row], 20) << "row " << row << " drew no text";
        // The brightest pixel carries the caller's colour.
        std::array<int, 3> best{0, 0, 0};
        for (UINT y = 0; y < 40; ++y)
            for (UINT x = 0; x < 200; ++x) {
                auto p = canvas.Pixel(x, y);
                // Smoothed glyph edges are darker mixtures, so the pixel with the most red is
                // taken as the full text colour, with a tolerance of 3 per channel.
                if (p[0] > best[0]) best = p;
            }
        EXPECT_NEAR(best[0], 199, 3);
        EXPECT_NEAR(best[1], 99, 3);
        EXPECT_NEAR(best[2], 92, 3);
    }
    EXPECT_GT(lit[0], lit[1] + 10) << "the underline of the row with a file";
}

TEST_F(HistoryListTest, KeepsTheNewestRowsUpToItsBoundWhileTheLogKeepsEveryRow) {
    list.maxRows = 5;
    g_historyLines.clear();
    const DebugSink before = SetDebugSink(&HistorySink);
    for (int i = 0; i < 12; ++i) {
        CString text, path;
        text.Format(L"row %d", i);
        if (i % 3 == 0) path.Format(L"C:\\out\\%d.csv", i);
        list.AddItem(text, 0x5C63C7, path);
    }
    // The earlier sink goes back before the first assertion, so a failure cannot leave this one
    // installed.
    SetDebugSink(before);
    ASSERT_EQ(list.itemCount, 5) << "the oldest rows went";
    for (int row = 0; row < 5; ++row) {
        // 12 rows with room for 5 leave rows 7 to 11. List row 0 is therefore "row 7" with key 8,
        // since keys count from 1 and are not reused. Of these only row 9, at list row 2, has a
        // path.
        const int i = row + 7;
        const ListItem& item = *list.items[static_cast<size_t>(row)];
        CString key, text, path;
        key.Format(L"%d", i + 1);
        text.Format(L"row %d", i);
        if (i % 3 == 0) path.Format(L"C:\\out\\%d.csv", i);
        EXPECT_EQ(item.key, key) << "the sequence goes on counting";
        EXPECT_EQ(item.cells[1]->text, text);
        EXPECT_EQ(list.PathOf(row), path) << "each path stays with its row";
    }
    EXPECT_EQ(list.selectedRow, 4);
    ASSERT_EQ(g_historyLines.size(), 12u) << "every row is in the log";
    // The log holds rows the list has already dropped. The path follows the text after a colon,
    // and a row without a file has neither.
    EXPECT_EQ(g_historyLines[0], L"< History > row 0: C:\\out\\0.csv");
    EXPECT_EQ(g_historyLines[1], L"< History > row 1");
}

}  // namespace
