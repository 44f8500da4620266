#pragma once
// What the two bars beside the image share in painting: each composes its whole pane on the CPU and hands it to
// the window in one step; a bar whose kept layer could not be drawn paints through Direct2D (the background, its
// controls, then its own straight drawing) until the device is made again.
#include "app/d2dui/d2dui_static_view.h"
#include "app/figures/pane_picture.h"

#include <cstdint>
#include <vector>

class ComposedBar : public D2DUIStaticView {
public:
    using D2DUIStaticView::D2DUIStaticView;

    // The whole pane composed on the CPU at width x height, as its paint shows it; false when its kept part could
    // not be drawn.
    virtual bool ComposePicture(int width, int height) = 0;
    // The last composed picture: blue, green, red, alpha rows of the width asked for.
    const std::vector<uint8_t>& ComposedPicture() const { return picture_.Pixels(); }
    void OnPaint() override;

protected:
    void OnDeviceLost() override;

    PanePicture picture_;

private:
    bool composeFailed_ = false;
};
