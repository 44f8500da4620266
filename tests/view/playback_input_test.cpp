// The playback bar worked through real input on a foreground window, over a recording opened by the loader: quick
// clicks on the transport buttons, and the range handles dragged, paused and while frames come.
#include "app/view/ir_player_control.h"
#include "testkit/qtf_recording.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int kFrames = 50;

struct Frame : CWnd {
    BOOL Make() {
        return CreateEx(0, nullptr, L"playback input", WS_POPUP | WS_VISIBLE, CRect(100, 100, 1000, 220), nullptr, 0);
    }
};

// Keeps every mode the bar writes, in order.
struct ModeLog : IRFileLoader {
    void SetPlayMode(int mode) override {
        modes.push_back(mode);
        IRFileLoader::SetPlayMode(mode);
    }
    std::vector<int> modes;
};

void SendMouse(std::vector<INPUT> in) {
    for (INPUT& i : in) i.type = INPUT_MOUSE;
    SendInput(UINT(in.size()), in.data(), sizeof(INPUT));
}

INPUT MoveInput(HWND window, int x, int y) {
    POINT p{x, y};
    ClientToScreen(window, &p);
    INPUT in{};
    in.mi.dx = static_cast<LONG>((p.x * 65536LL + 32768) / GetSystemMetrics(SM_CXSCREEN));
    in.mi.dy = static_cast<LONG>((p.y * 65536LL + 32768) / GetSystemMetrics(SM_CYSCREEN));
    in.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    return in;
}

INPUT ButtonInput(DWORD flag) {
    INPUT in{};
    in.mi.dwFlags = flag;
    return in;
}

bool PumpUntil(const std::function<bool()>& done, DWORD ms = 5000) {
    const ULONGLONG start = GetTickCount64();
    while (!done()) {
        if (GetTickCount64() - start > ms) return false;
        AfxPumpFor(20);
    }
    return true;
}

class PlaybackInput : public testing::Test {
protected:
    void SetUp() override {
        qtfrecording::Write({"input_fifty.qtf", kFrames, qtfrecording::kWidth, qtfrecording::kHeight,
                             IRF_MODEL_ALDER, 0});
        record.rawBuffer = raw.data();
        record.rawCapacity = uint32_t(raw.size());
        record.stagingBuffer = staging.data();
        loader.SetOwner(&record);
        ASSERT_EQ(loader.Open(L"input_fifty.qtf"), IRF_NO_ERROR);
        ASSERT_TRUE(frame.Make());
        ASSERT_TRUE(bar.Create(L"", WS_VISIBLE, CRect(0, 0, 900, 120), &frame));
        bar.Attach(&loader);
        bar.CreateControls();
        bar.SetPlayMode(4);
        loader.SetCurrentFrame(1);
        bar.UpdateFrameInfo();
        for (int i = 0; i < 10 && GetForegroundWindow() != frame.m_hWnd; ++i) {
            SetForegroundWindow(frame.m_hWnd);
            AfxPumpFor(100);
        }
        ASSERT_EQ(GetForegroundWindow(), frame.m_hWnd);
        loader.modes.clear();
    }
    void TearDown() override {
        frame.DestroyWindow();
        loader.Close();
    }
    POINT Centre(const RectF& r) const { return {LONG((r.left + r.right) / 2), LONG((r.top + r.bottom) / 2)}; }
    float FrameX(int frameNumber) const {
        return RangeX(frameNumber, bar.slider->trackRect.left,
                      bar.slider->trackRect.right - bar.slider->trackRect.left, bar.slider->minValue,
                      bar.slider->maxValue);
    }
    // A press at `from`, the pointer carried to `to` in a few steps with the button held, and the release there.
    // Between the steps, `between` runs (frames shown while playing).
    void Drag(POINT from, POINT to, const std::function<void()>& between) {
        auto pump = [&](DWORD ms) {
            AfxPumpFor(ms);
            between();
        };
        SendMouse({MoveInput(bar.m_hWnd, from.x, from.y)});
        pump(100);
        SendMouse({ButtonInput(MOUSEEVENTF_LEFTDOWN)});
        pump(100);
        for (int step = 1; step <= 5; ++step) {
            SendMouse({MoveInput(bar.m_hWnd, from.x + (to.x - from.x) * step / 5, from.y + (to.y - from.y) * step / 5)});
            pump(60);
        }
        SendMouse({ButtonInput(MOUSEEVENTF_LEFTUP)});
        pump(150);
    }

    std::vector<uint16_t> raw = std::vector<uint16_t>(787456);
    std::vector<uint8_t> staging = std::vector<uint8_t>(IRF_STAGING_BUFFER_SIZE);
    IRF_IR_CAM_DATA_T record{};
    ModeLog loader;
    Frame frame;
    IRPlayerControl bar{&frame};
};

// The second click of a quick pair comes as a double-click: each still commands its step.
TEST_F(PlaybackInput, EachClickOfADoubleClickOnAStepButtonSteps) {
    const struct {
        int button;
        int mode;
    } steps[] = {{kStepForwardButton, 6}, {kStepBackButton, 2}};
    for (const auto& s : steps) {
        SCOPED_TRACE(s.button);
        loader.modes.clear();
        const D2DUIControlBase* button = AsControlBase(bar.FindControl(s.button));
        ASSERT_NE(button, nullptr);
        const POINT at = Centre(button->rect);
        SendMouse({MoveInput(bar.m_hWnd, at.x, at.y), ButtonInput(MOUSEEVENTF_LEFTDOWN),
                   ButtonInput(MOUSEEVENTF_LEFTUP), ButtonInput(MOUSEEVENTF_LEFTDOWN),
                   ButtonInput(MOUSEEVENTF_LEFTUP)});
        PumpUntil([&] { return loader.modes.size() >= 2; });
        AfxPumpFor(200);
        EXPECT_EQ(loader.modes, (std::vector<int>{s.mode, s.mode}));
        // Far from the buttons, so that the next pair is no third click.
        SendMouse({MoveInput(bar.m_hWnd, 450, 10)});
        AfxPumpFor(600);
    }
}

// The handles follow the pointer, paused and while frames are shown; the start stays below the end.
TEST_F(PlaybackInput, RangeHandlesFollowADrag) {
    for (bool playing : {false, true}) {
        SCOPED_TRACE(playing ? "playing" : "paused");
        loader.SetRangeStart(1);
        loader.SetRangeEnd(kFrames);
        bar.UpdateFrameInfo();
        // While playing, the next frame is shown between the pointer's steps, as the frame notices show it.
        int shown = 1;
        if (playing) bar.SetPlayMode(5);
        auto showFrames = [&] {
            if (!playing) return;
            shown = shown % kFrames + 1;
            loader.SetCurrentFrame(shown);
            bar.UpdateFrameInfo();
        };
        RangeBoxes boxes = bar.CurrentBoxes();
        POINT from = Centre(boxes.start);
        POINT to{from.x + LONG(FrameX(20) - FrameX(1)), from.y};
        Drag(from, to, showFrames);
        EXPECT_NEAR(loader.GetRangeStart(), 20, 1);

        boxes = bar.CurrentBoxes();
        from = Centre(boxes.end);
        to = {from.x - LONG(FrameX(kFrames) - FrameX(35)), from.y};
        Drag(from, to, showFrames);
        EXPECT_NEAR(loader.GetRangeEnd(), 35, 1);

        // The marker under a box, which points at the handle's frame, takes the handle as well; the slider under
        // its tip does not move.
        const int frameBefore = loader.GetCurrentFrame();
        boxes = bar.CurrentBoxes();
        from = {LONG(FrameX(loader.GetRangeStart())), LONG(RangeMarkerRect(FrameX(loader.GetRangeStart()), boxes.start).bottom) - 2};
        Drag(from, {from.x - LONG(FrameX(20) - FrameX(10)), from.y}, showFrames);
        EXPECT_NEAR(loader.GetRangeStart(), 10, 1);
        if (!playing) EXPECT_EQ(loader.GetCurrentFrame(), frameBefore) << "the press went to the slider too";

        // Pulled past the other handle, each stops beside it.
        boxes = bar.CurrentBoxes();
        from = Centre(boxes.start);
        Drag(from, {from.x + 400, from.y}, showFrames);
        EXPECT_EQ(loader.GetRangeStart(), loader.GetRangeEnd() - 1);
        EXPECT_NE(GetCapture(), bar.m_hWnd);
    }
}

}  // namespace
