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

bool ParseConnectTarget(const CString& text, CString& ip, int& port) {
    CStringList parts;
    MyHelper::Split(text, L":", parts);
    if (parts.GetCount() == 1) {
        ip = parts.GetHead();
        port = 15001;
    } else if (parts.GetCount() == 2) {
        ip = parts.GetHead();
        port = _wtoi(parts.GetTail());
        // No connection to a port that cannot exist.
        if (port < 1 || port > 65535) return false;
    } else {
        return false;
    }
    return MyHelper::IsValidIPAddress(ip);
}
