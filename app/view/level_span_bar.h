#pragma once
// The bar under the image that sets how temperatures become grey levels: the frame's histogram over a
// temperature axis, the display range as a band with two handles, two value boxes to type the ends, the
// level-mode and mapping-mode combos and the two mapping parameters. Everything goes straight into the
// camera's fields for the next frame. The rules live in level_span_model.h; this window wires input to them.
#include "app/d2dui/d2dui_combo.h"
#include "app/d2dui/d2dui_edit.h"
#include "app/d2dui/d2dui_radio_slider.h"
#include "app/figures/pixel_layer.h"
#include "app/view/bar_figures.h"
#include "app/view/composed_bar.h"
#include "app/view/level_span_model.h"

#include <vector>

class ThermalCamera;
class EnvironmentMan;

class LevelSpanbar : public ComposedBar,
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

    // The background, the controls, the plot's frame and its ticks kept as pixels drawn once by Direct2D, the plot's
    // figures drawn on them.
    bool ComposePicture(int width, int height) override;
    // When the pane cannot be composed its paint draws the background and the controls, then this: the plot's frame,
    // its ticks and the same figures straight on the target.
    void DrawStraight(ID2D1RenderTarget* target, ID2D1SolidColorBrush* brush);
    void OnDraw() override;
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
    // The plot's figures in drawing order, through the sink's Histogram(figure), Fill(rect, radius, colour,
    // opacity), Stroke(rect, radius, width, colour, opacity) and Text(text, colour, format, box): the histogram, the
    // range band and its handles as hover and drags show them, the axis labels and the value boxes.
    template <class Sink>
    void PlotFigures(const Sink& sink);
    // What one paint shows of the frame, from one copy: its histogram, its level table and its whole image's
    // extremes. The stream thread writes the levels and the extremes of the frame it computes into the camera's
    // settings before that frame is published: read there, they stood a frame ahead of the histogram.
    struct SpanFrame {
        HistogramResult histogram;
        float levels[257] = {};
        float imageMin = 0.0f, imageMax = 0.0f;
    };
    bool CopySpanFrame(SpanFrame& frame) const;
    // With a frame: the axis window follows the frame's image in the automatic level mode, and is kept usable.
    void FollowFrame(const SpanFrame* frame);
    // The state a paint draws: the settings' range, or in a level mode that follows the frames the frame's own
    // levels (null: none could be copied).
    SpanState PaintState(const SpanFrame* frame) const;
    // The texts under the axis ticks, and the fill of a value box.
    void AxisTexts(CString (&texts)[9]) const;
    // The box of tick e's label, and its alignment in it.
    D2D1_RECT_F AxisLabelBox(int e, int& align) const;
    static CLR BoxFill(int editing);
    void RequestTooltip(int number, const RectF& at, bool show);
    CString FormatValue(float celsius, bool live) const;
    EnvironmentMan& Environment() const;

    EnvironmentMan* environment_ = nullptr;
    int shownSpanTooltip_[9] = {};
    int showingSelection_ = 0;
    uint64_t controlsGeneration_ = 0;
    // The composed picture's kept part: the background, the controls, the plot's frame and its ticks.
    PixelLayer controlsPixels_;
};
