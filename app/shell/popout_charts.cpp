#include "app/shell/popout_charts.h"

#include "app/camera/thermal_camera.h"
#include "app/charts/chart_view_profile.h"
#include "app/foundation/debug_trace.h"
#include "app/foundation/thread_pool.h"
#include "common/pumping_wait.h"

#include <algorithm>

namespace {

HANDLE NewEvent(BOOL manualReset) { return CreateEventW(nullptr, manualReset, FALSE, nullptr); }

// What a watcher is started with: its context, already listed.
using ContextRef = std::shared_ptr<ChartThreadContext>;

// How long a chart thread is given to end: its own limit, or what is left until the time its context was given.
DWORD ChartEndLimit(const ChartThreadContext& c) {
    constexpr DWORD kOwnLimitMs = 10000, kLeastMs = 100;
    const ULONGLONG by = c.endBy.load(), now = GetTickCount64();
    if (by == 0) return kOwnLimitMs;
    return by > now + kLeastMs ? static_cast<DWORD>(by - now) : kLeastMs;
}

}  // namespace

ChartThreadContext::ChartThreadContext(int chartType, int roiIndex)
    : quitEvent(NewEvent(FALSE)),
      createdEvent(NewEvent(FALSE)),
      closeEvent(NewEvent(FALSE)),
      doneEvent(NewEvent(TRUE)),
      type(chartType),
      roi(roiIndex) {}

PopoutCharts::PopoutCharts(CWnd* parent, ThermalCamera* camera) : parent_(parent), camera_(camera) {}

PopoutCharts::~PopoutCharts() { CloseAllPopoutCharts(); }

bool PopoutCharts::OpenPopoutChart(int type, int roi) {
    if (!IsValidChartType(type) || !camera_) return false;
    auto context = std::make_shared<ChartThreadContext>(type, ValidChartROI(roi));
    if (!context->quitEvent || !context->createdEvent || !context->closeEvent || !context->doneEvent) return false;
    // Listed here, on the requesting thread, rather than by the watcher: a disconnect or shutdown that
    // follows the request at once must find it, or the watcher would open a chart nobody ever closes.
    {
        ScopedLock guard(chartListLock_);
        charts_.push_back(context);
    }
    auto* param = new ContextRef(context);
    CThreadEx<PopoutCharts>* watcher = CThreadPoolEx::GetInstance().CreateThread<PopoutCharts>(CString());
    if (watcher->Run(this, &PopoutCharts::PopoutChartThreadProc, FormatString(L"[ CHART_UI_THREAD %d ]", type), 0,
                     param) != 0)
        return true;
    delete param;
    ScopedLock guard(chartListLock_);
    charts_.erase(std::remove(charts_.begin(), charts_.end(), context), charts_.end());
    return false;
}

int PopoutCharts::PopoutChartThreadProc(void* param) {
    const ContextRef context = [param] {
        std::unique_ptr<ContextRef> owned(static_cast<ContextRef*>(param));
        return *owned;
    }();
    ChartThreadContext& c = *context;

    ChartThreadRequest request;
    request.type = c.type;
    request.popOut = 1;
    request.roiIndex = c.roi;
    request.parent = parent_;
    request.camera = camera_;
    request.windowOut = &c.chartWindow;
    request.createdEvent = c.createdEvent.get();
    c.chartThread = StartChartThread(request);
    if (c.chartThread) OpenData(c);

    HANDLE events[3] = {c.quitEvent.get(), c.createdEvent.get(), c.closeEvent.get()};
    DWORD timeout = INFINITE;
    bool quit = false;
    // A chart thread that could not start is treated as closed at once.
    while (c.chartThread) {
        const DWORD r = WaitForMultipleObjects(3, events, FALSE, timeout);
        if (r == WAIT_OBJECT_0) {
            quit = true;
            break;
        }
        if (r == WAIT_OBJECT_0 + 2 || r == WAIT_FAILED) break;
        if (r == WAIT_OBJECT_0 + 1) {
            c.window = c.chartThread->chartWindow.load();
            if (c.type == kChartTimePlot && c.window) camera_->AddChartFeed(c.window, {c.roi});
            timeout = 50;
        }
        // A window that could not be made, or that went away on its own, is closed like one whose close button
        // was pressed: nothing else would ever release its data or end its thread.
        const HWND window = c.window;
        if (!window || !::IsWindow(window)) break;
        NoteProfileStatistic(c);
        // The chart looks itself whether what it shows changed, and paints only then.
        ::PostMessageW(window, WM_CHART_DATA, 0, 0);
    }

    // Released on the quit path as well: a disconnect resets the slots after it, but what a pop-out takes it
    // gives back whichever way it ends, so that no path has to know whether a reset follows.
    if (c.chartThread) {
        NoteProfileStatistic(c);
        ReleaseData(c);
    }
    if (!quit) RemoveFromList(context);
    // Bounded: a chart thread that does not end within its limit is left to the process's end.
    if (c.chartThread) EndChartThread(c.chartThread, ChartEndLimit(c));
    c.chartThread = nullptr;
    {
        ScopedLock guard(chartListLock_);
        ending_.erase(std::remove(ending_.begin(), ending_.end(), context), ending_.end());
    }
    // The last touch: a waiter may destroy this object as soon as it sees the event.
    SetEvent(c.doneEvent.get());
    return 0;
}

void PopoutCharts::OpenData(ChartThreadContext& c) {
    // The time plot's feed is registered once its window exists.
    if (c.type == kChartTimePlot) return;
    const int type = c.type;
    camera_->EditROI(c.roi, [type](CameraROISlot& slot) {
        switch (type) {
            case kChartHistogram: slot.RaiseHistogram(); break;
            // A new profile chart shows the mean first.
            case kChartProfile: slot.RaiseChart(2); break;
            case kChartOcilloscope: slot.RaiseWaveform(); break;
            default: break;
        }
    });
}

void PopoutCharts::ReleaseData(ChartThreadContext& c) {
    if (c.type == kChartTimePlot) {
        if (const HWND window = c.window) camera_->DisableChartFeed(window);
        return;
    }
    const int type = c.type;
    const int statistic = c.profileStatistic;
    camera_->EditROI(c.roi, [type, statistic](CameraROISlot& slot) {
        switch (type) {
            case kChartHistogram: slot.ReleaseHistogram(); break;
            case kChartProfile: slot.ReleaseChart(statistic); break;
            case kChartOcilloscope: slot.ReleaseWaveform(); break;
            default: break;
        }
    });
}

void PopoutCharts::NoteProfileStatistic(ChartThreadContext& c) {
    // The chart moves its counter itself when the operator picks another statistic; the window deletes the
    // chart when it goes, so it is read only while the window exists.
    if (c.type != kChartProfile || !c.window || !::IsWindow(c.window)) return;
    if (auto* profile = dynamic_cast<ChartViewProfile*>(c.chartWindow)) {
        const int shown = profile->statisticShown;
        if (shown >= 0 && shown < kProfileCharts) c.profileStatistic = shown;
    }
}

bool PopoutCharts::RemoveFromList(const ContextRef& context) {
    ScopedLock guard(chartListLock_);
    const auto at = std::find(charts_.begin(), charts_.end(), context);
    if (at == charts_.end()) return false;
    const int size = static_cast<int>(charts_.size());
    const int index = static_cast<int>(at - charts_.begin());
    charts_.erase(at);
    ending_.push_back(context);
    const CString line = FormatString(L"[ CHART CLOSE ] size[%d], it_idx[%d], Chart[%d], roi[%d] ", size, index,
                                      context->type, context->roi);
    DebugTrace(L"%s => delete,  size[%d]", line, size - 1);
    return true;
}

bool PopoutCharts::ClosePopoutChart(HWND window) {
    if (!window) return false;
    ScopedLock guard(chartListLock_);
    for (const ContextRef& c : charts_) {
        if (c->window.load() != window) continue;
        SetEvent(c->closeEvent.get());
        return true;
    }
    return false;
}

// Charts are ended one after the other, each waited for before the next is told: under Wine, Direct3D below
// Direct2D has hung when several chart threads tore their windows down at the same moment.
void PopoutCharts::CloseROIPopoutCharts(int roi) {
    std::vector<ContextRef> closing;
    {
        ScopedLock guard(chartListLock_);
        for (const ContextRef& c : charts_) {
            if (c->roi != roi) continue;
            DebugTrace(L"[ DeleteROI ] idx[%d], Chart[%d], closeEvent Set!", roi, c->type);
            closing.push_back(c);
        }
    }
    // The ROI's slot is reset once these are gone: their counters must be released first.
    for (const ContextRef& c : closing) {
        SetEvent(c->closeEvent.get());
        halvex::WaitPumpingMessages(c->doneEvent.get());
    }
}

void PopoutCharts::CloseAllPopoutCharts(DWORD limitMs) {
    std::vector<ContextRef> closing, ending;
    {
        ScopedLock guard(chartListLock_);
        closing.swap(charts_);
        ending = ending_;
    }
    // One time for all: they are ended one after the other, and a thread that does not end must not hold up the
    // ones after it (a shutdown has its own limit, and its recording waits for nothing of this).
    if (limitMs != INFINITE) {
        const ULONGLONG by = GetTickCount64() + limitMs;
        for (const std::vector<ContextRef>* list : {&ending, &closing})
            for (const ContextRef& c : *list) c->endBy.store(by);
    }
    // Those already closing on their own are waited for too: their chart threads still read the camera.
    for (const ContextRef& c : ending) halvex::WaitPumpingMessages(c->doneEvent.get());
    // A chart window's destruction may send to this thread's windows: never a plain wait here.
    for (const ContextRef& c : closing) {
        SetEvent(c->quitEvent.get());
        halvex::WaitPumpingMessages(c->doneEvent.get());
    }
}

size_t PopoutCharts::Count() {
    ScopedLock guard(chartListLock_);
    return charts_.size();
}

std::vector<HWND> PopoutCharts::Windows() {
    std::vector<HWND> windows;
    ScopedLock guard(chartListLock_);
    for (const ContextRef& c : charts_)
        if (const HWND w = c->window) windows.push_back(w);
    return windows;
}
