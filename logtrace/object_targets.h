// Opening, closing and writing to the target of an object's output mode.
#pragma once

#include "debug_object.h"

#include <string_view>

namespace logtrace {

// Opens the log file (mode 1) or the object's own pipe and viewer (mode 3); other modes need
// nothing. False when the target could not be opened.
bool OpenTarget(DebugObject& object);
void CloseTarget(DebugObject& object);

// Stamps `text` in the object's format and sends it by the object's mode.
// 1 when the line reached its target, else 0.
int WriteLine(DebugObject& object, int level, std::wstring_view text);

// The library's own messages: through its own object at level 1, or to the debugger when
// that object does not exist.
void ReportOwnMessage(std::wstring_view text);

}  // namespace logtrace
