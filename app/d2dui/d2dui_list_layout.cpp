/*
 * Works out a scrolling table's geometry on a ListLayout that the caller keeps between calls.
 * LayOutListArea sets header and full body, UpdateListScrollBars then takes the bars' room out of
 * the body and places tracks and thumbs, and the offset functions turn thumb places into content
 * offsets. Drags and wheel steps move a thumb and store its start as a share of the track, from
 * which the next UpdateListScrollBars rebuilds it after a resize or a change of content.
 */
#include "app/d2dui/d2dui_list_layout.h"

namespace {

// Pixels of thumb travel, not of content: with content three times as high as the body, one step
// moves the rows by 30.
constexpr float kWheelStep = 10.0f;

float Width(const RectF& r) { return r.right - r.left; }
float Height(const RectF& r) { return r.bottom - r.top; }

// The thumb's start from its position, kept so that its far end stays on the track.
float ThumbStart(float trackStart, float trackEnd, float length, float position) {
    if (position == 0.0f) return trackStart;
    // The position is a share of the whole track, not of the free travel. On a track from 0 to 200
    // with a thumb of 50, 0.9 gives 180, which is pulled back to 150.
    float start = trackStart + position * (trackEnd - trackStart);
    if (start + length > trackEnd) start = trackEnd - length;
    return start;
}

void MoveThumbX(ListScrollBar& bar, float dx) {
    float width = Width(bar.thumb);
    float left = bar.thumb.left + dx;
    // The far end is checked first and the near end last, so a thumb longer than its track starts
    // at the track's start.
    if (left + width > bar.track.right) left = bar.track.right - width;
    if (left < bar.track.left) left = bar.track.left;
    bar.thumb.left = left;
    bar.thumb.right = left + width;
    float span = Width(bar.track);
    bar.position = span > 0.0f ? (left - bar.track.left) / span : 0.0f;
}

void MoveThumbY(ListScrollBar& bar, float dy) {
    float height = Height(bar.thumb);
    float top = bar.thumb.top + dy;
    if (top + height > bar.track.bottom) top = bar.track.bottom - height;
    if (top < bar.track.top) top = bar.track.top;
    bar.thumb.top = top;
    bar.thumb.bottom = top + height;
    float span = Height(bar.track);
    bar.position = span > 0.0f ? (top - bar.track.top) / span : 0.0f;
}

}  // namespace

void LayOutListArea(ListLayout& l, const RectF& area, int headerVisible, int headerHeight) {
    l.area = area;
    float x0 = area.left + l.margins.left, x1 = area.right - l.margins.right, y = area.top + l.margins.top;
    if (headerVisible) {
        l.header = RectF(x0, y, x1, y + static_cast<float>(headerHeight));
        y += static_cast<float>(headerHeight);
    }
    l.body = RectF(x0, y, x1, area.bottom - l.margins.bottom);
}

float ListContentWidth(const std::vector<int>& columnWidths, int spacing) {
    // Summed signed: a lone fill column (-1) or no column at all must not wrap to a huge width.
    long long total = 0;
    // Widths 100, -1 and 80 with a spacing of 4 give 179 + 8 = 187.
    for (int w : columnWidths) total += w;
    if (!columnWidths.empty()) total += static_cast<long long>(columnWidths.size() - 1) * spacing;
    return total > 0 ? static_cast<float>(total) : 0.0f;
}

float ListContentHeight(int itemCount, int rowHeight, int spacing) {
    if (itemCount <= 0) return 0.0f;
    float h = static_cast<float>(itemCount) * static_cast<float>(rowHeight);
    // Gaps lie only between rows: 3 rows of 35 with a spacing of 4 give 105 + 8 = 113.
    if (itemCount >= 2) h += static_cast<float>(itemCount - 1) * static_cast<float>(spacing);
    return h;
}

void UpdateListScrollBars(ListLayout& l, float contentWidth, float contentHeight) {
    ListScrollBar& v = l.vertical;
    ListScrollBar& h = l.horizontal;
    // Both tests read the body as it came in, so LayOutListArea has to run first to give back the
    // room that bars took in an earlier update.
    v.needed = contentHeight > Height(l.body) ? 1 : 0;
    h.needed = contentWidth > Width(l.body) ? 1 : 0;
    // Measured from the area, not from the body's present edge, so repeated updates don't shrink
    // the body further. The vertical bar's 10 are a gap of 4 and a track of 6.
    l.body.bottom = l.area.bottom - l.margins.bottom - (h.needed ? 15.0f : 0.0f);
    l.body.right = l.area.right - l.margins.right - (v.needed ? 10.0f : 0.0f);

    h.track = RectF(l.body.left, l.body.bottom + 5.0f, l.body.right, l.body.bottom + 13.0f);
    if (h.needed) {
        // The thumb takes the share of the track that the body takes of the content: body and
        // track 300 wide, content 600, thumb 150.
        float width = Width(l.body) * Width(h.track) / contentWidth;
        float left = ThumbStart(h.track.left, h.track.right, width, h.position);
        h.thumb = RectF(left, h.track.top, left + width, h.track.bottom);
    } else {
        h.thumb = h.track;
    }

    v.track = RectF(l.body.right + 4.0f, l.body.top, l.body.right + 10.0f, l.body.bottom);
    if (v.needed) {
        float height = Height(l.body) * Height(v.track) / contentHeight;
        float top = ThumbStart(v.track.top, v.track.bottom, height, v.position);
        v.thumb = RectF(v.track.left, top, v.track.right, top + height);
    } else {
        v.thumb = v.track;
    }
}

float ListOffsetX(const ListLayout& l, float contentWidth) {
    const ListScrollBar& h = l.horizontal;
    if (!h.needed || Width(h.track) <= 0.0f) return 0.0f;
    // Undoes the thumb's scaling: content 600 on a track of 300 with a thumb of 150 at its far end
    // gives 150 * 600 / 300 = 300, which shows the last 300 pixels.
    return contentWidth * (h.thumb.left - h.track.left) / Width(h.track);
}

float ListOffsetY(const ListLayout& l, float contentHeight) {
    const ListScrollBar& v = l.vertical;
    if (!v.needed || Height(v.track) <= 0.0f) return 0.0f;
    return (v.thumb.top - v.track.top) * contentHeight / Height(v.track);
}

// Pointer minus drag offset is the wanted left edge, and taking off the present one makes it a
// step: pointer 130, offset 10 and left 100 move the thumb by 20.
void DragThumbX(ListScrollBar& bar, float pointerX) { MoveThumbX(bar, pointerX - bar.dragOffsetX - bar.thumb.left); }

void DragThumbY(ListScrollBar& bar, float pointerY) { MoveThumbY(bar, pointerY - bar.dragOffsetY - bar.thumb.top); }

void WheelListThumbs(ListLayout& l, short delta) {
    ListScrollBar& v = l.vertical;
    ListScrollBar& h = l.horizontal;
    // Past the vertical end, the wheel scrolls sideways.
    if (delta > 0) {
        if (v.needed) {
            MoveThumbY(v, -kWheelStep);
            // Tested after the move, so the message that brings the vertical thumb to its end
            // moves the horizontal one as well.
            if (v.thumb.top <= v.track.top && h.needed) MoveThumbX(h, -kWheelStep);
        } else if (h.needed) {
            MoveThumbX(h, -kWheelStep);
        }
    } else if (delta < 0) {
        if (v.needed) {
            MoveThumbY(v, kWheelStep);
            if (v.thumb.bottom >= v.track.bottom && h.needed) MoveThumbX(h, kWheelStep);
        } else if (h.needed) {
            MoveThumbX(h, kWheelStep);
        }
    }
}
