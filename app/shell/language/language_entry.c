/* The language modules hold only resources; the loader still wants an entry point. */
#include <windows.h>

BOOL WINAPI LanguageModuleEntry(HINSTANCE module, DWORD reason, LPVOID reserved) {
    (void)module;
    (void)reason;
    (void)reserved;
    return TRUE;
}
