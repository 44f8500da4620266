#pragma once
// The paint of a host that composes its picture on the CPU (D2DUICore::PresentComposed), with the off-screen
// drawing to fall back on.
#include "app/d2dui/d2dui_core.h"

// From WM_PAINT inside a paint DC: compose(width, height) makes the picture at the client's size and hands it
// over, false when it could not; drawStraight(target) then draws on the off-screen target instead and returns
// EndDraw's result, and failed is set so that the host's later paints can go straight there.
template <class Compose, class DrawStraight>
void PaintComposedFrame(D2DUICore& core, HWND window, bool& failed, Compose compose, DrawStraight drawStraight) {
    core.PaintFrame([&](ID2D1RenderTarget* t) {
        RECT client{};
        ::GetClientRect(window, &client);
        if (compose(int(client.right - client.left), int(client.bottom - client.top))) return S_OK;
        failed = true;
        return drawStraight(t);
    });
}
