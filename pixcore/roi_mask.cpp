// ROI records: geometry checks, masks and bounds of the six shapes.
#include <climits>
#include <cmath>
#include <cstring>
#include <utility>

#include "diagnostics.h"
#include "ispvar.h"
#include "line_walk.h"

namespace pixcore {
namespace {

// GetProfilePlot switches on these values as plain numbers, so renumbering here must be matched
// there.
enum RoiType : uint32_t { kSpot = 0, kLine = 1, kRectangle = 2, kEllipse = 3, kPolygon = 4, kSpot3x3 = 5 };

// 64-bit sums so that x + width cannot wrap past the check.
bool BoxInside(const RoiRecord& r, int32_t w, int32_t h) {
    // A box may touch the far edge: x 600 with width 40 passes in an image 640 wide.
    return r.x >= 0 && r.y >= 0 && r.width >= 1 && r.height >= 1 && static_cast<int64_t>(r.x) + r.width <= w &&
           static_cast<int64_t>(r.y) + r.height <= h;
}

bool PointsInside(const RoiRecord& r, int32_t w, int32_t h) {
    // The record holds 20 points; more would read past it.
    if (r.pointCount > kMaxRoiPoints) return false;
    // A record with no points passes; SetROI then leaves its mask clear.
    for (int32_t k = 0; k < r.pointCount; ++k) {
        const auto& p = r.points[k];
        if (p.x < 0 || p.y < 0 || p.x >= w || p.y >= h) return false;
    }
    return true;
}

bool GeometryValid(const RoiRecord& r, int32_t w, int32_t h) {
    switch (r.type) {
        case kSpot: return r.x >= 0 && r.x < w && r.y >= 0 && r.y < h;
        case kRectangle:
        case kEllipse: return BoxInside(r, w, h);
        case kLine:
        case kPolygon: return PointsInside(r, w, h);
        case kSpot3x3:
            // The centre needs a neighbour on every side: with width 640, x may run from 1 to 638.
            // An image narrower or lower than 3 pixels accepts none.
            return r.x >= 1 && static_cast<int64_t>(r.x) <= static_cast<int64_t>(w) - 2 && r.y >= 1 &&
                   static_cast<int64_t>(r.y) <= static_cast<int64_t>(h) - 2;
        // Unknown types pass here so that SetROI can report them as INVALID_ROI_TYPE rather than
        // as a range error.
        default: return true;
    }
}

RoiBounds PointBounds(const RoiRecord& r) {
    // Starts inverted, so a record without points keeps left > right, which readers of the bounds
    // take as empty.
    RoiBounds b{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    for (int32_t k = 0; k < r.pointCount; ++k) {
        const auto& p = r.points[k];
        if (p.x < b.left) b.left = p.x;
        if (p.y < b.top) b.top = p.y;
        if (p.x > b.right) b.right = p.x;
        if (p.y > b.bottom) b.bottom = p.y;
    }
    return b;
}

// Right and bottom are inclusive. Mask rows are w bytes apart, with no padding.
void FillBox(uint8_t* mask, int32_t w, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    for (int32_t y = top; y <= bottom; ++y) {
        std::memset(mask + static_cast<int64_t>(y) * w + left, 1, static_cast<size_t>(right - left + 1));
    }
}

void MaskSegment(uint8_t* mask, int32_t w, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    // Masks always walk left to right.
    if (x0 > x1) {
        // Both coordinates swap together so the ends stay paired; a vertical segment keeps its
        // given order.
        std::swap(x0, x1);
        std::swap(y0, y1);
    }
    WalkLine(x0, y0, x1, y1, [&](int32_t x, int32_t y) { mask[static_cast<int64_t>(y) * w + x] = 1; });
}

}  // namespace

// Writes without bounds checks, relying on GeometryValid having kept all points inside the image.
// An open line with a single point draws nothing, though its bounds cover that pixel.
void ISPVAR::RasterisePolyline(const RoiRecord& r, uint8_t* mask, bool closed) const {
    const int32_t n = r.pointCount;
    for (int32_t k = 0; k + 1 < n; ++k) {
        MaskSegment(mask, width, r.points[k].x, r.points[k].y, r.points[k + 1].x, r.points[k + 1].y);
    }
    if (closed && n >= 1) MaskSegment(mask, width, r.points[n - 1].x, r.points[n - 1].y, r.points[0].x, r.points[0].y);
}

// Fills by the non-zero winding rule, so areas that a self-crossing outline winds twice in one
// direction stay filled. Each pixel of the bounding box is tested against every edge.
void ISPVAR::PolygonFill(const RoiRecord& r, uint8_t* mask) const {
    const int32_t n = r.pointCount;
    const RoiBounds b = PointBounds(r);
    for (int32_t py = b.top; py <= b.bottom; ++py) {
        for (int32_t px = b.left; px <= b.right; ++px) {
            int32_t winding = 0;
            for (int32_t k = 0; k < n; ++k) {
                const auto& p0 = r.points[k];
                const auto& p1 = r.points[k + 1 < n ? k + 1 : 0];
                const int64_t s =
                    static_cast<int64_t>(p1.x - p0.x) * (py - p0.y) - static_cast<int64_t>(px - p0.x) * (p1.y - p0.y);
                // Counts edges to the right of the pixel, +1 when y grows along the edge and -1
                // when it falls. The half-open y range counts a shared vertex once and skips
                // horizontal edges. For the square (0,0), (4,0), (4,4), (0,4), pixel (2,2) gets s
                // = 8 from the right edge, so winding is 1; the left edge also gives 8 but needs s
                // < 0.
                if (p0.y <= py && py < p1.y && s > 0)
                    ++winding;
                else if (p1.y <= py && py < p0.y && s < 0)
                    --winding;
            }
            if (winding != 0) mask[static_cast<int64_t>(py) * width + px] = 1;
        }
    }
}

int32_t ISPVAR::SetROI(const RoiRecord& r, int index) {
    // A geometry failure returns before anything changes, so the previous ROI stays in force.
    if (!GeometryValid(r, width, height)) return INVALID_ROI_RANGE;
    rois[index] = r;
    uint8_t* mask = roiMasks[index].Data();
    const int64_t n = PixelCount();
    // The drawing below only ever writes ones, so the old shape has to be cleared first.
    if (n > 0) std::memset(mask, 0, static_cast<size_t>(n));

    RoiBounds& b = roiBounds[index];
    // True only where the shape sets every pixel of its bounds, because measurements then skip
    // reading the mask.
    roiBoxFilled[index] = r.type == kSpot || r.type == kSpot3x3 || r.type == kRectangle;
    switch (r.type) {
        case kSpot:
            b = RoiBounds{r.x, r.y, r.x, r.y};
            FillBox(mask, width, b.left, b.top, b.right, b.bottom);
            break;
        case kSpot3x3:
            b = RoiBounds{r.x - 1, r.y - 1, r.x + 1, r.y + 1};
            FillBox(mask, width, b.left, b.top, b.right, b.bottom);
            break;
        case kRectangle:
            // Bounds are inclusive, hence the -1: x 10 with width 4 covers columns 10 to 13.
            b = RoiBounds{r.x, r.y, r.x + r.width - 1, r.y + r.height - 1};
            FillBox(mask, width, b.left, b.top, b.right, b.bottom);
            break;
        case kEllipse: {
            b = RoiBounds{r.x, r.y, r.x + r.width - 1, r.y + r.height - 1};
            const float a = static_cast<float>(r.width) * 0.5f;
            const float bb = static_cast<float>(r.height) * 0.5f;
            // The half-pixel shift puts the centre midway between the outer pixel centres: x 10
            // with width 4 gives 11.5.
            const float cx = static_cast<float>(r.x) + a - 0.5f;
            const float cy = static_cast<float>(r.y) + bb - 0.5f;
            const float inv = 1.0f / (bb * bb);
            for (int32_t row = b.top; row <= b.bottom; ++row) {
                const float d = static_cast<float>(row) - cy;
                // Half the chord at this row. For a 4 x 4 ellipse at the origin, row 0 has d =
                // -1.5 and half about 1.32, so columns 1 to 2 are set; row 1 reaches 0 to 3.
                const float half = std::sqrt(1.0f - d * d * inv) * a;
                // Written as a negation so that a NaN, from the root of a slightly negative value,
                // is skipped too.
                if (!(half >= 0.0f)) continue;
                // Rounding must never carry a column outside the ellipse's box.
                const float first = std::ceil(cx - half);
                const float last = std::floor(half + cx);
                const int32_t c0 = first < static_cast<float>(b.left) ? b.left : static_cast<int32_t>(first);
                const int32_t c1 = last > static_cast<float>(b.right) ? b.right : static_cast<int32_t>(last);
                // A thin chord can fall between two pixel centres: width 2 and height 10 at the
                // origin give first 1 and last 0 in row 0. Without this test the negative length
                // would become a huge size_t.
                if (c1 >= c0)
                    std::memset(mask + static_cast<int64_t>(row) * width + c0, 1, static_cast<size_t>(c1 - c0 + 1));
            }
            break;
        }
        case kLine:
            b = PointBounds(r);
            RasterisePolyline(r, mask, false);
            break;
        case kPolygon:
            b = PointBounds(r);
            // No points: nothing to draw (the closing edge would otherwise use points[-1]).
            if (r.pointCount >= 1) {
                // The fill leaves out pixels lying exactly on some edges; the closed outline drawn
                // next adds them.
                PolygonFill(r, mask);
                RasterisePolyline(r, mask, true);
            }
            break;
        default:
            // By now the record is stored, the mask cleared and the filled flag false, while the
            // bounds are still those of the previous ROI.
            LogErrorValue(L"Invalid ROI Type", static_cast<int>(r.type), L"ISPVAR::SetROIPropty", 1326);
            return INVALID_ROI_TYPE;
    }
    return SUCCESS;
}

void ISPVAR::GetROIMask(int index, uint8_t* out) const {
    const int64_t n = PixelCount();
    if (n <= 0) return;
    // SetROI clears a mask whole and draws only inside its bounds (a record it refuses leaves the mask
    // clear), so the rows outside the bounds are zeros: they are written as such, not read. A small ROI's
    // copy then reads a few rows instead of the whole mask.
    const RoiBounds b = roiBounds[index];
    const uint8_t* mask = roiMasks[index].Data();
    // Empty bounds hold extreme values that must not become offsets; first and end are then both 0
    // and the whole output is zeroed.
    const bool empty = b.left > b.right || b.top > b.bottom;
    const int64_t first = empty ? 0 : static_cast<int64_t>(b.top) * width;
    // One past the last copied byte. With width 640 and rows 10 to 12, first is 6400 and end is 13
    // * 640 = 8320, so 1920 bytes are copied.
    const int64_t end = empty ? 0 : (static_cast<int64_t>(b.bottom) + 1) * width;
    std::memset(out, 0, static_cast<size_t>(first));
    std::memcpy(out + first, mask + first, static_cast<size_t>(end - first));
    std::memset(out + end, 0, static_cast<size_t>(n - end));
}

}  // namespace pixcore
