#include "slots.h"   // brings winsock2.h before windows.h

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) qvlink::LibraryStartup();
    else if (reason == DLL_PROCESS_DETACH) qvlink::LibraryShutdown();
    return TRUE;
}
