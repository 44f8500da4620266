// Compiled without the MinGW ANSI stdio replacement and with C headers only (libstdc++ would
// switch it back on): clients write formats for the Microsoft runtime, where %s in a wide
// format is a wide string.
#include "client_format.h"

#include <stdio.h>

#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

namespace logtrace {

bool FormatClientText(wchar_t* buffer, size_t bufferChars, const wchar_t* format, va_list args) {
    if (bufferChars == 0) return false;
    const int written = _vsnwprintf(buffer, bufferChars - 1, format, args);
    if (written < 0) return false;
    buffer[written] = L'\0';
    return true;
}

}  // namespace logtrace
