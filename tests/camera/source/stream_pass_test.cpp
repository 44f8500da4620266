// The stream thread's passes on a live camera: each received frame is processed once, with one alarm evaluation
// and one notice, and nothing runs between frames but what a changed setting asks for.
#include "camera_env.h"
#include "testkit/camera_access.h"

#include <atomic>
#include <mutex>
#include <vector>

namespace {

// The alarm evaluations, each with the frame published when it ran and the processed count then.
struct JudgingHooks : CameraHooks {
    explicit JudgingHooks(ThermalCamera& c) : camera(c) {}
    void EvaluateAlarms() override {
        const FrameSlot* slot = ThermalCameraTestAccess::Published(camera).load();
        std::lock_guard<std::mutex> guard(mutex);
        judged.push_back(slot ? slot->frameNumber : 0);
        counted.push_back(camera.m_processedFrames.load());
    }
    std::vector<uint64_t> Counted() {
        std::lock_guard<std::mutex> guard(mutex);
        return counted;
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
    HWND window = nullptr;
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

    const std::vector<uint32_t> judged = hooks.Judged();
    ASSERT_FALSE(judged.empty());
    ASSERT_LE(judged.size(), size_t(kFrames));
    for (size_t i = 1; i < judged.size(); ++i) EXPECT_LT(judged[i - 1], judged[i]) << "a frame judged twice";
    EXPECT_EQ(owner.Events(kCameraFramePublished).size(), judged.size()) << "one notice a frame";
    EXPECT_EQ(cam.m_processedFrames - processed, judged.size()) << "the processed rate counts frames";
    // A frame on show is already counted: a reader that waits for a frame and then reads the count sees it.
    const std::vector<uint64_t> counted = hooks.Counted();
    for (size_t i = 0; i < counted.size(); ++i) EXPECT_EQ(counted[i] - processed, i + 1) << "frame " << judged[i];

    // A changed setting shows on the frame on show: computed, judged and announced once more.
    cam.ApplyPalette(5, 0, 0);
    ASSERT_TRUE(owner.PumpUntil([&] { return hooks.Judged().size() > judged.size(); }, 5000));
    owner.PumpUntil([] { return false; }, 300);
    EXPECT_EQ(hooks.Judged().size(), judged.size() + 1);
    EXPECT_EQ(hooks.Judged().back(), uint32_t(kFrames));
    EXPECT_EQ(owner.Events(kCameraFramePublished).size(), judged.size() + 1);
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
    cam.StartStreaming();
    ASSERT_TRUE(owner.PumpUntil([&] { return hooks.Judged().size() == 1; }, 5000));
    ValidateRect(view.window, nullptr);
    owner.PumpUntil([] { return false; }, 300);
    EXPECT_FALSE(view.Invalid()) << "nothing new, nothing to paint";
    hooks.raised = true;
    EXPECT_TRUE(owner.PumpUntil([&] { return view.Invalid(); }, 5000)) << "the alarm's look stands still";
    EXPECT_EQ(hooks.Judged().size(), 1u);
    cam.SetLinks(nullptr, nullptr, nullptr, nullptr);
    cam.SetHooks(nullptr);
}

}  // namespace
