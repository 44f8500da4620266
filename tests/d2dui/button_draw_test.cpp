/*
 * Draws a button into a small offscreen target and reads pixels back to pin its background in each
 * state, then checks its layout and its click order without drawing. State is set straight on the
 * button's fields, with the text and icon settings made before SetRect, after which the rectangles
 * are read or the button is drawn. Text sizes are fixed first in the tests that lay a button out.
 */
#include "app/d2dui/d2dui_button.h"
#include "d2dui_fixture.h"

#include <gtest/gtest.h>

namespace {

TEST(D2DUIButtonDraw, BackgroundFollowsTheState) {
    UseFixedTextSizes();
    struct Case {
        const char* name;
        int enabled, hovered, pressed, idleFill, locked;
        std::array<int, 3> centre;
    };
    // Where states overlap, pressed beats hovered, and disabled beats hovered. Locked suppresses
    // the hover colour but not the idle fill.
    const Case cases[] = {
        {"idle shows the host", 1, 0, 0, 0, 0, {10, 20, 30}},
        {"idle fill", 1, 0, 0, 1, 0, {64, 62, 77}},
        {"hovered", 1, 1, 0, 0, 0, {54, 52, 77}},
        {"pressed", 1, 1, 1, 0, 0, {24, 22, 37}},
        {"disabled and hovered", 0, 1, 0, 0, 0, {0, 0, 0}},
        {"locked shows no hover", 1, 1, 0, 0, 1, {10, 20, 30}},
        {"locked keeps its idle fill", 1, 0, 0, 1, 1, {64, 62, 77}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WicTarget t(100, 60);
        D2DUIButton b;
        // Keeps glyphs away from the centre pixel that is read below.
        b.textVisible = 0;
        b.enabled = c.enabled;
        b.hovered = c.hovered;
        b.pressed = c.pressed;
        b.idleFill = c.idleFill;
        b.idleColor = CLR(64, 62, 77);
        b.locked = c.locked;
        b.SetRect(RectF(10.0f, 10.0f, 90.0f, 50.0f));
        t.target->BeginDraw();
        // The host's colour: a button that paints no background leaves it showing at the centre.
        t.target->Clear(D2D1::ColorF(10 / 255.0f, 20 / 255.0f, 30 / 255.0f, 1.0f));
        b.Draw(t.target.get(), t.brush.get());
        ASSERT_HRESULT_SUCCEEDED(t.target->EndDraw());
        EXPECT_EQ(t.Pixel(50, 30), c.centre);
        // This pixel is outside the button, whose rectangle starts at 10, so it must keep the
        // host's colour.
        EXPECT_EQ(t.Pixel(5, 5), Rgb(10, 20, 30));
    }
}

TEST(D2DUIButtonLayout, IconWithoutAPictureFallsBackToTextOnly) {
    UseFixedTextSizes();
    D2DUIButton b;
    b.text = L"Start";
    b.iconVisible = 1;
    b.SetRect(RectF(0.0f, 0.0f, 100.0f, 40.0f));
    EXPECT_EQ(b.textRect, RectF(0.0f, 0.0f, 100.0f, 40.0f));
    EXPECT_EQ(b.iconRect, RectF());
}

TEST(D2DUIButtonClick, ToggleFlipsBeforeTheOwnerHears) {
    struct Owner : ID2DUIEventHandler {
        D2DUIButton* button = nullptr;
        int toggledSeen = -1;
        void onBtnClk(int) override { toggledSeen = button->toggled; }
    } owner;
    D2DUIButton b;
    b.toggleMode = 1;
    owner.button = &b;
    // The handler reads the flag during the call, so 1 proves the flip came first. The second
    // click has no handler and must still flip it back.
    b.OnClick(&owner, {0, 0});
    EXPECT_EQ(owner.toggledSeen, 1);
    b.OnClick(nullptr, {0, 0});
    EXPECT_EQ(b.toggled, 0);
}

}  // namespace
