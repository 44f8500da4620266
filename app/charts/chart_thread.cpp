#include "app/charts/chart_thread.h"

#include "app/charts/chart_view_histogram.h"
#include "app/charts/chart_view_ocilloscope.h"
#include "app/charts/chart_view_profile.h"
#include "app/charts/chart_view_time_plot.h"
#include "app/foundation/debug_trace.h"

#include <objbase.h>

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
    if (chart) {
        // A docked chart is a child window and needs its parent; a pop-out is a top-level window.
        CWnd* owner = popOut ? nullptr : parentWindow;
        if (chart->Create(id, owner)) {
            chartWindow = chart->m_hWnd;
            if (windowOut) *windowOut = chart;
            if (popOut) {
                chart->ShowWindow(SW_SHOW);
                chart->CenterWindow();
            } else {
                chart->ShowWindow(SW_HIDE);
            }
            if (grid) {
                if (D2DUIGridRow* row = grid->GetRow(gridPanelId, rowIndex)) row->window = chart;
            }
        } else {
            delete chart;
        }
    }
    // Always: a creator waiting on it must never hang, even when no window could be made.
    if (createdEvent) SetEvent(createdEvent);
    return TRUE;
}

int UIThreadBase::ExitInstance() {
    if (chartWindow && ::IsWindow(chartWindow) &&
        ::GetWindowThreadProcessId(chartWindow, nullptr) == ::GetCurrentThreadId())
        ::SendMessageW(chartWindow, WM_CLOSE, 0, 0);
    chartWindow = nullptr;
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
    thread->ResumeThread();
    return thread;
}

bool EndChartThread(UIThreadBase* thread, DWORD timeoutMs) {
    if (!thread) return true;
    const ULONGLONG start = GetTickCount64();
    ULONGLONG lastQuit = 0;
    bool quitSeen = false;
    bool ended = true;
    for (;;) {
        const ULONGLONG now = GetTickCount64();
        if (lastQuit == 0 || now - lastQuit >= 3000) {
            thread->PostThreadMessage(WM_QUIT, 0, 0);
            lastQuit = now;
        }
        DWORD r = MsgWaitForMultipleObjects(1, &thread->m_hThread, FALSE, 10, QS_ALLINPUT);
        if (r == WAIT_OBJECT_0) break;
        if (r == WAIT_OBJECT_0 + 1) {
            MSG msg;
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
                if (msg.message == WM_QUIT) {
                    quitSeen = true;
                    continue;
                }
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
            }
            // A message dispatched meanwhile may have been the chart thread's answer: ask again.
            thread->PostThreadMessage(WM_QUIT, 0, 0);
        }
        if (GetTickCount64() - start > timeoutMs) {
            ended = false;
            break;
        }
    }
    // A quit meant for this thread's own loop is handed back to it.
    if (quitSeen) PostQuitMessage(0);
    if (ended) delete thread;
    return ended;
}

bool WaitChartCreated(HANDLE createdEvent, DWORD timeoutMs) {
    if (!createdEvent) return false;
    const ULONGLONG start = GetTickCount64();
    bool quitSeen = false;
    bool signalled = false;
    for (;;) {
        DWORD r = MsgWaitForMultipleObjects(1, &createdEvent, FALSE, 10, QS_ALLINPUT);
        if (r == WAIT_OBJECT_0) {
            signalled = true;
            break;
        }
        if (r == WAIT_OBJECT_0 + 1) {
            MSG msg;
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
                if (msg.message == WM_QUIT) {
                    quitSeen = true;
                    continue;
                }
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
            }
        }
        if (GetTickCount64() - start > timeoutMs) break;
    }
    if (quitSeen) PostQuitMessage(0);
    return signalled;
}
