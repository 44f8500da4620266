/*
 * Notes the DLL's own module handle at process attach, so that the version query can find it.
 */
#include <windows.h>

#include "wrapper_object.h"

namespace pixwrap {
namespace {
HMODULE g_module = nullptr;
}  // namespace

void* ModuleHandle() { return g_module; }

}  // namespace pixwrap

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) pixwrap::g_module = instance;
    return TRUE;
}
