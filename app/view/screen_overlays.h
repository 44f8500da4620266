#pragma once
// What the thermal image view draws besides the image and the ROIs: the idle
// logo, the alarm effect, the pixel-value grid, the hot and cold markers, the
// cursor readout and the drawing-mode box. The view calls these during its
// paint, between its own BeginDraw and EndDraw, in that order.
#include "app/d2dui/d2dui_path_cache.h"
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
    void DrawAlarmEffect(const OverlayFrame& f);
    // Only while the zoom level has reached the grid level; the caller checks.
    void DrawPixelGrid(const OverlayFrame& f);
    void DrawHotColdMarkers(const OverlayFrame& f);
    // Only while the cursor (client point) is inside the client area; the caller checks.
    void DrawCursorTemp(const OverlayFrame& f, PointF cursor);
    void DrawModeBox(const OverlayFrame& f);

private:
    struct State;
    State* m_state;
    // The cold and the hot marker: their figures change only when a marker moves.
    PathCache m_markers[2];
};
