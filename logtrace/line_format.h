// The eight line layouts of a debug object.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

namespace logtrace {

constexpr size_t kLineBufferChars = 1024;  // a line uses at most kLineBufferChars - 1
constexpr size_t kMaxLineChars = kLineBufferChars - 1;
constexpr size_t kMaxTextChars = 512;

// The line for `text` in `format` (0..7) at local time `time`, CR LF included; nothing for an
// unknown format or a line longer than kMaxLineChars.
std::optional<std::wstring> FormatLine(int format, const SYSTEMTIME& time, std::wstring_view objectName,
                                       std::wstring_view text);

}  // namespace logtrace
