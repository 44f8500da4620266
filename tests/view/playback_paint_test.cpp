// A recording playing in the image view, wired as the main window wires it: the stream thread plays it at its
// pace and hands the view each frame, and each frame notice moves the playback bar beside the view. The view
// paints every frame of it.
#include "camera_env.h"

#include "app/view/ir_player_control.h"
#include "app/view/roi/roi_man.h"
#include "app/view/screen_view.h"
#include "testkit/camera_access.h"

#include <functional>
#include <set>

namespace {

// The frames on show at the paints of one window.
class PaintedFrames {
public:
    PaintedFrames(HWND window, ThermalCamera& camera) : window_(window), camera_(camera) {
        current_ = this;
        original_ = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&PaintedFrames::Proc)));
    }
    ~PaintedFrames() {
        SetWindowLongPtrW(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original_));
        current_ = nullptr;
    }
    const std::set<uint32_t>& Frames() const { return frames_; }
    // Called whenever a frame not painted before is painted.
    std::function<void(uint32_t)> newFrame;

private:
    static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        PaintedFrames* self = current_;
        if (message == WM_PAINT) {
            if (const FrameSlot* slot = ThermalCameraTestAccess::Published(self->camera_).load())
                if (self->frames_.insert(slot->frameNumber).second && self->newFrame) self->newFrame(slot->frameNumber);
        }
        return CallWindowProcW(self->original_, window, message, wParam, lParam);
    }
    static inline PaintedFrames* current_ = nullptr;
    HWND window_;
    ThermalCamera& camera_;
    WNDPROC original_ = nullptr;
    std::set<uint32_t> frames_;
};

struct Main : CWnd {};

class PlaybackPaint : public CameraTest {};

TEST_F(PlaybackPaint, TheImageViewPaintsEveryFrameOfAPlayingRecording) {
    // A recording of 4 frames a second; the scripted file plays on at that pace until its last frame. Each frame
    // is read only once the one before was painted (or 10 s have passed), so that a loaded machine, whose first
    // paints may take longer than a frame's time, still shows whether each published frame reaches the screen.
    constexpr int kFrames = 8;
    FakeFile& file = CameraEnv::File();
    file.frameCount = kFrames;
    file.playIntervalMs = 250;
    ASSERT_EQ(OpenFile(), 1);
    // A frame the open read already waits for its paint before the next is read.
    halvex::HandleOwner frameGate(CreateEventW(nullptr, FALSE, file.current == 0, nullptr));
    file.readGate = frameGate.get();
    struct Ungate {
        FakeFile& file;
        ~Ungate() { file.readGate = nullptr; }
    } ungate{file};
    const int W = int(cam.Width()), H = int(cam.Height());

    Main main;
    ASSERT_TRUE(main.CreateEx(0, nullptr, L"main", WS_POPUP | WS_VISIBLE, CRect(0, 0, W, H + 120), nullptr, 0));
    // The bar follows the frame shown, as the camera's own loader would tell it.
    IRFileLoader barLoader;
    IRPlayerControl bar(&main);
    ASSERT_TRUE(bar.Create(L"", WS_VISIBLE, CRect(0, H, W, H + 120), &main));
    bar.Attach(&barLoader);
    bar.CreateControls();
    ScreenView view;
    ASSERT_TRUE(view.Create(L"", WS_VISIBLE | SS_NOTIFY, CRect(0, 0, W, H), &main, 1000));
    view.logoPath = L"";
    ROIMan roiMan;
    roiMan.Init(&cam, &view, main.m_hWnd);
    view.Init(&cam, &roiMan, &main);
    view.SetImageSize(W, H, 4);
    cam.SetLinks(&roiMan, &view, nullptr, nullptr);
    // The first paints make the drawing resources of both panes; they are not what is counted.
    bar.UpdateWindow();
    view.UpdateWindow();
    PaintedFrames painted(view.m_hWnd, cam);
    std::set<uint32_t> published;
    // The next frame is read once this one's notice was handled and it was painted, in either order: a notice
    // handled after the next frame's publication would read that one's number.
    auto shown = [&](uint32_t frame) {
        if (published.count(frame) && painted.Frames().count(frame)) SetEvent(frameGate.get());
    };
    painted.newFrame = shown;
    owner.react = [&](const PostedMessage& m) {
        if (m.Event() != kCameraFramePublished) return;
        const uint32_t frame = ThermalCameraTestAccess::Published(cam).load()->frameNumber;
        published.insert(frame);
        barLoader.SetCurrentFrame(int(frame));
        bar.UpdateFrameInfo();
        shown(frame);
    };
    cam.StartStreaming();
    ASSERT_TRUE(owner.PumpUntil([&] { return published.count(kFrames) && painted.Frames().count(kFrames); }, 120000))
        << published.size() << " frames published, " << painted.Frames().size() << " painted";
    EXPECT_EQ(published.size(), size_t(kFrames));
    EXPECT_EQ(painted.Frames().size(), size_t(kFrames)) << "frames published but never painted";

    owner.react = nullptr;
    cam.SetLinks(nullptr, nullptr, nullptr, nullptr);
    SetEvent(frameGate.get());
    cam.Close();
    roiMan.Reset();
}

}  // namespace
