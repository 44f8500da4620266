/*
 * Checks how a grid divides a panel's rectangle into rows and a row into cells, with 5 pixels
 * between neighbours. The tests build from the outside in, first a panel and its rectangle, then
 * rows, then cells, because each step finds its parent by panel id and row index. A size of -1
 * asks for an equal share of what the fixed sizes and the gaps leave. Rectangles are read after
 * Recalc, or straight after AddCell, which lays the grid out itself.
 */
#include "app/d2dui/d2dui_grid.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Records every rectangle the grid gives it.
struct RectSpy : D2DUIControlBase {
    std::vector<RectF> given;
    void Draw(ID2D1RenderTarget*, ID2D1SolidColorBrush*) override {}
    // Stores the rectangle itself because the override replaces the base's version, and keeps the
    // history so that a test can count layout passes as well as read the last result.
    void SetRect(const RectF& r) override {
        rect = r;
        given.push_back(r);
    }
};

const CLR kBlack;

TEST(D2DUIGrid, RowsShareWhatTheFixedOnesLeave) {
    struct Case {
        const char* name;
        float panelHeight;
        std::vector<int> heights;
        std::vector<std::pair<float, float>> expect;  // top, bottom of each row
    };
    // Two fills: 100 less the fixed 30 and two gaps of 5 leaves 60, so each fill gets 30. Negative
    // fill: 50 - 80 - 10 = -40, so the row that starts at 90 ends at 50.
    const Case cases[] = {
        {"two fills around a fixed row", 100, {-1, 30, -1}, {{0, 30}, {35, 65}, {70, 100}}},
        {"fixed rows only", 100, {20, 20}, {{0, 20}, {25, 45}}},
        // Fixed rows taller than the panel: the fill row runs backwards, nothing is clamped.
        {"negative fill", 50, {40, 40, -1}, {{0, 40}, {45, 85}, {90, 50}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        D2DUIGrid grid;
        grid.AddPanel(1, 0, kBlack, 0, 0, 0, 0);
        grid.SetPanelRect(1, RectF(0.0f, 0.0f, 100.0f, c.panelHeight));
        for (int h : c.heights) grid.AddRow(1, h, 0, kBlack, 0, 0, 0, 0);
        grid.Recalc();
        for (size_t i = 0; i < c.expect.size(); ++i) {
            D2DUIGridRow* row = grid.GetRow(1, static_cast<int>(i));
            ASSERT_NE(row, nullptr);
            EXPECT_EQ(row->rect, RectF(0.0f, c.expect[i].first, 100.0f, c.expect[i].second)) << "row " << i;
        }
    }
}

// Needs no Recalc, since AddCell lays the row out again. Pointers from earlier calls stay usable
// while cells are added, so they show the final layout. The fill cell gets 200 - 50 - 30 - 2 * 5 =
// 110, from 55 to 165.
TEST(D2DUIGrid, CellsShareTheRowAcross) {
    D2DUIGrid grid;
    grid.AddPanel(1, 0, kBlack, 0, 0, 0, 0);
    grid.SetPanelRect(1, RectF(0.0f, 0.0f, 200.0f, 40.0f));
    grid.AddRow(1, -1, 0, kBlack, 0, 0, 0, 0);
    D2DUIGridCell* a = grid.AddCell(1, 0, 50, 0, kBlack, 0, 0, 0, 0);
    D2DUIGridCell* b = grid.AddCell(1, 0, -1, 0, kBlack, 0, 0, 0, 0);
    D2DUIGridCell* c = grid.AddCell(1, 0, 30, 0, kBlack, 0, 0, 0, 0);
    EXPECT_EQ(a->rect, RectF(0.0f, 0.0f, 50.0f, 40.0f));
    EXPECT_EQ(b->rect, RectF(55.0f, 0.0f, 165.0f, 40.0f));
    EXPECT_EQ(c->rect, RectF(170.0f, 0.0f, 200.0f, 40.0f));
    EXPECT_EQ(c->index, 2);
}

// With no width, the inner rectangle is the panel's own; margins of 5 would turn it inside out,
// from 5 to -5.
TEST(D2DUIGrid, MarginsApplyOnlyToPanelsWithAnArea) {
    D2DUIGrid grid;
    D2DUIGridPanel* panel = grid.AddPanel(1, 0, kBlack, 5, 5, 5, 5);
    grid.SetPanelRect(1, RectF(0.0f, 0.0f, 0.0f, 50.0f));
    grid.Recalc();
    EXPECT_EQ(panel->innerRect, RectF(0.0f, 0.0f, 0.0f, 50.0f));
    grid.SetPanelRect(1, RectF(0.0f, 0.0f, 40.0f, 50.0f));
    grid.Recalc();
    EXPECT_EQ(panel->innerRect, RectF(5.0f, 5.0f, 35.0f, 45.0f));
}

TEST(D2DUIGrid, AttachSetsTheRectAtOnceAndAddCellLaysOutAgain) {
    D2DUIGrid grid;
    grid.AddPanel(1, 0, kBlack, 0, 0, 0, 0);
    grid.SetPanelRect(1, RectF(0.0f, 0.0f, 100.0f, 40.0f));
    grid.AddRow(1, -1, 0, kBlack, 0, 0, 0, 0);
    grid.Recalc();
    RectSpy inRow, inCell;
    // Cell index -1 attaches to the row itself. The control gets its rectangle during the call,
    // with no Recalc in between.
    grid.AttachToCell(1, 0, -1, &inRow, nullptr);
    ASSERT_EQ(inRow.given.size(), 1u);
    EXPECT_EQ(inRow.rect, RectF(0.0f, 0.0f, 100.0f, 40.0f));

    grid.AddCell(1, 0, -1, 0, kBlack, 2, 2, 2, 2);
    grid.AttachToCell(1, 0, 0, &inCell, nullptr);
    EXPECT_EQ(inCell.rect, RectF(2.0f, 2.0f, 98.0f, 38.0f));
    size_t before = inCell.given.size();
    grid.AddCell(1, 0, -1, 0, kBlack, 2, 2, 2, 2);
    ASSERT_EQ(inCell.given.size(), before + 1) << "AddCell recalculates the whole grid";
    // Two fill cells share 100 - 5 = 95, so the first is 47.5 wide and its margins of 2 leave 2 to
    // 45.5.
    EXPECT_EQ(inCell.rect, RectF(2.0f, 2.0f, 45.5f, 38.0f));

    // Missing rows and cells attach nothing.
    RectSpy nowhere;
    grid.AttachToCell(1, 5, -1, &nowhere, nullptr);
    grid.AttachToCell(1, 0, 9, &nowhere, nullptr);
    grid.AttachToCell(2, 0, -1, &nowhere, nullptr);
    EXPECT_TRUE(nowhere.given.empty());
    EXPECT_EQ(grid.AddCell(2, 0, 10, 0, kBlack, 0, 0, 0, 0), nullptr);
    EXPECT_EQ(grid.AddRow(2, 10, 0, kBlack, 0, 0, 0, 0), nullptr);
}

TEST(D2DUIGrid, AddPanelUnderAnExistingIdDropsItsRows) {
    D2DUIGrid grid;
    grid.AddPanel(7, 0, kBlack, 0, 0, 0, 0);
    grid.AddRow(7, 10, 0, kBlack, 0, 0, 0, 0);
    EXPECT_NE(grid.GetRow(7, 0), nullptr);
    grid.AddPanel(7, 0, kBlack, 0, 0, 0, 0);
    EXPECT_EQ(grid.GetRow(7, 0), nullptr);
}

TEST(D2DUIGrid, RemoveListRowNumbersTheRestAgain) {
    D2DUIGrid grid;
    grid.AddPanel(D2DUIGrid::kListBodyPanel, 0, kBlack, 0, 0, 0, 0);
    for (int i = 0; i < 4; ++i) grid.AddRow(D2DUIGrid::kListBodyPanel, 35, 0, kBlack, 0, 0, 0, 0);
    D2DUIGridRow* last = grid.GetRow(D2DUIGrid::kListBodyPanel, 3);
    // The rows after the removed one keep their objects and only change index, so the pointer to
    // the last row is found again at 2. Index 7 is past the end and changes nothing.
    grid.RemoveListRow(1);
    grid.RemoveListRow(7);
    ASSERT_EQ(grid.GetRow(D2DUIGrid::kListBodyPanel, 2), last);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(grid.GetRow(D2DUIGrid::kListBodyPanel, i)->index, i);
    EXPECT_EQ(grid.GetRow(D2DUIGrid::kListBodyPanel, 3), nullptr);
}

TEST(D2DUIGrid, ChildWindowRectangleIsTruncatedAndNeverNegative) {
    // Margins come off before the fraction is dropped: 10.7 + 1 = 11.7 gives 11, and 120.9 - 1 =
    // 119.9 gives 119.
    RECT r = WindowRectOf(RectF(10.7f, 20.2f, 120.9f, 60.5f), RectF(1.0f, 1.0f, 1.0f, 1.0f));
    EXPECT_EQ(r.left, 11);
    EXPECT_EQ(r.top, 21);
    EXPECT_EQ(r.right, 119);
    EXPECT_EQ(r.bottom, 59);
    // Top 90 and bottom 50, as a negative fill row has them, give a height of zero instead of -40.
    r = WindowRectOf(RectF(0.0f, 90.0f, 100.0f, 50.0f), RectF());
    EXPECT_EQ(r.bottom, r.top);
}

}  // namespace
