#include "app/charts/chart_thread.h"

#include "common/pumping_wait.h"

#include "app/charts/chart_view_histogram.h"
#include "app/charts/chart_view_ocilloscope.h"
#include "app/charts/chart_view_profile.h"
#include "app/charts/chart_view_time_plot.h"
#include "app/foundation/debug_trace.h"
#include "app/foundation/thread_ex.h"

#include <objbase.h>

#include <algorithm>
#include <vector>

namespace {

// Chart threads given up on. Never freed, not even at exit: such a thread may wake while the process ends.
std::vector<UIThreadBase*>& KeptThreads() {
    static auto* kept = new std::vector<UIThreadBase*>;
    return *kept;
}

CSection& KeptThreadsLock() {
    static auto* lock = new CSection;
    return *lock;
}

}  // namespace

UIThreadBase::UIThreadBase() { m_bAutoDelete = FALSE; }

UIThreadBase::~UIThreadBase() {
    DebugTrace(L"[ %s ] start", L"UIThreadBase::~UIThreadBase");
    DebugTrace(L"[ %s ] end", L"UIThreadBase::~UIThreadBase");
}

BOOL UIThreadBase::InitInstance() {
    // The chart decodes its PNG resources through WIC on this thread.
    comInitialized_ = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
    const int roi = ValidChartROI(roiIndex);
    const UINT id = static_cast<UINT>(templateId);
    ChartViewBase* chart = nullptr;
    switch (chartType) {
        case kChartHistogram: chart = new ChartViewHistogram(roi, popOut, id, source, camera, parentWindow); break;
        case kChartProfile: chart = new ChartViewProfile(roi, popOut, id, source, camera, parentWindow); break;
        case kChartTimePlot: chart = new ChartViewTimePlot(roi, popOut, id, source, camera, parentWindow); break;
        case kChartOcilloscope: chart = new ChartViewOcilloscope(roi, popOut, id, source, camera, parentWindow); break;
        default: break;
    }
    CWnd* made = nullptr;
    if (chart) {
        // A docked chart is a child window and needs its parent; a pop-out is a top-level window.
        CWnd* owner = popOut ? nullptr : parentWindow;
        if (chart->Create(id, owner)) {
            made = chart;
            chartWindow.store(chart->m_hWnd);
            if (popOut) {
                chart->ShowWindow(SW_SHOW);
                chart->CenterWindow();
            } else {
                chart->ShowWindow(SW_HIDE);
            }
        } else {
            delete chart;
        }
    }
    // What belongs to the creator is handed over in one short step under the lock its give-up takes: a thread
    // that wakes after the creator stopped waiting for it writes into nothing the creator may have freed.
    ScopedLock hold(handOffLock_);
    if (abandoned_) return TRUE;
    if (made && windowOut) *windowOut = made;
    if (made && grid && parentWindow && parentWindow->m_hWnd)
        ::PostMessageW(parentWindow->m_hWnd, WM_CHART_WINDOW, MAKEWPARAM(gridPanelId, rowIndex),
                       reinterpret_cast<LPARAM>(made->m_hWnd));
    // Always: a creator waiting on it must never hang, even when no window could be made.
    if (createdEvent) SetEvent(createdEvent);
    return TRUE;
}

void UIThreadBase::Abandon() {
    ScopedLock hold(handOffLock_);
    abandoned_ = true;
}

bool PlaceChartWindow(D2DUIGrid& grid, WPARAM wParam, LPARAM lParam) {
    CWnd* chart = CWnd::FromHandlePermanent(reinterpret_cast<HWND>(lParam));
    D2DUIGridRow* row = grid.GetRow(LOWORD(wParam), HIWORD(wParam));
    if (!chart || !row) return false;
    row->window = chart;
    return true;
}

int UIThreadBase::ExitInstance() {
    const HWND window = chartWindow.exchange(nullptr);
    if (window && ::IsWindow(window) && ::GetWindowThreadProcessId(window, nullptr) == ::GetCurrentThreadId())
        ::SendMessageW(window, WM_CLOSE, 0, 0);
    if (comInitialized_) CoUninitialize();
    comInitialized_ = false;
    return CWinThread::ExitInstance();
}

UIThreadBase* StartChartThread(const ChartThreadRequest& r) {
    if (!IsValidChartType(r.type)) return nullptr;
    auto* thread = static_cast<UIThreadBase*>(
        AfxBeginThread(RUNTIME_CLASS(UIThreadBase), THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED));
    if (!thread) return nullptr;
    thread->chartType = r.type;
    thread->templateId = static_cast<int32_t>(r.popOut ? kPopOutChartTemplate : kDockedChartTemplate);
    thread->parentWindow = r.parent;
    thread->windowOut = r.windowOut;
    thread->grid = r.grid;
    thread->gridPanelId = r.gridPanelId;
    thread->rowIndex = r.rowIndex;
    thread->camera = r.camera;
    thread->source = r.source;
    thread->roiIndex = ValidChartROI(r.roiIndex);
    thread->popOut = r.popOut ? 1 : 0;
    thread->createdEvent = r.createdEvent;
    NameThread(thread->m_hThread, FormatString(L"*** %s chart thread %d ***", r.popOut ? L"pop-out" : L"docked", r.type));
    thread->ResumeThread();
    return thread;
}

bool EndChartThread(UIThreadBase* thread, DWORD timeoutMs) {
    if (!thread) return true;
    const ULONGLONG start = GetTickCount64();
    ULONGLONG lastQuit = 0;
    bool ended = false;
    for (;;) {
        const ULONGLONG now = GetTickCount64();
        if (now - start > timeoutMs) break;
        // Asked again every few seconds, and after each slice in which this thread dispatched messages: one of
        // them may have been the chart thread's answer.
        if (lastQuit == 0 || now - lastQuit >= 3000) {
            thread->PostThreadMessage(WM_QUIT, 0, 0);
            lastQuit = now;
        }
        if (halvex::WaitPumpingMessages(thread->m_hThread, 100)) {
            ended = true;
            break;
        }
        thread->PostThreadMessage(WM_QUIT, 0, 0);
    }
    if (ended) {
        delete thread;
        return true;
    }
    thread->Abandon();
    {
        ScopedLock hold(KeptThreadsLock());
        KeptThreads().push_back(thread);
    }
    DebugTrace(L"[ CHART ] thread %lu did not end within %lu ms: left running, its object kept",
               static_cast<unsigned long>(thread->m_nThreadID), static_cast<unsigned long>(timeoutMs));
    return false;
}

bool EndChartThreads(UIThreadBase* const* threads, size_t count, DWORD limitMs, bool* ended) {
    for (size_t i = 0; i < count; ++i)
        if (threads[i]) threads[i]->PostThreadMessage(WM_QUIT, 0, 0);
    const ULONGLONG start = GetTickCount64();
    bool all = true;
    for (size_t i = 0; i < count; ++i) {
        const ULONGLONG spent = GetTickCount64() - start;
        const DWORD left = spent >= limitMs ? 0 : static_cast<DWORD>(limitMs - spent);
        ended[i] = EndChartThread(threads[i], std::max<DWORD>(left, 100));
        all = all && ended[i];
    }
    return all;
}

size_t ChartThreadsLeftRunning() {
    ScopedLock hold(KeptThreadsLock());
    size_t running = 0;
    for (const UIThreadBase* thread : KeptThreads())
        if (WaitForSingleObject(thread->m_hThread, 0) == WAIT_TIMEOUT) ++running;
    return running;
}

bool WaitChartCreated(HANDLE createdEvent, DWORD timeoutMs) {
    return createdEvent && halvex::WaitPumpingMessages(createdEvent, timeoutMs);
}
