/*
 * Keeps one ViewGeometry consistent while the pane is resized, zoomed by wheel notches and
 * dragged. RecalcScales derives the fit scales and level limits from the image size already
 * stored, and WheelZoom and the mappings read them. While zoomed is 0 the fit scales map points;
 * once it is set, zoomRect and the zoom scales do, so a change of the rectangle's size must be
 * followed by TakeZoomScales. A pan only shifts the rectangle.
 */
#include "view_geometry.h"

#include "app/foundation/my_helper.h"

#include <cmath>

namespace {

RectF WholeImage(const ViewGeometry& g) {
    return RectF(0.0f, 0.0f, static_cast<float>(g.imageWidth), static_cast<float>(g.imageHeight));
}

// Inverts the curve of ZoomValue and takes the next whole level. For 640 columns and a limit of
// 15, x is about -56.8, truncated to -56, which gives level 57: about 14.8 columns span the view
// there, and about 15.9 at level 56. A very narrow image gives a level below 1.
int LevelFor(int imageWidth, float columns) {
    float x = std::log(static_cast<float>(imageWidth) * 100.0f / columns / 96.834f) / -0.0666f;
    return 1 - static_cast<int>(std::trunc(x));
}

// A rectangle without width or height keeps the previous scale, which avoids a division by zero.
void TakeZoomScales(ViewGeometry& g) {
    float w = g.zoomRect.right - g.zoomRect.left;
    float h = g.zoomRect.bottom - g.zoomRect.top;
    if (w != 0.0f) g.zoomScaleX = g.clientWidth / w;
    if (h != 0.0f) g.zoomScaleY = g.clientHeight / h;
}

}  // namespace

float ZoomValue(int level) {
    if (level <= 1) return 100.0f;
    return 96.834f * std::exp(0.0666f * static_cast<float>(level));
}

int ZoomGridLevel(int imageWidth) { return imageWidth > 0 ? LevelFor(imageWidth, 15.0f) : 0; }
int ZoomMaxLevel(int imageWidth) { return imageWidth > 0 ? LevelFor(imageWidth, 7.0f) : 0; }

void RecalcScales(ViewGeometry& g, float clientWidth, float clientHeight) {
    g.clientWidth = clientWidth;
    g.clientHeight = clientHeight;
    if (g.imageWidth != 0) g.fitScaleX = clientWidth / static_cast<float>(g.imageWidth);
    if (g.imageHeight != 0) g.fitScaleY = clientHeight / static_cast<float>(g.imageHeight);
    if (g.zoomed) {
        TakeZoomScales(g);
    } else {
        g.zoomRect = WholeImage(g);
        g.zoomScaleX = 1.0f;
        g.zoomScaleY = 1.0f;
    }
    g.gridLevel = ZoomGridLevel(g.imageWidth);
    g.maxLevel = ZoomMaxLevel(g.imageWidth);
}

PointF ScreenToImage(const ViewGeometry& g, PointF client, const RectF* override, bool clamp) {
    PointF p;
    if (g.zoomed) {
        const RectF* r = &g.zoomRect;
        if (override &&
            (override->left != 0.0f || override->top != 0.0f || override->right != 0.0f || override->bottom != 0.0f))
            r = override;
        // The scales belong to zoomRect, so an override must have the same size as zoomRect.
        float sx = g.zoomScaleX != 0.0f ? g.zoomScaleX : 1.0f;
        float sy = g.zoomScaleY != 0.0f ? g.zoomScaleY : 1.0f;
        p = {client.x / sx + r->left, client.y / sy + r->top};
    } else {
        // Whole pixels: the client point truncated, scaled, truncated again.
        float x = std::trunc(client.x), y = std::trunc(client.y);
        if (g.fitScaleX != 0.0f) x = std::trunc(x / g.fitScaleX);
        if (g.fitScaleY != 0.0f) y = std::trunc(y / g.fitScaleY);
        p = {x, y};
    }
    if (clamp) {
        RectF bounds(0.0f, 0.0f, static_cast<float>(g.imageWidth - 1), static_cast<float>(g.imageHeight - 1));
        p = MyHelper::ClampPointInRect(p, bounds);
    }
    return p;
}

PointF ImageToScreen(const ViewGeometry& g, PointF image) {
    if (g.zoomed) return {(image.x - g.zoomRect.left) * g.zoomScaleX, (image.y - g.zoomRect.top) * g.zoomScaleY};
    return {image.x * g.fitScaleX, image.y * g.fitScaleY};
}

RectF ImageRectToScreen(const ViewGeometry& g, const RectF& image) {
    PointF tl = ImageToScreen(g, {image.left, image.top});
    PointF br = ImageToScreen(g, {image.right, image.bottom});
    return RectF(tl.x, tl.y, br.x, br.y);
}

void WheelZoom(ViewGeometry& g, PointF cursor, int delta) {
    if (g.imageWidth <= 0 || g.imageHeight <= 0) return;
    // Taken before the level, rectangle and scales change, because it records which pixel the
    // cursor is on now.
    PointF anchor = ScreenToImage(g, cursor, nullptr, true);
    if (delta <= 0) {
        g.level -= 1;
        if (g.level <= 1) {
            g.level = 1;
            g.zoomed = 0;
            g.zoomRect = WholeImage(g);
            g.zoomScaleX = 1.0f;
            g.zoomScaleY = 1.0f;
            return;
        }
    } else {
        g.level = g.level + 1 > g.maxLevel ? (g.maxLevel > 1 ? g.maxLevel : g.level) : g.level + 1;
    }
    if (g.level <= 1) return;  // an image too narrow to zoom
    g.zoomed = 1;
    float value = ZoomValue(g.level);
    float w = static_cast<float>(g.imageWidth) * 100.0f / value;
    float h = static_cast<float>(g.imageHeight) * 100.0f / value;
    float cx = g.fitScaleX != 0.0f ? cursor.x / g.fitScaleX : cursor.x;
    float cy = g.fitScaleY != 0.0f ? cursor.y / g.fitScaleY : cursor.y;
    RectF r(cx - w / 2.0f, cy - h / 2.0f, cx + w / 2.0f, cy + h / 2.0f);
    r = MyHelper::FitRectInside(r, WholeImage(g));
    g.zoomRect = r;
    TakeZoomScales(g);
    // Fitting the rectangle into the image can leave another pixel under the cursor, so it is
    // shifted by the difference: with anchor.x 160 and under.x 144.6 it moves 15.4 pixels to the
    // right. The shift keeps the size, so the scales stay valid.
    PointF under = ScreenToImage(g, cursor, &r, false);
    float dx = anchor.x - under.x, dy = anchor.y - under.y;
    r = RectF(r.left + dx, r.top + dy, r.right + dx, r.bottom + dy);
    g.zoomRect = MyHelper::FitRectInside(r, WholeImage(g));
}

bool BeginPan(ViewGeometry& g, PointF client) {
    if (!g.zoomed) return false;
    g.panAnchor = ScreenToImage(g, client, nullptr, true);
    g.panRect = g.zoomRect;
    g.panOrigin = g.zoomRect.TopLeft();
    g.panning = 1;
    return true;
}

void PanTo(ViewGeometry& g, PointF client) {
    if (!g.panning) return;
    float sx = g.zoomScaleX != 0.0f ? g.zoomScaleX : 1.0f;
    float sy = g.zoomScaleY != 0.0f ? g.zoomScaleY : 1.0f;
    // Measured against the rectangle saved at the press, not the one already moved, so successive
    // moves do not add up. At scale 4, a drag of 40 client pixels to the right lowers left by 10,
    // and the image follows the cursor.
    PointF p{client.x / sx + g.panRect.left, client.y / sy + g.panRect.top};
    float left = g.panOrigin.x - (p.x - g.panAnchor.x);
    float top = g.panOrigin.y - (p.y - g.panAnchor.y);
    float w = g.panRect.right - g.panRect.left, h = g.panRect.bottom - g.panRect.top;
    g.zoomRect = MyHelper::FitRectInside(RectF(left, top, left + w, top + h), WholeImage(g));
}

void EndPan(ViewGeometry& g) { g.panning = 0; }
