#pragma once
// Lines for the debugger only (never the log file), and printf-style
// formatting with the Microsoft meaning of %s (a wide string).
#include "mfc/cstring.h"

#include <cstdarg>

// Where debugger lines go. The default is OutputDebugStringW; tests install
// their own sink, since Wine shows debugger output only with +debugstr.
using DebugSink = void (*)(const wchar_t* text);
// Installs a sink (null restores the default) and returns the previous one.
DebugSink SetDebugSink(DebugSink sink);
// Sends text unchanged to the current sink.
void EmitDebugString(const wchar_t* text);

CString FormatStringV(const wchar_t* format, va_list args);
// C variadic forms of the two helpers below.
CString FormatStringList(const wchar_t* format, ...);
void DebugTraceList(const wchar_t* format, ...);

// A CString argument is passed as its text (see FormatArg).
template <class... Args>
CString FormatString(const wchar_t* format, const Args&... args) {
    return FormatStringList(format, FormatArg(args)...);
}

// Formats one line, appends "\r\n" and sends it to the debugger.
template <class... Args>
void DebugTrace(const wchar_t* format, const Args&... args) {
    DebugTraceList(format, FormatArg(args)...);
}
