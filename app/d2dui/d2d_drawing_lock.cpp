#include <windows.h>

#include "app/d2dui/d2d_drawing_lock.h"

namespace {

SRWLOCK g_drawing = SRWLOCK_INIT;
// How deep this thread is in drawings that hold the lock.
thread_local int t_depth = 0;

}  // namespace

D2DDrawingLock::D2DDrawingLock(Kind kind) : shared_(kind == Kind::Window) {
    if (t_depth++ > 0) return;
    taken_ = true;
    while (!(shared_ ? TryAcquireSRWLockShared(&g_drawing) : TryAcquireSRWLockExclusive(&g_drawing))) {
        // Sent messages are served while waiting; nothing posted is taken.
        if (MsgWaitForMultipleObjectsEx(0, nullptr, 1, QS_SENDMESSAGE, 0) == WAIT_OBJECT_0) {
            MSG msg;
            PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
        }
    }
}

D2DDrawingLock::~D2DDrawingLock() {
    --t_depth;
    if (!taken_) return;
    if (shared_)
        ReleaseSRWLockShared(&g_drawing);
    else
        ReleaseSRWLockExclusive(&g_drawing);
}
