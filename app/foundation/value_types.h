#pragma once
#include <cstdint>

// A colour from an integer in the COLORREF layout: red in bits 0-7, green in
// 8-15, blue in 16-23; bits 24-31 are ignored.
struct CLR {
    CLR() = default;
    explicit CLR(int value) { Set(value); }
    CLR(uint8_t red, uint8_t green, uint8_t blue) : r(red), g(green), b(blue) {}
    virtual ~CLR() = default;

    void Set(int value) {
        r = static_cast<uint8_t>(value & 0xFF);
        g = static_cast<uint8_t>((value >> 8) & 0xFF);
        b = static_cast<uint8_t>((value >> 16) & 0xFF);
    }
    int ToInt() const { return r | (g << 8) | (b << 16); }

    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
};

struct PointF {
    float x = 0.0f;
    float y = 0.0f;
};

inline constexpr PointF ZeroPoint{0.0f, 0.0f};

inline bool operator==(const PointF& a, const PointF& b) { return a.x == b.x && a.y == b.y; }

// left, top, right, bottom: the layout of a Direct2D rectangle.
struct RectF {
    RectF() = default;
    RectF(float l, float t, float r, float b) : left(l), top(t), right(r), bottom(b) {}
    RectF(int l, int t, int r, int b)
        : left(static_cast<float>(l)),
          top(static_cast<float>(t)),
          right(static_cast<float>(r)),
          bottom(static_cast<float>(b)) {}

    PointF Center() const { return {left + (right - left) * 0.5f, top + (bottom - top) * 0.5f}; }
    PointF RightCenter() const { return {right, Center().y}; }
    PointF TopLeft() const { return {left, top}; }
    PointF TopRight() const { return {right, top}; }
    PointF BottomRight() const { return {right, bottom}; }
    PointF BottomLeft() const { return {left, bottom}; }
    // Edges belong to the rectangle; no normalisation, so right < left contains nothing.
    bool Contains(int x, int y) const {
        float fx = static_cast<float>(x), fy = static_cast<float>(y);
        return left <= fx && fx <= right && top <= fy && fy <= bottom;
    }

    float left = 0.0f;
    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;
};

inline bool operator==(const RectF& a, const RectF& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
