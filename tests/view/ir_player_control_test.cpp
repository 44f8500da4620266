// The playback bar on a hidden parent: its slots write the loader, and showing a frame never writes it.
#include "app/view/ir_player_control.h"
#include "common/owned.h"
#include "testkit/control_table.h"
#include "testkit/qtf_recording.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <thread>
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

// A pane painted again for every frame, whose paint takes longer than a frame lasts: the image view of a playing
// recording on a slow machine. It lies above the bar, as the image view does in the main window.
struct BusyPane : CWnd {
    void OnPaint() override {
        CPaintDC dc(m_hWnd);
        Sleep(45);
    }
};

// The frame notices of a playing recording, posted at 30 a second from another thread as the camera posts them;
// each shows the next frame on the bar and asks the busy pane for its paint.
struct FrameNotices : CWnd {
    static constexpr UINT kNotice = WM_APP + 1;
    bool OnMessage(UINT message, WPARAM, LPARAM, LRESULT& result) override {
        if (message != kNotice) return false;
        onFrame();
        result = 0;
        return true;
    }
    std::function<void()> onFrame;
};

// The texts the bar's counter showed at its paints.
class PaintedCounter {
public:
    explicit PaintedCounter(IRPlayerControl& bar) : bar_(bar) {
        current_ = this;
        original_ = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(bar.m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&PaintedCounter::Proc)));
    }
    ~PaintedCounter() {
        SetWindowLongPtrW(bar_.m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original_));
        current_ = nullptr;
    }
    std::set<std::wstring> texts;

private:
    static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        PaintedCounter* self = current_;
        const LRESULT result = CallWindowProcW(self->original_, window, message, wParam, lParam);
        // Counted once painted: a paint the bar did not take leaves it waiting.
        if (message == WM_PAINT && !GetUpdateRect(window, nullptr, FALSE))
            self->texts.insert(static_cast<const wchar_t*>(self->bar_.slider->text));
        return result;
    }
    static inline PaintedCounter* current_ = nullptr;
    IRPlayerControl& bar_;
    WNDPROC original_ = nullptr;
};

TEST_F(PlayerControlTest, TheCounterFollowsTheFramesWhileABusyPaneIsPaintedForEachFrame) {
    ASSERT_NO_FATAL_FAILURE(OpenRecording("bar_hundred.qtf", 100));
    BusyPane pane;
    ASSERT_TRUE(pane.CreateEx(0, nullptr, L"", WS_CHILD | WS_VISIBLE, CRect(0, 120, 800, 200), &parent, 1));
    SetWindowPos(pane.m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    SetWindowPos(parent.m_hWnd, nullptr, -3000, -3000, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    FrameNotices notices;
    ASSERT_TRUE(notices.CreateEx(0, nullptr, L"notices", WS_POPUP, CRect(0, 0, 1, 1), nullptr, 0));
    bar.UpdateWindow();
    pane.UpdateWindow();
    PaintedCounter painted(bar);

    // Each notice is posted a frame's time after the last was taken, so that a loaded machine that stalls this
    // thread gets no burst of notices, which would pass in fewer paints' time than the frames they show.
    int shown = 0;
    halvex::HandleOwner taken(CreateEventW(nullptr, FALSE, FALSE, nullptr));
    notices.onFrame = [&] {
        loader.SetCurrentFrame(++shown);
        bar.UpdateFrameInfo();
        pane.Invalidate(FALSE);
        SetEvent(taken.get());
    };
    std::atomic<bool> playing{true};
    std::thread camera([&] {
        for (int i = 0; i < 90 && playing; ++i) {
            PostMessageW(notices.m_hWnd, FrameNotices::kNotice, 0, 0);
            WaitForSingleObject(taken.get(), 10000);
            Sleep(33);
        }
    });
    const ULONGLONG end = GetTickCount64() + 60000;
    MSG msg;
    while (shown < 90 && GetTickCount64() < end) {
        if (GetMessageW(&msg, nullptr, 0, 0) <= 0) break;
        DispatchMessageW(&msg);
    }
    playing = false;
    camera.join();
    EXPECT_EQ(shown, 90);
    // Three seconds of frames: at most ten paints a second are wanted, a few are enough to show it moves.
    EXPECT_GE(painted.texts.size(), 5u) << "the counter stood still while frames were shown";
    notices.DestroyWindow();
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
