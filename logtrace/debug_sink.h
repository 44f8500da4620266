// The one road by which every line meant for the debugger leaves the library.
#pragma once

#include <string_view>

namespace logtrace {

void SendToDebugger(std::wstring_view line);

}  // namespace logtrace
