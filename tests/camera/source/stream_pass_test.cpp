// The stream thread's passes on a live camera: each received frame is processed once, with one notice, and
// nothing is computed between frames but what a changed setting asks for; the alarms judge each frame as it is
// published and go on judging the frame on show while no other comes. A camera that stops sending is said once.
#include "camera_env.h"
#include "testkit/camera_access.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

namespace {

// The alarm evaluations, each with the frame published when it ran and the processed count then.
struct JudgingHooks : CameraHooks {
    explicit JudgingHooks(ThermalCamera& c) : camera(c) {}
    void EvaluateAlarms(bool) override {
        const FrameSlot* slot = ThermalCameraTestAccess::Published(camera).load();
        std::lock_guard<std::mutex> guard(mutex);
        judged.push_back(slot ? slot->frameNumber : 0);
        counted.push_back(camera.m_processedFrames.load());
    }
    std::vector<uint64_t> Counted() {
        std::lock_guard<std::mutex> guard(mutex);
        return counted;
    }
    // The frames judged by the passes that computed them, after `processed` frames were counted: the processed
    // count moved since the judgement before. The others judged the frame on show again.
    std::vector<uint32_t> Computed(uint64_t processed) {
        std::lock_guard<std::mutex> guard(mutex);
        std::vector<uint32_t> frames;
        uint64_t last = processed;
        for (size_t i = 0; i < judged.size(); ++i) {
            if (counted[i] == last) continue;
            last = counted[i];
            frames.push_back(judged[i]);
        }
        return frames;
    }
    bool AlarmRaised() override { return raised; }
    std::vector<uint32_t> Judged() {
        std::lock_guard<std::mutex> guard(mutex);
        return judged;
    }
    ThermalCamera& camera;
    std::mutex mutex;
    std::vector<uint32_t> judged;
    std::vector<uint64_t> counted;
    std::atomic<bool> raised{false};
};

// The view's window as the stream thread sees it.
struct WindowView : ICameraImageView {
    WindowView() {
        window = CreateWindowExW(WS_EX_NOACTIVATE, L"STATIC", L"", WS_POPUP | WS_VISIBLE, -200, -200, 50, 50, nullptr,
                                 nullptr, nullptr, nullptr);
    }
    ~WindowView() override { DestroyWindow(window); }
    HWND GetViewWindow() const override { return window; }
    bool Invalid() const { return GetUpdateRect(window, nullptr, FALSE) != FALSE; }
    // Counts the window's paints from now on.
    void CountPaints() {
        paints = 0;
        if (staticProc) return;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        staticProc = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CountingProc)));
    }
    static LRESULT CALLBACK CountingProc(HWND w, UINT message, WPARAM wp, LPARAM lp) {
        auto* self = reinterpret_cast<WindowView*>(GetWindowLongPtrW(w, GWLP_USERDATA));
        if (message == WM_PAINT) ++self->paints;
        return CallWindowProcW(self->staticProc, w, message, wp, lp);
    }
    HWND window = nullptr;
    WNDPROC staticProc = nullptr;
    int paints = 0;
};

class StreamPasses : public CameraTest {};

TEST_F(StreamPasses, EachReceivedFrameIsProcessedOnceAndNothingRunsBetweenFrames) {
    ASSERT_EQ(Connect(), 1);
    JudgingHooks hooks(cam);
    cam.SetHooks(&hooks);
    // Five frames, nine answers of other kinds between two (the receive thread takes one every 10 ms), then a
    // camera that sends nothing more.
    constexpr int kFrames = 5, kAnswersBetween = 9;
    std::deque<fakesdk::Receive> receives;
    for (int f = 0; f < kFrames; ++f) {
        receives.push_back({IRF_NO_ERROR, IRF_KIND_IR_DATA});
        for (int i = 0; i < kAnswersBetween; ++i) receives.push_back({IRF_NO_ERROR, IRF_KIND_ACK});
    }
    fakesdk::SetReceives(receives);
    const uint64_t processed = cam.m_processedFrames;
    cam.StartStreaming();
    const int scripted = kFrames * (kAnswersBetween + 1);
    ASSERT_TRUE(owner.PumpUntil([&] { return fakesdk::ReceiveCalls() > scripted; }, 15000)) << "the script ran out";
    ASSERT_TRUE(owner.PumpUntil([&] { return !hooks.Judged().empty() && hooks.Judged().back() == kFrames; }, 5000))
        << "the last frame was never processed";
    owner.PumpUntil([] { return false; }, 300);

    const std::vector<uint32_t> computed = hooks.Computed(processed);
    ASSERT_FALSE(computed.empty());
    ASSERT_LE(computed.size(), size_t(kFrames));
    for (size_t i = 1; i < computed.size(); ++i) EXPECT_LT(computed[i - 1], computed[i]) << "a frame computed twice";
    EXPECT_EQ(owner.Events(kCameraFramePublished).size(), computed.size()) << "one notice a frame";
    EXPECT_EQ(cam.m_processedFrames - processed, computed.size()) << "the processed rate counts frames";
    // A frame on show is already counted: a reader that waits for a frame and then reads the count sees it; a
    // judgement between two frames is of the frame on show.
    const std::vector<uint32_t> judged = hooks.Judged();
    const std::vector<uint64_t> counted = hooks.Counted();
    ASSERT_EQ(counted[0], processed + 1) << "the first judgement is of the first frame's own pass";
    for (size_t i = 1; i < counted.size(); ++i) {
        EXPECT_LE(counted[i] - counted[i - 1], 1u) << "a frame computed unjudged";
        if (counted[i] == counted[i - 1]) EXPECT_EQ(judged[i], judged[i - 1]) << "not the frame on show";
    }

    // A changed setting shows on the frame on show: computed, judged and announced once more.
    cam.ApplyPalette(5, 0, 0);
    ASSERT_TRUE(owner.PumpUntil([&] { return hooks.Computed(processed).size() > computed.size(); }, 5000));
    owner.PumpUntil([] { return false; }, 300);
    EXPECT_EQ(hooks.Computed(processed).size(), computed.size() + 1);
    EXPECT_EQ(hooks.Judged().back(), uint32_t(kFrames));
    EXPECT_EQ(owner.Events(kCameraFramePublished).size(), computed.size() + 1);
    cam.SetHooks(nullptr);
}

// The picture stands (the camera sends nothing more): the views are left alone, unless a raised alarm's look
// blinks on them.
TEST_F(StreamPasses, OnlyARaisedAlarmRepaintsAStandingPicture) {
    ASSERT_EQ(Connect(), 1);
    JudgingHooks hooks(cam);
    cam.SetHooks(&hooks);
    WindowView view;
    ASSERT_NE(view.window, nullptr);
    cam.SetLinks(nullptr, &view, nullptr, nullptr);
    fakesdk::SetReceives({{IRF_NO_ERROR, IRF_KIND_IR_DATA}});
    const uint64_t processed = cam.m_processedFrames;
    cam.StartStreaming();
    ASSERT_TRUE(owner.PumpUntil([&] { return hooks.Computed(processed).size() == 1; }, 5000));
    ValidateRect(view.window, nullptr);
    owner.PumpUntil([] { return false; }, 300);
    EXPECT_FALSE(view.Invalid()) << "nothing new, nothing to paint";
    // Counted as paints: the pump that waits paints an invalid window at once, so a look at its update region
    // mostly finds it valid again.
    view.CountPaints();
    hooks.raised = true;
    EXPECT_TRUE(owner.PumpUntil([&] { return view.paints > 0; }, 5000)) << "the alarm's look stands still";
    EXPECT_EQ(hooks.Computed(processed).size(), 1u);
    // Its look changes every 500 ms: the view paints at that pace, not at every look of the stream thread (ten a
    // second, each a whole paint of the image view).
    view.CountPaints();
    owner.PumpUntil([] { return false; }, 2000);
    EXPECT_GE(view.paints, 2) << "the alarm's look stood still";
    EXPECT_LE(view.paints, 9) << "painted more often than its blink changes";
    cam.SetLinks(nullptr, nullptr, nullptr, nullptr);
    cam.SetHooks(nullptr);
}

// A camera that streams and then sends nothing with its connection open: its rates fall to 0, the owner is told
// once that it sends no frames (and the log says so once), and the alarms go on judging its last frame, so that
// their clocks run on.
TEST_F(StreamPasses, ACameraThatStopsSendingShowsNoRateIsSaidOnceAndItsLastFrameIsStillJudged) {
    ASSERT_EQ(Connect(), 1);
    JudgingHooks hooks(cam);
    cam.SetHooks(&hooks);
    // 45 frames 30 ms apart (the receive thread takes one answer every 10 ms): long enough for a rate.
    constexpr int kFrames = 45;
    std::deque<fakesdk::Receive> receives;
    for (int f = 0; f < kFrames; ++f) {
        receives.push_back({IRF_NO_ERROR, IRF_KIND_IR_DATA});
        receives.push_back({IRF_NO_ERROR, IRF_KIND_ACK});
        receives.push_back({IRF_NO_ERROR, IRF_KIND_ACK});
    }
    fakesdk::SetReceives(receives);
    cam.StartStreaming();
    float received = 0.0f, processed = 0.0f;
    ASSERT_TRUE(owner.PumpUntil(
        [&] {
            received = std::max(received, cam.m_receivedRate.GetRate());
            processed = std::max(processed, cam.m_processedRate.GetRate());
            return !hooks.Judged().empty() && hooks.Judged().back() == kFrames;
        },
        15000))
        << "the last frame was never processed";
    EXPECT_GT(received, 0.0f);
    EXPECT_GT(processed, 0.0f);
    const size_t judgedThen = hooks.Judged().size();

    owner.PumpUntil([] { return false; }, 3000);
    EXPECT_EQ(cam.m_receivedRate.GetRate(), 0.0f) << "N";
    EXPECT_EQ(cam.m_processedRate.GetRate(), 0.0f) << "D";
    EXPECT_EQ(owner.Events(kCameraFramesStopped).size(), 1u);
    EXPECT_TRUE(owner.Events(kCameraFramesResumed).empty());
    EXPECT_EQ(LogCapture::Count(L">> [E] < ThermalCamera > camera sends no frames."), 1u);
    const std::vector<uint32_t> judged = hooks.Judged();
    // Every 100 ms while nothing comes; a loaded machine may miss some.
    EXPECT_GE(judged.size() - judgedThen, 10u) << "the alarms stood still with the picture";
    for (size_t i = judgedThen; i < judged.size(); ++i) EXPECT_EQ(judged[i], uint32_t(kFrames));
    cam.SetHooks(nullptr);
}

}  // namespace
