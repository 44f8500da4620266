/*
 * Ties the library's shared state to the life of the DLL: process attach builds the tables, the
 * slot pool and Winsock, and process detach releases the pool first and then Winsock.
 */
#include <winsock2.h>
#include <windows.h>

#include "library.h"
#include "range_tables.h"
#include "slots.h"

namespace qvlink {
namespace {

bool gWinsockStarted = false;

}  // namespace

void LibraryStartup() {
    BuildDefaultTables();
    CreateSlotPool();
    WSADATA wsa;
    if (WSAStartup(MAKEWORD(2, 0), &wsa) == 0) {
        gWinsockStarted = true;
    } else {
        WSACleanup();  // loading goes on; the first socket call reports the failure
    }
}

void LibraryShutdown() {
    DestroySlotPool();
    // Only a successful WSAStartup may be paired with this cleanup.
    if (gWinsockStarted && WSACleanup() != 0) WSAGetLastError();
    gWinsockStarted = false;
}

}  // namespace qvlink

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH)
        qvlink::LibraryStartup();
    else if (reason == DLL_PROCESS_DETACH)
        qvlink::LibraryShutdown();
    return TRUE;
}
