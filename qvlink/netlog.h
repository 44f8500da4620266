// The network log ("Log\net_YYYYMMDD.log" beside the process's executable) and the debugger sink.
#pragma once

#include <string>

namespace qvlink {

// Every writer here leaves the thread's last error as it found it, so that a failed call can be logged
// after its own line.
// Appends "[yyyy/mm/dd hh:mm:ss] <text>" (no line end added). Dropped when the "Log" folder is missing.
void WriteNetLog(const char* text);
// printf-style WriteNetLog.
void WriteNetLogF(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Appends "[yyyy/mm/dd hh:mm:ss]\t<call>\t<system message of the thread's last error>".
void WriteNetErrorLog(const char* call);
void WriteNetErrorLogText(const char* call, const char* message);

// The folder that holds "Log"; by default the executable's folder (with a trailing backslash).
std::string NetLogBaseFolder();
// Tests point the log at a folder of their own; an empty text restores the default.
void SetNetLogBaseFolder(const std::string& folder);
// Full path of today's log file.
std::string NetLogPath();

// Lines for the debugger go through one replaceable sink (OutputDebugStringA by default).
using DebugSink = void (*)(const char* text);
void DebugOut(const char* text);
void SetDebugSink(DebugSink sink);  // null restores the default

}  // namespace qvlink
