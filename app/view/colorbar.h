#pragma once
// The colour bar beside the image: the current palette as a vertical scale with nine temperature labels and
// the camera's four isotherms as bands on it. Bands are drawn new with the mouse, moved or resized by
// dragging, and deleted, edited or exported from a context menu. The geometry and rules live in
// isotherm_bands.h; this window wires mouse input to them and writes the camera's isotherm records.
#include "app/d2dui/d2dui_popup_menu.h"
#include "app/figures/pixel_layer.h"
#include "app/view/composed_bar.h"
#include "app/view/isotherm_bands.h"

#include <functional>
#include <vector>

class ThermalCamera;
class EnvironmentMan;
class IOutputRequests;

// Posted to the main window: wParam below, lParam as each code says.
constexpr UINT WM_ISOTHERM_COMMAND = WM_USER + 3;
enum IsothermCommand : int {
    kIsothermBegin = 0,   // lParam 0..2 the kind to draw, 3 reset all
    kIsothermCancel = 1,  // lParam 0
    kIsothermStore = 2,   // lParam the address of the colour bar's working record
    kIsothermDelete = 3,  // lParam the isotherm (ThermalCamera::IsothermToken)
};

class Colorbar : public ComposedBar, public ID2DUIStaticViewHandler, public ID2DUIEventHandler {
public:
    explicit Colorbar(CWnd* mainWindow);
    ~Colorbar() override;

    void Init(ThermalCamera* camera, CWnd* mainWindow);
    // The display unit; EnvironmentMan::GetInstance() when null.
    void SetEnvironment(EnvironmentMan* environment) { environment_ = environment; }
    // Where the context menu's CSV export goes (the camera's output jobs); none leaves the item without effect.
    void SetOutputRequests(IOutputRequests* outputs) { outputs_ = outputs; }
    // The isotherm dialog for one of the camera's isotherms, run modally by whoever owns it.
    std::function<void(int isotherm)> openIsothermProperties;

    // False when every isotherm is in use: no drawing starts, and the caller stays out of drawing mode.
    bool BeginIsothermEdit(int kind);
    void ResetAllIsotherms();
    void CancelIsothermEdit();
    int IsEditing() const { return drawing.editing; }

    // The background and the scale kept as pixels drawn once by Direct2D, the tick labels and the bands drawn on
    // them.
    bool ComposePicture(int width, int height) override;
    // When the pane cannot be composed its paint draws the background, then this: the scale and the same figures
    // straight on the target.
    void DrawStraight(ID2D1RenderTarget* target, ID2D1SolidColorBrush* brush, const RectF& client);
    void OnDraw() override;
    void onBtnClk(int id) override;

    BandScale CurrentScale() const;
    bool HasFrame() const;

    ThermalCamera* camera = nullptr;
    CWnd* mainWindow;
    RectF barRect;
    BandDrawing drawing;
    int menuTarget = -1;
    BandHover hover;
    int draggedBody = -1;
    int grabbedTop = -1;
    int grabbedBottom = -1;
    PointF grabOffset;
    D2DUIPopupMenu* menu = nullptr;
    // The menu's window as made: the menu deletes itself with its owner, the main window.
    HWND menuWindow_ = nullptr;

    void OnSize(UINT type, int cx, int cy) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnMouseLeave() override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnRButtonUp(UINT flags, CPoint point) override;
    void OnCaptureChanged(CWnd* window) override;

protected:
    void OnDeviceLost() override;

private:
    // The image's palette and direction; palette -1 without a camera.
    void ScalePalette(int& palette, int& reversed) const;
    // The scale in the palette's fill, its frame (the drawing mode's when editFrame) and the ticks.
    void DrawScale(ID2D1RenderTarget* t, ID2D1SolidColorBrush* b, bool editFrame);
    float TickY(int h) const;
    // The tick labels and the bands through the sink's Text, FillRect, FillPalette and StrokeRect (bar_figures.h).
    template <class Sink>
    void Figures(const Sink& sink) const;
    template <class Sink>
    void BandFigures(const IsothermRecord& r, const BandScale& s, const Sink& sink) const;
    // The texts of the nine ticks and the scale the bands are drawn on, from one copy of the frame's level table,
    // and whether there was a frame: the stream thread writes the levels of the frame it computes into the
    // camera's settings before that frame shows, and bands placed by those would stand a frame ahead of the ticks.
    bool FrameScale(CString (&texts)[9], BandScale& scale) const;
    // The bands of the enabled isotherms (and the one being drawn) on the scale, with a frame only.
    template <class Visit>
    void ForEachBand(const BandScale& s, const Visit& visit) const;
    // One step of the grabbed edge or body at y; false when nothing is grabbed.
    bool DragStep(float y);
    float DisplayValue(float celsius) const;
    EnvironmentMan& Environment() const;

    EnvironmentMan* environment_ = nullptr;
    IOutputRequests* outputs_ = nullptr;
    // The composed picture's kept part: the background and the scale with its frame and ticks.
    PixelLayer scalePixels_;
};
