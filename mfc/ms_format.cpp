// This file must see the Microsoft C runtime's wide printf, where %s takes a
// wide string; the C99 printf that mingw's libstdc++ switches on reads %s as
// narrow. It includes no C++ library header for that reason.
#undef __USE_MINGW_ANSI_STDIO
#define __USE_MINGW_ANSI_STDIO 0
#include <stdarg.h>
#include <stdio.h>
#include <wchar.h>

int MsFormatCount(const wchar_t* format, va_list args) {
    return _vscwprintf(format, args);
}

int MsFormatInto(wchar_t* buffer, size_t capacity, const wchar_t* format, va_list args) {
    if (!buffer || capacity == 0) return -1;
    int written = _vsnwprintf(buffer, capacity - 1, format, args);
    buffer[capacity - 1] = L'\0';
    return written;
}
