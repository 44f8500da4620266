#pragma once
// The window every chart is: a dialog drawn wholly with Direct2D off screen
// (gradient background, frame, chart body, then the grid's controls), which
// routes the mouse to its drawn controls, never closes on Enter or Escape and,
// popped out, is dragged by its empty space or title and sized by its border.
#include "app/charts/chart_axes.h"
#include "app/charts/chart_source.h"
#include "app/charts/chart_types.h"
#include "app/d2dui/d2dui_button.h"
#include "app/d2dui/d2dui_control_list.h"
#include "app/d2dui/d2dui_core.h"
#include "app/d2dui/d2dui_grid.h"
#include "mfc/dialog.h"

#include <memory>

class ThermalCamera;

class IChartViewBaseHandler {
public:
    virtual ~IChartViewBaseHandler() = default;
    // The chart body, on the off-screen target between BeginDraw and EndDraw, with the chart's brush.
    virtual void DrawChart() = 0;
};

// Grid panels of every chart: the title row and the settings panel.
constexpr int kChartTitlePanel = 1000;
constexpr int kChartSettingsPanel = 1001;
constexpr UINT kChartSettingsIconPng = 217;
constexpr UINT kChartSettingsOnIconPng = 218;
constexpr UINT kChartCloseIconPng = 219;

class ChartViewBase : public CDialogEx, public D2DUICore, public D2DUIGrid {
public:
    ChartViewBase(UINT templateId, CWnd* parent);
    ~ChartViewBase() override;

    // The list owns the control.
    void AddControl(ID2DUIControlBase* control) { controls_.Add(control); }
    ID2DUIControlBase* FindControl(int id) const { return controls_.Find(id); }
    // Sizing from the 10-px border: sets the cursor and, with the left button down, starts the system's sizing.
    // 1 on the border, else 0.
    int HitTestBorder(UINT flags, CPoint point);

    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* msg) override;

    ID2DUIEventHandler* controlHandler = nullptr;
    IChartViewBaseHandler* drawHandler = nullptr;
    int pressedControlId = -1;
    ComPtr<ID2D1SolidColorBrush> brush;
    int tracking = 0;
    int settingsPanelShown = 0;
    CWnd* parentWindow;
    // What the chart reads; set by the concrete chart's constructor.
    IChartSource* source = nullptr;

protected:
    // The concrete charts' shared construction: the source (a synthetic one, else the camera).
    void UseSource(IChartSource* given, ThermalCamera* camera);
    void DrawOffscreen(ID2D1RenderTarget* t);
    // The title row of panel 1000: a title button (docked) or label (popped out) with an icon, an optional
    // settings toggle and, popped out, a close button. roiColor outlines a popped-out title.
    void BuildTitleRow(int popOut, int titleId, UINT iconPng, const CString& title, CLR roiColor, int settingsId,
                       int closeId);
    // Pop-out frame: a press on empty space or on the title drags the window.
    void PopOutLButtonDown(UINT flags, CPoint point, int titleId);
    void PostCommand(const ChartCommandMessage& command);
    // The controls of the settings panel slide and fade with the panel effect.
    void SetControlsState(const int* ids, int count, int visible, int enabled, float opacity);

    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
    void OnSize(UINT type, int cx, int cy) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnMouseLeave() override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    BOOL OnMouseWheel(UINT flags, short delta, CPoint point) override;
    void OnClose() override;
    void OnOK() override {}
    void OnCancel() override {}
    void PostNcDestroy() override;
    void OnDeviceLost() override { brush.reset(); }

    D2DUIControlList controls_;

private:
    std::unique_ptr<IChartSource> ownedSource_;
};
