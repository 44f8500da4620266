/*
 * Checks, without a window, where a control places its icon and text and how mouse events change
 * its hovered and pressed flags. Placement runs as a table against fixed sizes. Input runs as
 * short scripts on one control, where a step starts from the flags the step before it left, so the
 * order within a script matters. The flags are compared after each step, and so is the returned
 * value where the event has one.
 */
#include "app/d2dui/d2dui_control.h"

#include <gtest/gtest.h>

namespace {

// The least a control needs to be created: drawing does nothing and the rectangle is stored as
// given, so the tests reach the base class's own behaviour.
struct Plain : D2DUIControlBase {
    void Draw(ID2D1RenderTarget*, ID2D1SolidColorBrush*) override {}
    void SetRect(const RectF& r) override { rect = r; }
};

TEST(PlaceIconAndText, EveryPlacementKind) {
    struct Case {
        const char* name;
        int kind, centre;
        RectF icon, text;
    };
    // Both outputs start with this value, so an output left untouched can be told from one set to
    // an empty rectangle, as kind 1 does with the text.
    const RectF unchanged(-1.0f, -1.0f, -1.0f, -1.0f);
    // The group is centred as a whole. Side by side it is 20 + 5 + 60 = 85 wide and starts at (200
    // - 85) / 2 = 57.5; stacked it is 20 + 5 + 16 = 41 high and starts at (100 - 41) / 2 = 29.5.
    const Case cases[] = {
        {"0 text only", 0, 0, {}, {0.0f, 0.0f, 200.0f, 100.0f}},
        {"1 icon only", 1, 0, {90.0f, 40.0f, 110.0f, 60.0f}, {}},
        {"2 centred group", 2, 1, {57.5f, 40.0f, 77.5f, 60.0f}, {82.5f, 0.0f, 142.5f, 100.0f}},
        {"2 from the left", 2, 0, {0.0f, 40.0f, 20.0f, 60.0f}, {25.0f, 0.0f, 200.0f, 100.0f}},
        {"3 icon above", 3, 0, {90.0f, 29.5f, 110.0f, 49.5f}, {0.0f, 54.5f, 200.0f, 70.5f}},
        {"4 centred group", 4, 1, {122.5f, 40.0f, 142.5f, 60.0f}, {57.5f, 0.0f, 117.5f, 100.0f}},
        {"4 at the right", 4, 0, {180.0f, 40.0f, 200.0f, 60.0f}, {0.0f, 0.0f, 175.0f, 100.0f}},
        {"5 icon below", 5, 0, {90.0f, 50.5f, 110.0f, 70.5f}, {0.0f, 29.5f, 200.0f, 45.5f}},
        {"9 unknown", 9, 0, unchanged, unchanged},
    };
    Plain c;
    c.rect = RectF(0.0f, 0.0f, 200.0f, 100.0f);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        RectF icon = unchanged, text = unchanged;
        c.PlaceIconAndText(k.kind, 5, k.centre, D2D1::SizeF(20, 20), 60, 16, icon, text);
        EXPECT_EQ(icon, k.icon);
        EXPECT_EQ(text, k.text);
    }
}

TEST(PlaceIconAndText, InsetsShrinkTheContent) {
    Plain c;
    c.rect = RectF(0.0f, 0.0f, 200.0f, 100.0f);
    c.insets = RectF(10.0f, 5.0f, 20.0f, 15.0f);
    RectF icon, text;
    // The insets leave 10 to 180 across and 5 to 85 down. The icon is centred on y = 45, and the
    // text starts at 10 + 20 + 5 = 35 and runs to the inset right edge.
    c.PlaceIconAndText(2, 5, 0, D2D1::SizeF(20, 20), 60, 16, icon, text);
    EXPECT_EQ(icon, RectF(10.0f, 35.0f, 30.0f, 55.0f));
    EXPECT_EQ(text, RectF(35.0f, 5.0f, 180.0f, 85.0f));
}

// One step of the input state machine and what it must leave behind.
struct Step {
    const char* what;
    char event;  // m move, d down, u up, l leave
    UINT flags;
    int x, y;
    // The result is not compared for a leave, which returns nothing.
    int result, hovered, pressed;
};

void RunSteps(Plain& c, const std::vector<Step>& steps) {
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        int r = 0;
        D2DUIPoint p{s.x, s.y};
        switch (s.event) {
            case 'm': r = c.OnMouseMove(s.flags, p); break;
            case 'd': r = c.OnLButtonDown(p); break;
            case 'u': r = c.OnLButtonUp(p); break;
            case 'l': c.OnMouseLeave(); break;
        }
        if (s.event != 'l') {
            EXPECT_EQ(r, s.result);
        }
        EXPECT_EQ(c.hovered, s.hovered);
        EXPECT_EQ(c.pressed, s.pressed);
    }
}

// The scripts use (20, 20) as a point inside this rectangle and (100, 100) as one outside.
Plain Button() {
    Plain c;
    c.kind = kKindButton;
    c.rect = RectF(10.0f, 10.0f, 50.0f, 30.0f);
    return c;
}

// Dragging out drops pressed but keeps hovered, and coming back with the button still down presses
// again. The release returns 1, which stands for the click.
TEST(ControlInput, PressDragOutAndBackStillClicks) {
    Plain c = Button();
    RunSteps(c, {
                    {"hover", 'm', 0, 20, 20, 1, 1, 0},
                    {"press", 'd', MK_LBUTTON, 20, 20, 1, 1, 1},
                    {"drag out", 'm', MK_LBUTTON, 100, 100, 1, 1, 0},
                    {"drag back", 'm', MK_LBUTTON, 20, 20, 1, 1, 1},
                    {"release inside", 'u', 0, 20, 20, 1, 1, 0},
                });
}

// Released outside, the control returns 0 and loses the hover it kept during the drag.
TEST(ControlInput, ReleaseOutsideIsNoClick) {
    Plain c = Button();
    RunSteps(c, {
                    {"hover", 'm', 0, 20, 20, 1, 1, 0},
                    {"press", 'd', MK_LBUTTON, 20, 20, 1, 1, 1},
                    {"drag out", 'm', MK_LBUTTON, 100, 100, 1, 1, 0},
                    {"release outside", 'u', 0, 100, 100, 0, 0, 0},
                });
}

// A move with the button already down sets neither flag. The release over the control then sets
// hovered but returns 0, since no press began here.
TEST(ControlInput, DragStartedElsewhereDoesNotPressTheControl) {
    Plain c = Button();
    RunSteps(c, {
                    {"drag in with the button held", 'm', MK_LBUTTON, 20, 20, 0, 0, 0},
                    {"release", 'u', 0, 20, 20, 0, 1, 0},
                    {"leave clears", 'l', 0, 0, 0, 0, 0, 0},
                });
}

TEST(ControlInput, LabelsAndGroupBoxesTakeNoInput) {
    for (int kind : {kKindLabel, kKindGroupBox}) {
        SCOPED_TRACE(kind);
        Plain c = Button();
        c.kind = kind;
        RunSteps(c, {
                        {"move", 'm', 0, 20, 20, 0, 0, 0},
                        {"down", 'd', MK_LBUTTON, 20, 20, 0, 0, 0},
                    });
    }
}

// The hover is set by hand because a disabled control would not take it from a move; nor does a
// move away clear it.
TEST(ControlInput, DisabledControlKeepsItsHoverAndIgnoresMovesAndReleases) {
    Plain c = Button();
    c.enabled = 0;
    c.hovered = 1;
    RunSteps(c, {
                    {"move away", 'm', 0, 100, 100, 0, 1, 0},
                    {"release", 'u', 0, 100, 100, 0, 1, 0},
                });
}

// Both far edges count as inside, so two controls that share an edge would both be hit on it.
TEST(ControlInput, HitTestIncludesTheRightAndBottomEdges) {
    Plain c = Button();
    EXPECT_EQ(c.HitTest({50, 30}), 1);
    EXPECT_EQ(c.HitTest({10, 10}), 1);
    EXPECT_EQ(c.HitTest({51, 30}), 0);
    EXPECT_EQ(c.HitTest({50, 31}), 0);
}

}  // namespace
