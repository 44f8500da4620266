// The combo box: popup layout as a table, then a real popup driven by posted mouse messages.
#include "app/d2dui/d2dui_combo.h"
#include "controls_spy.h"
#include "d2dui_fixture.h"

#include <gtest/gtest.h>

namespace {

const RectF kMargins(10.0f, 10.0f, 10.0f, 10.0f);

TEST(ComboPopupLayout, ShortAndScrollingLists) {
    // Carries the thumb from one layout to the next: the calls below read the position the
    // previous one left, so their order matters.
    ComboScroll scroll;
    // A row takes its height plus the spacing, 27 + 10 = 37, with half the spacing above it: the
    // first starts at 10 + 5 = 15, the next at 52. Three rows and both margins give 3 * 37 + 20 =
    // 131.
    ComboPopupGeometry g = LayOutComboPopup(16, 3, kMargins, 10, 200, scroll);
    EXPECT_EQ(g.itemHeight, 27);
    EXPECT_EQ(g.windowHeight, 131);
    ASSERT_EQ(g.items.size(), 3u);
    EXPECT_FLOAT_EQ(g.items[0].top, 15);
    EXPECT_FLOAT_EQ(g.items[1].top, 52);
    EXPECT_FLOAT_EQ(g.items[2].top, 89);
    EXPECT_FLOAT_EQ(g.items[0].right, 190);
    EXPECT_EQ(scroll.scrolling, 0);

    // Eleven rows need 11 * 37 = 407, but the window stops at 390, which leaves 370 for ten rows.
    // The thumb takes the same share of the track as the visible part has of the list, about 336.
    // Items give up 25 at the right, where the thumb takes 15.
    g = LayOutComboPopup(16, 11, kMargins, 10, 200, scroll);
    EXPECT_EQ(g.windowHeight, 390);
    EXPECT_EQ(scroll.scrolling, 1);
    EXPECT_NEAR(scroll.thumbRect.bottom - scroll.thumbRect.top, 370.0 * 370.0 / 407.0, 0.01);
    EXPECT_FLOAT_EQ(scroll.thumbRect.left, 175);
    EXPECT_FLOAT_EQ(g.items[0].right, 190 - 25);
    // Thumb at the bottom: the list is shifted by all it cannot show.
    scroll.thumbRect.top = 1000;
    // The thumb is first brought back onto the track, then the offset is derived from it: 407 -
    // 370 = 37, one whole row, so the first item starts at -22.
    g = LayOutComboPopup(16, 11, kMargins, 10, 200, scroll);
    EXPECT_FLOAT_EQ(scroll.thumbRect.bottom, g.trackRect.bottom);
    EXPECT_NEAR(g.items[0].top, 15 - 37, 0.01);

    // A refill that fits drops the thumb and its offset.
    g = LayOutComboPopup(16, 3, kMargins, 10, 200, scroll);
    EXPECT_EQ(scroll.scrolling, 0);
    EXPECT_FLOAT_EQ(g.items[0].top, 15);
    EXPECT_FLOAT_EQ(g.items[0].right, 190);
}

TEST(ComboPopupLayout, ThumbStaysOnTheTrack) {
    // With a thumb 100 high on a track from 10 to 380, its top may lie between 10 and 280.
    const RectF track(10, 10, 190, 380);
    EXPECT_FLOAT_EQ(ClampThumbTop(0, 100, track), 10);
    EXPECT_FLOAT_EQ(ClampThumbTop(300, 100, track), 280);
    EXPECT_FLOAT_EQ(ClampThumbTop(100, 100, track), 100);
}

// Runs a combo with a real popup window on the test's own thread; messages are handled just when a
// test pumps or sends them.
class ComboTest : public testing::Test {
protected:
    void SetUp() override {
        UseFixedTextSizes();
        ASSERT_TRUE(parent.Create(191));
        // Stopped here, and below for the popup, so that no hover tick mixes with the posted mouse
        // messages.
        parent.KillTimer(D2DUIDialog::kHoverTimer);
        parent.SetWindowPos(nullptr, 100, 100, 400, 300, SWP_NOZORDER | SWP_NOACTIVATE);
        combo.id = 31;
        combo.SetRect(RectF(10, 10, 210, 40));
        ASSERT_TRUE(combo.Create());
        combo.dropDown->KillTimer(D2DUIDialog::kHoverTimer);
    }
    void Fill(int n) {
        for (int i = 0; i < n; ++i) {
            CString t;
            t.Format(L"item %d", i);
            combo.dropDown->AddItem(t);
        }
    }
    void Pump() {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    }
    // Posts a move, a press and a release in the order a mouse gives them, in the popup's client
    // coordinates, and handles them before returning, so a test can check the outcome at once.
    void ClickPopup(int x, int y) {
        HWND h = combo.dropDown->m_hWnd;
        PostMessageW(h, WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
        PostMessageW(h, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
        PostMessageW(h, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
        Pump();
    }
    bool PopupVisible() const { return IsWindowVisible(combo.dropDown->m_hWnd) != FALSE; }

    // The combo is given pointers to the spy and the parent, so both are declared before it and
    // are destroyed after it.
    ControlSpy spy;
    D2DUIDialog parent{191, 0, CLR(), nullptr, nullptr};
    D2DUICombo combo{&spy, 3, 3, nullptr, &parent};
};

TEST_F(ComboTest, ChoosingAnItemSetsTheTextHidesThePopupAndNotifiesOnce) {
    Fill(3);
    combo.OnClick(nullptr, {});
    ASSERT_TRUE(PopupVisible());
    CRect r;
    combo.dropDown->GetWindowRect(&r);
    EXPECT_EQ(r.Height(), 131);
    EXPECT_EQ(r.Width(), 200);
    // y = 100 lies in the third row, which spans 89 to 116; y = 30 further down lies in the first,
    // 15 to 42.
    ClickPopup(50, 100);
    EXPECT_EQ(spy.calls, (std::vector<std::string>{"combo 31 2"}));
    EXPECT_EQ(combo.GetText(), CString(L"item 2"));
    EXPECT_EQ(combo.dropDown->selection, 2);
    EXPECT_FALSE(PopupVisible());

    // With this set a choice is still notified, but the text keeps the earlier item.
    combo.keepText = 1;
    combo.OnClick(nullptr, {});
    ClickPopup(50, 30);
    EXPECT_EQ(spy.calls.back(), "combo 31 0");
    EXPECT_EQ(combo.GetText(), CString(L"item 2"));
}

TEST_F(ComboTest, SetCurSelAndFindStringExact) {
    Fill(3);
    // A second "item 1" at index 3 shows that the search returns the last match, not index 1.
    combo.dropDown->AddItem(L"item 1");
    combo.dropDown->AddItem(L"ABC");
    combo.SetCurSel(2);
    EXPECT_EQ(spy.calls, (std::vector<std::string>{"combo 31 2"}));
    EXPECT_EQ(combo.GetText(), CString(L"item 2"));
    // An index past the end clears the text and notifies nobody.
    combo.SetCurSel(99);
    EXPECT_EQ(combo.GetText(), CString());
    EXPECT_EQ(spy.calls.size(), 1u);
    EXPECT_EQ(combo.FindStringExact(L"item 1"), 3);
    EXPECT_EQ(combo.FindStringExact(L"abc"), -1);
}

TEST_F(ComboTest, WheelRefillLockAndAltF4) {
    Fill(11);
    combo.OnClick(nullptr, {});
    D2DUIComboDlg& popup = *combo.dropDown;
    ASSERT_EQ(popup.scroll.scrolling, 1);
    // Far more notches than the one hidden row needs, so the thumb has to stop at the end of the
    // track. The signed delta travels in the high word.
    for (int i = 0; i < 30; ++i) PostMessageW(popup.m_hWnd, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)), 0);
    Pump();
    EXPECT_FLOAT_EQ(popup.scroll.thumbRect.bottom, popup.trackRect.bottom);
    EXPECT_NEAR(popup.items[0]->rect.top, 15 - 37, 0.01);

    popup.RemoveAllItems();
    Fill(3);
    EXPECT_EQ(popup.scroll.scrolling, 0);
    EXPECT_FLOAT_EQ(popup.items[0]->rect.top, 15);

    // Alt+F4 on the open popup only hides it; the combo still owns a live one.
    SendMessageW(popup.m_hWnd, WM_CLOSE, 0, 0);
    EXPECT_TRUE(IsWindow(popup.m_hWnd));
    EXPECT_FALSE(PopupVisible());

    combo.locked = 1;
    combo.OnClick(nullptr, {});
    EXPECT_FALSE(PopupVisible());
}

TEST_F(ComboTest, ALongTextEndsBeforeTheArrowAndAShortOneKeepsItsPlace) {
    WicTarget t(220, 50);
    combo.textAlign = 0;
    combo.fontSize = 15.0f;
    // Counts the bright pixels in columns from up to, but not including, to. The limit of 220 must
    // stay above the arrow's own brightness, because the range that expects none contains the
    // arrow.
    auto whiteIn = [&](const wchar_t* caption, UINT from, UINT to) {
        combo.text = caption;
        combo.SetRect(RectF(0, 0, 220, 50));
        combo.textRect = RectF(0, 0, 220, 50);
        t.target->BeginDraw();
        t.target->Clear(D2D1::ColorF(0, 0, 0, 1));
        combo.Draw(t.target.get(), t.brush.get());
        EXPECT_HRESULT_SUCCEEDED(t.target->EndDraw());
        int lit = 0;
        for (UINT x = from; x < to; ++x)
            for (UINT y = 0; y < 50; ++y) lit += t.Pixel(x, y)[0] > 220;
        return lit;
    };
    // 30 characters reach far past the arrow's glyph at 190..200.
    EXPECT_EQ(whiteIn(L"Mean temperature of the region", 189, 220), 0) << "no text under the arrow";
    EXPECT_GT(whiteIn(L"Mean temperature of the region", 0, 170), 0);
    EXPECT_GT(whiteIn(L"Mean", 0, 60), 0) << "a short text stays where it was";
}

TEST_F(ComboTest, ArrowFollowsThePlacementAndTheLock) {
    WicTarget t(220, 50);
    // Without the text, the arrow is what can light the sampled area.
    combo.textVisible = 0;
    combo.SetRect(RectF(0, 0, 220, 50));
    combo.textRect = RectF(0, 0, 220, 50);
    auto arrowPixels = [&] {
        t.target->BeginDraw();
        t.target->Clear(D2D1::ColorF(0, 0, 0, 1));
        combo.Draw(t.target.get(), t.brush.get());
        EXPECT_HRESULT_SUCCEEDED(t.target->EndDraw());
        int lit = 0;
        for (UINT x = 180; x < 210; ++x)
            for (UINT y = 10; y < 40; ++y) lit += t.Pixel(x, y)[0] > 100;
        return lit;
    };
    EXPECT_GT(arrowPixels(), 5);
    combo.locked = 1;
    EXPECT_EQ(arrowPixels(), 0);
    // Unlocked again first, so that the missing arrow is due to the placement alone.
    combo.locked = 0;
    combo.listPlacement = 2;
    EXPECT_EQ(arrowPixels(), 0);
}

}  // namespace
