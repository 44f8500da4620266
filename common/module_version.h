// The four numbers of a module's "FileVersion" string, read from its version resource. Modules that
// use it link the system's version library.
#pragma once

#include <windows.h>

#include <cstdint>
#include <cwchar>
#include <vector>

namespace halvex {

// "a.b.c.d": each of the first three is converted where it starts and the text is skipped past the
// next '.'; a missing '.' leaves the remaining parts 0.
inline void ParseModuleVersion(const wchar_t* text, int32_t version[4]) {
    const wchar_t* p = text;
    for (int i = 0; i < 4 && p; ++i) {
        version[i] = static_cast<int32_t>(wcstol(p, nullptr, 10));
        if (i == 3) break;
        p = wcschr(p, L'.');
        if (p) ++p;
    }
}

// Fills zeros when the module has no readable version block.
inline void ReadModuleVersion(HMODULE module, int32_t version[4]) {
    for (int i = 0; i < 4; ++i) version[i] = 0;
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(module, path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return;
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(path, &ignored);
    if (size == 0) return;
    std::vector<unsigned char> block(size);
    if (!GetFileVersionInfoW(path, 0, size, block.data())) return;
    struct Translation {
        WORD language;
        WORD codePage;
    };
    Translation* translation = nullptr;
    UINT bytes = 0;
    if (!VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation), &bytes) ||
        bytes < sizeof(Translation)) {
        return;
    }
    wchar_t query[64];
    swprintf(query, 64, L"\\StringFileInfo\\%04x%04x\\FileVersion", translation->language, translation->codePage);
    wchar_t* text = nullptr;
    if (!VerQueryValueW(block.data(), query, reinterpret_cast<void**>(&text), &bytes) || !text || bytes == 0) return;
    ParseModuleVersion(text, version);
}

}  // namespace halvex
