/*
 * Works out which samples of a series a plot shows and turns between sample indices, pixels and
 * text. A window function picks the inclusive index range. The thumb is placed from that range,
 * its two grips are placed from the thumb, and the drag functions take pixel positions back to
 * indices. Nothing is remembered here: the first index and the series count of the previous paint
 * come in as input, so the caller has to keep them between calls.
 */
#include "app/charts/time_plot_window.h"

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <cwctype>

#include <windows.h>

#include <oleauto.h>

// The strip shares the plot's left and right edges. The closed panel is the open one with no
// height, so the two differ only in their bottom edge.
TimePlotGeometry TimePlotGeometryOf(int l, int t, int r, int b) {
    TimePlotGeometry g;
    g.title = RectF(l, t, r, t + 40);
    g.plot = RectF(l + 70, t + 60, r - 25, b - 60);
    g.strip = RectF(l + 70, b - 55, r - 25, b - 46);
    g.panelClosed = RectF(l + 1, t + 1, r - 1, t + 1);
    g.panelOpen = RectF(l + 1, t + 1, r - 1, b - 1);
    return g;
}

namespace {

// Both ends are inclusive: 5 to 9 is a window of 5. A single sample does not count as data, since
// a line needs two points.
ShownRange Range(int first, int last) {
    ShownRange s;
    s.first = first;
    s.last = last;
    s.window = last - first + 1;
    s.hasData = s.window > 1;
    return s;
}

}  // namespace

ShownRange LiveWindow(const LiveWindowInput& in) {
    const int f = in.feedFirst;
    const int l = in.feedLast;
    const int available = l - f + 1;
    // An empty feed has its last index before its first; the max turns that into a window of one,
    // which reads as no data.
    if (available <= 1) return Range(f, std::max(f, l));
    const int w = std::clamp(in.window, 2, kTimePlotMaxWindow);
    if (available < w) return Range(f, l);
    if (in.follow || in.rememberedFirst < 0) return Range(l - w + 1, l);
    int first = in.rememberedFirst;
    if (in.seriesCount > kTimePlotLiveCapacity) {
        // The list dropped its oldest samples since the last paint: keep the same samples on screen.
        const int64_t dropped = in.seriesCount - in.previousCount;
        // Five samples later, what was at index 100 is at 95. The floor at 0 covers samples that
        // have left the list altogether.
        first = static_cast<int>(std::max<int64_t>(first - dropped, 0));
    }
    // At least w samples exist here, so the upper bound cannot fall below f and the window keeps
    // its full size.
    first = std::clamp(first, f, l - w + 1);
    return Range(first, first + w - 1);
}

// When following, the window is centred on the current frame; otherwise it stays at the remembered
// index, or at the end of the feed if there is none.
ShownRange RecordingWindow(const RecordingWindowInput& in) {
    const int f = in.feedFirst;
    const int l = in.feedLast;
    const int available = l - f + 1;
    if (available <= 1) return Range(f, std::max(f, l));
    int w = std::clamp(in.window, 2, kTimePlotMaxWindow);
    if (!in.follow) {
        if (available < w || in.rememberedFirst < 0) {
            if (available < w) return Range(f, l);
            return Range(l - w + 1, l);
        }
        const int first = std::clamp(in.rememberedFirst, f, l - w + 1);
        return Range(first, first + w - 1);
    }
    // Keeps l - w + 1 from falling before f in the returns below.
    w = std::min(w, available);
    const int c = std::clamp(in.current, f, l);
    if (in.seriesCount < in.frameCount) {
        // Not every frame visited yet: the played frame stays at the end it came from.
        if (c == l) return Range(l - w + 1, l);
        if (c == f) return Range(f, f + w - 1);
    }
    // An even window has no middle, so the extra sample goes after the current one: with c = 10, a
    // window of 4 is 9 to 12 and a window of 5 is 8 to 12.
    const int lo = (w % 2 == 0) ? c - w / 2 + 1 : c - w / 2;
    const int hi = c + w / 2;
    // Near either end the window shifts instead of shrinking: with f = 0, w = 5 and c = 1 it is 0
    // to 4.
    if (lo < f) return Range(f, f + w - 1);
    if (hi > l) return Range(l - w + 1, l);
    return Range(lo, lo + w - 1);
}

// Width and position are the window's share of the feed: on a 900 pixel strip, 100 of 300 samples
// starting 50 in give a thumb 300 wide, 150 from the left. It fills the strip when everything is
// shown.
RectF ThumbRect(const ThumbInput& in) {
    const float s = in.strip.right - in.strip.left;
    if (in.available <= 0 || in.window >= in.available || !(s > 0.0f)) return in.strip;
    const float width = s * static_cast<float>(in.window) / static_cast<float>(in.available);
    float left = in.strip.left + static_cast<float>(in.first - in.feedFirst) * s / static_cast<float>(in.available);
    if (in.recording && in.current == in.first) left = in.strip.left;
    if (in.recording && in.current == in.last) left = in.strip.right - width;
    left = std::clamp(left, in.strip.left, in.strip.right - width);
    return RectF(left, in.strip.top, left + width, in.strip.bottom);
}

// The grip straddles the thumb's edge, three pixels to each side.
RectF LeftHandleRect(const RectF& thumb) {
    return RectF(thumb.left - 3.0f, thumb.top, thumb.left + 3.0f, thumb.bottom);
}
RectF RightHandleRect(const RectF& thumb) {
    return RectF(thumb.right - 3.0f, thumb.top, thumb.right + 3.0f, thumb.bottom);
}

// The strip's left edge is the first shown sample and its right edge the last, hence window - 1
// steps; fractions are cut off.
int TickSampleIndex(float x, const RectF& strip, int window, int first) {
    const float s = strip.right - strip.left;
    if (!(s > 0.0f) || window <= 1) return first;
    return static_cast<int>((x - strip.left) * static_cast<float>(window - 1) / s + static_cast<float>(first));
}

// Turns a list index into the sample's number since the series began: with five samples beyond the
// capacity, index 0 is number 5.
int64_t LiveSampleNumber(int index, int64_t seriesCount) {
    return seriesCount > kTimePlotLiveCapacity - 1 ? index + (seriesCount - kTimePlotLiveCapacity) : index;
}

std::wstring ElapsedText(double days) {
    // Written as a negated test so that NaN also becomes zero.
    if (!(days > 0.0) || !std::isfinite(days)) days = 0.0;
    // Rounding comes before the split, so 59.6 seconds gives 00:01:00 and not 00:00:60. Hours run
    // past 24: 1.5 days is 36:00:00.
    const int64_t seconds = static_cast<int64_t>(std::llround(days * 86400.0));
    wchar_t text[48];
    swprintf(text, 48, L"%02lld:%02d:%02d", static_cast<long long>(seconds / 3600), static_cast<int>(seconds / 60 % 60),
             static_cast<int>(seconds % 60));
    return text;
}

// Only the fraction of the day is printed: 0.75 gives 18:00:00. A date that cannot be converted
// reads as midnight.
std::wstring ClockText(double date) {
    SYSTEMTIME st{};
    if (!VariantTimeToSystemTime(date, &st)) return L"00:00:00";
    wchar_t text[16];
    swprintf(text, 16, L"%02d:%02d:%02d", st.wHour, st.wMinute, st.wSecond);
    return text;
}

// Assumes evenly spaced samples: index 25 of 0 to 100, between times 10 and 14, gives 11.
double InterpolatedTime(int index, int feedFirst, int feedLast, double timeFirst, double timeLast) {
    const int span = feedLast - feedFirst;
    if (span <= 0) return timeFirst;
    return timeFirst + static_cast<double>(index - feedFirst) * (timeLast - timeFirst) / static_cast<double>(span);
}

int ParseWindowSize(const wchar_t* text) {
    if (!text) return kTimePlotMinWindow;
    while (std::iswspace(*text)) ++text;
    wchar_t* end = nullptr;
    // wcstoll stops at the first character that is no digit and saturates on overflow, so an
    // overlong number still ends at the clamp's limit.
    const long long value = std::wcstoll(text, &end, 10);
    if (end == text) return kTimePlotMinWindow;
    return static_cast<int>(std::clamp<long long>(value, kTimePlotMinWindow, kTimePlotMaxWindow));
}

float TimePlotY(const RectF& plot, float value, float lo, float hi) {
    const float h = plot.bottom - plot.top;
    // A flat series has no scale to divide by and is drawn at mid-height.
    if (!(hi > lo)) return plot.top + h * 0.5f;
    return plot.bottom - (value - lo) * (h / (hi - lo));
}

// k counts from the first shown sample; a negative k lands left of the plot.
float TimePlotX(const RectF& plot, int k, int window) {
    if (window <= 1) return plot.left;
    return plot.left + static_cast<float>(k) * ((plot.right - plot.left) / static_cast<float>(window - 1));
}

ShownRange DragThumb(float newLeft, float thumbWidth, const RectF& strip, int feedFirst, int feedLast, int window) {
    const int available = feedLast - feedFirst + 1;
    const float s = strip.right - strip.left;
    // A window larger than the feed would put the clamp's bounds below in the wrong order.
    window = std::min(window, available);
    if (newLeft < strip.left || !(s > 0.0f)) return Range(feedFirst, feedFirst + window - 1);
    // Past either end the result is exactly the first or last window, free of pixel rounding.
    if (newLeft + thumbWidth > strip.right) return Range(feedLast - window + 1, feedLast);
    int first = static_cast<int>(static_cast<float>(available - 1) * (newLeft - strip.left) / s + feedFirst);
    first = std::clamp(first, feedFirst, feedLast - window + 1);
    return Range(first, first + window - 1);
}

namespace {

float HandleWidthLimit(const RectF& strip, int available, int samples) {
    return (strip.right - strip.left) * static_cast<float>(samples) / static_cast<float>(std::max(available, 1));
}

}  // namespace

// The last shown sample stays put while the first one moves. The pixel limits are applied first,
// with the strip's edge last so that it wins over the others.
int DragLeftHandle(float newLeft, const RectF& strip, int feedFirst, int available, int last) {
    const float s = strip.right - strip.left;
    if (!(s > 0.0f) || available <= 1) return feedFirst;
    const float right = strip.left + static_cast<float>(last - feedFirst) * s / static_cast<float>(available);
    const float minWidth = HandleWidthLimit(strip, available, kTimePlotMinWindow);
    const float maxWidth = HandleWidthLimit(strip, available, kTimePlotMaxWindow);
    newLeft = std::min(newLeft, right - minWidth);
    newLeft = std::max(newLeft, right - maxWidth);
    newLeft = std::max(newLeft, strip.left);
    int first = static_cast<int>(static_cast<float>(available - 1) * (newLeft - strip.left) / s + feedFirst);
    // Cutting off the fraction can shift the index, so the minimum window is enforced again in
    // samples; feedFirst wins when too few samples precede last.
    return std::clamp(first, feedFirst, std::max(feedFirst, last - kTimePlotMinWindow + 1));
}

int DragRightHandle(float newRight, const RectF& strip, int feedFirst, int available, int first) {
    const float s = strip.right - strip.left;
    const int feedLast = feedFirst + available - 1;
    if (!(s > 0.0f) || available <= 1) return feedLast;
    const float left = strip.left + static_cast<float>(first - feedFirst) * s / static_cast<float>(available);
    const float minWidth = HandleWidthLimit(strip, available, kTimePlotMinWindow);
    const float maxWidth = HandleWidthLimit(strip, available, kTimePlotMaxWindow);
    newRight = std::max(newRight, left + minWidth);
    newRight = std::min(newRight, left + maxWidth);
    newRight = std::min(newRight, strip.right);
    int last = static_cast<int>((newRight - strip.left) * static_cast<float>(available - 1) / s + feedFirst);
    // The inner min keeps the bounds in order when fewer than the minimum number of samples follow
    // first; the result is then feedLast.
    return std::clamp(last, std::min(feedLast, first + kTimePlotMinWindow - 1), feedLast);
}
