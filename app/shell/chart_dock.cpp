#include "app/shell/chart_dock.h"

#include "app/charts/chart_types.h"
#include "app/charts/chart_view_time_plot.h"
#include "app/d2dui/d2dui_grid.h"
#include "app/foundation/logger.h"
#include "app/shell/main_layout.h"
#include "app/view/roi/roi_man.h"

#include <algorithm>

ChartDock::ChartDock(CWnd& window, D2DUIGrid& grid, ThermalCamera& camera, const ROIMan& roiMan)
    : window_(window), grid_(grid), camera_(camera), roiMan_(roiMan), popouts_(&window, &camera) {}

void ChartDock::StartDocked() {
    for (int type = 0; type < 4; ++type) {
        ChartThreadRequest request;
        request.type = type;
        request.parent = &window_;
        request.grid = &grid_;
        request.gridPanelId = kChartPanel;
        request.rowIndex = type;
        request.camera = &camera_;
        request.windowOut = &windows_[type];
        threads_[type] = StartChartThread(request);
    }
}

void ChartDock::AskDockedToEnd() {
    // The grid lets their windows go first: a layout in the rest of the close must not reach a chart gone by then.
    for (int type = 0; type < 4; ++type)
        if (D2DUIGridRow* row = grid_.GetRow(kChartPanel, type)) row->window = nullptr;
    for (UIThreadBase* thread : threads_)
        if (thread) thread->PostThreadMessage(WM_QUIT, 0, 0);
    askedToEnd_ = GetTickCount64();
}

bool ChartDock::EndDocked(DWORD limitMs) {
    const ULONGLONG spent = askedToEnd_ ? GetTickCount64() - askedToEnd_ : 0;
    const DWORD left = spent >= limitMs ? 0 : static_cast<DWORD>(limitMs - spent);
    bool ended[4] = {};
    const bool all = EndChartThreads(threads_, 4, left, ended);
    for (int type = 0; type < 4; ++type) {
        if (!ended[type])
            Logger::GetInstance().WriteFormat(L">> [E] < Halvex > chart thread %d did not end; left running.", type);
        threads_[type] = nullptr;
        windows_[type] = nullptr;
    }
    return all;
}

HWND ChartDock::DockedWindow(int type) const {
    const UIThreadBase* thread = type >= 0 && type < 4 ? threads_[type] : nullptr;
    const HWND window = thread ? thread->chartWindow.load() : nullptr;
    return window && ::IsWindow(window) ? window : nullptr;
}

void ChartDock::RepaintDocked() {
    // Each chart looks itself whether what it shows changed: a chart painted for nothing holds the others' turn.
    for (int type = 0; type < 4; ++type)
        if (HWND window = DockedWindow(type)) ::PostMessageW(window, WM_CHART_DATA, 0, 0);
}

void ChartDock::ShowDocked(bool shown) {
    for (int type = 0; type < 4; ++type)
        if (HWND chart = DockedWindow(type)) ::ShowWindowAsync(chart, shown ? SW_SHOWNA : SW_HIDE);
}

void ChartDock::ResetDocked() {
    ChartViewTimePlot::PostResetPlot(DockedWindow(kChartTimePlot));
    RepaintDocked();
}

void ChartDock::OnChartCommand(WPARAM code, LPARAM value) {
    if (code == kChartCommandPopOut) {
        // The ROI selected now, when the operator asked, whatever the selection is when the watcher starts.
        popouts_.OpenPopoutChart(static_cast<int>(value), std::max(roiMan_.GetSelectedROI(), 0));
    } else if (code == kChartCommandClose) {
        popouts_.ClosePopoutChart(reinterpret_cast<HWND>(value));
    }
}
