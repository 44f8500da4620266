// The alarm sound through DirectShow. The stream thread starts and stops the graph while the owner's UI thread
// handles its completion events: the four interfaces are only touched under the lock, so a queued completion
// that arrives after Stop finds them released and does nothing.
#include "app/camera/alarm_sound.h"

#include "app/foundation/lock.h"
#include "common/com_ptr.h"

#include <dshow.h>

namespace {

using halvex::ComPtr;

class DirectShowSound : public IAlarmSound {
public:
    ~DirectShowSound() override { Stop(); }

    void Start(const CString& path, HWND window, UINT message) override {
        ScopedLock guard(lock_);
        StopLocked();
        // Results are not examined beyond what the next call needs: a graph that cannot render the file (no
        // audio device, as under Wine without a sound driver) simply plays nothing.
        if (FAILED(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                                    graph_.receive_void())))
            return;
        graph_->QueryInterface(IID_IMediaControl, control_.receive_void());
        graph_->QueryInterface(IID_IMediaEventEx, events_.receive_void());
        graph_->QueryInterface(IID_IMediaPosition, position_.receive_void());
        if (events_) events_->SetNotifyWindow(reinterpret_cast<OAHWND>(window), long(message), 0);
        if (FAILED(graph_->RenderFile(path.GetString(), nullptr))) return;
        if (control_) control_->Run();
    }

    void Stop() override {
        ScopedLock guard(lock_);
        StopLocked();
    }

    void OnNotify() override {
        ScopedLock guard(lock_);
        if (!events_) return;
        long code = 0;
        LONG_PTR p1 = 0, p2 = 0;
        if (events_->GetEvent(&code, &p1, &p2, 0) != S_OK) return;
        events_->FreeEventParams(code, p1, p2);
        if (code == EC_COMPLETE && position_ && control_) {
            position_->put_CurrentPosition(0.0);
            control_->Run();
        }
    }

    bool IsPlaying() const override {
        ScopedLock guard(lock_);
        return graph_.get() != nullptr;
    }

private:
    void StopLocked() {
        if (!graph_) return;
        if (control_) control_->Stop();
        if (events_) events_->SetNotifyWindow(0, 0, 0);
        position_.reset();
        events_.reset();
        control_.reset();
        graph_.reset();
    }

    mutable CSection lock_;
    ComPtr<IGraphBuilder> graph_;
    ComPtr<IMediaControl> control_;
    ComPtr<IMediaEventEx> events_;
    ComPtr<IMediaPosition> position_;
};

}  // namespace

std::unique_ptr<IAlarmSound> MakeDirectShowSound() { return std::make_unique<DirectShowSound>(); }
