#pragma once
// The time plot: one quantity of a ROI (its minimum, maximum or mean) against
// successive frames from the chart's feed, with a navigator strip that shows
// and moves the part of the series on screen, and a settings panel.
#include "app/charts/chart_view_base.h"
#include "app/charts/chart_draw.h"
#include "app/charts/time_plot_window.h"
#include "app/d2dui/d2dui_edit.h"

#include <vector>

// Posted to a time plot to return it to its defaults on its own thread.
constexpr UINT WM_TIMEPLOT_RESET = WM_APP + 0x41;

// The samples of one paint, copied under the feed's lock.
struct TimePlotSnapshot {
    bool hasData = false;
    bool recording = false;
    int feedFirst = 0;
    int feedLast = 0;
    int current = -1;
    int64_t seriesCount = 0;
    float lo = 0.0f;
    float hi = 0.0f;
    double startTime = 0.0;
    double timeFirst = 0.0;  // recording: the sample at feedFirst
    double timeLast = 0.0;
    ShownRange shown;
    // One entry per drawn point: its offset from the first shown index (may be negative for the lead-in point
    // of a recording), value and time.
    struct Point {
        int offset;
        float value;
        double time;
    };
    std::vector<Point> points;
    std::vector<double> times;  // per shown index: the sample's time, or 0 for an unvisited slot
};

class ChartViewTimePlot : public ChartViewBase,
                          public ID2DUIEventHandler,
                          public IMyEditHandler {
public:
    ChartViewTimePlot(int roi, int popOut, UINT templateId, IChartSource* source, ThermalCamera* camera, CWnd* parent);
    ~ChartViewTimePlot() override;

    // Another thread asks a time plot to reset through this; the chart's own thread does it.
    static void PostResetPlot(HWND chart);
    void ResetPlot();

    BOOL OnInitDialog() override;
    // Reads the feed of this window under its lock; false when there is nothing to draw.
    bool TakeSnapshot(TimePlotSnapshot& snap);

    void onBtnClk(int id) override;
    void onCheckBtnClk(int id, int state) override;
    void onComboSel(int id, int index) override;
    void OnMyEditKillFocus(int id) override;
    int OnMyEditKeyDown(int id, UINT key, UINT keyData) override;

    int follow = 1;
    int labelMode = 0;
    int valueMode = 2;
    int windowSize = kTimePlotDefaultWindow;
    int firstShown = -1;
    int lastShown = -1;
    int currentIndex = -1;
    int feedFirst = 0;
    int feedLast = 0;
    int available = 0;
    int64_t previousCount = 0;
    int hoverThumb = 0, hoverLeft = 0, hoverRight = 0;
    int dragThumb = 0, dragLeft = 0, dragRight = 0;
    float grabX = 0.0f;
    int editOpen = 0;
    int editPrepared = 0;
    bool recording = false;
    RectF thumb;
    TimePlotGeometry geometry;
    MyEdit edit;

    static constexpr int kTitleId = 1002;
    static constexpr int kSettingsId = 1003;
    static constexpr int kCloseId = 1004;
    static constexpr int kFollowId = 1006;
    static constexpr int kLabelComboId = 1008;
    static constexpr int kValueComboId = 1010;
    static constexpr int kWindowButtonId = 1012;
    static constexpr int kEditId = 1013;
    static constexpr int kEffectId = 1014;

protected:
    RectF PlaceParts(const CRect& client) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnCaptureChanged(CWnd* window) override;
    void OnDestroy() override;
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
    void ComposeData(const PixelRows& picture) override;
    uint64_t DataStamp() override;

private:
    // The snapshot of this paint, with what the navigator keeps of it; false when the feed gave nothing.
    bool TakePaintSnapshot(TimePlotSnapshot& snap);
    // The plotted points of a snapshot with data.
    std::vector<PointF> PlotPoints(const TimePlotSnapshot& snap) const;
    // Where the current sample's marker goes; outside the plot when it is not shown.
    float MarkerX(const TimePlotSnapshot& snap) const;
    std::vector<chartdraw::ChartText> LabelTexts(const TimePlotSnapshot* snap);
    void ComposeNavigator(const PixelRows& picture, const TimePlotSnapshot& snap);
    void BuildControls();
    void ShowWindowSize();
    void OpenEdit();
    void AcceptEdit();
    void CloseEdit();
};
