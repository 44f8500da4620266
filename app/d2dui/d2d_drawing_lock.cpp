#include <windows.h>

#include "app/d2dui/d2d_drawing_lock.h"

namespace {

struct Section {
    Section() { InitializeCriticalSection(&cs); }
    CRITICAL_SECTION cs;
};

// Never destroyed: a worker may still draw while the process ends.
CRITICAL_SECTION& DrawingSection() {
    static Section* const section = new Section();
    return section->cs;
}

}  // namespace

D2DDrawingLock::D2DDrawingLock() {
    CRITICAL_SECTION& section = DrawingSection();
    while (!TryEnterCriticalSection(&section)) {
        // Sent messages are served while waiting; nothing posted is taken.
        if (MsgWaitForMultipleObjectsEx(0, nullptr, 1, QS_SENDMESSAGE, 0) == WAIT_OBJECT_0) {
            MSG msg;
            PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
        }
    }
}

D2DDrawingLock::~D2DDrawingLock() { LeaveCriticalSection(&DrawingSection()); }
