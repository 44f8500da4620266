/*
 * Formats wide text in two passes, one that counts and one that writes, and hands debugger lines
 * to a replaceable sink. The sink pointer is atomic, so one thread can swap it while others emit.
 */
#include "app/foundation/debug_trace.h"

#include "common/ms_format.h"

#include <atomic>
#include <vector>

namespace {

void SystemDebugSink(const wchar_t* text) { OutputDebugStringW(text); }

std::atomic<DebugSink> g_sink{&SystemDebugSink};

}  // namespace

DebugSink SetDebugSink(DebugSink sink) { return g_sink.exchange(sink ? sink : &SystemDebugSink); }

// The sink never receives null: a null text reaches it as an empty string.
void EmitDebugString(const wchar_t* text) { g_sink.load()(text ? text : L""); }

CString FormatStringV(const wchar_t* format, va_list args) {
    if (!format) return CString();
    va_list counting;
    // Counting consumes the va_list it is given, so it gets a copy and args stays unread for the
    // writing pass.
    va_copy(counting, args);
    int needed = halvex::MsFormatCount(format, counting);
    va_end(counting);
    if (needed <= 0) return CString();
    std::vector<wchar_t> buffer(static_cast<size_t>(needed) + 3, L'\0');
    int written = halvex::MsFormatInto(buffer.data(), buffer.size(), format, args);
    if (written < 0) return CString();
    return CString(buffer.data(), written);
}

CString FormatStringList(const wchar_t* format, ...) {
    va_list args;
    va_start(args, format);
    CString text = FormatStringV(format, args);
    va_end(args);
    return text;
}

void DebugTraceList(const wchar_t* format, ...) {
    va_list args;
    va_start(args, format);
    CString line = FormatStringV(format, args);
    va_end(args);
    line += L"\r\n";
    EmitDebugString(line);
}
