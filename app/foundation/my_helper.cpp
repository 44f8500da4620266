#include "app/foundation/my_helper.h"

#include "app/foundation/debug_trace.h"
#include "app/foundation/environment.h"
#include "app/foundation/file_helper.h"
#include "mfc/ole_datetime.h"

#include <cwctype>

namespace {

BOOL CALLBACK AddMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM param) {
    auto* list = reinterpret_cast<std::list<CountedPtr<MonitorInfo>>*>(param);
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    if (!GetMonitorInfoW(monitor, &info)) return TRUE;
    auto* entry = new MonitorInfo;
    entry->handle = monitor;
    entry->primary = (info.dwFlags & MONITORINFOF_PRIMARY) ? 1 : 0;
    entry->name = FormatString(L"Monitor %d", static_cast<int>(list->size()));
    entry->monitor = info.rcMonitor;
    entry->work = info.rcWork;
    list->push_back(CountedPtr<MonitorInfo>(entry));
    return TRUE;
}

}  // namespace

MyHelper& MyHelper::GetInstance() {
    static MyHelper helper;
    return helper;
}

MyHelper::MyHelper() { EnumDisplayMonitors(nullptr, nullptr, &AddMonitor, reinterpret_cast<LPARAM>(&m_monitors)); }

MyHelper::~MyHelper() { FreeLanguageResource(); }

bool MyHelper::LoadLanguageResource() {
    CString name =
        FormatString(L"Language\\Resource_%s.dll", EnvironmentMan::GetInstance().GetLanguageCode().GetString());
    return LoadLanguageModule(FileHelper::GetModuleFolderPath(name));
}

bool MyHelper::LoadLanguageModule(const CString& path) {
    FreeLanguageResource();
    language_.reset(LoadLibraryW(path));
    return static_cast<bool>(language_);
}

void MyHelper::FreeLanguageResource() { language_.reset(); }

CString MyHelper::GetResString(UINT id) const {
    if (!language_) return CString();
    const wchar_t* text = nullptr;
    // Buffer size 0 returns a read-only pointer into the resource: no length limit.
    int length = LoadStringW(language_.get(), id, reinterpret_cast<LPWSTR>(&text), 0);
    if (length <= 0 || !text) return CString();
    return CString(text, length);
}

int MyHelper::CheckServiceStatus(const CString& serviceName) {
    // Only the rights a status query needs, so that a user without
    // administrator rights gets the true answer.
    halvex::ServiceHandleOwner manager(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
    if (!manager) {
        DebugTrace(L">> [E] < Helper > OpenSCManager fail.");
        return -10;
    }
    halvex::ServiceHandleOwner service(
        OpenServiceW(manager.get(), serviceName, SERVICE_QUERY_STATUS | SERVICE_INTERROGATE));
    if (!service) {
        DebugTrace(L">> [E] < Helper >  OpenService [%s] fail.", serviceName.GetString());
        return -11;
    }
    SERVICE_STATUS status{};
    if (!ControlService(service.get(), SERVICE_CONTROL_INTERROGATE, &status)) return -12;
    return status.dwCurrentState == SERVICE_RUNNING ? 0 : -12;
}

void MyHelper::Split(const CString& text, const CString& delimiter, CStringList& list) {
    if (delimiter.IsEmpty()) {
        list.AddTail(text);
        return;
    }
    CString rest = text;
    for (;;) {
        int at = rest.Find(delimiter);
        if (at < 0) {
            list.AddTail(rest);
            return;
        }
        list.AddTail(rest.Left(at));
        rest.Delete(0, at + delimiter.GetLength());
        if (rest.IsEmpty()) return;
    }
}

CString MyHelper::GetSecondToken(const CString& text, const CString& delimiter) {
    CStringListEx parts;
    Split(text, delimiter, parts);
    return parts.GetCount() == 2 ? CStringListEx::GetAtIndex(parts, 1) : CString();
}

bool MyHelper::IsValidIPAddress(const CString& text) {
    // A trailing '.' would vanish in the split below.
    if (text.IsEmpty() || text[text.GetLength() - 1] == L'.') return false;
    CStringListEx parts;
    Split(text, L".", parts);
    if (parts.GetCount() != 4) return false;
    for (POSITION pos = parts.GetHeadPosition(); pos;) {
        const CString& part = parts.GetNext(pos);
        if (part.IsEmpty() || part.GetLength() > 3) return false;
        for (int i = 0; i < part.GetLength(); ++i)
            if (part[i] < L'0' || part[i] > L'9') return false;
        if (_wtoi(part) > 255) return false;
    }
    return true;
}

CString MyHelper::FormatNow(const wchar_t* pattern) { return COleDateTime(_time64(nullptr)).Format(pattern); }

RectF MyHelper::FitRectInside(const RectF& rect, const RectF& bounds) {
    RectF r = rect;
    auto shift = [&r](float dx, float dy) {
        r.left += dx;
        r.right += dx;
        r.top += dy;
        r.bottom += dy;
    };
    if (r.left < bounds.left) shift(bounds.left - r.left, 0);
    if (r.top < bounds.top) shift(0, bounds.top - r.top);
    if (r.right > bounds.right) shift(bounds.right - r.right, 0);
    if (r.bottom > bounds.bottom) shift(0, bounds.bottom - r.bottom);
    return r;
}

PointF MyHelper::ClampPointInRect(const PointF& point, const RectF& rect) {
    PointF p = point;
    if (p.x < rect.left) p.x = rect.left;
    if (p.y < rect.top) p.y = rect.top;
    if (p.x > rect.right) p.x = rect.right;
    if (p.y > rect.bottom) p.y = rect.bottom;
    return p;
}

RectF MyHelper::LerpRect(const RectF& from, const RectF& to, int a, int b) {
    if (b == 0) return to;
    auto lerp = [a, b](float f, float t) { return f + (t - f) * static_cast<float>(a) / static_cast<float>(b); };
    return RectF(lerp(from.left, to.left), lerp(from.top, to.top), lerp(from.right, to.right),
                 lerp(from.bottom, to.bottom));
}

int MyHelper::LerpColor(int from, int to, int step) {
    int result = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        int f = (from >> shift) & 0xFF, t = (to >> shift) & 0xFF;
        int channel = static_cast<int>(f + (t - f) * step / 10.0) & 0xFF;
        result |= channel << shift;
    }
    return result;
}
