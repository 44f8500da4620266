#include "app/d2dui/pane_turn_rules.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Forced paints on a loaded thread: frames invalidate the image view again after each of its paints; another
// pane waits until it is painted. The sequence of panes painted (0 the image view, i + 1 the other pane i).
TEST(PaneTurnRules, ForcedPaintsBringTheImageViewBackBetweenEachTwoOtherPanes) {
    struct Case {
        const char* what;
        std::vector<bool> overdue;  // the image view is overdue at each pass
        std::vector<bool> waiting;  // the other panes that have waited too long at the start
        std::vector<int> painted;
        int again = -1;  // the pass before which the first other pane waits again
    };
    const Case cases[] = {
        {"the image view between each two others, and alone once none waits",
         {true, true, true, true, true, true}, {true, false, true, false}, {0, 1, 0, 3, 0, 0}},
        // A pane after the image view in the paint order never gets a paint of the system's while the image view
        // is invalidated again before the thread looks for one, however well the image view keeps up.
        {"panes that waited too long take their turns while the image view keeps up",
         {false, false, false}, {true, true}, {1, 2, -1}},
        {"a round goes on while the image view is fresh, and ends with the last pane that waits",
         {true, false, false, false, false}, {false, true, true}, {0, 2, 3, -1, -1}},
        {"the image view comes back as soon as it is overdue again",
         {true, false, true, true, true}, {true, true, true}, {0, 1, 0, 2, 0}},
        {"a new round starts from the first pane",
         {true, true, true, true, true}, {true}, {0, 1, 0, 0, 1}, 3},
    };
    for (const Case& c : cases) {
        ForcedPaintRound round;
        std::vector<bool> waiting = c.waiting;
        std::vector<int> painted;
        for (size_t pass = 0; pass < c.overdue.size(); ++pass) {
            if (static_cast<int>(pass) == c.again) waiting[0] = true;
            const int pane = NextForcedPaint(round, c.overdue[pass], waiting.size(),
                                             [&waiting](size_t i) { return bool(waiting[i]); });
            if (pane > 0) waiting[static_cast<size_t>(pane - 1)] = false;
            painted.push_back(pane);
        }
        EXPECT_EQ(painted, c.painted) << c.what;
    }
}

// A pane's wait counts from the first look that found it waiting; a look that finds it painted ends it.
TEST(PaneTurnRules, APaintWaitCountsFromTheFirstLookThatFoundItWaiting) {
    const struct {
        bool waiting;
        DWORD at;
        bool waited;
    } looks[] = {
        {true, 1000, false}, {true, 1066, false}, {true, 1101, true}, {false, 1133, false},
        {true, 1166, false}, {true, 1266, false}, {true, 1267, true},
        // The tick count wraps after 49 days; the wait still counts right.
        {false, 0xFFFFFFF0u, false}, {true, 0xFFFFFFF8u, false}, {true, 100, true},
    };
    PaintWait wait;
    for (const auto& look : looks) EXPECT_EQ(wait.Look(look.waiting, look.at, 100), look.waited) << look.at;
}

}  // namespace
