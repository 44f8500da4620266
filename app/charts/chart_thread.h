#pragma once
// One chart window on a user-interface thread of its own. The creator starts
// the thread suspended, fills the members and resumes it; InitInstance makes
// the chart and its window; a WM_QUIT ends the loop and ExitInstance closes the
// window on its own thread, where it deletes itself.
#include "app/charts/chart_source.h"
#include "app/charts/chart_types.h"
#include "app/d2dui/d2dui_grid.h"
#include "app/foundation/lock.h"
#include "mfc/win_thread.h"
#include "mfc/wnd.h"

#include <atomic>

class ThermalCamera;

// Posted by a chart thread to its parent window once a chart that a grid hosts exists: wParam the grid panel
// id (low word) and row index (high word), lParam the chart's window. The layout grid belongs to the parent's
// thread, which places the window with PlaceChartWindow and lays itself out again.
constexpr UINT WM_CHART_WINDOW = WM_APP + 0x42;
// False when the window is gone already or the grid has no such row.
bool PlaceChartWindow(D2DUIGrid& grid, WPARAM wParam, LPARAM lParam);

class UIThreadBase : public CWinThread {
public:
    UIThreadBase();
    ~UIThreadBase() override;
    static CObject* CreateObject() { return new UIThreadBase(); }

    BOOL InitInstance() override;
    int ExitInstance() override;

    int32_t chartType = -1;
    int32_t templateId = 0;
    CWnd* parentWindow = nullptr;
    CWnd** windowOut = nullptr;
    D2DUIGrid* grid = nullptr;
    int32_t gridPanelId = 0;
    int32_t rowIndex = 0;
    ThermalCamera* camera = nullptr;
    // Read instead of the camera when set (tests, the gallery); must outlive the thread.
    IChartSource* source = nullptr;
    int32_t roiIndex = 0;
    int32_t popOut = 0;
    HANDLE createdEvent = nullptr;
    // The chart window's handle once made; the window may already be gone when the thread ends. Read by the
    // creator's thread at any time.
    std::atomic<HWND> chartWindow{nullptr};

    // The creator gave up waiting for the thread's end: from now on the thread writes nothing of the creator's
    // (window out, created event, grid), whenever it wakes.
    void Abandon();

private:
    bool comInitialized_ = false;
    CSection handOffLock_;
    bool abandoned_ = false;
};

// What a creator asks for: a docked chart hosted in a grid row of the main
// window, or a pop-out chart for one ROI.
struct ChartThreadRequest {
    int type = -1;
    int popOut = 0;
    int roiIndex = 0;
    CWnd* parent = nullptr;
    D2DUIGrid* grid = nullptr;
    int gridPanelId = 0;
    int rowIndex = 0;
    ThermalCamera* camera = nullptr;
    IChartSource* source = nullptr;
    CWnd** windowOut = nullptr;
    // Signalled once the window exists (or could not be made).
    HANDLE createdEvent = nullptr;
};
// Starts a chart thread; null for an invalid kind or when the thread cannot start. The caller ends it with
// EndChartThread.
UIThreadBase* StartChartThread(const ChartThreadRequest& request);
// Waits for a chart's created event while dispatching this thread's messages: a docked chart is a child of
// the caller's window, and making it sends to its parent. False when it was not signalled in time.
bool WaitChartCreated(HANDLE createdEvent, DWORD timeoutMs = 10000);
// Posts WM_QUIT until the thread has ended, dispatching this thread's messages meanwhile (the chart may send
// to its parent); then deletes the thread object. False when it did not end within timeoutMs: the thread is
// abandoned, and its object is kept for as long as the process runs, since the thread may still wake and use
// it; what the chart reads (camera, parent window) must then be kept as well (see ChartThreadsLeftRunning).
bool EndChartThread(UIThreadBase* thread, DWORD timeoutMs = 10000);
// Ends several chart threads within one limit that they share: every one is asked before any is waited for, so
// that they end side by side and the wait for one is the others' time to end as well; once the limit is spent,
// each left is still given 100 ms. ended[i] (null threads count as ended) says whether thread i ended; one that
// did not is given up on as EndChartThread gives up. True when all ended.
bool EndChartThreads(UIThreadBase* const* threads, size_t count, DWORD limitMs, bool* ended);
// How many chart threads given up on are still running.
size_t ChartThreadsLeftRunning();
