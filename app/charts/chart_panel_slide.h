#pragma once
// The settings panel of the histogram, profile and time-plot charts: a dark
// panel that slides down over the chart from its top edge and back up, its
// controls fading in or out as it goes.
#include "app/foundation/value_types.h"

// The closed panel is a line along the top; the open one fills the chart inside the frame.
RectF ClosedPanelRect(int l, int t, int r, int b);
RectF OpenPanelRect(int l, int t, int r, int b);
// One step of the slide: the panel moves from where it is toward the target by v / end of the way.
RectF SlidePanelStep(const RectF& panel, const RectF& target, int v, int end);
// Opacity of the panel's controls at effect value v: they fade during the first `fadeSpan` values.
float PanelControlsOpacity(int v, int fadeSpan, bool opening);
