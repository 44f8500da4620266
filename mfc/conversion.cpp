/*
 * Converts in two passes: the first call, given no buffer, returns the size, and the second fills
 * a string of just that size. The CString and std::string overloads forward to the pointer ones,
 * so text ends at its first NUL.
 */
#include "mfc/conversion.h"

std::string WideToMultiByte(const wchar_t* text, UINT codePage) {
    if (!text || !*text) return {};
    int length = static_cast<int>(wcslen(text));
    int needed = WideCharToMultiByte(codePage, 0, text, length, nullptr, 0, nullptr, nullptr);
    // Failure, such as an unknown code page, gives an empty string, just as empty input does.
    if (needed <= 0) return {};
    std::string out(static_cast<size_t>(needed), '\0');
    WideCharToMultiByte(codePage, 0, text, length, out.data(), needed, nullptr, nullptr);
    return out;
}

std::string WideToMultiByte(const CString& text, UINT codePage) { return WideToMultiByte(text.GetString(), codePage); }

CString MultiByteToWide(const char* text, UINT codePage) {
    if (!text || !*text) return {};
    int length = static_cast<int>(strlen(text));
    int needed = MultiByteToWideChar(codePage, 0, text, length, nullptr, 0);
    if (needed <= 0) return {};
    CString out;
    wchar_t* buffer = out.GetBufferSetLength(needed);
    MultiByteToWideChar(codePage, 0, text, length, buffer, needed);
    return out;
}

CString MultiByteToWide(const std::string& text, UINT codePage) { return MultiByteToWide(text.c_str(), codePage); }
