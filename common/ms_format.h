// Formatting with the Microsoft C runtime's rules, where %s in a wide format is a wide string
// (clients and our own sources write formats that way). The underscore functions of msvcrt are
// never redirected to MinGW's C99 printf, so this holds whatever __USE_MINGW_ANSI_STDIO says in
// the including file.
#pragma once

#include <stdarg.h>
#include <stddef.h>
#include <stdio.h>
#include <wchar.h>

namespace halvex {

// The characters the format would produce (without the terminator), or -1 for a bad format.
inline int MsFormatCount(const wchar_t* format, va_list args) { return _vscwprintf(format, args); }

// Writes at most capacity - 1 characters and always terminates; returns the count written, or
// -1 when the text was cut or the format is bad.
inline int MsFormatInto(wchar_t* buffer, size_t capacity, const wchar_t* format, va_list args) {
    if (!buffer || capacity == 0) return -1;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    const int written = _vsnwprintf(buffer, capacity - 1, format, args);
#pragma GCC diagnostic pop
    buffer[capacity - 1] = L'\0';
    if (written >= 0 && static_cast<size_t>(written) < capacity) buffer[written] = L'\0';
    return written;
}

}  // namespace halvex
