// The area a chart's line is filled with: pieces cut at every turn sharper than a right angle and nowhere else,
// their outlines and bevels never off the line and all wound alike.
#include "app/charts/line_outline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

float Winding(const std::vector<PointF>& f) {
    float sum = 0.0f;
    for (size_t i = 0; i < f.size(); ++i) sum += f[i].x * f[(i + 1) % f.size()].y - f[(i + 1) % f.size()].x * f[i].y;
    return sum;
}

float DistanceToLine(const std::vector<PointF>& line, const PointF& p) {
    float best = 1e9f;
    for (size_t i = 1; i < line.size(); ++i) {
        const PointF a = line[i - 1], e = line[i];
        const float dx = e.x - a.x, dy = e.y - a.y;
        const float len2 = dx * dx + dy * dy;
        const float u = len2 > 0.0f ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / len2, 0.0f, 1.0f) : 0.0f;
        best = std::min(best, std::hypot(p.x - (a.x + u * dx), p.y - (a.y + u * dy)));
    }
    return best;
}

TEST(LineOutline, CutAtSharpTurnsOnly) {
    struct Case {
        const char* name;
        std::vector<PointF> line;
        std::vector<size_t> runSizes;
    };
    const Case cases[] = {
        {"straight", {{0, 0}, {10, 5}, {20, 10}}, {3}},
        {"a right angle stays", {{0, 0}, {10, 0}, {10, 10}}, {3}},
        {"a sharper turn is cut", {{0, 0}, {10, 0}, {9, 3}}, {2, 2}},
        // Samples closer than a pixel, each rising or falling steeply: the mitres here reached far along the line.
        {"near reversals", {{0, 0}, {0.8f, -3}, {1.6f, 0}, {2.4f, -3}, {3.2f, 0}}, {2, 2, 2, 2}},
        {"a gentle wave stays whole", {{0, 0}, {1, 1}, {2, 1.5f}, {3, 1}, {4, 0}, {5, -1}}, {6}},
        {"a repeated point is dropped", {{0, 0}, {5, 0}, {5, 0}, {10, 2}}, {3}},
        {"one point", {{3, 4}}, {}},
        {"one point twice", {{3, 4}, {3, 4}}, {}},
        {"nothing", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::vector<PointF>> runs = SplitAtSharpTurns(c.line);
        std::vector<size_t> sizes;
        for (const auto& r : runs) sizes.push_back(r.size());
        EXPECT_EQ(sizes, c.runSizes);
        // The pieces chain: each starts where the one before ended, so the line stays unbroken.
        for (size_t i = 1; i < runs.size(); ++i) EXPECT_EQ(runs[i].front(), runs[i - 1].back());

        const std::vector<std::vector<PointF>> figures = LineOutlines(c.line, 1.0f);
        // One outline per piece, and a bevel where two pieces meet at an angle.
        EXPECT_GE(figures.size(), runs.size());
        EXPECT_LE(figures.size(), runs.empty() ? 0 : 2 * runs.size() - 1);
        if (figures.empty()) continue;
        const bool positive = Winding(figures.front()) > 0.0f;
        for (const auto& f : figures) {
            EXPECT_EQ(Winding(f) > 0.0f, positive);
            for (const PointF& p : f) EXPECT_LE(DistanceToLine(c.line, p), 0.5f + 1e-4f);
        }
    }
    EXPECT_TRUE(LineOutlines({{0, 0}, {5, 5}}, 0.0f).empty());
}

}  // namespace
