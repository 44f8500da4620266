#pragma once
// The turns a busy window thread gives its panes while frames come (pane_turn_rules.h): on each frame's notice
// the thread looks at its panes, and paints the one whose paint has waited too long, if any: the image view once it
// waited more than kViewWaitMs, any other pane once it waited more than kPaneWaitMs. One paint a notice: the window
// answers between them. The operator's input goes first, and the forced paints never take more than half of the
// thread's time.
#include "app/d2dui/pane_turn_rules.h"
#include "mfc/wnd.h"

#include <functional>
#include <vector>

class PaneTurns {
public:
    static constexpr DWORD kViewWaitMs = 50;
    static constexpr DWORD kPaneWaitMs = 100;

    // A pane and the tick of its last paint.
    struct Pane {
        CWnd* window = nullptr;
        std::function<DWORD()> lastPaint;
    };
    // A pane of the toolkit, which knows when it last painted.
    template <class P>
    static Pane Of(P& pane) {
        return Pane{&pane, [&pane] { return pane.LastPaintTick(); }};
    }

    // view: the pane every frame invalidates; others: the panes that take their turns beside it.
    PaneTurns(Pane view, std::vector<Pane> others);

    // A frame's notice: paints the pane whose turn it is, if any; which (0 the image view, i + 1 the other pane i,
    // -1 none).
    int OnFrame();

private:
    // Whether pane p has waited for its paint longer than limitMs at now; wait keeps its looks.
    static bool Waited(const Pane& p, PaintWait& wait, DWORD now, DWORD limitMs);

    Pane view_;
    std::vector<Pane> others_;
    PaintWait viewWait_;
    std::vector<PaintWait> otherWaits_;
    ForcedPaintRound round_;
    // The end and length of the last forced paint.
    DWORD forcedEnd_ = 0;
    DWORD forcedLength_ = 0;
};
