// The engine's diagnostic lines: level-3 lines through the Logtrace object "pixcore_sdk", and the few
// lines that go straight to the debugger. All Logtrace use is kept in diagnostics.cpp.
#pragma once

#include <cstdint>

namespace pixcore {

void OpenLog();
void CloseLog();

// "Process Attach" / "Process Detach" at level 1.
void LogModuleLine(const wchar_t* text);
// "MSG: %s %s %d"
void LogMessage(const wchar_t* message, const wchar_t* context, int number);
// "Error: %s %s %d"
void LogError(const wchar_t* message, const wchar_t* context, int number);
// "Error: %s %d %s %d"
void LogErrorValue(const wchar_t* message, int value, const wchar_t* context, int number);
// "Error: %s %s %d" with the system's text of the last error and
// "__image_signal_processing_buffer__<type>::method" as the context.
void LogCopyFailure(const wchar_t* typeName, const wchar_t* method, int number);

// printf-style line to the debugger.
void DebuggerLine(const wchar_t* format, ...);

}  // namespace pixcore
