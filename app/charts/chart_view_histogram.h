#pragma once
// The histogram chart: the temperature histogram of the live frame (docked:
// the whole image; popped out: one ROI in its colour) as a filled area, and a
// settings panel with the bin-count slider.
#include "app/charts/chart_draw.h"
#include "app/charts/chart_view_base.h"

class ChartViewHistogram : public ChartViewBase, public ID2DUIEventHandler {
public:
    // source: read instead of the camera when given (the fourth argument, 0 in the program).
    ChartViewHistogram(int roi, int popOut, UINT templateId, IChartSource* source, ThermalCamera* camera, CWnd* parent);
    ~ChartViewHistogram() override;

    static CString FormatTitle(const CString& roiName);

    BOOL OnInitDialog() override;
    void BuildControls();

    void onBtnClk(int id) override;
    void onSliderPos(int id, int position) override;

    // The configuration the chart shows and sets: its ROI's in a pop-out, the whole image's when docked.
    EngineHistogramConfig Config() const;
    void SetBinCount(int bins);

    static constexpr int kTitleId = 1002;
    static constexpr int kSettingsId = 1003;
    static constexpr int kCloseId = 1004;
    static constexpr int kLabelId = 1005;
    static constexpr int kSliderId = 1006;
    static constexpr int kEffectId = 1007;

protected:
    void ComposeData(const PixelRows& picture) override;
    uint64_t DataStamp() override { return FrameStamp(); }

private:
    chartdraw::AxisLabels Labels(const HistogramView& h);
    CLR Colour();
    // The counts, bin edges and bin count of the frame result this chart shows; null before a frame.
    // The result on show, copied out of the published frame.
    const HistogramResult* Result();
    HistogramResult result_;
};
