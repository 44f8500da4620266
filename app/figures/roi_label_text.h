#pragma once
// What a ROI's label says and where its box goes. Pure.
#include "app/foundation/value_types.h"
#include "mfc/cstring.h"

// A label box of w x h centred on anchor.x, its middle offset vertically from anchor.y.
RectF LabelBox(PointF anchor, int w, int h, float offset);

// Label texts: "Spot 1 [23.4°C]" for a spot's value, "Rect 1 [▲40.0°C] [▼20.0°C]" for a range; the long forms
// append "\r\n" and the ROI's coordinates.
CString ValueLabel(const CString& name, float value, const CString& unit);
CString RangeLabel(const CString& name, float maximum, float minimum, const CString& unit);
CString PixelLine(int x, int y);                       // "[x, y]"
CString BoxLine(int x, int y, int width, int height);  // "LT[..] RB[..] W[..] H[..]"
CString EndsLine(int x0, int y0, int x1, int y1);      // "PT1[..], PT2[..]"
CString CountLine(int count);                          // "COUNT[n]"
