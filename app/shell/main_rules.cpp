#include "app/shell/main_rules.h"

bool RepaintDue(DWORD now, DWORD& last, DWORD intervalMs) {
    if (static_cast<DWORD>(now - last) <= intervalMs) return false;
    last = now;
    return true;
}

bool ToolbarButtonEnabled(int id, bool on, bool file) {
    const bool liveOnly = id == 20000 || id == 20001 || id == 20009;
    return on && !(liveOnly && file);
}

int SourceButtonEnabled(int id, bool on) {
    if (id == 20018) return on ? 0 : 1;
    if (id == 20019) return on ? 1 : 0;
    return -1;
}

bool IsothermMenuHasRoom(int isothermsInUse, int isothermCount) { return isothermsInUse < isothermCount; }
