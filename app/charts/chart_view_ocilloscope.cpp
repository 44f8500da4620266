/*
 * Plots the pixels of one ROI as dots on a private square canvas and lays that canvas over the
 * chart with axis labels. ComposeData drives it: PlotDots fills the canvas from the published
 * frame and returns its side, then Frame supplies the range and rectangle for the labels. Both go
 * through source->ReadFrame, whose callback may run more than once, so each callback starts its
 * output afresh. A side of 0 means no dots, and the labels are still drawn.
 */
#include "app/charts/chart_view_ocilloscope.h"

#include "app/charts/chart_compose.h"
#include "app/charts/chart_draw.h"
#include "app/foundation/debug_trace.h"

#include <cstring>

namespace {
constexpr UINT kWaveformIconPng = 332;
}

// The canvas comes from plain new and is not cleared here; PlotDots clears the part it uses before
// plotting.
ChartViewOcilloscope::ChartViewOcilloscope(int roi, int popOutFlag, UINT templateId, IChartSource* given,
                                           ThermalCamera* camera, CWnd* parent)
    : ChartViewBase(kChartOcilloscope, roi, popOutFlag, templateId, given, camera, parent),
      canvas(new uint32_t[kWaveformCanvasPixels]) {}

ChartViewOcilloscope::~ChartViewOcilloscope() {
    DebugTrace(L"[ %s ] start", L"ChartViewOcilloscope::~ChartViewOcilloscope");
    DebugTrace(L"[ %s ] end", L"ChartViewOcilloscope::~ChartViewOcilloscope");
}

CString ChartViewOcilloscope::FormatTitle(const CString& roiName) {
    return ChartViewBase::FormatTitle(L"Ocilloscope", roiName);
}

BOOL ChartViewOcilloscope::OnInitDialog() {
    ChartViewBase::OnInitDialog();
    BuildControls();
    Layout();
    return TRUE;
}

void ChartViewOcilloscope::BuildControls() {
    controlHandler = this;
    // The -1 stands where other charts pass the id of their settings switch, since this chart has
    // no settings panel.
    BuildTitleRow(kTitleId, kWaveformIconPng, L"Ocilloscope", -1, kCloseId);
    Layout();
}

void ChartViewOcilloscope::onBtnClk(int id) { OnTitleRowClick(id); }

// Gives the statistics of the ROI and its rectangle clipped to the image. The values pass through
// locals, so min and max stay untouched if the read fails. They are already written when the
// clipping fails, so a caller must not rely on them after false.
bool ChartViewOcilloscope::Frame(float& min, float& max, PixelRect& rect) {
    if (!source || !source->FrameReady()) return false;
    float low = 0.0f, high = 0.0f;
    if (!source->ReadFrame([&](const FrameSlot& slot) {
            low = slot.rois[roiIndex].stats.min;
            high = slot.rois[roiIndex].stats.max;
        }))
        return false;
    min = low;
    max = high;
    const ROIRect stored = source->ROICopy(roiIndex).record.rect;
    // A record from another sensor size or never set must not reach outside the image buffers.
    return ClampToImage(PixelRect{stored.left, stored.top, stored.right, stored.bottom}, source->ImageWidth(),
                        source->ImageHeight(), rect);
}

int ChartViewOcilloscope::PlotDots() {
    float min = 0.0f, max = 0.0f;
    PixelRect rect;
    if (!Frame(min, max, rect)) return 0;
    const RectF& plot = layout.plot;
    // The side follows from the ROI and the plot size; zero or less leaves nothing to draw.
    const int side = WaveformSide(rect, plot.right - plot.left, plot.bottom - plot.top);
    if (side <= 0) return 0;
    CRect client;
    GetClientRect(&client);
    // A plot that sticks out of the client area, as it can in a very small window, gets no dots.
    if (static_cast<int>(plot.left) < client.left || static_cast<int>(plot.top) < client.top ||
        static_cast<int>(plot.right) > client.right || static_cast<int>(plot.bottom) > client.bottom)
        return 0;
    const ROISlotCopy roi = source->ROICopy(roiIndex);
    WaveformInput in;
    in.imageWidth = source->ImageWidth();
    in.imageHeight = source->ImageHeight();
    in.rect = rect;
    in.min = min;
    in.max = max;
    // Opaque dots on a transparent canvas: the chart's own gradient shows between them.
    in.color = 0xFF000000u | PackCanvasColor(CLR(roi.record.color));
    // The dots are plotted straight from the frame's buffers, again whenever the camera moved the frame.
    bool masked = false;
    // The callback resets masked and clears the canvas itself, so a repeated run leaves no dots
    // from an abandoned frame and no outdated flag.
    const bool read = source->ReadFrame([&](const FrameSlot& slot) {
        // One bit per ROI tells whether its mask was made for this frame; ROI 3 tests the value 8.
        // Without it the mask must not be used, so the callback stops before touching any buffer.
        masked = (slot.masksMade & (1u << roiIndex)) != 0;
        if (!masked) return;
        const ROIResult& result = slot.rois[roiIndex];
        // A ROI with its own temperature correction has its own temperature buffer; the others
        // share the one of the frame.
        in.temperatures = HasUserTempCorrection(roi) ? result.temperatures.get() : slot.temperatures.get();
        in.mask = result.mask.get();
        // Only the square in use is cleared: a side of 200 means 200 * 200 * 4 = 160000 bytes. The
        // rows are packed at a pitch of side, which the drawing call must use as well.
        std::memset(canvas.get(), 0, size_t(side) * size_t(side) * sizeof(uint32_t));
        PlotWaveformDots(in, canvas.get(), side);
    });
    if (!read || !masked) return 0;
    // Recorded only after a complete plot, so a failed one leaves the former side standing.
    canvasSide = side;
    return side;
}

// The x labels run over the image columns of the clipped rectangle, from x1 to x2, and the y
// labels over the temperature range converted to the display unit. The lambdas hold copies of
// these values.
chartdraw::AxisLabels ChartViewOcilloscope::Labels(float min, float max, const PixelRect& rect) {
    const RectF plot = layout.plot;
    IChartSource* s = source;
    chartdraw::AxisLabels labels;
    labels.xHalfWidth = 20.0f;
    labels.x = [plot, rect](float x) { return chartdraw::FormatInt(WaveformColumnLabel(plot, x, rect.x1, rect.x2)); };
    labels.y = [s, plot, min, max](float y) { return chartdraw::Format1(s->ToDisplay(YValueAt(plot, y, min, max))); };
    return labels;
}

void ChartViewOcilloscope::ComposeData(const PixelRows& picture) {
    if (!source) return;
    const int side = PlotDots();
    if (side > 0) chartcompose::Canvas(picture, canvas.get(), side, layout.plot);
    float min = 0.0f, max = 0.0f;
    PixelRect rect;
    // Frame can fail after writing some of its outputs, so all three are put back to zero and the
    // labels do not show a half-filled state.
    if (!Frame(min, max, rect)) min = max = 0.0f, rect = PixelRect{};
    chartcompose::Texts(picture, chartdraw::AxisTexts(layout.plot, Labels(min, max, rect)));
}
