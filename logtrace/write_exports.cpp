// Writing texts through a debug object.
#include "logtrace/logtrace.h"

#include "common/ms_format.h"
#include "line_format.h"
#include "object_registry.h"
#include "object_targets.h"

#include <cstdarg>
#include <cwchar>
#include <string>

using namespace logtrace;

namespace {

// Under the object's own lock: a viewer that stops reading holds up this object's writers only.
int WriteText(LGHANDLE handle, int level, std::wstring_view text) {
    // Held until WriteLine returns, so another thread cannot change the mode or close the target
    // in the middle of a line.
    LockedObject object(handle);
    return object ? WriteLine(*object, level, text) : 0;
}

// This limits the format string only; the expanded text is bounded by the caller's buffer of 1024
// characters, NUL included.
bool AcceptableFormat(const wchar_t* format) { return format && std::wcslen(format) <= kMaxTextChars; }

// Appending a null pointer to a wstring is undefined, so a missing name is printed as a word
// instead.
const wchar_t* OrNull(const wchar_t* s) { return s ? s : L"(null)"; }

}  // namespace

extern "C" int LGAPI_DebugOutputMessage(LGHANDLE handle, int level, const wchar_t* text) {
    if (!text || std::wcslen(text) > kMaxTextChars) return 0;
    return WriteText(handle, level, text);
}

extern "C" int LGAPI_DebugOutputFormat(LGHANDLE handle, int level, const wchar_t* format, ...) {
    if (!AcceptableFormat(format)) return 0;
    wchar_t text[kLineBufferChars] = {};
    va_list args;
    va_start(args, format);
    // The outcome is stored rather than returned at once, so that va_end runs on both paths.
    const bool fits = halvex::MsFormatInto(text, std::size(text), format, args) >= 0;
    va_end(args);
    // A cut text would be logged as if complete; such a line is not written at all.
    if (!fits) return 0;
    return WriteText(handle, level, text);
}

extern "C" int LGAPI_DebugOutputTraceInfo(LGHANDLE handle, int level, const wchar_t* className,
                                          const wchar_t* functionName, int lineNumber, const wchar_t* format, ...) {
    if (!AcceptableFormat(format)) return 0;
    wchar_t text[kLineBufferChars] = {};
    va_list args;
    va_start(args, format);
    const bool fits = halvex::MsFormatInto(text, std::size(text), format, args) >= 0;
    va_end(args);
    if (!fits) return 0;
    std::wstring traced = L"(";
    traced.append(OrNull(className));
    traced.append(L"::");
    traced.append(OrNull(functionName));
    traced.append(L"::");
    traced.append(std::to_wstring(lineNumber));
    traced.append(L") ");
    traced.append(text);
    traced.append(L"\r\n");
    // Only a first bound, since FormatLine applies the same limit to the stamped line: in format 0
    // at most 1023 - 26 - 2 = 995 characters from here are written.
    if (traced.size() > kMaxLineChars) return 0;
    return WriteText(handle, level, traced);
}
