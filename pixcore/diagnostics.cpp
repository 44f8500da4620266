/*
 * Formats diagnostic lines and sends them to one log object or to the debugger. OpenLog and
 * CloseLog set and clear the shared handle g_log, and the Log functions write only between the
 * two, since a zero handle turns them into no-ops. Their text ends in Write, mostly by way of
 * WriteFormatted. DebuggerLine needs no handle, so it can report that the log object could not be
 * created.
 */
#include "diagnostics.h"

#include <windows.h>

#include <cstdarg>
#include <cwchar>

#include "logtrace/logtrace.h"

namespace pixcore {
namespace {

LGHANDLE g_log = 0;
constexpr size_t kTextChars = 4096;

void Write(int level, const wchar_t* text) {
    if (g_log != 0) LGAPI_DebugOutputMessage(g_log, level, text);
}

void WriteFormatted(int level, const wchar_t* format, ...) {
    if (g_log == 0) return;
    wchar_t text[kTextChars];
    va_list args;
    va_start(args, format);
    const int n = vswprintf(text, kTextChars, format, args);
    va_end(args);
    // vswprintf returns a negative number when the line and its terminator do not fit in
    // kTextChars, so an overlong line is dropped, not cut.
    if (n >= 0) Write(level, text);
}

}  // namespace

void OpenLog() {
    g_log = LGAPI_CreateObject(L"pixcore_sdk", 1, 0, L"pixcore_sdk");
    if (g_log == 0) DebuggerLine(L"[PXO] Error Create Debug Object.\r\n");
}

void CloseLog() {
    if (g_log != 0) LGAPI_DeleteObject(g_log);
    g_log = 0;
}

void LogModuleLine(const wchar_t* text) { Write(1, text); }

void LogMessage(const wchar_t* message, const wchar_t* context, int number) {
    WriteFormatted(3, L"MSG: %ls %ls %d", message, context, number);
}

void LogError(const wchar_t* message, const wchar_t* context, int number) {
    WriteFormatted(3, L"Error: %ls %ls %d", message, context, number);
}

void LogErrorValue(const wchar_t* message, int value, const wchar_t* context, int number) {
    WriteFormatted(3, L"Error: %ls %d %ls %d", message, value, context, number);
}

void LogCopyFailure(const wchar_t* typeName, const wchar_t* method, int number) {
    if (g_log == 0) return;
    // Read before any other system call, as a later one may replace the thread's last error.
    const DWORD error = GetLastError();
    wchar_t systemText[256] = {};
    LGAPI_GerneralFormatMessage(error, 0, 255, systemText);
    wchar_t context[128];
    swprintf(context, 128, L"__image_signal_processing_buffer__<%ls>::%ls", typeName, method);
    LogError(systemText, context, number);
}

void DebuggerLine(const wchar_t* format, ...) {
    wchar_t text[kTextChars];
    va_list args;
    va_start(args, format);
    const int n = vswprintf(text, kTextChars, format, args);
    va_end(args);
    if (n >= 0) OutputDebugStringW(text);
}

}  // namespace pixcore
