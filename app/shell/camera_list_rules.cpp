#include "app/shell/camera_list_rules.h"

#include "app/foundation/my_helper.h"

#include <algorithm>
#include <cwchar>

CString CameraResolutionText(const CString& model) {
    if (model.Find(L"Alder") == 0) return L"QVGA (384*288)";
    if (model.Find(L"Birch") == 0) return L"VGA (640*480)";
    if (model.Find(L"Cedar") == 0) return L"XGA (1024*768)";
    return CString();
}

RectF AdvanceSearchRing(const RectF& ring, PointF target, int value, int k) {
    const int delay = 5 * (k - 1);
    if (k > 1 && value <= delay) return ring;
    RectF r = MyHelper::LerpRect(ring, RectF(target.x, target.y, target.x, target.y), value - delay, 100 - delay);
    return RectF(r.left - 1.0f, r.top - 1.0f, r.right + 1.0f, r.bottom + 1.0f);
}

float SearchRingOpacity(int value) {
    if (value <= 30) return 1.0f;
    return 1.0f - static_cast<float>(std::min(value - 30, 30)) / 30.0f;
}

namespace {

// A port as typed: decimal digits only, 1 to 65535; -1 for anything else.
int ParsePort(const CString& text) {
    const int length = text.GetLength();
    if (length == 0) return -1;
    int port = 0;
    for (int i = 0; i < length; ++i) {
        const wchar_t c = text[i];
        if (c < L'0' || c > L'9') return -1;
        port = port * 10 + (c - L'0');
        // Stops before a long run of digits could overflow.
        if (port > 65535) return -1;
    }
    return port >= 1 ? port : -1;
}

}  // namespace

bool ParseConnectTarget(const CString& text, CString& ip, int& port) {
    const int colon = text.Find(L':');
    if (colon < 0) {
        ip = text;
        port = 15001;
    } else {
        // One colon at most; what follows it must be a port, so "address:" is no address.
        ip = text.Left(colon);
        port = ParsePort(text.Mid(colon + 1));
        if (port < 0) return false;
    }
    return MyHelper::IsValidIPAddress(ip);
}
