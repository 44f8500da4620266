/*
 * Drives the list control through real window messages and its public calls, then checks rows,
 * selection, scrolling and drawing. The fixture puts the list in a hidden parent, builds the
 * frame, adds a fixed and a fill column and sends a size, so each test starts with an empty list
 * that is laid out. Rows come from InsertItem followed by SetItemText for each column. Clicks
 * reach the owner, an EventSpy that records them as text such as "list 1". Drawing is checked on
 * an off-screen target.
 */
#include "app/d2dui/d2dui_list.h"
#include "d2dui_fixture.h"
#include "window_fixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// Created without WS_VISIBLE, so the tests put nothing on the screen; the list only needs a parent
// window to be created in.
struct Parent : CWnd {
    BOOL Make() { return CreateEx(0, nullptr, L"lists", WS_POPUP, CRect(0, 0, 600, 500), nullptr, 0); }
};

class ListTest : public testing::Test {
protected:
    void SetUp() override {
        UseFixedTextSizes();
        ASSERT_TRUE(parent.Make());
        // The frame must exist before columns are added, and the size is sent last so that the
        // layout covers both columns.
        ASSERT_TRUE(list.Create(L"", WS_VISIBLE, CRect(0, 0, 400, 300), &parent));
        list.owner = &events;
        list.CreateFrame();
        list.AddColumn(L"Time", 100);
        list.AddColumn(L"Event", -1);
        list.SendMessage(WM_SIZE, 0, MAKELPARAM(400, 300));
    }
    // Destroying the parent destroys the list's window too, while both C++ objects still exist.
    void TearDown() override { parent.DestroyWindow(); }
    void AddRows(int n) {
        for (int i = 0; i < n; ++i) {
            CString key;
            key.Format(L"key %d", i);
            int row = list.InsertItem(key);
            list.SetItemText(row, 0, key, 0);
            list.SetItemText(row, 1, L"text", 0);
        }
    }
    // Posts instead of sending, so the message passes through the queue, and pumps for a moment so
    // that it is handled before the test looks at the result.
    void Post(UINT message, int x, int y) {
        list.PostMessage(message, message == WM_LBUTTONDOWN ? MK_LBUTTON : 0, MAKELPARAM(x, y));
        AfxPumpFor(20);
    }
    Parent parent;
    EventSpy events;
    // Declared after the spy, so it is destroyed first and its owner pointer never outlives the
    // spy.
    D2DUIListControl list;
};

TEST_F(ListTest, KeysAreUniqueAndDeletingRenumbers) {
    AddRows(3);
    // A duplicate key is refused with -1 and adds no row.
    EXPECT_EQ(list.InsertItem(L"key 1"), -1);
    EXPECT_EQ(list.itemCount, 3);
    EXPECT_EQ(list.SetItemText(5, 0, L"x", 0), nullptr);
    EXPECT_EQ(list.SetItemText(0, 2, L"x", 0), nullptr) << "column past the header";
    list.selectedRow = 2;
    list.DeleteItem(1);
    // Past the end, so the count drops by one in all, not two.
    list.DeleteItem(9);
    EXPECT_EQ(list.itemCount, 2);
    EXPECT_EQ(list.items[1]->key, CString(L"key 2"));
    // The items and the grid rows are separate lists, and a deletion has to renumber both.
    EXPECT_EQ(list.GetRow(D2DUIListControl::kBodyPanel, 1)->index, 1);
    EXPECT_EQ(list.selectedRow, 2) << "the selection is the owner's business";
    list.DeleteAllItems();
    EXPECT_EQ(list.itemCount, 0);
    EXPECT_EQ(list.GetRow(D2DUIListControl::kBodyPanel, 0), nullptr);
}

TEST_F(ListTest, DeletingARowMovesTheRowsBelowUp) {
    AddRows(4);
    list.DeleteItem(1);
    // Rows sit at y = 60 + 39 i, with no gap where the deleted row was.
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        D2DUIGridRow* row = list.GetRow(D2DUIListControl::kBodyPanel, i);
        ASSERT_EQ(row->cells.size(), 2u);
        EXPECT_EQ(row->rect.top, 60.0f + 39.0f * i);
        EXPECT_EQ(row->cells[0]->rect, RectF(10.0f, 60.0f + 39.0f * i, 110.0f, 95.0f + 39.0f * i));
        EXPECT_EQ(list.items[i]->cells[1]->rect.top, 60.0f + 39.0f * i) << "the cell's control moved too";
    }
    // Row 1 spans 99 to 134, so y = 115 falls inside it and must now find the former row 2.
    EXPECT_EQ(list.HitTestRow(CPoint(100, 115)), 1);
    EXPECT_EQ(list.items[1]->key, CString(L"key 2"));
}

// Rows are laid out one at a time as they are filled; the result is the same as laying out the whole list.
TEST_F(ListTest, RowsFilledOneByOneSitWhereAWholeLayoutPutsThem) {
    AddRows(30);
    // Removing the last row and adding another checks that a row filled after a deletion starts at
    // the right height too.
    list.DeleteItem(29);
    CString key(L"late");
    const int row = list.InsertItem(key);
    list.SetItemText(row, 0, key, 0);
    list.SetItemText(row, 1, L"text", 0);
    std::vector<RectF> filled;
    for (auto& item : list.items)
        for (auto& cell : item->cells) filled.push_back(cell->rect);
    // Lays out everything at once; each cell has to stay where filling it row by row had put it.
    list.Recalc();
    size_t n = 0;
    for (auto& item : list.items)
        for (auto& cell : item->cells) EXPECT_EQ(cell->rect, filled[n++]) << n;
    // 30 rows of two cells: guards against a loop that compared too few.
    EXPECT_EQ(n, 60u);
}

TEST_F(ListTest, CellsTakeTheirColumnsWidth) {
    AddRows(1);
    D2DUIGridRow* row = list.GetRow(D2DUIListControl::kBodyPanel, 0);
    ASSERT_EQ(row->cells.size(), 2u);
    EXPECT_EQ(row->cells[0]->rect, RectF(10.0f, 60.0f, 110.0f, 95.0f));
    // The first column ends at 110 and the gap is 4.
    EXPECT_EQ(row->cells[1]->rect.left, 114.0f);
}

TEST_F(ListTest, ClicksAndDoubleClicksReachTheOwnerForRealRowsOnly) {
    AddRows(3);
    // Rows sit at y = 60 + 39 i.
    Post(WM_LBUTTONDOWN, 100, 115);
    Post(WM_LBUTTONUP, 100, 115);
    EXPECT_EQ(list.selectedRow, 1);
    EXPECT_EQ(events.calls, std::vector<std::string>{"list 1"});
    Post(WM_LBUTTONDBLCLK, 100, 115);
    EXPECT_EQ(events.Count("dbl 1"), 1);

    // Below the last row: the selection clears and nobody hears of row -1.
    events.calls.clear();
    // The third row ends at 60 + 78 + 35 = 173, so y = 250 is in the body but on no row.
    Post(WM_LBUTTONDOWN, 100, 250);
    Post(WM_LBUTTONUP, 100, 250);
    Post(WM_LBUTTONDBLCLK, 100, 250);
    EXPECT_EQ(list.selectedRow, -1);
    EXPECT_TRUE(events.calls.empty());
}

TEST_F(ListTest, ThumbDragIsNoRowClickAndReleasesTheCapture) {
    AddRows(8);
    // Eight rows are 308 high against a body of 230. The size is sent again so that the scroll
    // bars are worked out with the rows in place.
    list.SendMessage(WM_SIZE, 0, MAKELPARAM(400, 300));
    // A reference, so the checks below see the layout change as messages arrive.
    const ListLayout& l = list.Layout();
    ASSERT_TRUE(l.vertical.needed);
    Post(WM_LBUTTONDOWN, 100, 80);
    Post(WM_LBUTTONUP, 100, 80);
    ASSERT_EQ(events.Count("list 0"), 1);

    int x = static_cast<int>(l.vertical.thumb.left) + 2, y = static_cast<int>(l.vertical.thumb.top) + 5;
    // The pointer has to be over the thumb before the press, as a user's would be; the test makes
    // sure of it through the hovered flag.
    Post(WM_MOUSEMOVE, x, y);
    ASSERT_TRUE(l.vertical.hovered);
    Post(WM_LBUTTONDOWN, x, y);
    EXPECT_EQ(GetCapture(), list.m_hWnd);
    Post(WM_MOUSEMOVE, x, y + 20);
    list.SendMessage(WM_MOUSELEAVE);  // arrives while captured under Wine
    EXPECT_TRUE(l.vertical.dragging);
    // Let go over row 0, where a plain click would count. The capture must end, but the owner must
    // hear nothing.
    Post(WM_LBUTTONUP, 100, 80);
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_FALSE(l.vertical.dragging);
    EXPECT_EQ(events.Count("list 0"), 1) << "the release after a drag clicked a row";
}

TEST_F(ListTest, OwnerDrawnColumnsGoToTheItemHandler) {
    struct Painter : ID2DUIListItemHandler {
        std::vector<std::pair<int, int>> cells;
        void DrawItem(int row, int column, D2DUIButton*, const RectF&, ID2D1SolidColorBrush*,
                      ID2D1RenderTarget*) override {
            cells.push_back({row, column});
        }
    } painter;
    AddRows(2);
    list.SetOwnerDrawColumn(&painter, 1);
    WicTarget t(400, 300);
    // A Direct2D brush belongs to the target that made it, so the old one is dropped before
    // drawing into another.
    list.brush.reset();
    list.DrawContent(t.target.get());
    // DrawContent begins the drawing but does not end it, so the caller has to.
    ASSERT_HRESULT_SUCCEEDED(t.target->EndDraw());
    EXPECT_EQ(painter.cells, (std::vector<std::pair<int, int>>{{0, 1}, {1, 1}}));
}

TEST_F(ListTest, WheelInsideTheBodyScrolls) {
    AddRows(8);
    list.SendMessage(WM_SIZE, 0, MAKELPARAM(400, 300));
    CPoint inside(100, 100);
    // Wheel messages carry screen coordinates, unlike the button messages, so the point is
    // converted first.
    list.ClientToScreen(&inside);
    list.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)), MAKELPARAM(inside.x, inside.y));
    EXPECT_EQ(list.Layout().vertical.thumb.top, list.Layout().vertical.track.top + 10.0f);
    CPoint above(100, 5);
    list.ClientToScreen(&above);
    list.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)), MAKELPARAM(above.x, above.y));
    // y = 5 lies above the list's area, so the thumb stays at the 10 pixels from the first turn.
    EXPECT_EQ(list.Layout().vertical.thumb.top, list.Layout().vertical.track.top + 10.0f);
}

TEST_F(ListTest, WorkerAddsRowsWhileTheWindowIsResizedAndClicked) {
    std::atomic<bool> done{false};
    std::thread worker([&] {
        for (int i = 0; i < 500; ++i) {
            // Held for a whole row, so the window's thread cannot come upon a row with a missing
            // cell, and let go between rows so that it gets its turn.
            ScopedLock hold(list.Lock());
            CString key;
            key.Format(L"row %d", i);
            int row = list.InsertItem(key);
            list.SetItemText(row, 0, key, 0);
            list.SetItemText(row, 1, L"from a worker", 0);
        }
        done = true;
    });
    int turn = 0;
    while (!done) {
        // The width runs from 400 to 406 and the clicks from y = 60 to 259, so layout and hit
        // testing keep meeting a list that grows.
        list.SendMessage(WM_SIZE, 0, MAKELPARAM(400 + turn % 7, 300));
        Post(WM_LBUTTONDOWN, 100, 60 + turn % 200);
        Post(WM_LBUTTONUP, 100, 60 + turn % 200);
        list.Invalidate(FALSE);
        list.UpdateWindow();
        ++turn;
    }
    worker.join();
    EXPECT_EQ(list.itemCount, 500);
}

TEST(D2DUIListDraw, AlternateRowsAndSelection) {
    UseFixedTextSizes();
    Parent parent;
    ASSERT_TRUE(parent.Make());
    D2DUIListControl list;
    ASSERT_TRUE(list.Create(L"", WS_VISIBLE, CRect(0, 0, 400, 300), &parent));
    list.CreateFrame();
    list.AddColumn(L"A", 100);
    list.AddColumn(L"B", -1);
    for (const wchar_t* key : {L"a", L"b", L"c"}) {
        int row = list.InsertItem(key);
        // Empty texts leave only the background colour in the cells, so the pixels read below are
        // not touched by letters.
        list.SetItemText(row, 0, L"", 0);
        list.SetItemText(row, 1, L"", 0);
    }
    list.SendMessage(WM_SIZE, 0, MAKELPARAM(400, 300));
    list.selectedRow = 2;
    WicTarget t(400, 300);
    // The brush is made again on the target drawn into.
    list.brush.reset();
    list.DrawContent(t.target.get());
    ASSERT_HRESULT_SUCCEEDED(t.target->EndDraw());
    // The sampled heights are the middles of rows 0, 1 and 2, which start at 60, 99 and 138.
    EXPECT_EQ(t.Pixel(60, 77), Rgb(0, 0, 0));
    EXPECT_EQ(t.Pixel(60, 116), Rgb(39, 37, 52));
    auto selected = t.Pixel(60, 155);  // (88, 164, 145) at 30 % over black
    // 88 * 0.3 = 26.4, 164 * 0.3 = 49.2 and 145 * 0.3 = 43.5; a tolerance of 1 allows for either
    // rounding.
    EXPECT_NEAR(selected[0], 26, 1);
    EXPECT_NEAR(selected[1], 49, 1);
    EXPECT_NEAR(selected[2], 44, 1);
    parent.DestroyWindow();
}

}  // namespace
