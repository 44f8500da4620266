// Formatting of client format strings with the Microsoft runtime's rules.
#pragma once

#include <stdarg.h>
#include <stddef.h>
#include <wchar.h>

namespace logtrace {

// Formats into buffer (bufferChars including the NUL). False when the text does not fit.
bool FormatClientText(wchar_t* buffer, size_t bufferChars, const wchar_t* format, va_list args);

}  // namespace logtrace
