// The playback bar on a hidden parent: its slots write the loader, and showing a frame never writes it.
#include "app/d2dui/pane_turns.h"
#include "app/view/ir_player_control.h"
#include "testkit/busy_window_thread.h"
#include "testkit/control_table.h"
#include "testkit/qtf_recording.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

struct Parent : CWnd {
    BOOL Make() { return CreateEx(0, nullptr, L"bar parent", WS_POPUP, CRect(0, 0, 900, 200), nullptr, 0); }
};

// Counts the play-mode writes, whoever makes them.
struct CountingLoader : IRFileLoader {
    void SetPlayMode(int mode) override {
        ++modeWrites;
        IRFileLoader::SetPlayMode(mode);
    }
    int modeWrites = 0;
};

class PlayerControlTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(parent.Make());
        ASSERT_TRUE(bar.Create(L"", WS_VISIBLE, CRect(0, 0, 800, 120), &parent));
        bar.Attach(&loader);
        bar.CreateControls();
    }
    // A recording of that many frames, opened by the loader, and the bar's controls made for it.
    void OpenRecording(const char* name, int frames) {
        qtfrecording::Write({name, frames, qtfrecording::kWidth, qtfrecording::kHeight, IRF_MODEL_ALDER, 0});
        record.rawBuffer = raw.data();
        record.rawCapacity = uint32_t(raw.size());
        record.stagingBuffer = staging.data();
        loader.SetOwner(&record);
        ASSERT_EQ(loader.Open(std::wstring(name, name + strlen(name)).c_str()), IRF_NO_ERROR);
        bar.CreateControls();
    }
    std::vector<uint16_t> raw = std::vector<uint16_t>(787456);
    std::vector<uint8_t> staging = std::vector<uint8_t>(IRF_STAGING_BUFFER_SIZE);
    IRF_IR_CAM_DATA_T record{};
    Parent parent;
    CountingLoader loader;
    IRPlayerControl bar{&parent};
};

TEST_F(PlayerControlTest, KeepsItsControlsPlacesAndLooks) {
    const std::string table = control_table::Table(bar.Panels(), bar.Controls());
    EXPECT_EQ(control_table::Compare(table, "playback_bar.txt"), "");
}

TEST_F(PlayerControlTest, ButtonsSetAndShowTheMode) {
    const int cases[][3] = {{50002, 1, 50005}, {50003, 2, 50005}, {50004, 3, 50004}, {50005, 4, 50005},
                            {50006, 5, 50006}, {50007, 6, 50005}, {50008, 7, 50005}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c[0]);
        bar.onBtnClk(c[0]);
        EXPECT_EQ(loader.GetPlayMode(), c[1]);
        EXPECT_EQ(bar.ActiveButton(), c[2]);
    }
    bar.onBtnClk(50001);
    EXPECT_EQ(loader.GetPlayMode(), 7) << "ids without a mode change nothing";
}

TEST_F(PlayerControlTest, LoopSliderAndFrameInfo) {
    bar.onCheckBtnClk(50009, 1);
    EXPECT_EQ(loader.GetLoop(), 1);
    bar.onCheckBtnClk(50009, 0);
    EXPECT_EQ(loader.GetLoop(), 0);

    bar.onBtnClk(50006);
    bar.onSliderPos(50001, 17);
    EXPECT_EQ(loader.GetPlayMode(), 4);
    EXPECT_EQ(loader.GetCurrentFrame(), 17);

    // The stream thread set a one-shot step after the bar last looked: showing the frame must not re-arm
    // anything, it only reflects the loader.
    loader.SetPlayMode(6);
    loader.SetCurrentFrame(23);
    loader.modeWrites = 0;
    bar.UpdateFrameInfo();
    EXPECT_EQ(bar.slider->value, 23);
    EXPECT_EQ(bar.slider->text, CString(L"23"));
    EXPECT_EQ(bar.ActiveButton(), 50005);
    loader.SetPlayMode(4);  // the stream thread's fall-back
    bar.UpdateFrameInfo();
    EXPECT_EQ(loader.GetPlayMode(), 4);
    EXPECT_EQ(loader.modeWrites, 1) << "only the stream thread's own write";
}

// Each published frame shows the loader's state; the bar asks for a paint only when what it shows changed, so
// that a frame on show (or a frame notice that moved nothing) does not keep the window thread painting the bar.
TEST_F(PlayerControlTest, FrameInfoRepaintsOnlyAChange) {
    SetWindowPos(parent.m_hWnd, nullptr, -3000, -3000, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    auto invalid = [&] { return GetUpdateRect(bar.m_hWnd, nullptr, FALSE) != FALSE; };
    const struct {
        const char* what;
        std::function<void()> change;
        bool repaint;
    } steps[] = {
        {"another frame", [&] { loader.SetCurrentFrame(3); }, true},
        {"the same state", [] {}, false},
        {"the next frame", [&] { loader.SetCurrentFrame(4); }, true},
        {"playing", [&] { loader.SetPlayMode(PLAY_FORWARD); }, true},
        {"the same again", [] {}, false},
        {"paused by the stream thread", [&] { loader.SetPlayMode(PLAY_PAUSE); }, true},
        {"a step shows as the pause", [&] { loader.SetPlayMode(PLAY_STEP_FORWARD); }, false},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        ValidateRect(bar.m_hWnd, nullptr);
        step.change();
        bar.UpdateFrameInfo();
        EXPECT_EQ(invalid(), step.repaint);
    }
}

// A playing recording repaints the bar with every frame it shows: each paint lays the thumb, its number and the time
// over the kept rest of the bar, and draws nothing through Direct2D until something else changes.
TEST_F(PlayerControlTest, AFrameShownChangesOnlyTheThumbAndTheTimeWithNoDirect2DPass) {
    ASSERT_NO_FATAL_FAILURE(OpenRecording("bar_composed.qtf", 100));
    constexpr int kW = 800, kH = 120;
    auto show = [&](int frame) {
        loader.SetCurrentFrame(frame);
        bar.UpdateFrameInfo();
        EXPECT_TRUE(bar.ComposePicture(kW, kH));
        return bar.ComposedPicture();
    };
    const std::vector<uint8_t> first = show(10);
    const int redraws = bar.KeptRedraws();
    const std::vector<uint8_t> later = show(60);
    EXPECT_EQ(bar.KeptRedraws(), redraws) << "a frame shown drew the bar through Direct2D";
    ASSERT_EQ(first.size(), later.size());
    // The pixels that changed lie in the slider's row and the time's box.
    const RectF track = bar.slider->rect, time = bar.timeLabel->rect;
    int inside = 0, outside = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const size_t at = (size_t(y) * kW + size_t(x)) * 4;
            if (std::memcmp(&first[at], &later[at], 4) == 0) continue;
            const bool moving = (y >= track.top && y < track.bottom) ||
                                (x >= time.left && x < time.right && y >= time.top && y < time.bottom);
            ++(moving ? inside : outside);
        }
    EXPECT_GT(inside, 50) << "the thumb did not move";
    EXPECT_EQ(outside, 0);

    // The pointer over the bar may change any control's look: the kept part is drawn again.
    bar.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
    show(60);
    EXPECT_EQ(bar.KeptRedraws(), redraws + 1);
    loader.Close();
}

// While a recording plays, a frame's notice follows the last before the window thread's queue is ever empty, and a
// waiting paint comes only then, the image view's (invalidated again by every frame) ahead of the bar's: the
// counter stood still until the playback stopped, unless the bar takes its turn.
TEST_F(PlayerControlTest, TheCounterFollowsTheFramesWhileABusyPaneIsPaintedForEachFrame) {
    ASSERT_NO_FATAL_FAILURE(OpenRecording("bar_hundred.qtf", 100));
    busy_thread::BusyPane pane;
    ASSERT_TRUE(pane.Make(&parent, CRect(0, 120, 800, 200)));
    SetWindowPos(parent.m_hWnd, nullptr, -3000, -3000, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    bar.UpdateWindow();
    pane.UpdateWindow();
    std::set<std::wstring> texts;
    busy_thread::PaintsOf painted(bar.m_hWnd, [&] { texts.insert(static_cast<const wchar_t*>(bar.slider->text)); });
    PaneTurns turns(PaneTurns::Of(pane), {PaneTurns::Of(bar)});

    int shown = 0;
    const int taken = busy_thread::RunFrames(90, [&] {
        loader.SetCurrentFrame(++shown);
        bar.UpdateFrameInfo();
        pane.Invalidate(FALSE);
        turns.OnFrame();
    });
    EXPECT_EQ(taken, 90);
    // Three seconds of frames: at most ten paints a second are wanted, a few are enough to show it moves.
    EXPECT_GE(texts.size(), 5u) << "the counter stood still while frames were shown";
    loader.Close();
}

TEST_F(PlayerControlTest, WheelPausesAtTheNextFrame) {
    // No file: the slider's range is a single frame, so a wheel step stays on it.
    bar.onBtnClk(50006);
    SendMessageW(bar.m_hWnd, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)), MAKELPARAM(5000, 5000));
    EXPECT_EQ(loader.GetPlayMode(), 4);
    EXPECT_EQ(loader.GetCurrentFrame(), 1);
}

TEST_F(PlayerControlTest, HandlesOfAOneFrameFileDoNotMove) {
    loader.SetRangeStart(1);
    loader.SetRangeEnd(1);
    const RangeBoxes boxes = bar.CurrentBoxes();
    EXPECT_LT(boxes.start.right, boxes.end.left);
    const int x = static_cast<int>(boxes.end.Center().x), y = static_cast<int>(boxes.end.Center().y);
    SendMessageW(bar.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    SendMessageW(bar.m_hWnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x + 300, y));
    SendMessageW(bar.m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(x + 300, y));
    EXPECT_EQ(loader.GetRangeStart(), 1);
    EXPECT_EQ(loader.GetRangeEnd(), 1);
    EXPECT_NE(GetCapture(), bar.m_hWnd);
}

// A press on a range handle, and the moves that come with it at the press's own place, leave the range as it is;
// the first move elsewhere drags. With the start and the end on one frame, the start handle's own place maps to a
// start one frame before the end: a drag there before the pointer moved would pull the start back.
TEST_F(PlayerControlTest, RangeHandlesChangeNothingUntilThePointerMoves) {
    ASSERT_NO_FATAL_FAILURE(OpenRecording("bar_five.qtf", 5));
    ASSERT_EQ(bar.slider->maxValue, 5);
    loader.SetRangeStart(3);
    loader.SetRangeEnd(3);
    const RangeBoxes boxes = bar.CurrentBoxes();
    const int x = static_cast<int>(boxes.start.Center().x), y = static_cast<int>(boxes.start.Center().y);
    SendMessageW(bar.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    ASSERT_EQ(GetCapture(), bar.m_hWnd) << "the press took the start handle";
    SendMessageW(bar.m_hWnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x, y));
    SendMessageW(bar.m_hWnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x, y + 3));
    EXPECT_EQ(loader.GetRangeStart(), 3) << "moves at the press's place";
    EXPECT_EQ(loader.GetRangeEnd(), 3);
    SendMessageW(bar.m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    EXPECT_EQ(loader.GetRangeStart(), 3) << "a press and a release in place";

    // Moved, the handle drags, and back at the press's place it stays dragged.
    SendMessageW(bar.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    const float frame = (bar.slider->trackRect.right - bar.slider->trackRect.left) / 4.0f;  // frames 1 to 5
    const int left = x - static_cast<int>(2.0f * frame);
    SendMessageW(bar.m_hWnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(left, y));
    EXPECT_EQ(loader.GetRangeStart(), 1) << "dragged two frames back";
    SendMessageW(bar.m_hWnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x, y));
    EXPECT_EQ(loader.GetRangeStart(), 2) << "back at the press's place after a move, the drag goes on: one before the end";
    SendMessageW(bar.m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    loader.Close();
}

}  // namespace
