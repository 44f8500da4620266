#pragma once
// The history pane as the camera's writers see it: every row also goes to the debugger as one
// "[HISTORY] text|r,g,b|path" line, so a run can be followed without looking at the screen.
#include "app/camera/camera_links.h"
#include "app/foundation/debug_trace.h"

class HistoryEcho : public IHistoryList {
public:
    explicit HistoryEcho(IHistoryList& list) : list_(list) {}

    void AddItem(const CString& text, int color, const CString& path) override {
        DebugTrace(L"[HISTORY] %s|%d,%d,%d|%s", text.GetString(), color & 0xFF, (color >> 8) & 0xFF,
                   (color >> 16) & 0xFF, path.GetString());
        list_.AddItem(text, color, path);
    }

private:
    IHistoryList& list_;
};
