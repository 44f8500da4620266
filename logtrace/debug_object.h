// One client's debug object: where its lines go and how they look.
#pragma once

#include "logtrace/logtrace.h"
#include "owned_handle.h"

#include <string>

namespace logtrace {

constexpr size_t kMaxNameChars = 127;
constexpr size_t kMaxPrefixChars = 259;

struct DebugObject {
    LGHANDLE handle = 0;
    std::wstring name;
    int mode = LG_MODE_DEBUGGER;
    int format = 0;
    std::wstring prefix;
    FileHandle file;   // open log file while in file mode
    FileHandle pipe;   // own pipe while in own-pipe mode
};

}  // namespace logtrace
