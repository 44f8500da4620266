#pragma once
// The bar under the image that sets how temperatures become grey levels: the frame's histogram over a
// temperature axis, the display range as a band with two handles, two value boxes to type the ends, the
// level-mode and mapping-mode combos and the two mapping parameters. Everything goes straight into the
// camera's fields for the next frame. The rules live in level_span_model.h; this window wires input to them.
#include "app/d2dui/d2dui_combo.h"
#include "app/d2dui/d2dui_kept_gradient.h"
#include "app/d2dui/d2dui_kept_layer.h"
#include "app/d2dui/d2dui_path_cache.h"
#include "app/d2dui/d2dui_text_layout_cache.h"
#include "app/d2dui/d2dui_edit.h"
#include "app/d2dui/d2dui_radio_slider.h"
#include "app/d2dui/d2dui_static_view.h"
#include "app/figures/pane_picture.h"
#include "app/figures/pixel_layer.h"
#include "app/view/level_span_model.h"

#include <vector>

class ThermalCamera;
class EnvironmentMan;

class LevelSpanbar : public D2DUIStaticView,
                     public ID2DUIEventHandler,
                     public ID2DUIStaticViewHandler,
                     public IMyEditHandler {
public:
    static constexpr int kGridId = 13000;
    static constexpr int kLevelModeCombo = 100;
    static constexpr int kMappingCombo = 200;
    static constexpr int kIntegerSlider = 300;
    static constexpr int kFloatSlider = 400;
    static constexpr int kEditId = 500;

    explicit LevelSpanbar(CWnd* mainWindow);
    ~LevelSpanbar() override;

    void Init(ThermalCamera* camera);
    // The display unit; EnvironmentMan::GetInstance() when null.
    void SetEnvironment(EnvironmentMan* environment) { environment_ = environment; }
    // Follows the source: on opening, the axis starts from the camera's range; on closing, drags end.
    void SetEnable(int enable);

    void onComboSel(int id, int index) override;
    void onSliderPos(int id, int position) override;
    void OnMyEditKillFocus(int id) override;
    int OnMyEditKeyDown(int id, UINT key, UINT keyData) override;

    // The plot content on any target (the window's off-screen one, or a test's).
    void DrawContent(ID2D1RenderTarget* target, ID2D1SolidColorBrush* brush);
    void OnDraw() override;
    // The whole pane as its paint draws it: the background, the controls, the plot's frame and its ticks from a
    // kept layer, the plot's moving parts over them.
    void DrawPane(ID2D1RenderTarget* target, ID2D1SolidColorBrush* brush, const RectF& client);
    // The whole pane composed on the CPU at width x height, as DrawPane draws it: the kept controls layer read back
    // once, the moving parts drawn on the pixels. False when the kept layer could not be drawn.
    bool ComposePicture(int width, int height);
    // The last composed picture: blue, green, red, alpha rows of the width asked for.
    const std::vector<uint8_t>& ComposedPicture() const { return picture_.Pixels(); }
    void OnPaint() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    bool HasFrame() const;
    // The camera's range and the axis window as the model sees them, and back.
    SpanState ReadState() const;
    void WriteState(const SpanState& s);
    SpanRects CurrentRects() const;

    CWnd* mainWindow;
    ThermalCamera* camera = nullptr;
    D2DUICombo* levelModeCombo = nullptr;
    D2DUICombo* mappingCombo = nullptr;
    D2DUISlider* integerSlider = nullptr;
    D2DUISlider* floatSlider = nullptr;
    MyEdit* edit = nullptr;
    SpanLayout layout;
    float windowLow = 0.0f;
    float windowHigh = 0.0f;
    SpanHover hover;
    int hoverLowBox = 0;
    int hoverHighBox = 0;
    int dragRange = 0;
    int dragLow = 0;
    int dragHigh = 0;
    POINT rangeGrab{};
    POINT lowPress{};
    POINT highPress{};
    int editingLow = 0;
    int editingHigh = 0;
    int editRectAdjusted = 0;

    void OnSize(UINT type, int cx, int cy) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnMouseLeave() override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnCaptureChanged(CWnd* window) override;

protected:
    void OnDeviceLost() override;

private:
    void BuildControls();
    void ShowSelection(D2DUICombo* combo, int index);
    void ApplySliderStates();
    void EndDrags();
    void OpenEdit(bool low);
    // Whatever may have changed a control's look: the kept layer of the controls is drawn again.
    void ControlsChanged() { ++controlsGeneration_; }
    void DrawFrameAndTicks(ID2D1RenderTarget* t, ID2D1SolidColorBrush* b);
    // The histogram, the range handles, the axis labels and the value boxes.
    void DrawPlot(ID2D1RenderTarget* t, ID2D1SolidColorBrush* b);
    // With a frame: the axis window follows the image in the automatic level mode, and is kept usable.
    void FollowFrame();
    // The histogram as drawn: its outline, its palette fill along the axis and the clip to the plot.
    struct HistogramFigure {
        std::vector<D2D1_POINT_2F> outline;
        D2D1_GRADIENT_STOP stops[256];
        D2D1_LINEAR_GRADIENT_BRUSH_PROPERTIES line;
        D2D1_RECT_F clip;
    };
    // False when there is no histogram to draw.
    bool MakeHistogram(HistogramFigure& figure) const;
    void DrawHistogramAndRange(ID2D1RenderTarget* t);
    void DrawRangeHandles(ID2D1RenderTarget* t, ID2D1SolidColorBrush* b);
    // The range band and its handles as hover and drags show them, and a value box's shape, through
    // fill(rect, radius, colour, opacity) and stroke(rect, radius, width, colour, opacity): the Direct2D drawing and
    // the CPU picture show the same figures.
    template <class Fill, class Stroke>
    void RangeFigures(const Fill& fill, const Stroke& stroke) const;
    template <class Fill, class Stroke>
    static void BoxFigure(const RectF& r, CLR colour, int hovered, const Fill& fill, const Stroke& stroke);
    void DrawAxis(ID2D1RenderTarget* t, ID2D1SolidColorBrush* b);
    // The texts under the axis ticks, and the fill of a value box.
    void AxisTexts(CString (&texts)[9]) const;
    // The box of tick e's label, and its alignment in it.
    D2D1_RECT_F AxisLabelBox(int e, int& align) const;
    static CLR BoxFill(int editing);
    void ComposeHistogramAndRange(const PixelRows& picture);
    void ComposeAxis(const PixelRows& picture);
    void RequestTooltip(int number, const RectF& at, bool show);
    CString FormatValue(float celsius, bool live) const;
    EnvironmentMan& Environment() const;

    EnvironmentMan* environment_ = nullptr;
    int shownSpanTooltip_[9] = {};
    int showingSelection_ = 0;
    // The histogram changes far less often than the bar is painted.
    PathCache histogramPath_;
    // Its palette fill along the axis.
    KeptColumnFill histogramFill_;
    // The axis labels and the two value boxes: the same texts paint after paint while the levels hold.
    TextLayoutCache captions_;
    uint64_t controlsGeneration_ = 0;
    // What a paint draws back from its last drawing while it holds.
    KeptLayer controlsLayer_;
    KeptLayer plotLayer_;  // the histogram and the range
    KeptLayer axisLabelLayer_{KeptLayer::Kind::Text};
    // The composed picture's kept part: the background, the controls, the plot's frame and its ticks.
    PixelLayer controlsPixels_;
    // Set when that layer could not be drawn: the paints draw through Direct2D until the device is made again.
    bool composeFailed_ = false;
    PanePicture picture_;
    // Each value box: its shape, and its text on the box's fill.
    KeptLayer lowBoxLayers_[2] = {KeptLayer(), KeptLayer(KeptLayer::Kind::Text)};
    KeptLayer highBoxLayers_[2] = {KeptLayer(), KeptLayer(KeptLayer::Kind::Text)};
};
