// Load and unload of the library: its log folder, its own object and the process-wide pipe.
#include "logtrace/logtrace.h"

#include "console_pipe.h"
#include "debug_sink.h"
#include "object_registry.h"
#include "object_targets.h"

#include <windows.h>

#include <cwchar>
#include <string>

using namespace logtrace;

namespace {

std::wstring CurrentDirectory() {
    std::wstring dir(::GetCurrentDirectoryW(0, nullptr), L'\0');
    const DWORD length = ::GetCurrentDirectoryW(static_cast<DWORD>(dir.size()), dir.data());
    dir.resize(length < dir.size() ? length : 0);
    return dir;
}

bool IsFolder(const std::wstring& path) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool EnsureFolder(const std::wstring& path) {
    return IsFolder(path) || ::CreateDirectoryW(path.c_str(), nullptr) || IsFolder(path);
}

// Width 16, space-padded as the lines have always been; the whole 64-bit value.
std::wstring ModuleText(HMODULE module) {
    wchar_t text[24];
    std::swprintf(text, std::size(text), L"%16llX",
                  static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(module)));
    return text;
}

void Attach(HMODULE module) {
    const std::wstring dir = CurrentDirectory();
    SendToDebugger(L"[LGS] DLL_PROCESS_ATTACH (" + ModuleText(module) + L") (" + dir + L")\r\n");

    const std::wstring logFolder = dir + L"\\LOG";
    SetLogFolder(logFolder);
    if (EnsureFolder(logFolder)) {
        const LGHANDLE own = LGAPI_CreateObject(L"qv_debug_sdk", LG_MODE_FILE, 0, L"qv_debug_sdk");
        SetOwnObject(own);
        if (!own) SendToDebugger(L"[LGS] Error Create Object.\r\n");
    } else {
        SendToDebugger(L"[LGS] Error Create Log Directory.\r\n");
    }

    halvex::HandleOwner pipe = OpenViewerPipe(L"qv_global", L"GLOBAL");
    GlobalPipeLock lock;
    GlobalPipe() = std::move(pipe);
}

// No locks: only the unloading thread is left to use the library, and at process exit a thread
// that was ended while writing may have left one taken.
void Detach(HMODULE module) {
    const LGHANDLE own = OwnObject();
    SetOwnObject(0);
    if (std::shared_ptr<DebugObject> ownObject = RemoveObject(own)) CloseTarget(*ownObject);

    auto leftovers = RemoveAllObjects();
    for (auto& object : leftovers) CloseTarget(*object);
    if (!leftovers.empty()) SendToDebugger(L"[LGS] Detect Memory Leak...\r\n");
    leftovers.clear();

    CloseViewerPipe(GlobalPipe());
    SendToDebugger(L"[LGS] DLL_PROCESS_DETACH (" + ModuleText(module) + L")\r\n");
}

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    switch (reason) {
        case DLL_PROCESS_ATTACH: Attach(instance); break;
        case DLL_PROCESS_DETACH: Detach(instance); break;
        default: break;
    }
    return TRUE;
}
