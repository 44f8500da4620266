/*
 * Computes a sliding panel's rectangles and control opacity without keeping state, so the caller
 * holds the current rectangle between steps.
 */
#include "app/charts/chart_panel_slide.h"

#include "app/foundation/my_helper.h"

#include <algorithm>

RectF ClosedPanelRect(int l, int t, int r, int) { return RectF(l + 1, t + 1, r - 1, t + 1); }
RectF OpenPanelRect(int l, int t, int r, int b) { return RectF(l + 1, t + 1, r - 1, b - 1); }

RectF SlidePanelStep(const RectF& panel, const RectF& target, int v, int end) {
    return MyHelper::LerpRect(panel, target, v, end);
}

float PanelControlsOpacity(int v, int fadeSpan, bool opening) {
    if (fadeSpan <= 0) return opening ? 1.0f : 0.0f;
    // At v 5 of a span of 20, opening gives 0.25 and closing 0.75.
    const float f = static_cast<float>(std::clamp(v, 0, fadeSpan)) / static_cast<float>(fadeSpan);
    return opening ? f : 1.0f - f;
}
