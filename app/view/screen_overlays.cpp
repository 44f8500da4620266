#include "screen_overlays.h"

struct ScreenOverlays::State {
    EnvironmentMan* environment = nullptr;
    int drawingMode = -1;
};

ScreenOverlays::ScreenOverlays() : m_state(new State) {}
ScreenOverlays::~ScreenOverlays() { delete m_state; }
void ScreenOverlays::SetEnvironment(EnvironmentMan* environment) { m_state->environment = environment; }
void ScreenOverlays::Reset() {}
void ScreenOverlays::SetDrawingMode(int mode) { m_state->drawingMode = mode; }
int ScreenOverlays::GetDrawingMode() const { return m_state->drawingMode; }
void ScreenOverlays::DrawIdleLogo(const OverlayFrame&, ID2D1Bitmap*, float) {}
void ScreenOverlays::DrawAlarmEffect(const OverlayFrame&) {}
void ScreenOverlays::DrawPixelGrid(const OverlayFrame&) {}
void ScreenOverlays::DrawHotColdMarkers(const OverlayFrame&) {}
void ScreenOverlays::DrawCursorTemp(const OverlayFrame&, PointF) {}
void ScreenOverlays::DrawModeBox(const OverlayFrame&) {}
