// The alarm sound through DirectShow. The stream thread starts and stops the graph while the owner's UI thread
// handles its completion events: the four interfaces are only touched under the lock, so a queued completion
// that arrives after Stop finds them released and does nothing. A graph is built and its file rendered before
// the lock is taken (a cold DirectShow start takes long), so the UI thread's notification never waits for it;
// a Stop that comes meanwhile wins over the Start it overtook.
#include "app/camera/alarm_sound.h"

#include "app/foundation/lock.h"
#include "common/com_ptr.h"

#include <dshow.h>

#include <cstdint>
#include <utility>

namespace {

using halvex::ComPtr;

class DirectShowSound : public IAlarmSound {
public:
    ~DirectShowSound() override { Stop(); }

    void Start(const CString& path, HWND window, UINT message) override {
        uint64_t generation;
        {
            ScopedLock guard(lock_);
            StopLocked();
            generation = ++generation_;
        }
        // Results are not examined beyond what the next call needs: a graph that cannot render the file (no
        // audio device, as under Wine without a sound driver) simply plays nothing.
        Graph graph;
        if (FAILED(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                                    graph.builder.receive_void())))
            return;
        graph.builder->QueryInterface(IID_IMediaControl, graph.control.receive_void());
        graph.builder->QueryInterface(IID_IMediaEventEx, graph.events.receive_void());
        graph.builder->QueryInterface(IID_IMediaPosition, graph.position.receive_void());
        const bool rendered = SUCCEEDED(graph.builder->RenderFile(path.GetString(), nullptr));
        {
            ScopedLock guard(lock_);
            if (generation == generation_) {
                graph_ = std::move(graph);
                if (graph_.events) graph_.events->SetNotifyWindow(reinterpret_cast<OAHWND>(window), long(message), 0);
                if (rendered && graph_.control) graph_.control->Run();
                return;
            }
        }
        Release(graph);
    }

    void Stop() override {
        ScopedLock guard(lock_);
        ++generation_;
        StopLocked();
    }

    void OnNotify() override {
        ScopedLock guard(lock_);
        if (!graph_.events) return;
        long code = 0;
        LONG_PTR p1 = 0, p2 = 0;
        if (graph_.events->GetEvent(&code, &p1, &p2, 0) != S_OK) return;
        graph_.events->FreeEventParams(code, p1, p2);
        if (code == EC_COMPLETE && graph_.position && graph_.control) {
            graph_.position->put_CurrentPosition(0.0);
            graph_.control->Run();
        }
    }

    bool IsPlaying() const override {
        ScopedLock guard(lock_);
        return graph_.builder.get() != nullptr;
    }

private:
    struct Graph {
        ComPtr<IGraphBuilder> builder;
        ComPtr<IMediaControl> control;
        ComPtr<IMediaEventEx> events;
        ComPtr<IMediaPosition> position;
    };

    static void Release(Graph& graph) {
        if (graph.control) graph.control->Stop();
        if (graph.events) graph.events->SetNotifyWindow(0, 0, 0);
        graph.position.reset();
        graph.events.reset();
        graph.control.reset();
        graph.builder.reset();
    }

    void StopLocked() {
        if (graph_.builder) Release(graph_);
    }

    mutable CSection lock_;
    Graph graph_;
    // Counts the starts and stops: a graph finished after a newer call is dropped.
    uint64_t generation_ = 0;
};

}  // namespace

std::unique_ptr<IAlarmSound> MakeDirectShowSound() { return std::make_unique<DirectShowSound>(); }
