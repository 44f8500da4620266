/*
 * Checks the main window's arithmetic and the wording of the service check with fixed inputs and
 * exact expected results. ComputeMainLayout takes the client rectangle, the caption height and two
 * flags, for the charts and for the statistics; the tests then look panels up by id with Find, or
 * read the computed cell and row sizes directly. The remaining tests cover the minimum window size
 * and the log line and message flag that belong to a service result.
 */
#include "app/shell/main_layout.h"
#include "app/shell/service_check.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The expected rectangle holds edges, not a width and height, in the same coordinates as the
// client rectangle.
struct PanelCase {
    int panel;
    RectF expected;
};

void ExpectPanels(const MainLayout& m, std::initializer_list<PanelCase> cases) {
    for (const PanelCase& c : cases) {
        const RectF* r = m.Find(c.panel);
        // A fatal assertion leaves only this helper: the null pointer is not read, but the calling
        // test goes on.
        ASSERT_NE(r, nullptr) << c.panel;
        EXPECT_FLOAT_EQ(r->left, c.expected.left) << c.panel;
        EXPECT_FLOAT_EQ(r->top, c.expected.top) << c.panel;
        EXPECT_FLOAT_EQ(r->right, c.expected.right) << c.panel;
        EXPECT_FLOAT_EQ(r->bottom, c.expected.bottom) << c.panel;
    }
}

// A hidden panel is still found, with no area: the statistics collapse onto the bottom edge (1000
// to 1000), the charts onto the right edge (1440 to 1440).
TEST(MainLayout, BothSidePanelsHidden) {
    MainLayout m = ComputeMainLayout(RectF(0, 0, 1440, 1000), 35.0f, false, false);
    ExpectPanels(m, {{kToolbarPanel, RectF(0, 35, 1440, 115)},
                     {kSourceBarPanel, RectF(0, 125, 1440, 165)},
                     {kToolColumnPanel, RectF(0, 175, 60, 1000)},
                     {kImageColumnPanel, RectF(60, 175, 1060, 1000)},
                     {kColourBarPanel, RectF(1060, 175, 1160, 1000)},
                     {kRightColumnPanel, RectF(1160, 185, 1440, 1000)},
                     {kStatisticsPanel, RectF(0, 1000, 1160, 1000)},
                     {kChartPanel, RectF(1440, 115, 1440, 1000)}});
}

// The charts take 1440 / 4 = 360, so everything but the toolbar ends at 1080. The statistics take
// the bottom 220 but stop at 800, where the right column keeps its full height.
TEST(MainLayout, ChartsTakeAQuarterAndStatisticsTheBottom) {
    MainLayout m = ComputeMainLayout(RectF(0, 0, 1440, 1000), 35.0f, true, true);
    ExpectPanels(m, {{kSourceBarPanel, RectF(0, 125, 1080, 165)},
                     {kImageColumnPanel, RectF(60, 175, 700, 780)},
                     {kColourBarPanel, RectF(700, 175, 800, 780)},
                     {kRightColumnPanel, RectF(800, 185, 1080, 1000)},
                     {kStatisticsPanel, RectF(0, 780, 800, 1000)},
                     {kChartPanel, RectF(1080, 115, 1440, 1000)}});
}

// Offsets add up: the toolbar starts at 20 + 40 = 60, and the statistics end at 1010 - 280 = 730
// and start at 720 - 220 = 500.
TEST(MainLayout, FollowsAnOffsetClientAndItsCaption) {
    MainLayout m = ComputeMainLayout(RectF(10, 20, 1010, 720), 40.0f, false, true);
    ExpectPanels(m, {{kToolbarPanel, RectF(10, 60, 1010, 140)},
                     {kToolColumnPanel, RectF(10, 200, 70, 500)},
                     {kStatisticsPanel, RectF(10, 500, 730, 720)}});
    EXPECT_EQ(m.Find(1234), nullptr);
}

TEST(MainLayout, EveryToolbarButtonStaysInsideANarrowWindow) {
    // Client widths: the usual window, a 1024-wide screen, and one too narrow for any sensible button.
    struct Case {
        float width;
        int cell;
    };
    // The cell is the whole part of (width - 140) / 14, held between 1 and 90: 1399 gives 1259 /
    // 14 = 89.9, so 89, while 100 would go negative and gives 1.
    for (Case c : {Case{1440, 90}, Case{1400, 90}, Case{1399, 89}, Case{1024, 63}, Case{100, 1}}) {
        MainLayout m = ComputeMainLayout(RectF(0.0f, 0.0f, c.width, 768.0f), 35.0f, false, false);
        EXPECT_EQ(m.toolbarCell, c.cell) << c.width;
        // At the lower bound the gaps alone are wider than the window, so the fit cannot be asked
        // for.
        if (c.cell > 1) {
            // The last button's right edge: left margin, 14 cells, 13 gaps.
            EXPECT_LE(5.0f + 14.0f * m.toolbarCell + 13.0f * 10.0f, c.width - 5.0f) << c.width;
        }
    }
}

TEST(MainLayout, TheHistoryListKeepsRoomOnALowScreen) {
    struct Case {
        float height;
        int sourceInfo;
    };
    // 1000: the usual window; 768 and 738: a 1024x768 screen with and without a task bar; 400: nothing left.
    for (Case c : {Case{1000, 260}, Case{768, 98}, Case{738, 80}, Case{400, 80}}) {
        MainLayout m = ComputeMainLayout(RectF(0.0f, 0.0f, 1024.0f, c.height), 40.0f, false, false);
        // The row shrinks with the height but stops at 80, which is why 738 and 400 agree.
        EXPECT_EQ(m.sourceInfoRow, c.sourceInfo) << c.height;
    }
}

TEST(MainLayout, MinimumWindowNeverExceedsTheWorkArea) {
    struct Case {
        SIZE work, expected;
    };
    // Width and height are limited separately: a work area of 1920 x 900 cuts only the height,
    // giving 1440 x 900.
    for (Case c : {Case{{1600, 1170}, {1440, 1000}}, Case{{1024, 738}, {1024, 738}}, Case{{1920, 900}, {1440, 900}}}) {
        SIZE got = MinimumWindowSize(c.work);
        EXPECT_EQ(got.cx, c.expected.cx) << c.work.cx << "x" << c.work.cy;
        EXPECT_EQ(got.cy, c.expected.cy) << c.work.cx << "x" << c.work.cy;
    }
}

TEST(ServiceCheck, EachResultHasItsLineAndMessage) {
    struct Case {
        int result;
        std::wstring line;
        bool message;
    };
    // A negative result is not enough for a message: -1 gives neither line nor message, just like
    // the positive 5.
    const Case cases[] = {
        {0, L"< Halvex > Bonjour service is running. OK.", false},
        {-12, L">> [E] < Halvex > Bonjour service is not running.", true},
        {-11, L">> [E] < Halvex > Bonjour service is not found.", true},
        {-10, L">> [E] < Halvex > Service open file. require Administrator permission.", true},
        {-1, L"", false},
        {5, L"", false},
    };
    for (const Case& c : cases) {
        ServiceCheckReport r = DescribeServiceCheck(c.result);
        EXPECT_EQ(r.logLine, c.line) << c.result;
        EXPECT_EQ(r.showMessage, c.message) << c.result;
    }
}

}  // namespace
