// One client's debug object: where its lines go and how they look.
#pragma once

#include "common/owned.h"
#include "critical_section.h"
#include "logtrace/logtrace.h"

#include <string>

namespace logtrace {

constexpr size_t kMaxNameChars = 127;
constexpr size_t kMaxPrefixChars = 259;

struct DebugObject {
    // Fixed at creation.
    std::wstring name;
    std::wstring prefix;

    // The rest is used under `lock` only. The lock is the object's own so that a write that
    // waits on a slow viewer holds up no other object's lines.
    CriticalSection lock;
    bool listed = true;  // false once deleted: a call that found the object just before acts as if it had not
    int mode = LG_MODE_DEBUGGER;
    int format = 0;
    halvex::HandleOwner file;  // open log file while in file mode
    halvex::HandleOwner pipe;  // own pipe while in own-pipe mode
};

}  // namespace logtrace
