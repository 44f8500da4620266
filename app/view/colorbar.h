#pragma once
// The colour bar beside the image: the current palette as a vertical scale with nine temperature labels and
// the camera's four isotherms as bands on it. Bands are drawn new with the mouse, moved or resized by
// dragging, and deleted, edited or exported from a context menu. The geometry and rules live in
// isotherm_bands.h; this window wires mouse input to them and writes the camera's isotherm records.
#include "app/d2dui/d2dui_kept_layer.h"
#include "app/d2dui/d2dui_popup_menu.h"
#include "app/d2dui/d2dui_static_view.h"
#include "app/d2dui/d2dui_text_layout_cache.h"
#include "app/figures/pane_picture.h"
#include "app/figures/pixel_layer.h"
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

class Colorbar : public D2DUIStaticView, public ID2DUIStaticViewHandler, public ID2DUIEventHandler {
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

    // The whole content on any target (the window's off-screen one, or a test's).
    void DrawContent(ID2D1RenderTarget* target, ID2D1SolidColorBrush* brush, const RectF& client);
    void OnDraw() override;
    // The whole pane composed on the CPU at width x height, as its paint draws it through Direct2D: the scale kept
    // as pixels, the tick labels and the bands drawn on them. False when the kept part could not be drawn.
    bool ComposePicture(int width, int height);
    // The last composed picture: blue, green, red, alpha rows of the width asked for.
    const std::vector<uint8_t>& ComposedPicture() const { return picture_.Pixels(); }
    void OnPaint() override;
    void onBtnClk(int id) override;

    BandScale CurrentScale() const;
    bool HasFrame() const;

    ThermalCamera* camera = nullptr;
    CWnd* mainWindow;
    RectF barRect;
    int paletteBrushesBuilt = 0;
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
    void BuildPaletteBrushes(ID2D1RenderTarget* target);
    void ReleasePaletteBrushes();
    void PlacePaletteBrushes();
    // The fill of an isotherm band in a palette from `from` (its lowest value) to `to`; null before the bar's
    // palette brushes are made on t.
    ID2D1LinearGradientBrush* BandFill(ID2D1RenderTarget* t, int palette, D2D1_POINT_2F from, D2D1_POINT_2F to);
    // The scale in the palette's fill, its frame (the drawing mode's when editFrame) and the ticks.
    void DrawScale(ID2D1RenderTarget* t, ID2D1SolidColorBrush* b, ID2D1LinearGradientBrush* scale, bool editFrame);
    float TickY(int h) const;
    void DrawBand(ID2D1RenderTarget* t, ID2D1SolidColorBrush* brush, const IsothermRecord& r, const BandScale& s);
    // A band's figures, through fillSolid(rect, colour, aliased), fillPalette(rect, palette) (false when it cannot) and
    // strokeAliased(rect, colour, width): the Direct2D drawing and the CPU picture show the same.
    template <class FillSolid, class FillPalette, class Stroke>
    void BandFigures(const IsothermRecord& r, const BandScale& s, const FillSolid& fillSolid,
                     const FillPalette& fillPalette, const Stroke& stroke) const;
    // The texts of the nine ticks, and whether they come from a frame.
    bool TickTexts(CString (&texts)[9]) const;
    // The bands of the enabled isotherms (and the one being drawn), with a frame only.
    template <class Visit>
    void ForEachBand(const Visit& visit) const;
    // One step of the grabbed edge or body at y; false when nothing is grabbed.
    bool DragStep(float y);
    float DisplayValue(float celsius) const;
    EnvironmentMan& Environment() const;

    EnvironmentMan* environment_ = nullptr;
    IOutputRequests* outputs_ = nullptr;
    // The target the palette brushes were made on: brushes are bound to it.
    ID2D1RenderTarget* brushTarget_ = nullptr;
    // Band fills by palette, made on brushTarget_ and dropped with the bar's brushes: a band repaints with every
    // frame and every drag step.
    ComPtr<ID2D1LinearGradientBrush> bandFills_[kPaletteCount];
    // Counts the makings of the palette brushes: the scale's kept layer is drawn again with new ones.
    int paletteBrushGeneration_ = 0;
    // The tick labels: the same texts paint after paint while the levels hold.
    TextLayoutCache tickLabels_;
    // The scale and the tick labels as drawn at the last paint; the bands go over them at every paint.
    KeptLayer scaleLayer_;
    KeptLayer tickLabelLayer_{KeptLayer::Kind::Text};
    // The composed picture's kept part: the background and the scale with its frame and ticks.
    PixelLayer scalePixels_;
    // Set when that layer could not be drawn: the paints draw through Direct2D until the device is made again.
    bool composeFailed_ = false;
    PanePicture picture_;
};
