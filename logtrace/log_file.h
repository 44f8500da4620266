// The daily UTF-16 log file of an object in file mode.
#pragma once

#include "common/owned.h"

#include <string>
#include <string_view>

namespace logtrace {

// "<folder>\<prefix>_YYYYMMDD.log" for today's local date. Opens an existing file at its end;
// creates a new one with the byte-order mark. An empty handle when it cannot be opened or the
// path would not fit in MAX_PATH.
halvex::HandleOwner OpenLogFile(const std::wstring& folder, std::wstring_view prefix);

// Appends the line without its terminating NUL; false when not all of it was written.
bool WriteLogLine(HANDLE file, std::wstring_view line);

}  // namespace logtrace
