#include "app/charts/line_outline.h"

#include <algorithm>
#include <cmath>

namespace {

// Corners closer than this (in pixels, along x plus along y) are drawn as one.
constexpr float kSamePoint = 0.05f;

// Twice the signed area: the figure's winding.
float Winding(const std::vector<PointF>& f) {
    float sum = 0.0f;
    for (size_t i = 0; i < f.size(); ++i) {
        const PointF& a = f[i];
        const PointF& b = f[(i + 1) % f.size()];
        sum += a.x * b.y - b.x * a.y;
    }
    return sum;
}

PointF Offset(const PointF& p, const PointF& n, float side) { return {p.x + side * n.x, p.y + side * n.y}; }

// Half the width to the left of the segment from a to b (which differ).
PointF Normal(const PointF& a, const PointF& b, float half) {
    const float dx = b.x - a.x, dy = b.y - a.y;
    const float length = std::hypot(dx, dy);
    return {-dy / length * half, dx / length * half};
}

}  // namespace

std::vector<std::vector<PointF>> SplitAtSharpTurns(const std::vector<PointF>& points) {
    std::vector<std::vector<PointF>> runs;
    std::vector<PointF> run;
    PointF direction{0.0f, 0.0f};
    for (const PointF& p : points) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;
        if (run.empty()) {
            run.push_back(p);
            continue;
        }
        const PointF d{p.x - run.back().x, p.y - run.back().y};
        if (d.x == 0.0f && d.y == 0.0f) continue;
        // Turned by more than a right angle: the joint ends this piece and starts the next.
        if (run.size() >= 2 && d.x * direction.x + d.y * direction.y < 0.0f) {
            const PointF joint = run.back();
            runs.push_back(std::move(run));
            run = {joint};
        }
        run.push_back(p);
        direction = d;
    }
    if (run.size() >= 2) runs.push_back(std::move(run));
    return runs;
}

std::vector<std::vector<PointF>> LineOutlines(const std::vector<PointF>& points, float width) {
    std::vector<std::vector<PointF>> figures;
    const float half = width * 0.5f;
    if (!(half > 0.0f)) return figures;
    const std::vector<std::vector<PointF>> runs = SplitAtSharpTurns(points);
    for (const std::vector<PointF>& run : runs) {
        // Within a piece no joint turns by more than a right angle: the outline of its two sides stays close to it.
        std::vector<PointF> left, right;
        // Where the line barely bends, the corners of the bevel are one point: a figure half the size for the
        // geometry that is made anew whenever the line changes.
        const auto add = [](std::vector<PointF>& side, const PointF& p) {
            if (side.empty() || std::fabs(side.back().x - p.x) + std::fabs(side.back().y - p.y) > kSamePoint)
                side.push_back(p);
        };
        for (size_t i = 1; i < run.size(); ++i) {
            const PointF n = Normal(run[i - 1], run[i], half);
            add(left, Offset(run[i - 1], n, 1.0f));
            left.push_back(Offset(run[i], n, 1.0f));
            add(right, Offset(run[i - 1], n, -1.0f));
            right.push_back(Offset(run[i], n, -1.0f));
        }
        left.insert(left.end(), right.rbegin(), right.rend());
        figures.push_back(std::move(left));
    }
    const float sign = figures.empty() ? 0.0f : Winding(figures.front());
    for (size_t r = 1; r < runs.size(); ++r) {
        const std::vector<PointF>& before = runs[r - 1];
        const std::vector<PointF>& after = runs[r];
        const PointF& joint = after[0];
        const PointF n0 = Normal(before[before.size() - 2], joint, half);
        const PointF n1 = Normal(joint, after[1], half);
        // A left turn opens its gap on the right, and the other way round.
        const float turn = n0.x * n1.y - n0.y * n1.x;
        if (turn == 0.0f) continue;
        const float side = turn > 0.0f ? -1.0f : 1.0f;
        std::vector<PointF> bevel = {joint, Offset(joint, n0, side), Offset(joint, n1, side)};
        if ((Winding(bevel) > 0.0f) != (sign > 0.0f)) std::swap(bevel[1], bevel[2]);
        figures.push_back(std::move(bevel));
    }
    return figures;
}
