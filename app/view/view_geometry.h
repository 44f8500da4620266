#pragma once
// Where the thermal image sits in a view: fit and zoom scales, the zoom
// rectangle and its level, and the mappings between client points and image
// pixels. Pure arithmetic, so the image view, the minimap, the overlays and the
// ROI objects all map points the same way and the rules are testable without a
// window.
#include "app/foundation/value_types.h"

#include <functional>

struct ViewGeometry {
    int imageWidth = 0;   // W
    int imageHeight = 0;  // H
    float clientWidth = 0.0f;
    float clientHeight = 0.0f;
    float fitScaleX = 0.0f;  // client width / W
    float fitScaleY = 0.0f;
    int zoomed = 0;
    float zoomScaleX = 1.0f;  // client size / zoom-rectangle size
    float zoomScaleY = 1.0f;
    RectF zoomRect;  // image pixels, fractions allowed
    int level = 1;   // 1 = the whole image fitted
    int gridLevel = 0;
    int maxLevel = 0;

    // Middle-button pan, captured at the press.
    int panning = 0;
    PointF panAnchor;
    PointF panOrigin;
    RectF panRect;
};

// Percent of the fitted size at level L: 100 at level 1 and below.
float ZoomValue(int level);
// First level at which fewer than 15 (grid) or 7 (max) image columns span the view.
int ZoomGridLevel(int imageWidth);
int ZoomMaxLevel(int imageWidth);

// Fit scales from the client size, zoom scales from the zoom rectangle (the
// whole image when not zoomed), grid and max level from the width.
void RecalcScales(ViewGeometry& g, float clientWidth, float clientHeight);

// Zoomed: fractional image position within the override rectangle (when given
// and not all zero) or the zoom rectangle. Not zoomed: whole pixels. clamp keeps
// the result inside (0, 0, W - 1, H - 1).
PointF ScreenToImage(const ViewGeometry& g, PointF client, const RectF* override, bool clamp);
PointF ImageToScreen(const ViewGeometry& g, PointF image);
RectF ImageRectToScreen(const ViewGeometry& g, const RectF& image);

// One wheel step at the cursor (client point): delta <= 0 zooms out one level
// (level 1 is the whole image), delta > 0 in, at most to the max level. The
// pixel under the cursor stays under it unless an image edge stops the move.
void WheelZoom(ViewGeometry& g, PointF cursor, int delta);

// Middle-button pan: a press while zoomed starts it (returns false otherwise);
// each move shifts the saved rectangle, never past the image.
bool BeginPan(ViewGeometry& g, PointF client);
void PanTo(ViewGeometry& g, PointF client);
void EndPan(ViewGeometry& g);

// What the minimap needs of the image view: its zoom rectangle, read and moved.
class IZoomView {
public:
    virtual ~IZoomView() = default;
    virtual int IsZoomed() const = 0;
    virtual RectF GetZoomRect() const = 0;
    // Moves the shown part; the size stays, so the zoom scales stay too.
    virtual void SetZoomRect(const RectF& rect) = 0;
    // What the view calls once its own zoom changed (a wheel notch): the minimap's repaint. Null for none.
    virtual void SetZoomFollower(std::function<void()> follower) {}
};
