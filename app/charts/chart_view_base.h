#pragma once
// The window every chart is: a dialog whose picture is composed on the CPU (kept layers of the background, frame,
// grid and controls, the data laid between them), which routes the mouse to its drawn controls,
// never closes on Enter or Escape and, popped out, is dragged by its empty space or title and sized by its border.
#include "app/charts/chart_axes.h"
#include "app/charts/chart_source.h"
#include "app/charts/chart_types.h"
#include "app/d2dui/d2dui_button.h"
#include "app/d2dui/d2dui_control_list.h"
#include "app/d2dui/d2dui_core.h"
#include "app/d2dui/d2dui_effect.h"
#include "app/d2dui/d2dui_grid.h"
#include "app/figures/pane_picture.h"
#include "app/figures/pixel_layer.h"
#include "mfc/dialog.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class ThermalCamera;

// Posted to a chart by the window that feeds it (the main window, for its docked charts) when new data may have
// come: the chart paints again only when what it shows changed.
constexpr UINT WM_CHART_DATA = WM_APP + 0x43;

// Grid panels of every chart: the title row and the settings panel.
constexpr int kChartTitlePanel = 1000;
constexpr int kChartSettingsPanel = 1001;
constexpr UINT kChartSettingsIconPng = 217;
constexpr UINT kChartSettingsOnIconPng = 218;
constexpr UINT kChartCloseIconPng = 219;

// How a chart's settings panel slides: the effect that drives it and the panel's controls, which fade with it.
struct ChartSettingsSlide {
    int effectId = -1;
    unsigned step = 1;
    const int* controls = nullptr;
    int count = 0;
    // Effect values over which the controls fade in or out.
    int fadeSpan = 20;
    // The controls take clicks only once the panel has come fully down, not while it slides.
    bool enableWhenDown = false;
};

class ChartViewBase : public CDialogEx, public D2DUICore, public D2DUIGrid {
public:
    // source: read instead of the camera when given (a synthetic one; null in the program).
    ChartViewBase(ChartViewType type, int roi, int popOut, UINT templateId, IChartSource* source, ThermalCamera* camera,
                  CWnd* parent);
    ~ChartViewBase() override;

    // "<kind>: <ROI name>", the title of a popped-out chart.
    static CString FormatTitle(const wchar_t* kind, const CString& roiName);

    // The list owns the control.
    void AddControl(ID2DUIControlBase* control) { controls_.Add(control); }
    ID2DUIControlBase* FindControl(int id) const { return controls_.Find(id); }
    // Sizing from the 10-px border: sets the cursor and, with the left button down, starts the system's sizing.
    // 1 on the border, else 0.
    int HitTestBorder(UINT flags, CPoint point);

    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* msg) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // Places the title row, the settings panel and the chart's own parts in the client area.
    void Layout();

    ID2DUIEventHandler* controlHandler = nullptr;
    int pressedControlId = -1;
    int tracking = 0;
    int settingsPanelShown = 0;
    CWnd* parentWindow;
    // What the chart reads: the given source, else the camera's.
    IChartSource* source = nullptr;
    int popOut;
    int roiIndex;
    ChartLayout layout;
    // The settings panel: where it is now, and 1 while it is open or still sliding up.
    RectF panelRect;
    int overlay = 0;
    CEffectEx effects;

    // How many times the chart painted, and drew its kept layers anew; read from any thread (tests).
    int Paints() const { return paints_.load(); }
    int LayerDraws() const { return layerDraws_.load(); }

protected:
    // The chart's own parts in the client area; returns the title row's rectangle.
    virtual RectF PlaceParts(const CRect& client);

    // A chart's picture is composed on the CPU at every paint, on every platform: what stays is kept in layers until
    // a message other than a paint or a data notice comes (the background, frame, ticks, grid and axis lines painted
    // on the CPU, chart_chrome.h; the controls and, while it shows, the settings panel drawn by Direct2D), and
    // ComposeData lays the data's shapes and texts between them. The layers are brought up to date before a paint,
    // never inside one (see OnPaint).
    virtual void ComposeData(const PixelRows&) {}
    // What the chart shows from its source, as a number that changes whenever that does (0: nothing).
    virtual uint64_t DataStamp() { return 0; }
    // The publication of the frame now readable: its slot and sequence number; 0 before the first frame.
    uint64_t FrameStamp();
    // The title row of panel 1000: a title button (docked) or label (popped out, outlined in the ROI's colour)
    // reading "<kind>: Image" or "<kind>: <ROI name>" with an icon, an optional settings toggle (settingsId >= 0)
    // and, popped out, a close button.
    void BuildTitleRow(int titleId, UINT iconPng, const wchar_t* kind, int settingsId, int closeId);
    // A click on the title row: the docked title asks for a pop-out of this kind, the settings toggle slides the
    // panel, the close button asks for this pop-out to be closed. False for any other control.
    bool OnTitleRowClick(int id);
    // Pop-out frame: a press on empty space or on the title drags the window.
    void PopOutLButtonDown(UINT flags, CPoint point);
    void PostCommand(const ChartCommandMessage& command);
    // The controls of the settings panel slide and fade with the panel effect.
    void SetControlsState(const int* ids, int count, int visible, int enabled, float opacity);

    // The settings panel, once its controls are built: the effect, the closed panel, the controls hidden.
    void AddSettingsSlide(const ChartSettingsSlide& slide);
    bool SettingsOpen();
    // The panel's place at the effect's present value; nothing before the first slide.
    void SlideSettingsPanel(const CRect& client);
    // A label and a combo of the profile's and the time plot's settings rows, in the panel's cell (row, 1 or 2).
    void AddSettingsLabel(int id, const CString& text, int row);
    void AddSettingsCombo(int id, int row, const std::vector<CString>& items, int selection);

    // The control routing alone, without the pop-out frame's border and drag.
    void RouteMouseMove(UINT flags, CPoint point);
    void RouteLButtonDown(UINT flags, CPoint point);
    void RouteLButtonUp(UINT flags, CPoint point);

    void OnPaint() override;
    // Its paint lays kept pixels and the data together on the CPU and hands them to the window: with its targets
    // made, nothing of it is what the process-wide paint turn guards, and four charts taking turns with the image
    // view held the view's paints back.
    bool PaintNeedsTurn() const override { return !PaintsThroughGdiAlone(); }
    BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
    void OnSize(UINT type, int cx, int cy) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnMouseLeave() override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    // The second press of a quick pair arrives as a double-click: to the chart's buttons it is one more press.
    void OnLButtonDblClk(UINT flags, CPoint point) override { OnLButtonDown(flags, point); }
    BOOL OnMouseWheel(UINT flags, short delta, CPoint point) override;
    void OnClose() override;
    void OnDestroy() override;
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
    void OnOK() override {}
    void OnCancel() override {}
    void PostNcDestroy() override;
    void OnDeviceLost() override;

    D2DUIControlList controls_;

private:
    void OnSettingsEffect(WPARAM event);
    // Whether the settings panel shows (open, or still sliding up), from the slide's state.
    void FollowSettingsSlide();
    void DrawSettingsOverlay(ID2D1RenderTarget* t, ID2D1SolidColorBrush* b);
    // The grid's panels, the settings panel among them or not. While the panel shows, the title row is drawn over
    // its shade too, as the panel's own controls are.
    void DrawPanels(ID2D1RenderTarget* t, ID2D1SolidColorBrush* b, bool settingsPanel);
    // What the kept layers must show now, as bytes: whatever changed the chrome, and the client's size.
    std::string LayersKey() const;
    bool LayersCurrent() const { return layersKey_ == LayersKey(); }
    // The layers are brought up to date on the chart's own thread, from its queue, and the chart then paints.
    void AskForLayers();
    void OnLayersAsked();
    void RefreshLayers();
    void DrawLayers(int width, int height);
    // The controls' layer: the top-left part of the client that holds the visible panels but the settings panel
    // (empty when none shows).
    D2D1_RECT_F PanelsArea(int width, int height) const;
    // The chrome under the data within area (under_'s pixels), as a bitmap laid first on the controls' opaque layer:
    // their text is drawn over the same pixels as the rest of the background.
    void PutChromeUnder(ID2D1RenderTarget* t, const D2D1_RECT_F& area);
    void ComposePicture(int width, int height);
    void OnChartData();

    std::unique_ptr<IChartSource> ownedSource_;
    ChartViewType type_;
    int titleId_ = -1;
    int settingsId_ = -1;
    int closeId_ = -1;
    ChartSettingsSlide slide_;
    bool slideStarted_ = false;

    PanePicture picture_;
    // Painted on the CPU: the chrome under the data, and over it.
    PixelLayer under_;
    // Drawn by Direct2D over under_: the controls of the panels that show but the settings panel.
    PixelLayer controlsLayer_;
    PixelLayer over_;
    // Over the data: the settings panel and its shade, while the panel shows.
    PixelLayer top_;
    // Counts the messages that may change what the layers show: the controls' looks, the layout.
    uint64_t chromeGeneration_ = 0;
    // What the layers were last brought up to date for (drawn, or found not to be drawable).
    std::string layersKey_;
    bool layersAsked_ = false;
    bool refreshingLayers_ = false;
    // A layer could not be drawn: the chart shows its data alone until the graphics device is made again.
    bool layersFailed_ = false;
    std::atomic<int> paints_{0};
    std::atomic<int> layerDraws_{0};
    // The data stamp of the last paint, or of the last notice that asked for one.
    uint64_t notedStamp_ = 0;
};
