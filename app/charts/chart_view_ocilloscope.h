#pragma once
// The waveform chart: every pixel of a ROI as a dot in the ROI's colour, its
// column across and its temperature up, rebuilt on every paint.
#include "app/charts/chart_draw.h"
#include "app/charts/chart_view_base.h"
#include "app/charts/waveform_canvas.h"

#include <memory>

class ChartViewOcilloscope : public ChartViewBase, public ID2DUIEventHandler {
public:
    ChartViewOcilloscope(int roi, int popOut, UINT templateId, IChartSource* source, ThermalCamera* camera,
                         CWnd* parent);
    ~ChartViewOcilloscope() override;

    static CString FormatTitle(const CString& roiName);

    BOOL OnInitDialog() override;
    void BuildControls();
    void onBtnClk(int id) override;

    // The dot picture: N x N pixels at the start, pitch N; allocated with the chart, never per paint.
    std::unique_ptr<uint32_t[]> canvas;
    int canvasSide = 0;

    static constexpr int kTitleId = 1001;
    static constexpr int kCloseId = 1003;

protected:
    void ComposeData(const PixelRows& picture) override;
    uint64_t DataStamp() override { return FrameStamp(); }

private:
    // What a paint shows: the result's range and the rectangle inside the image; false before a frame.
    bool Frame(float& min, float& max, PixelRect& rect);
    // The dots of the frame now published on the canvas; the canvas's side, 0 when there is nothing to show.
    int PlotDots();
    chartdraw::AxisLabels Labels(float min, float max, const PixelRect& rect);
};
