/*
 * Takes a snapshot of the monitors when the helper is built, and offers a service check and a time
 * formatter that need no instance. The enumeration hands the address of m_monitors to AddMonitor,
 * which appends one entry per monitor.
 */
#include "app/foundation/my_helper.h"

#include "app/foundation/debug_trace.h"
#include "mfc/ole_datetime.h"

namespace {

BOOL CALLBACK AddMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM param) {
    // Must name exactly the type of m_monitors, since the cast from LPARAM is not checked.
    auto* list = reinterpret_cast<std::list<CountedPtr<MonitorInfo>>*>(param);
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    // TRUE keeps the enumeration going, so one monitor that cannot be queried does not hide the
    // rest.
    if (!GetMonitorInfoW(monitor, &info)) return TRUE;
    auto* entry = new MonitorInfo;
    entry->handle = monitor;
    entry->primary = (info.dwFlags & MONITORINFOF_PRIMARY) ? 1 : 0;
    // Numbered by the entries already stored: the first is "Monitor 0", and a skipped monitor
    // leaves no gap.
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
    // Interrogating fails for a stopped service, so that case and a state such as paused both end
    // as -12.
    if (!ControlService(service.get(), SERVICE_CONTROL_INTERROGATE, &status)) return -12;
    return status.dwCurrentState == SERVICE_RUNNING ? 0 : -12;
}

CString MyHelper::FormatNow(const wchar_t* pattern) { return COleDateTime(_time64(nullptr)).Format(pattern); }
