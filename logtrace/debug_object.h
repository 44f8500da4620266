// One client's debug object: where its lines go and how they look.
#pragma once

#include "common/owned.h"
#include "logtrace/logtrace.h"

#include <string>

namespace logtrace {

constexpr size_t kMaxNameChars = 127;
constexpr size_t kMaxPrefixChars = 259;

struct DebugObject {
    std::wstring name;
    int mode = LG_MODE_DEBUGGER;
    int format = 0;
    std::wstring prefix;
    halvex::HandleOwner file;  // open log file while in file mode
    halvex::HandleOwner pipe;  // own pipe while in own-pipe mode
};

}  // namespace logtrace
