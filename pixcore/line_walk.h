// The eight-case integer line walk shared by ROI masks and line profiles. The walk goes from the first
// point to the second and visits max(|dx|, |dy|) + 1 pixels, both endpoints included.
#pragma once

#include <cstdint>

namespace pixcore {

// Steps one pixel at a time along the longer axis, while e, kept in doubled units to avoid
// fractions, decides when the other axis moves. Nothing is clipped: visit gets every coordinate as
// it falls, and the doubled differences must fit in int32_t.
template <class Visit>
void WalkLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1, Visit&& visit) {
    const int32_t dx = x1 - x0;
    const int32_t dy = y1 - y0;
    int32_t x = x0;
    int32_t y = y0;
    if (dx >= 0) {
        if (dy > dx) {
            int32_t e = -dy;
            for (; y <= y1; ++y) {
                e += 2 * dx;
                // Visiting before the step makes the first pixel exactly (x0, y0); a step made
                // after the last pixel is never seen.
                visit(x, y);
                // On an exact tie the two steep cases with dx >= 0 wait one more pixel, whereas
                // the other six step at once. Making the tests uniform would move pixels in
                // existing masks and profiles.
                if (e > 0) {
                    ++x;
                    e -= 2 * dy;
                }
            }
        } else if (dy < 0 && dy >= -dx) {
            int32_t e = dx;
            for (; x <= x1; ++x) {
                e += 2 * dy;
                visit(x, y);
                if (e <= 0) {
                    --y;
                    e += 2 * dx;
                }
            }
        } else if (dy >= 0) {
            // From (0, 0) to (4, 2), e starts at -4 and the walk gives (0,0) (1,1) (2,1) (3,2)
            // (4,2). Walked back from (4, 2) it gives (3,1) and (1,0) instead, so the order of the
            // endpoints matters. Equal endpoints also come here and give one pixel.
            int32_t e = -dx;
            for (; x <= x1; ++x) {
                e += 2 * dy;
                visit(x, y);
                if (e >= 0) {
                    ++y;
                    e -= 2 * dx;
                }
            }
        } else {
            int32_t e = -dy;
            for (; y >= y1; --y) {
                e -= 2 * dx;
                visit(x, y);
                if (e < 0) {
                    ++x;
                    e -= 2 * dy;
                }
            }
        }
    } else {
        if (dy > -dx) {
            int32_t e = dy;
            for (; y <= y1; ++y) {
                e += 2 * dx;
                visit(x, y);
                if (e <= 0) {
                    --x;
                    e += 2 * dy;
                }
            }
        } else if (dy < 0 && dy >= dx) {
            int32_t e = dx;
            for (; x >= x1; --x) {
                e -= 2 * dy;
                visit(x, y);
                if (e >= 0) {
                    --y;
                    e += 2 * dx;
                }
            }
        } else if (dy >= 0) {
            int32_t e = -dx;
            for (; x >= x1; --x) {
                e -= 2 * dy;
                visit(x, y);
                if (e <= 0) {
                    ++y;
                    e -= 2 * dx;
                }
            }
        } else {
            int32_t e = dy;
            for (; y >= y1; --y) {
                e -= 2 * dx;
                visit(x, y);
                if (e >= 0) {
                    --x;
                    e += 2 * dy;
                }
            }
        }
    }
}

}  // namespace pixcore
