/*
 * Checks which resize zone of a 400 by 300 client area a point hits, and the cursor that goes with
 * it.
 */
#include "app/d2dui/d2dui_dialog.h"

#include <gtest/gtest.h>

namespace {

TEST(HitTestBorderZone, TenPixelZonesWithCornersFirst) {
    struct Case {
        POINT p;
        int code;
        const wchar_t* cursor;
    };
    // (395, 5) lies in both the right and the top zone, and the corner wins. (10, 10) is already
    // past both zones, which cover 0 to 9.
    const Case cases[] = {
        {{0, 0}, HTTOPLEFT, IDC_SIZENWSE},
        {{395, 5}, HTTOPRIGHT, IDC_SIZENESW},
        {{395, 295}, HTBOTTOMRIGHT, IDC_SIZENWSE},
        {{5, 295}, HTBOTTOMLEFT, IDC_SIZENESW},
        {{200, 5}, HTTOP, IDC_SIZENS},
        {{5, 150}, HTLEFT, IDC_SIZEWE},
        {{395, 150}, HTRIGHT, IDC_SIZEWE},
        {{200, 295}, HTBOTTOM, IDC_SIZENS},
        {{10, 10}, 0, nullptr},
        {{200, 150}, 0, nullptr},
        {{400, 150}, 0, nullptr},  // the right edge itself is outside
    };
    const RECT client{0, 0, 400, 300};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.p.x << "," << c.p.y);
        // A non-null start value shows that null is really written where no zone is hit.
        const wchar_t* cursor = L"unset";
        EXPECT_EQ(HitTestBorderZone(client, c.p, &cursor), c.code);
        EXPECT_EQ(cursor, c.cursor);
    }
}

}  // namespace
