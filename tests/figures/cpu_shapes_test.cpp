// The panes' CPU shapes against their exact coverage: each pixel lit by the share of it inside the shape, as
// Direct2D antialiases geometry. The reference integrates the shape's extent column by column, finely enough to be
// exact to far below a grey level.
#include "app/figures/cpu_shapes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int kSize = 40;

// The shape's rows at column x as [top, bottom); false where it has none.
using Extent = std::function<bool(double x, double& top, double& bottom)>;

double ExactCoverage(int px, int py, const Extent& extent) {
    constexpr int kSteps = 2000;
    double sum = 0.0;
    for (int i = 0; i < kSteps; ++i) {
        double top = 0.0, bottom = 0.0;
        if (!extent(px + (i + 0.5) / kSteps, top, bottom)) continue;
        sum += std::clamp(std::min(bottom, py + 1.0) - std::max(top, double(py)), 0.0, 1.0);
    }
    return sum / kSteps;
}

// The rows of a rounded rectangle at x: its edges pulled in by the corner arcs.
Extent RoundedExtent(double left, double top, double right, double bottom, double radius) {
    return [=](double x, double& t, double& b) {
        if (x <= left || x >= right) return false;
        const double dx = x < left + radius ? left + radius - x : (x > right - radius ? x - (right - radius) : 0.0);
        const double in = dx > 0.0 ? radius - std::sqrt(std::max(0.0, radius * radius - dx * dx)) : 0.0;
        t = top + in;
        b = bottom - in;
        return true;
    };
}

struct Picture {
    std::vector<uint8_t> pixels = std::vector<uint8_t>(size_t(kSize) * kSize * 4, 0);
    PixelRows Rows() { return {pixels.data(), kSize, kSize, size_t(kSize) * 4}; }
    int Red(int x, int y) const { return pixels[(size_t(y) * kSize + size_t(x)) * 4 + 2]; }
};

// The largest difference, in grey levels, between the drawn white-on-black pixels and coverage x 255, over
// the columns [fromX, toX).
double WorstLevel(const Picture& p, const std::function<double(int, int)>& coverage, int fromX = 0,
                  int toX = kSize) {
    double worst = 0.0;
    for (int y = 0; y < kSize; ++y)
        for (int x = fromX; x < toX; ++x) worst = std::max(worst, std::fabs(coverage(x, y) * 255.0 - p.Red(x, y)));
    return worst;
}

const CLR kWhite(255, 255, 255);

TEST(CpuShapes, EdgeCoverageIsThePixelsShareInside) {
    const struct {
        float inside, nx, ny, share;
    } cases[] = {
        {0.0f, 1.0f, 0.0f, 0.5f},    {0.25f, 0.0f, 1.0f, 0.75f},    {-0.5f, 1.0f, 0.0f, 0.0f},
        {0.5f, 1.0f, 0.0f, 1.0f},    {0.0f, 0.7071f, 0.7071f, 0.5f}, {0.5f, 0.7071f, 0.7071f, 0.9571f},
        {-0.5f, 0.7071f, 0.7071f, 0.0429f}, {0.8f, 0.7071f, 0.7071f, 1.0f},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(EdgeCoverage(c.inside, c.nx, c.ny), c.share, 1e-3f) << c.inside << " at (" << c.nx << ", " << c.ny << ")";
}

TEST(CpuShapes, FilledShapesLightEachPixelByItsCoverage) {
    const double cx = 20.3, cy = 19.6, r = 11.37;
    const Extent disc = [=](double x, double& t, double& b) {
        const double dx = x - cx;
        if (std::fabs(dx) >= r) return false;
        const double h = std::sqrt(r * r - dx * dx);
        t = cy - h;
        b = cy + h;
        return true;
    };
    const struct {
        const char* name;
        D2D1_RECT_F rect;
        float radius;
        Extent extent;
    } cases[] = {
        {"a disc", {float(cx - r), float(cy - r), float(cx + r), float(cy + r)}, float(r), disc},
        {"a rounded rectangle, radius 5", {5.25f, 6.6f, 33.8f, 30.3f}, 5.0f, RoundedExtent(5.25, 6.6, 33.8, 30.3, 5.0)},
        {"a rounded rectangle, radius 10", {2.5f, 4.0f, 37.7f, 29.4f}, 10.0f, RoundedExtent(2.5, 4.0, 37.7, 29.4, 10.0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Picture p;
        FillRoundedRect(p.Rows(), c.rect, c.radius, kWhite, 1.0f);
        EXPECT_LE(WorstLevel(p, [&](int x, int y) { return ExactCoverage(x, y, c.extent); }), 6.0);
    }
}

TEST(CpuShapes, RoundedOutlineIsTheRingBetweenTwoRoundedRectangles) {
    const double l = 5.25, t = 6.6, r = 33.8, b = 30.3, radius = 5.0;
    for (double width : {1.0, 2.0}) {
        SCOPED_TRACE(width);
        const double h = width / 2.0;
        const Extent outer = RoundedExtent(l - h, t - h, r + h, b + h, radius + h);
        const Extent inner = RoundedExtent(l + h, t + h, r - h, b - h, radius - h);
        Picture p;
        StrokeRoundedRect(p.Rows(), D2D1::RectF(float(l), float(t), float(r), float(b)), float(radius), float(width),
                          kWhite, 1.0f);
        EXPECT_LE(WorstLevel(p, [&](int x, int y) { return ExactCoverage(x, y, outer) - ExactCoverage(x, y, inner); }),
                  6.0);
    }
}

TEST(CpuShapes, ThinLinesAtFractionalPositions) {
    // Horizontal lines: a half-pixel line lights its row at half coverage, a line on a pixel boundary lights the
    // two rows beside it by half.
    for (float y : {10.0f, 10.25f, 10.5f, 12.8f})
        for (float width : {0.5f, 1.0f, 2.0f}) {
            SCOPED_TRACE(std::to_string(y) + " wide " + std::to_string(width));
            Picture p;
            StrokePolygon(p.Rows(), {{3.3f, y}, {30.6f, y}}, width, kWhite, PixelClip{0, 0, kSize, kSize});
            const Extent line = [&](double x, double& t, double& b) {
                if (x < 3.3 || x > 30.6) return false;
                t = y - width / 2.0;
                b = y + width / 2.0;
                return true;
            };
            EXPECT_LE(WorstLevel(p, [&](int x, int yy) { return ExactCoverage(x, yy, line); }), 1.0);
        }
    // A slanted line, away from its ends.
    const double ax = 4.2, ay = 5.7, bx = 33.1, by = 28.9, width = 1.0;
    Picture p;
    StrokePolygon(p.Rows(), {{float(ax), float(ay)}, {float(bx), float(by)}}, float(width), kWhite,
                  PixelClip{0, 0, kSize, kSize});
    const double slope = (by - ay) / (bx - ax), half = width / 2.0 * std::sqrt(1.0 + slope * slope);
    const Extent slanted = [&](double x, double& t, double& b) {
        const double y = ay + (x - ax) * slope;
        t = y - half;
        b = y + half;
        return true;
    };
    EXPECT_LE(WorstLevel(p, [&](int x, int y) { return ExactCoverage(x, y, slanted); }, 8, 29), 2.0);
}

// Open lines through several points, as the charts draw their data: by coverage, or aliased (a pixel lit when the
// line covers at least half of it). Points along one straight line make one line from the first to the last, its
// joints lit as fully as the rest.
TEST(CpuShapes, PolylinesLightThePixelsTheyCover) {
    const auto horizontal = [](double y, double from, double to) -> Extent {
        return [=](double x, double& t, double& b) {
            if (x < from || x > to) return false;
            t = y - 0.5, b = y + 0.5;
            return true;
        };
    };
    const auto vertical = [](double x0, double from, double to) -> Extent {
        return [=](double x, double& t, double& b) {
            if (std::fabs(x - x0) > 0.5) return false;
            t = from, b = to;
            return true;
        };
    };
    const struct {
        const char* name;
        std::vector<D2D1_POINT_2F> points;
        Edges edges;
        Extent extent;
    } cases[] = {
        {"across, by coverage", {{3.3f, 10.25f}, {15.4f, 10.25f}, {30.6f, 10.25f}}, Edges::Antialiased,
         horizontal(10.25, 3.3, 30.6)},
        {"down, by coverage", {{20.3f, 4.6f}, {20.3f, 17.5f}, {20.3f, 33.2f}}, Edges::Antialiased,
         vertical(20.3, 4.6, 33.2)},
        {"across, aliased", {{3.3f, 10.25f}, {15.4f, 10.25f}, {30.6f, 10.25f}}, Edges::Aliased,
         horizontal(10.25, 3.3, 30.6)},
        {"down, aliased", {{20.8f, 4.6f}, {20.8f, 17.5f}, {20.8f, 33.2f}}, Edges::Aliased, vertical(20.8, 4.6, 33.2)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Picture p;
        StrokePolyline(p.Rows(), c.points, 1.0f, kWhite, PixelClip{0, 0, kSize, kSize}, c.edges);
        double worst = 0.0;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                const double share = ExactCoverage(x, y, c.extent);
                if (c.edges == Edges::Antialiased) {
                    worst = std::max(worst, std::fabs(share * 255.0 - p.Red(x, y)));
                } else if (std::fabs(share - 0.5) > 0.05) {
                    worst = std::max(worst, std::fabs((share >= 0.5 ? 255.0 : 0.0) - p.Red(x, y)));
                }
            }
        EXPECT_LE(worst, 2.0);
    }
}

TEST(CpuShapes, RectanglesAliasedOrByCoverage) {
    const D2D1_RECT_F r = D2D1::RectF(4.0f, 10.25f, 12.5f, 20.0f);
    Picture aliased, smooth;
    FillRect(aliased.Rows(), r, kWhite);
    FillRect(smooth.Rows(), r, kWhite, Edges::Antialiased);
    // Aliased: rows and columns whose middles are inside, fully.
    EXPECT_EQ(aliased.Red(6, 10), 255);
    EXPECT_EQ(aliased.Red(12, 15), 0);
    EXPECT_EQ(aliased.Red(6, 20), 0);
    // By coverage: the top row three quarters in, the right column half, their corner both.
    EXPECT_NEAR(smooth.Red(6, 10), 191, 1);
    EXPECT_NEAR(smooth.Red(12, 15), 128, 1);
    EXPECT_NEAR(smooth.Red(12, 10), 96, 1);
    EXPECT_EQ(smooth.Red(6, 15), 255);
    EXPECT_EQ(smooth.Red(6, 20), 0);
}

TEST(CpuShapes, AreaUnderALineIsAntialiasedAlongIt) {
    // A line falling from y 10 to y 30 across x 5..35: under it, a pixel's share is the area below the line.
    const std::vector<D2D1_POINT_2F> line = {{5.0f, 10.0f}, {35.0f, 30.0f}};
    Picture p;
    FillUnderLine(p.Rows(), line, 36.0f, PixelClip{0, 0, kSize, kSize}, {0x00FFFFFFu}, 0);
    const Extent under = [&](double x, double& t, double& b) {
        if (x < 5.0 || x >= 35.0) return false;
        t = 10.0 + (x - 5.0) * 20.0 / 30.0;
        b = 36.0;
        return true;
    };
    // Each column is cut in eight strips: within a sixteenth of a pixel.
    EXPECT_LE(WorstLevel(p, [&](int x, int y) { return ExactCoverage(x, y, under); }), 255.0 / 16.0);
}

}  // namespace
