/*
 * Checks the arithmetic that places a list's header, body and scroll bars, with no window
 * involved. LayOutListArea cuts the area into header and body, UpdateListScrollBars then decides
 * from the content size which bars are needed and shrinks the body for them, and the drag and
 * wheel functions move the thumbs. ListOffsetY turns a thumb position back into a content offset.
 * The layout struct carries all state between these calls, so their order matters.
 */
#include "app/d2dui/d2dui_list_layout.h"

#include <gtest/gtest.h>

namespace {

// The area is inset by 10 and the header takes 50, so the body starts as 380 by 230. Rows are 35
// high with gaps of 4, which makes n rows 39 n - 4 high.
ListLayout Laid(int rows, std::vector<int> columns = {100}) {
    ListLayout l;
    LayOutListArea(l, RectF(0.0f, 0.0f, 400.0f, 300.0f), 1, 50);
    UpdateListScrollBars(l, ListContentWidth(columns, 4), ListContentHeight(rows, 35, 4));
    return l;
}

TEST(ListLayout, HeaderAndBodyFromTheArea) {
    ListLayout l = Laid(0);
    EXPECT_EQ(l.header, RectF(10.0f, 10.0f, 390.0f, 60.0f));
    EXPECT_EQ(l.body, RectF(10.0f, 60.0f, 390.0f, 290.0f));
    ListLayout noHeader;
    LayOutListArea(noHeader, RectF(0.0f, 0.0f, 400.0f, 300.0f), 0, 50);
    EXPECT_EQ(noHeader.body.top, 10.0f);
}

TEST(ListLayout, ContentSizes) {
    struct Case {
        std::vector<int> widths;
        float expect;
    };
    // A lone fill column or no column must not wrap around to billions of pixels.
    const Case cases[] = {{{100, 150, 200}, 458.0f}, {{60, -1}, 63.0f}, {{-1}, 0.0f}, {{}, 0.0f}};
    // Three columns: 450 plus two gaps of 4 is 458. A fill column counts as its raw -1, so 60 - 1
    // + 4 = 63, and a total below zero becomes 0.
    for (const Case& c : cases) EXPECT_EQ(ListContentWidth(c.widths, 4), c.expect);
    EXPECT_EQ(ListContentHeight(0, 35, 4), 0.0f);
    EXPECT_EQ(ListContentHeight(1, 35, 4), 35.0f);
    EXPECT_EQ(ListContentHeight(7, 35, 4), 269.0f);
}

TEST(ListLayout, VerticalBarFromTheSeventhRow) {
    // Six rows are 230 high and just fit the body; seven are 269.
    EXPECT_FALSE(Laid(6).vertical.needed);
    ListLayout l = Laid(7);
    ASSERT_TRUE(l.vertical.needed);
    EXPECT_EQ(l.body.right, 380.0f);
    EXPECT_EQ(l.vertical.track, RectF(384.0f, 60.0f, 390.0f, 290.0f));
    EXPECT_NEAR(l.vertical.thumb.bottom - l.vertical.thumb.top, 230.0f * 230.0f / 269.0f, 1e-3);
    EXPECT_EQ(ListOffsetY(l, 269.0f), 0.0f);

    // Dragged to the end, the content offset is the total less the body: the last row ends at the body's edge.
    l.vertical.dragging = 1;
    l.vertical.dragOffsetY = 0.0f;
    // Far past the end, so the thumb stops at the track's bottom.
    DragThumbY(l.vertical, 1000.0f);
    EXPECT_EQ(l.vertical.thumb.bottom, 290.0f);
    EXPECT_NEAR(ListOffsetY(l, 269.0f), 39.0f, 1e-3);
}

TEST(ListLayout, HorizontalBarWhenColumnsAreWiderThanTheBody) {
    ListLayout l = Laid(7, {100, 150, 200});
    ASSERT_TRUE(l.horizontal.needed);
    // The columns need 458, more than the body's width, so the body gives up 15 pixels at the
    // bottom for the bar.
    EXPECT_EQ(l.body.bottom, 275.0f);
    EXPECT_EQ(l.horizontal.track, RectF(10.0f, 280.0f, 380.0f, 288.0f));
}

TEST(ListLayout, WheelScrollsDownThenSidewaysAtTheTop) {
    ListLayout l = Laid(7, {100, 150, 200});
    // Bars are judged on the body before the update: settle them.
    UpdateListScrollBars(l, 458.0f, 269.0f);
    l.horizontal.dragging = 1;
    DragThumbX(l.horizontal, l.horizontal.thumb.left + 30.0f);
    float hLeft = l.horizontal.thumb.left;
    ASSERT_EQ(hLeft, 40.0f);

    // The vertical thumb is already at the top, so an upward turn moves the horizontal one by 10
    // instead.
    WheelListThumbs(l, 120);
    EXPECT_EQ(l.vertical.thumb.top, l.vertical.track.top);
    EXPECT_EQ(l.horizontal.thumb.left, hLeft - 10.0f);

    WheelListThumbs(l, -120);
    EXPECT_EQ(l.vertical.thumb.top, l.vertical.track.top + 10.0f);
    float trackHeight = l.vertical.track.bottom - l.vertical.track.top;
    // Thumb pixels are scaled by content height over track height to give content pixels.
    EXPECT_NEAR(ListOffsetY(l, 269.0f), 10.0f * 269.0f / trackHeight, 1e-3);

    // Kept inside the track.
    for (int i = 0; i < 50; ++i) WheelListThumbs(l, 120);
    EXPECT_EQ(l.horizontal.thumb.left, l.horizontal.track.left);
}

}  // namespace
