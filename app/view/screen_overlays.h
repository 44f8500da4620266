#pragma once
// What the thermal image view draws besides the image and the ROIs: the idle
// logo, the alarm effect, the pixel-value grid, the hot and cold markers, the
// cursor readout and the drawing-mode box. The alarm effect, the grid and the
// mode box go onto the layer the view keeps with the ROI figures (Direct2D);
// the markers and the readout, which change with every frame, are laid on the
// view's picture on the CPU.
#include "app/figures/layer_key.h"
#include "app/figures/pixel_blend.h"
#include "app/foundation/value_types.h"
#include "app/view/view_geometry.h"

#include <d2d1.h>

#include <cstdint>
#include <functional>

class ThermalCamera;
struct FrameSlot;
class EnvironmentMan;

// One paint of the image view, as the overlays see it.
struct OverlayFrame {
    ID2D1RenderTarget* target = nullptr;
    ID2D1SolidColorBrush* brush = nullptr;
    RectF client;
    const ViewGeometry* geometry = nullptr;
    ThermalCamera* camera = nullptr;
    // The frame the paint holds (published_frame.h); without one each overlay holds the published frame itself.
    const FrameSlot* slot = nullptr;
    // The picture composed on the CPU (opaque blue, green, red, alpha), of the client's size.
    PixelRows picture;

    // The same frame drawn into another target (a kept layer's).
    OverlayFrame On(ID2D1RenderTarget* t, ID2D1SolidColorBrush* b) const {
        OverlayFrame layer = *this;
        layer.target = t;
        layer.brush = b;
        return layer;
    }
};

class ScreenOverlays {
public:
    ScreenOverlays();
    ~ScreenOverlays();
    ScreenOverlays(const ScreenOverlays&) = delete;
    ScreenOverlays& operator=(const ScreenOverlays&) = delete;

    // The display unit and refresh interval; EnvironmentMan::GetInstance() when null.
    void SetEnvironment(EnvironmentMan* environment);
    // The camera's active-alarm mask (bit n: alarm n raised); without a source no alarm effect is drawn.
    void SetAlarmMaskSource(std::function<uint32_t()> source);
    // The clock of the blink and refresh rules (GetTickCount when empty), for tests.
    void SetClock(std::function<DWORD()> clock);

    // The alarm-effect cycle starts over (nothing showing, both phase times now).
    void Reset();
    // -1 none, 0 ROI drawing, 1 isotherm drawing.
    void SetDrawingMode(int mode);
    int GetDrawingMode() const;

    // The idle view: the logo centred and fitted, at the fade's opacity (effect value / 100, at most 1).
    void DrawIdleLogo(const OverlayFrame& f, ID2D1Bitmap* logo, float effectValue);
    // On f.picture (the blink advances): laid on the CPU under the kept figures, so that its blink, twice a second
    // over a picture that may stand still, never draws the kept layer again through Direct2D.
    void DrawAlarmEffect(const OverlayFrame& f);
    // What the kept layer shows of this object at this paint, as bytes.
    void AppendLayerKey(const OverlayFrame& f, LayerKey& key);
    // Only while the zoom level has reached the grid level; the caller checks.
    void DrawPixelGrid(const OverlayFrame& f);
    // On f.picture.
    void DrawHotColdMarkers(const OverlayFrame& f);
    // On f.picture, only while the cursor (client point) is inside the client area; the caller checks.
    void DrawCursorTemp(const OverlayFrame& f, PointF cursor);
    void DrawModeBox(const OverlayFrame& f);
    // Where the drawing mode's banner lies within client; empty when no mode shows one.
    RectF ModeBoxArea(const RectF& client) const;

private:
    struct AlarmLook;
    struct State;
    // The look of the alarm effect to show now (the blink advances); false for none.
    bool ShownAlarmLook(const OverlayFrame& f, AlarmLook& look);
    State* m_state;
};
