// Module entry: the diagnostic object, the object list's lock and the volume-maintenance privilege.
#include <windows.h>

#include "common/owned.h"
#include "diagnostics.h"
#include "module_state.h"
#include "object_registry.h"

namespace pixcore {
namespace {

HMODULE g_module = nullptr;

// Each failure is reported to the debugger and ends the attempt; DllMain gets no result, so the
// module loads with or without the privilege.
void EnableVolumePrivilege() {
    halvex::HandleOwner token;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES, token.receive())) {
        DebuggerLine(L"[PXO] Failed To GetCurrentProcess. (%08X)\r\n", static_cast<unsigned>(GetLastError()));
        return;
    }
    TOKEN_PRIVILEGES privileges{};
    privileges.PrivilegeCount = 1;
    privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    if (!LookupPrivilegeValueW(nullptr, L"SeManageVolumePrivilege", &privileges.Privileges[0].Luid)) {
        DebuggerLine(L"[PXO] Failed To LookupPrivilegeValue. (%08X)\r\n", static_cast<unsigned>(GetLastError()));
        return;
    }
    // A token without the privilege still returns TRUE, with ERROR_NOT_ALL_ASSIGNED.
    const BOOL adjusted = AdjustTokenPrivileges(token.get(), FALSE, &privileges, 0, nullptr, nullptr);
    // Taken before DebuggerLine, whose own system calls could replace it. Both tests below are
    // needed: TRUE with ERROR_NOT_ALL_ASSIGNED counts as a failure.
    const DWORD error = GetLastError();
    if (!adjusted || error != ERROR_SUCCESS) {
        DebuggerLine(L"[PXO] Failed To AdjustTokenPrivileges. (%08X)\r\n", static_cast<unsigned>(error));
        return;
    }
    DebuggerLine(L"[PXO] Sucess Token Privileges.\r\n");
}

}  // namespace

void* ModuleHandle() { return g_module; }

}  // namespace pixcore

// Attach opens the log before the steps that may write to it, and detach closes it last, after the
// registry is shut down. Thread notifications fall to default and do nothing.
extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
    using namespace pixcore;
    switch (reason) {
        case DLL_PROCESS_ATTACH:
            g_module = instance;
            OpenLog();
            LogModuleLine(L"Process Attach");
            InitialiseRegistry();
            EnableVolumePrivilege();
            break;
        case DLL_PROCESS_DETACH:
            LogModuleLine(L"Process Detach");
            // On process detach Windows passes a non-null reserved when the process is ending and
            // null when the library is unloaded, so ShutdownRegistry learns which it is.
            ShutdownRegistry(reserved != nullptr);
            CloseLog();
            break;
        default: break;
    }
    return TRUE;
}
