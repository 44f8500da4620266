/*
 * Posted messages wait in the thread's queue until Pump dispatches them to WndProc, which finds
 * its FakeOwner through the window's user data, records the message and then calls react.
 * PumpUntil repeats this until a condition holds, and Events filters the record. Pump has to run
 * on the thread that constructed the object, because the window's queue belongs to that thread.
 */
#include "fake_owner.h"

#include "app/camera/thermal_camera.h"

namespace {
const wchar_t kClassName[] = L"HalvexCameraFakeOwner";
}

FakeOwner::FakeOwner() {
    WNDCLASSW wc{};
    wc.lpfnWndProc = &FakeOwner::WndProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = kClassName;
    RegisterClassW(&wc);  // fails harmlessly when registered before
    window_ = CreateWindowExW(0, kClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
    // Messages sent during CreateWindowExW find no user data yet, so WndProc hands them to
    // DefWindowProcW.
    SetWindowLongPtrW(window_, GWLP_USERDATA, LONG_PTR(this));
}

FakeOwner::~FakeOwner() {
    if (window_) DestroyWindow(window_);
}

LRESULT CALLBACK FakeOwner::WndProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<FakeOwner*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self && (msg == WM_CAMERA_EVENT || msg == WM_ROI_COMMAND || (msg >= WM_APP + 1 && msg <= WM_APP + 4))) {
        PostedMessage m{msg, wParam, lParam, GetTickCount()};
        self->messages_.push_back(m);
        if (self->react) self->react(m);
        return 0;
    }
    return DefWindowProcW(window, msg, wParam, lParam);
}

void FakeOwner::Pump() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

bool FakeOwner::PumpUntil(const std::function<bool()>& done, DWORD timeoutMs) {
    const ULONGLONG end = GetTickCount64() + timeoutMs;
    for (;;) {
        Pump();
        if (done()) return true;
        if (GetTickCount64() >= end) return false;
        // Wakes on new input or after 5 ms, so a condition that another thread changes without
        // posting anything is still noticed.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    }
}

std::vector<PostedMessage> FakeOwner::Events(int event) const {
    std::vector<PostedMessage> out;
    for (const PostedMessage& m : messages_)
        if (m.msg == WM_CAMERA_EVENT && m.Event() == event) out.push_back(m);
    return out;
}
