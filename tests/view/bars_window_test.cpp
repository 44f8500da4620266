// The colour bar, the level/span bar and the minimap as windows, driven by mouse messages; the results are
// read from the camera's fields and the messages posted to the main window.
#include "app/foundation/environment.h"
#include "app/view/colorbar.h"
#include "app/view/level_span_bar.h"
#include "app/view/minimap_view.h"
#include "bars_fixture.h"
#include "testkit/camera_access.h"

#include <gtest/gtest.h>

namespace {

// Drives three controls, the colour bar, the level/span bar and the minimap, as real child windows
// of a parent that stays hidden. Mouse messages are sent straight to a control's window handle, so
// each handler has finished before the next line checks its effect. The effects show up in the
// camera's image fields, in the bar's own state, in the stub zoom view, or as a command posted to
// the parent's queue. A move usually goes ahead of the press, because the tests check the hover
// state first and then press what it found. The camera outlives the windows that were given a
// pointer to it.
struct Parent : CWnd {
    // Without WS_VISIBLE the popup stays off the screen. The null class name leaves the choice of
    // window class to MFC's own defaults.
    BOOL Make() { return CreateEx(0, nullptr, L"bars parent", WS_POPUP, CRect(0, 0, 900, 400), nullptr, 0); }
};

LPARAM At(int x, int y) { return MAKELPARAM(x, y); }

// The window's own visible style: the parent of these tests is never shown.
bool Shown(HWND window) { return (GetWindowLongW(window, GWL_STYLE) & WS_VISIBLE) != 0; }

// The next WM_ISOTHERM_COMMAND waiting for the parent, wParam -1 when none.
MSG TakeIsothermCommand(HWND parent) {
    // PeekMessageW does not wait, so a command that was not posted comes back as -1 instead of
    // hanging the test. The filter starts and ends at one message, which leaves other posted
    // messages in the queue.
    MSG msg{};
    if (!PeekMessageW(&msg, parent, WM_ISOTHERM_COMMAND, WM_ISOTHERM_COMMAND, PM_REMOVE)) msg.wParam = WPARAM(-1);
    return msg;
}

class ColorbarWindow : public testing::Test {
protected:
    void SetUp() override {
        camera = MakeBarsCamera();
        PublishFrame(*camera);
        ASSERT_TRUE(parent.Make());
        ASSERT_TRUE(bar.Create(L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 80, 330), &parent));
        bar.Init(camera.get(), &parent);
        // Empties the queue of isotherm commands left from the setup, so the first one a test
        // takes was caused by that test.
        while (TakeIsothermCommand(parent.m_hWnd).wParam != WPARAM(-1)) {}
    }
    // The child goes before its parent, and both go while the C++ objects are still whole: once
    // CWnd's destructor runs, the overrides of the derived class are no longer reached.
    void TearDown() override {
        bar.DestroyWindow();
        parent.DestroyWindow();
    }
    // SendMessageW to a window of the same thread calls its procedure directly and returns when it
    // is done. The coordinates are relative to the bar's client area, not to the screen.
    void Send(UINT message, WPARAM flags, int x, int y) { SendMessageW(bar.m_hWnd, message, flags, At(x, y)); }

    // The order of these members matters: bar takes the parent's address when it is built, and as
    // members are destroyed in reverse, the camera goes last, after the bar that holds its raw
    // pointer.
    std::unique_ptr<ThermalCamera> camera;
    Parent parent;
    Colorbar bar{&parent};
};

TEST_F(ColorbarWindow, DrawingABandPostsTheWorkingRecord) {
    ASSERT_TRUE(bar.BeginIsothermEdit(0));
    Send(WM_LBUTTONDOWN, MK_LBUTTON, 12, 165);
    Send(WM_MOUSEMOVE, MK_LBUTTON, 12, 130);
    // The release has a position of its own, further up than the last move. The upper level must
    // come from y 100; the move's y 130 would give 157.
    Send(WM_LBUTTONUP, 0, 12, 100);
    MSG msg = TakeIsothermCommand(parent.m_hWnd);
    ASSERT_EQ(msg.wParam, WPARAM(kIsothermStore));
    const auto* record = reinterpret_cast<const IsothermRecord*>(msg.lParam);
    // The message carries the address of the bar's working record, not a copy, so what the parent
    // reads is whatever the bar holds at that moment.
    ASSERT_EQ(record, &bar.drawing.working);
    EXPECT_EQ(record->index, 0u);
    EXPECT_EQ(record->config.enabled, 1u);
    // The scale loses 0.85 level per pixel downward, with level 255 at y 15. The press at y 165
    // gives 255 - 150 * 0.85 = 127.5, cut to 127; the release at y 100 gives 255 - 85 * 0.85 =
    // 182.75, cut to 182.
    EXPECT_EQ(record->config.levelMin, 127u) << "drawn upward: the press is the lower end";
    EXPECT_EQ(record->config.levelMax, 182u);
    EXPECT_EQ(bar.IsEditing(), 1) << "until the main window stores it";
    EXPECT_NE(GetCapture(), bar.m_hWnd);

    // The parent here has no handler for the command, so the edit is still open and the test has
    // to end it before it can begin another.
    bar.CancelIsothermEdit();
    ASSERT_TRUE(bar.BeginIsothermEdit(2));
    Send(WM_RBUTTONUP, 0, 12, 100);
    EXPECT_EQ(TakeIsothermCommand(parent.m_hWnd).wParam, WPARAM(kIsothermCancel));

    // With every record enabled there is no slot left to draw into. The edit is refused, and the
    // press and release that follow must then post nothing.
    for (IsothermRecord& iso : ThermalCameraTestAccess::Image(*camera).isotherms) iso.config.enabled = 1;
    bar.CancelIsothermEdit();
    EXPECT_FALSE(bar.BeginIsothermEdit(0)) << "no free isotherm";
    Send(WM_LBUTTONDOWN, MK_LBUTTON, 12, 165);
    Send(WM_LBUTTONUP, 0, 12, 100);
    EXPECT_EQ(TakeIsothermCommand(parent.m_hWnd).wParam, WPARAM(-1));
}

TEST_F(ColorbarWindow, DraggingBandsAndEdgesWritesTheCamera) {
    // A reference into the camera's own image record, so the checks below see what the bar writes
    // without fetching it again.
    EngineIsothermConfigV2& iso = ThermalCameraTestAccess::Image(*camera).isotherms[1].config;
    iso.enabled = 1;  // levels 100..200: y 79.7 .. 197.4
    Send(WM_MOUSEMOVE, 0, 12, 140);
    EXPECT_EQ(bar.hover.body, 1);
    Send(WM_LBUTTONDOWN, MK_LBUTTON, 12, 140);
    Send(WM_MOUSEMOVE, MK_LBUTTON, 12, 130);
    // 30 px at 0.85 level each is 25.5 levels. 200 becomes 225.5 and 100 becomes 125.5, both cut
    // to whole levels, so the band keeps its width of 100.
    Send(WM_LBUTTONUP, 0, 12, 110);  // 30 px up
    EXPECT_EQ(iso.levelMax, 225u);
    EXPECT_EQ(iso.levelMin, 125u);
    EXPECT_NE(GetCapture(), bar.m_hWnd);

    // The bottom edge pulled above the top: the ends swap and the other edge follows.
    Send(WM_MOUSEMOVE, 0, 12, 166);
    ASSERT_EQ(bar.hover.bottom, 1);
    Send(WM_LBUTTONDOWN, MK_LBUTTON, 12, 166);
    // At y 20 the dragged edge stands at level 250, above the old top of 225, so 225 becomes the
    // lower end. The drag goes on with the upper end: y 40 gives 255 - 25 * 0.85 = 233.75, cut to
    // 233.
    Send(WM_MOUSEMOVE, MK_LBUTTON, 12, 20);
    Send(WM_MOUSEMOVE, MK_LBUTTON, 12, 40);
    Send(WM_LBUTTONUP, 0, 12, 40);
    EXPECT_EQ(iso.levelMin, 225u);
    EXPECT_EQ(iso.levelMax, 233u);

    // Releasing with nothing grabbed applies nothing.
    const uint32_t before = iso.levelMin;
    // Had the release been taken as the end of a drag, y 300 would stand for level 12, far from
    // the value kept above.
    Send(WM_LBUTTONUP, 0, 12, 300);
    EXPECT_EQ(iso.levelMin, before);
}

TEST_F(ColorbarWindow, MenuCommandsActOnTheTargetOnly) {
    ThermalCameraTestAccess::Image(*camera).isotherms[2].config.enabled = 1;
    ThermalCameraTestAccess::Image(*camera).isotherms[2].index = 0;  // as a settings file might have left it
    // isotherm 2 covers levels 100..200: y 79.7 .. 197.4. Its edge handles open no menu, its body does.
    Send(WM_MOUSEMOVE, 0, 12, 82);
    ASSERT_EQ(bar.hover.top, 2);
    Send(WM_RBUTTONUP, 0, 12, 82);
    EXPECT_EQ(bar.menuTarget, -1);
    Send(WM_MOUSEMOVE, 0, 12, 140);
    Send(WM_RBUTTONUP, 0, 12, 140);
    EXPECT_EQ(bar.menuTarget, 2);
    if (bar.menu) bar.menu->ShowWindow(SW_HIDE);
    // Cleared by hand, because the next step needs a command that arrives with no isotherm chosen.
    bar.menuTarget = -1;

    int opened = -1;
    bar.openIsothermProperties = [&](int isotherm) { opened = isotherm; };
    bar.onBtnClk(30014);
    EXPECT_EQ(TakeIsothermCommand(parent.m_hWnd).wParam, WPARAM(-1)) << "no target, no command";
    bar.menuTarget = 2;
    bar.onBtnClk(30015);
    EXPECT_EQ(opened, 2);
    EXPECT_EQ(bar.menuTarget, -1);
    // The command before this one used up the target and set it back to -1, so it has to be chosen
    // again.
    bar.menuTarget = 2;
    bar.onBtnClk(30014);
    MSG msg = TakeIsothermCommand(parent.m_hWnd);
    ASSERT_EQ(msg.wParam, WPARAM(kIsothermDelete));
    const auto* record = reinterpret_cast<const IsothermRecord*>(msg.lParam);
    EXPECT_EQ(record, &ThermalCameraTestAccess::Image(*camera).isotherms[2]);
    EXPECT_EQ(record->index, 2u) << "the record names its own position";
}

class LevelSpanWindow : public testing::Test {
protected:
    void SetUp() override {
        camera = MakeBarsCamera();
        ASSERT_TRUE(parent.Make());
        ASSERT_TRUE(bar.Create(L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 820, 200), &parent));
        bar.Init(camera.get());
        PublishFrame(*camera);
        // The bar is enabled while the camera reports mode 2, then only the camera's field is put
        // to 0. Tests therefore begin with the camera in manual mode, the mode a handle drag also
        // switches to.
        ThermalCameraTestAccess::Image(*camera).levelMode = 2;
        bar.SetEnable(1);
        ThermalCameraTestAccess::Image(*camera).levelMode = 0;
    }
    void TearDown() override {
        bar.DestroyWindow();
        parent.DestroyWindow();
    }
    void Send(UINT message, WPARAM flags, int x, int y) { SendMessageW(bar.m_hWnd, message, flags, At(x, y)); }

    std::unique_ptr<ThermalCamera> camera;
    Parent parent;
    LevelSpanbar bar{&parent};
};

TEST_F(LevelSpanWindow, HandleDragStopsBelowTheOtherEndAndSwitchesToManual) {
    // SetEnable copies the camera's mode into the combo. That must not run the path a picked item
    // takes, which writes the camera.
    ThermalCameraTestAccess::Image(*camera).levelMode = 1;
    bar.SetEnable(1);
    EXPECT_EQ(ThermalCameraTestAccess::Image(*camera).levelMode, 1) << "showing the camera's mode does not write it back";
    EXPECT_EQ(bar.levelModeCombo->text, bar.levelModeCombo->dropDown->GetItemText(1));
    EXPECT_FLOAT_EQ(bar.windowLow, -20.0f) << "the axis starts from the camera's range";
    EXPECT_FLOAT_EQ(bar.windowHigh, 120.0f);
    ThermalCameraTestAccess::Image(*camera).levelMode = 2;
    ThermalCameraTestAccess::Image(*camera).histogram1Config.min = -20.0f;
    ThermalCameraTestAccess::Image(*camera).histogram1Config.max = 120.0f;
    // Read after the mode and the histogram range are set, so that the coordinates belong to the
    // state the mouse messages will meet.
    const SpanRects r = bar.CurrentRects();
    const int x = int(r.lowHandle.Center().x), y = int(r.lowHandle.Center().y);
    Send(WM_MOUSEMOVE, 0, x, y);
    ASSERT_EQ(bar.hover.low, 1);
    Send(WM_LBUTTONDOWN, MK_LBUTTON, x, y);
    // The press alone switches to manual, before any movement.
    EXPECT_EQ(ThermalCameraTestAccess::Image(*camera).levelMode, 0);
    Send(WM_MOUSEMOVE, MK_LBUTTON, x + 700, y);
    Send(WM_LBUTTONUP, 0, x + 700, y);
    // The pointer goes 700 px to the right, well past the high handle, yet the low end stops one
    // degree short of it: 60 - 1 = 59. The high end is not pushed along.
    EXPECT_FLOAT_EQ(ThermalCameraTestAccess::Image(*camera).agc.low, 59.0f);
    EXPECT_FLOAT_EQ(ThermalCameraTestAccess::Image(*camera).agc.high, 60.0f);
    EXPECT_NE(GetCapture(), bar.m_hWnd);
}

TEST_F(LevelSpanWindow, ClosingTheSourceEndsADrag) {
    const SpanRects r = bar.CurrentRects();
    const int x = int(r.range.Center().x), y = int(r.range.Center().y);
    Send(WM_MOUSEMOVE, 0, x, y);
    ASSERT_EQ(bar.hover.range, 1);
    Send(WM_LBUTTONDOWN, MK_LBUTTON, x, y);
    ASSERT_EQ(bar.dragRange, 1);
    ThermalCameraTestAccess::SourceOpen(*camera) = 0;
    bar.SetEnable(0);
    EXPECT_EQ(bar.dragRange, 0);
    EXPECT_NE(GetCapture(), bar.m_hWnd);
    // A fresh frame is published so that an unchanged level below is due to the ended drag and not
    // to the lack of a frame.
    PublishFrame(*camera);
    const float low = ThermalCameraTestAccess::Image(*camera).agc.low;
    Send(WM_MOUSEMOVE, 0, x + 100, y);
    EXPECT_FLOAT_EQ(ThermalCameraTestAccess::Image(*camera).agc.low, low) << "moves without a button no longer drag";
}

TEST_F(LevelSpanWindow, TypedValueInFahrenheitIsStoredInCelsius) {
    EnvironmentMan& env = EnvironmentMan::GetInstance();
    // The format belongs to the shared environment instance, not to the fixture, so TearDown does
    // not reset it; the old value is kept for the last line.
    const int format = env.TEMP_FORMAT;
    env.TEMP_FORMAT = 1;
    const RectF box = bar.layout.lowBox;
    const int x = int(box.Center().x), y = int(box.Center().y);
    Send(WM_MOUSEMOVE, 0, x, y);
    Send(WM_LBUTTONDOWN, MK_LBUTTON, x, y);
    Send(WM_LBUTTONUP, 0, x, y);
    ASSERT_EQ(bar.editingLow, 1);
    ASSERT_TRUE(bar.edit && Shown(bar.edit->m_hWnd));
    // -40 is the same temperature on both scales, (-40 - 32) * 5 / 9 = -40. It lies under the
    // camera's lowest, -20, so the limit decides what is stored.
    bar.edit->SetWindowText(L"-40");
    bar.OnMyEditKeyDown(LevelSpanbar::kEditId, VK_RETURN, 0);
    EXPECT_FLOAT_EQ(ThermalCameraTestAccess::Image(*camera).agc.low, -20.0f) << "-40 F is below the camera's range: its lowest";
    EXPECT_FLOAT_EQ(bar.windowLow, -25.0f);
    EXPECT_EQ(bar.editingLow, 0);
    EXPECT_FALSE(Shown(bar.edit->m_hWnd));

    // The last move was over the low box when this press arrives. The high box's editor is
    // expected only after a move onto that box and a second press.
    Send(WM_LBUTTONDOWN, MK_LBUTTON, int(bar.layout.highBox.Center().x), y);
    Send(WM_MOUSEMOVE, 0, int(bar.layout.highBox.Center().x), y);
    Send(WM_LBUTTONDOWN, MK_LBUTTON, int(bar.layout.highBox.Center().x), y);
    ASSERT_EQ(bar.editingHigh, 1);
    // 150 F is about 65.6 C, inside the camera's range and different from 60, so a value stored in
    // spite of Escape would show.
    bar.edit->SetWindowText(L"150");
    bar.OnMyEditKeyDown(LevelSpanbar::kEditId, VK_ESCAPE, 0);
    EXPECT_FLOAT_EQ(ThermalCameraTestAccess::Image(*camera).agc.high, 60.0f) << "Escape changes nothing";
    bar.OnMyEditKillFocus(LevelSpanbar::kEditId);
    EXPECT_EQ(bar.editingHigh, 0);
    env.TEMP_FORMAT = format;
}

TEST_F(LevelSpanWindow, CombosAndSlidersWriteTheMapping) {
    bar.onComboSel(LevelSpanbar::kMappingCombo, 1);
    EXPECT_EQ(ThermalCameraTestAccess::Image(*camera).agc.mode, 1u);
    EXPECT_EQ(bar.integerSlider->enabled, 1);
    EXPECT_EQ(bar.floatSlider->enabled, 0);
    bar.SetEnable(0);
    EXPECT_EQ(bar.integerSlider->enabled, 1) << "the mode decides, not the source";
    bar.onComboSel(LevelSpanbar::kMappingCombo, 2);
    EXPECT_EQ(bar.floatSlider->enabled, 1);
    bar.onSliderPos(LevelSpanbar::kFloatSlider, 37);
    // This slider's position is multiplied by ten on its way to the camera, 37 to 370, while the
    // integer slider's position is stored as it is.
    EXPECT_FLOAT_EQ(ThermalCameraTestAccess::Image(*camera).agc.detailGain, 370.0f);
    bar.onSliderPos(LevelSpanbar::kIntegerSlider, 1234);
    EXPECT_EQ(ThermalCameraTestAccess::Image(*camera).agc.plateau, 1234);
    bar.onComboSel(LevelSpanbar::kLevelModeCombo, 1);
    EXPECT_EQ(ThermalCameraTestAccess::Image(*camera).levelMode, 1);
}

TEST_F(LevelSpanWindow, AClickOpensAModeListAndThePickedModeTakesEffect) {
    ThermalCameraTestAccess::Image(*camera).levelMode = 0;
    D2DUICombo* combo = bar.levelModeCombo;
    const int x = int(combo->rect.Center().x), y = int(combo->rect.Center().y);
    Send(WM_MOUSEMOVE, 0, x, y);
    Send(WM_LBUTTONDOWN, MK_LBUTTON, x, y);
    Send(WM_LBUTTONUP, 0, x, y);
    ASSERT_TRUE(combo->dropDown && Shown(combo->dropDown->m_hWnd)) << "the click opens the list";
    CRect list, pane;
    combo->dropDown->GetWindowRect(&list);
    bar.GetWindowRect(&pane);
    // Both sides are screen coordinates: the pane's top plus the combo's offset inside the pane.
    EXPECT_LE(list.bottom, pane.top + int(combo->rect.top)) << "the list opens above the combo";
    // The operator picks "auto", the way back from manual after a drag.
    const RectF item = combo->dropDown->items[2]->rect;
    // The list is a window of its own, so the click goes to its handle with coordinates in its
    // client area, not through Send.
    const LPARAM at = MAKELPARAM(int(item.Center().x), int(item.Center().y));
    SendMessageW(combo->dropDown->m_hWnd, WM_MOUSEMOVE, 0, at);
    SendMessageW(combo->dropDown->m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageW(combo->dropDown->m_hWnd, WM_LBUTTONUP, 0, at);
    EXPECT_EQ(ThermalCameraTestAccess::Image(*camera).levelMode, 2);
    EXPECT_FALSE(Shown(combo->dropDown->m_hWnd));

    combo = bar.mappingCombo;
    // Reuses the y of the level mode combo, which works as long as both combos stand in the same
    // row.
    Send(WM_MOUSEMOVE, 0, int(combo->rect.Center().x), y);
    Send(WM_LBUTTONDOWN, MK_LBUTTON, int(combo->rect.Center().x), y);
    Send(WM_LBUTTONUP, 0, int(combo->rect.Center().x), y);
    EXPECT_TRUE(combo->dropDown && Shown(combo->dropDown->m_hWnd)) << "the mapping combo opens its list too";
    if (combo->dropDown) combo->dropDown->ShowWindow(SW_HIDE);
}

// Stands in for the image view: it reports itself zoomed and keeps whatever rectangle the minimap
// sets, 200 by 150 image pixels at the start.
class Zoom : public IZoomView {
public:
    int IsZoomed() const override { return 1; }
    RectF GetZoomRect() const override { return rect; }
    void SetZoomRect(const RectF& r) override { rect = r; }
    RectF rect{100.0f, 100.0f, 300.0f, 250.0f};
};

TEST(MinimapWindow, DragMovesTheImageViewFlushWithTheEdge) {
    auto camera = MakeBarsCamera();
    ThermalCameraTestAccess::SetSize(*camera, 640, 480);
    Parent parent;
    ASSERT_TRUE(parent.Make());
    MinimapView minimap;
    ASSERT_TRUE(minimap.Create(L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 320, 240), &parent));
    Zoom zoom;
    minimap.Init(camera.get(), &zoom, &parent);
    minimap.SetImageSize(640, 480, 4);
    int moved = 0;
    minimap.onZoomRectMoved = [&] { ++moved; };

    // Without a frame the press grabs, but moves do nothing.
    SendMessageW(minimap.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, At(60, 60));
    SendMessageW(minimap.m_hWnd, WM_MOUSEMOVE, MK_LBUTTON, At(0, 60));
    SendMessageW(minimap.m_hWnd, WM_LBUTTONUP, 0, At(0, 60));
    EXPECT_EQ(zoom.rect, RectF(100.0f, 100.0f, 300.0f, 250.0f));

    PublishFrame(*camera);
    // The 640x480 image is shown at half size in the 320x240 pane, so the outline covers 50..150
    // by 50..125. The point 20,20 lies outside it and 60,60 inside.
    SendMessageW(minimap.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, At(20, 20));  // outside the outline
    EXPECT_EQ(minimap.dragging, 0);
    SendMessageW(minimap.m_hWnd, WM_LBUTTONUP, 0, At(20, 20));
    SendMessageW(minimap.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, At(60, 60));
    EXPECT_EQ(minimap.dragging, 1);
    // 240 pane pixels to the right are 480 image pixels, which would put the left edge at 580. It
    // is held at 640 - 200 = 440, where the right edge meets the image's.
    SendMessageW(minimap.m_hWnd, WM_MOUSEMOVE, MK_LBUTTON, At(300, 60));
    EXPECT_EQ(zoom.rect, RectF(440.0f, 100.0f, 640.0f, 250.0f)) << "flush with the right edge, size kept";
    // The counter has run since before the first drag, so a value of 1 also shows that the moves
    // without a frame and the press outside the outline notified nobody.
    EXPECT_EQ(moved, 1) << "the image view is told to follow";
    SendMessageW(minimap.m_hWnd, WM_LBUTTONUP, 0, At(300, 60));
    EXPECT_EQ(minimap.dragging, 0);
    EXPECT_NE(GetCapture(), minimap.m_hWnd);
    // Destroyed by hand while zoom still exists: zoom is declared after minimap, so at the end of
    // the scope it would be gone first.
    minimap.DestroyWindow();
    parent.DestroyWindow();
}

}  // namespace
