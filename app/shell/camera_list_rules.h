#pragma once
// The camera list's pure parts: the resolution column of a found camera and the
// searching animation's rings.
#include "app/foundation/value_types.h"
#include "mfc/cstring.h"

// The sensor resolution shown for a model text: by its family prefix; empty for
// a model of no known family.
CString CameraResolutionText(const CString& model);

// One repaint of ring k (1 to 5) at effect value v (0 to 100): rings after the
// first start 5 steps apart; a ring that moves is pulled toward target by its
// share of the remaining steps and grows by one pixel on every side.
RectF AdvanceSearchRing(const RectF& ring, PointF target, int value, int k);

// The rings' opacity: opaque up to 30, fading out by 60.
float SearchRingOpacity(int value);

// The camera list's text as a connection target: an IPv4 address alone (port 15001) or followed by ":" and a
// port of decimal digits only (1 to 65535). false for anything else (an invalid address, an empty or invalid port,
// more than one colon), which the connect button ignores.
bool ParseConnectTarget(const CString& text, CString& ip, int& port);
