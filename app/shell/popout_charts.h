#pragma once
// The main window's pop-out charts: each is a chart window on a UI thread of its own, watched by a pooled
// worker that opens the ROI's data for it, tells it every 50 ms that new data may have come (it paints only when what
// it shows changed), and releases the data and ends the thread when the chart is closed (its close button, its ROI
// deleted) or quit (disconnect, shutdown).
#include "app/charts/chart_thread.h"
#include "app/foundation/lock.h"
#include "common/owned.h"

#include <atomic>
#include <memory>
#include <vector>

class ThermalCamera;

// One open pop-out chart. Shared by the list, its watcher and whoever waits for its end, so that none of
// them can free it under another.
struct ChartThreadContext {
    ChartThreadContext(int chartType, int roiIndex);

    halvex::HandleOwner quitEvent;     // ends the watcher at once
    halvex::HandleOwner createdEvent;  // the chart thread's window exists
    halvex::HandleOwner closeEvent;    // closes this chart
    // Manual-reset: set once when the watcher has finished, seen by every waiter.
    halvex::HandleOwner doneEvent;
    UIThreadBase* chartThread = nullptr;
    // Written by the chart thread before it signals the created event.
    CWnd* chartWindow = nullptr;
    // The window's handle once created: what a close request names.
    std::atomic<HWND> window{nullptr};
    const int type;
    const int roi;
    // The statistic a profile chart shows, as last seen; its counter is the one released.
    int profileStatistic = 2;
    // When set (GetTickCount64), the watcher gives the chart thread up at that time instead of after its own limit.
    std::atomic<ULONGLONG> endBy{0};
};

class PopoutCharts {
public:
    PopoutCharts(CWnd* parent, ThermalCamera* camera);
    ~PopoutCharts();
    PopoutCharts(const PopoutCharts&) = delete;
    PopoutCharts& operator=(const PopoutCharts&) = delete;

    // A pop-out chart of that kind for ROI roi (read by the caller when the request came); false for an
    // invalid kind or when no watcher could start.
    bool OpenPopoutChart(int type, int roi);
    // Signals the close event of the pop-out whose window that is; false when no open pop-out has it.
    bool ClosePopoutChart(HWND window);
    // Closes the pop-outs of ROI roi and returns once they are gone and their data released, dispatching
    // this thread's messages meanwhile.
    void CloseROIPopoutCharts(int roi);
    // Quits every pop-out and waits for their watchers, dispatching this thread's messages meanwhile; the
    // list is empty afterwards. With a limit, the chart threads not ended within it (all together) are given up
    // on and left running (see EndChartThread); their data is released all the same.
    void CloseAllPopoutCharts(DWORD limitMs = INFINITE);

    size_t Count();
    std::vector<HWND> Windows();

private:
    int PopoutChartThreadProc(void* param);
    void OpenData(ChartThreadContext& context);
    void ReleaseData(ChartThreadContext& context);
    void NoteProfileStatistic(ChartThreadContext& context);
    // True when the context was still listed (nobody took it out to close it); it then stays among the
    // ending ones until its watcher has finished.
    bool RemoveFromList(const std::shared_ptr<ChartThreadContext>& context);

    CWnd* parent_;
    ThermalCamera* camera_;
    CSection chartListLock_;
    std::vector<std::shared_ptr<ChartThreadContext>> charts_;
    // Closed on their own and not yet finished: shutdown waits for them as well.
    std::vector<std::shared_ptr<ChartThreadContext>> ending_;
};
