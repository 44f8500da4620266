#pragma once
// The main window's charts: the four docked ones (histogram, profile, time plot, waveform), each on a UI
// thread of its own in a row of the chart panel, and the pop-outs the operator asks them for. The docked
// threads live from the window's start to its end; the pop-outs come and go with their ROIs and the source.
#include "app/charts/chart_thread.h"
#include "app/shell/popout_charts.h"

class D2DUIGrid;
class ROIMan;
class ThermalCamera;

class ChartDock {
public:
    // window: the parent of the docked charts and the owner of the pop-outs; grid: the window's grid, whose
    // chart panel the docked charts take; roiMan: whose selected ROI a pop-out is opened for.
    ChartDock(CWnd& window, D2DUIGrid& grid, ThermalCamera& camera, const ROIMan& roiMan);
    ChartDock(const ChartDock&) = delete;
    ChartDock& operator=(const ChartDock&) = delete;

    void StartDocked();
    // The chart threads are told to end, and not waited for: EndDocked waits.
    void AskDockedToEnd();
    // Dispatches this thread's messages meanwhile: a docked chart is a child of the window. The four charts share
    // limitMs, counted from AskDockedToEnd when that came first. False when a chart thread did not end: its
    // window, a child of this window, then blocks this window's destruction for as long as the thread does not
    // answer.
    bool EndDocked(DWORD limitMs);
    // The window of docked chart type 0..3; null before its thread made it or after it has gone.
    HWND DockedWindow(int type) const;
    // New data may have come: each docked chart paints again when what it shows changed.
    void RepaintDocked();
    // The chart column is shown (or not): the charts belong to threads of their own, asked and not waited for.
    void ShowDocked(bool shown);
    // A source ended: the time plot starts its curve again with the next one; the others draw from the
    // published frame, which the close has taken away.
    void ResetDocked();

    // WM_CHART_COMMAND: a docked chart asks for a pop-out of its kind, a pop-out to be closed.
    void OnChartCommand(WPARAM code, LPARAM value);
    PopoutCharts& Popouts() { return popouts_; }

private:
    CWnd& window_;
    D2DUIGrid& grid_;
    ThermalCamera& camera_;
    const ROIMan& roiMan_;
    UIThreadBase* threads_[4] = {};
    // GetTickCount64 when the threads were told to end; 0 before.
    ULONGLONG askedToEnd_ = 0;
    CWnd* windows_[4] = {};
    PopoutCharts popouts_;
};
