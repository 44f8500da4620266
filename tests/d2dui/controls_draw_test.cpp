// The simple controls drawn on a WIC target, sampled away from edges and text.
#include "app/d2dui/d2dui_check_button.h"
#include "app/d2dui/d2dui_radio_slider.h"
#include "d2dui_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

bool Near(const std::array<int, 3>& a, const std::array<int, 3>& b, int tolerance = 2) {
    for (int i = 0; i < 3; ++i)
        if (std::abs(a[i] - b[i]) > tolerance) return false;
    return true;
}

template <class Control>
void DrawOn(WicTarget& t, Control& c) {
    t.target->BeginDraw();
    t.target->Clear(D2D1::ColorF(0, 0, 0, 1));
    c.Draw(t.target.get(), t.brush.get());
    ASSERT_HRESULT_SUCCEEDED(t.target->EndDraw());
}

TEST(SwitchDraw, KnobSideColourAndDisabledTrack) {
    UseFixedTextSizes();
    D2DUICheckButton sw;
    sw.switchLook = 1;
    sw.SetRect(RectF(0, 0, 100, 40));
    {
        WicTarget t(100, 40);
        sw.checked = 1;
        DrawOn(t, sw);
        const auto knob = t.Pixel(20, 20);
        EXPECT_GT(knob[1], 150) << "the checked knob is green, on the left";
        EXPECT_GT(knob[1], knob[0] + 40);
        EXPECT_TRUE(Near(t.Pixel(80, 8), Rgb(64, 62, 77))) << "the right end shows the track";
    }
    {
        WicTarget t(100, 40);
        sw.checked = 0;
        DrawOn(t, sw);
        const auto knob = t.Pixel(80, 20);
        EXPECT_GE(knob[0], 95);
        EXPECT_LE(std::abs(knob[0] - knob[1]) + std::abs(knob[1] - knob[2]), 4) << "the unchecked knob is grey";
    }
    {
        WicTarget t(100, 40);
        sw.enabled = 0;
        sw.checked = 1;
        DrawOn(t, sw);
        EXPECT_TRUE(Near(t.Pixel(20, 20), Rgb(19, 19, 23))) << "only the track, at 0.3";
    }
}

// A window draws its switch again and again on one target: the knob's glow and shape are kept there, and must
// still follow the knob to its side and colour at every toggle.
TEST(SwitchDraw, KnobFollowsEveryToggleOnOneTarget) {
    UseFixedTextSizes();
    D2DUICheckButton sw;
    sw.switchLook = 1;
    sw.SetRect(RectF(0, 0, 100, 40));
    WicTarget t(100, 40);
    for (int checked : {1, 0, 1, 0}) {
        SCOPED_TRACE(checked);
        sw.checked = checked;
        DrawOn(t, sw);
        const auto knob = t.Pixel(checked ? 20 : 80, 20);
        const auto track = t.Pixel(checked ? 80 : 20, 8);
        if (checked) {
            EXPECT_GT(knob[1], knob[0] + 40) << "green knob on the left";
        } else {
            EXPECT_GE(knob[0], 95);
            EXPECT_LE(std::abs(knob[0] - knob[1]) + std::abs(knob[1] - knob[2]), 4) << "grey knob on the right";
        }
        EXPECT_TRUE(Near(track, Rgb(64, 62, 77))) << "only the track on the other side";
    }
}

TEST(SliderDraw, TrackAndThumbOnlyWhenEnabled) {
    D2DUISlider s(nullptr, nullptr);
    s.insets = RectF(10, 0, 10, 0);
    s.trackThickness = 10;
    s.SetRect(RectF(0, 0, 220, 30));
    s.SetPos(0, 0);
    WicTarget t(220, 30);
    DrawOn(t, s);
    EXPECT_TRUE(Near(t.Pixel(150, 15), Rgb(24, 22, 37)));
    // The idle thumb is the green at 0.3 over the track.
    const auto thumb = t.Pixel(10, 15);
    EXPECT_GT(thumb[1], 50);
    s.enabled = 0;
    DrawOn(t, s);
    EXPECT_TRUE(Near(t.Pixel(150, 15), Rgb(100, 100, 100)));
    EXPECT_TRUE(Near(t.Pixel(10, 22), Rgb(0, 0, 0))) << "no thumb on a disabled slider";
}

TEST(RadioDraw, MarkAroundTheChosenOption) {
    UseFixedTextSizes();
    D2DUIRadioButton r;
    for (const wchar_t* text : {L"a", L"b", L"c"}) r.AddOption(text, nullptr, 0);
    r.SetRect(RectF(0, 5, 300, 35));
    r.SetCurSel(1, nullptr);
    r.options[2]->hovered = 1;
    WicTarget t(300, 40);
    DrawOn(t, r);
    // The aliased one-pixel outline lands on one of the two rows around the edge.
    EXPECT_TRUE(Near(t.Pixel(150, 4), Rgb(118, 194, 175)) || Near(t.Pixel(150, 5), Rgb(118, 194, 175)))
        << "mark on the chosen option's edge";
    EXPECT_TRUE(Near(t.Pixel(290, 30), Rgb(54, 52, 77))) << "hovered option";
    const auto gradient = t.Pixel(3, 8);
    EXPECT_GT(gradient[0], 60) << "idle option gradient starts light";
    // The idle options share one brush: each runs from light to dark along its own diagonal.
    r.options[2]->hovered = 0;
    DrawOn(t, r);
    for (const auto& o : r.options) {
        SCOPED_TRACE(o->id);
        const auto start = t.Pixel(UINT(o->rect.left) + 3, UINT(o->rect.top) + 3);
        const auto end = t.Pixel(UINT(o->rect.right) - 3, UINT(o->rect.bottom) - 3);
        EXPECT_GT(start[0], 60);
        EXPECT_LT(end[0], 55);
    }
}

}  // namespace
