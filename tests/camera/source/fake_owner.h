#pragma once
// The owner window of a camera under test: a message-only window on the test's thread that records every
// message the camera posts. Messages arrive only while the test pumps.
#include <winsock2.h>
#include <windows.h>

#include <functional>
#include <vector>

struct PostedMessage {
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
    DWORD tick;
    int Event() const { return int(INT_PTR(wParam)); }
};

class FakeOwner {
public:
    FakeOwner();
    ~FakeOwner();
    FakeOwner(const FakeOwner&) = delete;
    FakeOwner& operator=(const FakeOwner&) = delete;

    HWND Handle() const { return window_; }
    // Dispatches what is queued now.
    void Pump();
    // Pumps until done() holds or the time is up; returns done().
    bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs);
    // Messages of WM_CAMERA_EVENT with this wParam, in order.
    std::vector<PostedMessage> Events(int event) const;
    const std::vector<PostedMessage>& All() const { return messages_; }
    void Clear() { messages_.clear(); }
    // Called for each recorded message, as the main dialog would react.
    std::function<void(const PostedMessage&)> react;

private:
    static LRESULT CALLBACK WndProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam);
    HWND window_ = nullptr;
    std::vector<PostedMessage> messages_;
};
