// Child process for the Logtrace tests: loads logtrace.dll (at start-up, as clients do), runs
// one scenario and reports results as debugger lines "probe: key=value".
#include "logtrace/logtrace.h"

#include <windows.h>

#include <cwchar>
#include <string>

namespace {

void Report(const wchar_t* key, long long value) {
    wchar_t line[128];
    std::swprintf(line, std::size(line), L"probe: %ls=%lld", key, value);
    ::OutputDebugStringW(line);
}

int LeakScenario() {
    const LGHANDLE h = LGAPI_CreateObject(L"probe_obj", LG_MODE_DEBUGGER, 7, nullptr);
    Report(L"write", LGAPI_DebugOutputMessage(h, 1, L"probe line"));
    LGAPI_SetOutputFormat(h, 6);
    Report(L"write", LGAPI_DebugOutputMessage(h, 1, L"named line"));
    return 0;  // the object is left for the library to find at unload
}

int NoLogFolderScenario() {
    Report(L"create_file", LGAPI_CreateObject(L"probe_file", LG_MODE_FILE, 0, L"probe_file") != 0);
    const LGHANDLE h = LGAPI_CreateObject(L"probe_obj", LG_MODE_DEBUGGER, 7, nullptr);
    Report(L"set_file", LGAPI_SetOutputMode(h, LG_MODE_FILE));
    Report(L"mode_after", LGAPI_GetOutputMode(h));
    LGAPI_DeleteObject(h);
    return 0;
}

// Exit code 0 when a process-wide-pipe line was (correctly) not sent.
int LoadScenario() {
    const LGHANDLE h = LGAPI_CreateObject(L"probe_obj", LG_MODE_GLOBAL_PIPE, 7, nullptr);
    const int written = LGAPI_DebugOutputMessage(h, 1, L"no viewer");
    LGAPI_DeleteObject(h);
    return written == 0 ? 0 : 1;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const std::wstring scenario = argc > 1 ? argv[1] : L"";
    if (scenario == L"leak") return LeakScenario();
    if (scenario == L"nolog") return NoLogFolderScenario();
    if (scenario == L"load") return LoadScenario();
    return 0;
}
