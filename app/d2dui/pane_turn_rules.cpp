#include "app/d2dui/pane_turn_rules.h"

int NextForcedPaint(ForcedPaintRound& round, bool viewOverdue, size_t others,
                    const std::function<bool(size_t)>& waits) {
    if (viewOverdue && !round.viewLast) {
        round.viewLast = true;
        return 0;
    }
    for (size_t i = round.next; i < others; ++i) {
        if (!waits(i)) continue;
        round.next = i + 1;
        round.viewLast = false;
        return static_cast<int>(i) + 1;
    }
    // Past the last pane that waits: the next round starts from the first.
    round.next = 0;
    if (!viewOverdue) return -1;
    round.viewLast = true;
    return 0;
}
