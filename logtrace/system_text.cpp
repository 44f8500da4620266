// System message texts and page-protection probes.
#include "logtrace/logtrace.h"

#include <windows.h>

#include <cwchar>

namespace {

constexpr DWORD kUsEnglish = 1033;

// Without a line break wcscspn returns the full length, and the NUL is simply written over itself.
// "Access is denied.\r\n" becomes "Access is denied."
void CutAtFirstLineBreak(wchar_t* text) { text[std::wcscspn(text, L"\r\n")] = L'\0'; }

DWORD PageProtection(const void* address) {
    MEMORY_BASIC_INFORMATION info{};
    // Zero matches no protection bit, so both probes answer 0 for an address that cannot be
    // queried.
    if (::VirtualQuery(address, &info, sizeof info) == 0) return 0;
    return info.Protect;
}

}  // namespace

// Exported under two names (see the .def file).
extern "C" int LGAPI_GerneralFormatMessage(uint32_t errorCode, int allocate, uint32_t bufferChars, wchar_t* buffer) {
    if (!buffer) return 0;
    // Without IGNORE_INSERTS a text with %1 inserts would read arguments nobody passed.
    DWORD flags = FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
    if (allocate) {
        wchar_t** allocated = reinterpret_cast<wchar_t**>(buffer);
        *allocated = nullptr;
        // With ALLOCATE_BUFFER the system stores a pointer through this argument, hence the cast
        // back; bufferChars is then the minimum size to allocate, and 0 is fine.
        if (!::FormatMessageW(flags | FORMAT_MESSAGE_ALLOCATE_BUFFER, nullptr, errorCode, kUsEnglish,
                              reinterpret_cast<wchar_t*>(allocated), bufferChars, nullptr))
            return 0;
        CutAtFirstLineBreak(*allocated);
        return 1;
    }
    if (bufferChars == 0) return 0;
    if (!::FormatMessageW(flags, nullptr, errorCode, kUsEnglish, buffer, bufferChars, nullptr)) return 0;
    CutAtFirstLineBreak(buffer);
    return 1;
}

extern "C" int LGAPI_IsReadableMemory(const void* address) {
    return (PageProtection(address) & (PAGE_READONLY | PAGE_EXECUTE_READ)) ? 1 : 0;
}

extern "C" int LGAPI_IsWritableMemory(const void* address) {
    // The mask is 0x04 | 0x40 = 0x44, so a copy-on-write page (PAGE_WRITECOPY, 0x08) answers 0.
    return (PageProtection(address) & (PAGE_READWRITE | PAGE_EXECUTE_READWRITE)) ? 1 : 0;
}
