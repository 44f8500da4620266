#pragma once
// The list control's geometry as plain functions: header and body from the
// client area, content sizes, scroll bars and thumbs, offsets, wheel steps.
#include "app/foundation/value_types.h"

#include <vector>

struct ListScrollBar {
    int needed = 0;
    int hovered = 0;
    int dragging = 0;
    float dragOffsetX = 0.0f;
    float dragOffsetY = 0.0f;
    RectF thumb;
    RectF track;
    // Where the thumb sits along its track, 0 to 1.
    float position = 0.0f;
};

struct ListLayout {
    RectF area;
    RectF margins{10.0f, 10.0f, 10.0f, 10.0f};
    RectF header;
    RectF body;
    ListScrollBar horizontal;
    ListScrollBar vertical;
};

// Header (when shown) and body from the area; bars are not looked at.
void LayOutListArea(ListLayout& l, const RectF& area, int headerVisible, int headerHeight);
// The declared column widths (a fill column counts -1) plus the gaps, never below 0.
float ListContentWidth(const std::vector<int>& columnWidths, int spacing);
float ListContentHeight(int itemCount, int rowHeight, int spacing);
// Bars needed (judged on the body before this update), body shrunk for them, tracks and thumbs.
void UpdateListScrollBars(ListLayout& l, float contentWidth, float contentHeight);
// Content offsets from the thumbs.
float ListOffsetX(const ListLayout& l, float contentWidth);
float ListOffsetY(const ListLayout& l, float contentHeight);
// A thumb dragged to a pointer coordinate (kept inside its track); the position follows.
void DragThumbX(ListScrollBar& bar, float pointerX);
void DragThumbY(ListScrollBar& bar, float pointerY);
// One wheel message: 10 pixels of thumb travel, up (delta > 0) or down.
void WheelListThumbs(ListLayout& l, short delta);
