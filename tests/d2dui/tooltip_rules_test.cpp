// The tooltip's texts and placement as tables.
#include "app/d2dui/d2dui_tooltip_rules.h"

#include <gtest/gtest.h>

namespace {

TEST(TooltipRules, TextIdsOfTheNumbers) {
    // The rows sit on the edges of two runs. Up to 102 the id is 20258 plus the number, so 102
    // gives 20360; from 103 it is 30258 plus the number, so 153 gives 30411. Past either end, -1
    // and 154, the answer is 0.
    const int cases[][2] = {{0, 20258}, {5, 20263}, {102, 20360}, {103, 30361}, {153, 30411}, {154, 0}, {-1, 0}};
    for (const auto& c : cases) EXPECT_EQ(TooltipTextId(c[0]), static_cast<UINT>(c[1])) << c[0];
}

TEST(TooltipRules, TitleAndBodySplitOnlyOnOneSeparator) {
    struct Case {
        const wchar_t* text;
        bool split;
        const wchar_t* title;
        const wchar_t* body;
    };
    // Both outputs start as "old", so a refused split shows that it leaves them untouched.
    const Case cases[] = {{L"T@#B", true, L"T", L"B"},
                          {L"x", false, L"old", L"old"},
                          {L"a@#b@#c", false, L"old", L"old"},
                          {L"@#", true, L"", L""}};
    for (const Case& c : cases) {
        CString title = L"old", body = L"old";
        EXPECT_EQ(SplitTooltipText(c.text, title, body), c.split);
        EXPECT_EQ(title, CString(c.title));
        EXPECT_EQ(body, CString(c.body));
    }
}

TEST(TooltipRules, PlacementKeepsInsideTheWorkArea) {
    const std::vector<RECT> screen{{0, 0, 1280, 800}};
    struct Case {
        POINT anchor;
        int placement;
        RECT expected;
    };
    // A size of 100 by 60 becomes a window of 110 by 70. Anchor x 1250 would put the right edge at
    // 1355, so it moves left to 1270, ten short of the screen's 1280.
    const Case cases[] = {
        {{1250, 100}, 2, {1160, 95, 1270, 165}}, {{100, 760}, 2, {95, 720, 205, 790}},
        {{100, 20}, 0, {95, -45, 205, 25}},  // above the top: its corner is off the screen, so it is not moved
        {{300, 300}, 1, {295, 295, 405, 365}},   {{300, 300}, 7, {295, 295, 305, 305}},
    };
    for (const Case& c : cases) {
        const RECT r = PlaceTooltip(c.anchor, c.placement, 100, 60, screen);
        EXPECT_TRUE(EqualRect(&r, &c.expected))
            << c.anchor.x << "," << c.anchor.y << " -> " << r.left << "," << r.top << "," << r.right << "," << r.bottom;
    }
}

}  // namespace
