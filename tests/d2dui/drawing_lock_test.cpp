// The drawing lock at its edges: a thread holds only what it took (not what it waits for), a lone drawing asked
// for inside a window's paint waits for the other paints, and a long wait says who holds the lock.
#include "app/d2dui/d2d_drawing_lock.h"
#include "common/pumping_wait.h"
#include "debug_sink.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace {

using Kind = D2DDrawingLock::Kind;

struct Event {
    Event() : handle(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
    ~Event() { CloseHandle(handle); }
    bool Wait(DWORD ms = 5000) const { return WaitForSingleObject(handle, ms) == WAIT_OBJECT_0; }
    void Set() const { SetEvent(handle); }
    HANDLE handle;
};

// A thread of the test's, waited for within a bound: one that does not end fails the test instead of hanging it.
class TestThread {
public:
    explicit TestThread(std::function<void()> body) : body_(std::move(body)) {
        handle_ = CreateThread(nullptr, 0, &TestThread::Run, this, 0, nullptr);
    }
    ~TestThread() {
        EXPECT_TRUE(Ended()) << "a thread of the test did not end";
        if (handle_) CloseHandle(handle_);
    }
    TestThread(const TestThread&) = delete;
    TestThread& operator=(const TestThread&) = delete;
    HANDLE Handle() const { return handle_; }
    // Whether the thread ended within the bound; a waiter that may be sent to serves what comes meanwhile.
    bool Ended(DWORD ms = 10000) {
        if (ended_) return true;
        ended_ = handle_ && WaitForSingleObject(handle_, ms) == WAIT_OBJECT_0;
        return ended_;
    }

private:
    static DWORD WINAPI Run(void* self) {
        static_cast<TestThread*>(self)->body_();
        return 0;
    }
    std::function<void()> body_;
    HANDLE handle_ = nullptr;
    bool ended_ = false;
};

// Another thread that takes the lock of `kind`, says so, holds it `holdMs` and lets it go; `holding` meanwhile.
class Holder {
public:
    Holder(Kind kind, DWORD holdMs, const wchar_t* name = nullptr)
        : thread_([this, kind, holdMs, name] {
              if (name) Describe(name);
              const D2DDrawingLock lock(kind);
              holding = true;
              taken_.Set();
              Sleep(holdMs);
              holding = false;
          }) {
        EXPECT_TRUE(taken_.Wait()) << "the holder never took the lock";
    }
    std::atomic<bool> holding{false};

private:
    static void Describe(const wchar_t* name) {
        using Describe = HRESULT(WINAPI*)(HANDLE, PCWSTR);
        const auto describe = reinterpret_cast<Describe>(
            reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "SetThreadDescription")));
        if (describe) describe(GetCurrentThread(), name);
    }
    Event taken_;
    TestThread thread_;
};

size_t LongWaitLines(const std::wstring& with = L"") {
    size_t n = 0;
    for (const std::wstring& line : DebugCapture::Snapshot())
        n += line.find(L"for the drawing lock") != std::wstring::npos && line.find(with) != std::wstring::npos;
    return n;
}

// What a message sent to the waiting thread saw when its own drawing began.
std::atomic<bool> g_holderHeldAtServedDrawing{false};
std::atomic<bool> g_servedDrawingRan{false};
std::atomic<bool>* g_holding = nullptr;

LRESULT CALLBACK DrawingWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_APP) return DefWindowProcW(window, message, wParam, lParam);
    const D2DDrawingLock drawing(Kind::Window);
    g_holderHeldAtServedDrawing = g_holding && g_holding->load();
    g_servedDrawingRan = true;
    return 0;
}

TEST(DrawingLock, AMessageServedWhileTheThreadWaitsTakesTheLockForItsOwnDrawing) {
    DebugCapture capture;
    WNDCLASSW type{};
    type.lpfnWndProc = DrawingWindow;
    type.hInstance = GetModuleHandleW(nullptr);
    type.lpszClassName = L"DrawingLockTest";
    RegisterClassW(&type);
    HWND window = CreateWindowExW(0, type.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    ASSERT_TRUE(window);
    g_servedDrawingRan = false;
    {
        Holder writer(Kind::Alone, 400);
        g_holding = &writer.holding;
        // Another thread sends a drawing to this one while it waits for its paint's share. The send may also come
        // once the paint has its share: it is then served while this thread waits for the sender.
        TestThread sender([&] {
            DWORD_PTR answer = 0;
            SendMessageTimeoutW(window, WM_APP, 0, 0, SMTO_NORMAL, 10000, &answer);
        });
        {
            const D2DDrawingLock paint(Kind::Window);
            EXPECT_FALSE(writer.holding.load());
        }
        EXPECT_TRUE(halvex::WaitServingSentMessages(sender.Handle(), 10000)) << "the sender did not end";
        g_holding = nullptr;
    }
    DestroyWindow(window);
    EXPECT_TRUE(g_servedDrawingRan.load()) << "the message was served while the thread waited";
    EXPECT_FALSE(g_holderHeldAtServedDrawing.load()) << "the served drawing ran while a lone drawing held the lock";
    EXPECT_EQ(LongWaitLines(), 0u) << "a wait under a second says nothing";
}

TEST(DrawingLock, ALoneDrawingInsideAWindowPaintWaitsForTheOtherPaintsAndThePaintGoesOnAfter) {
    std::atomic<bool> painting{false}, paintingAtLoneDrawing{true};
    std::unique_ptr<TestThread> lone;
    {
        const D2DDrawingLock paint(Kind::Window);
        painting = true;
        {
            Holder otherPaint(Kind::Window, 300);
            const D2DDrawingLock layer(Kind::Alone);
            EXPECT_FALSE(otherPaint.holding.load()) << "the layer was drawn while another window painted";
        }
        // The paint holds its share again: a lone drawing elsewhere waits for the paint's end.
        lone = std::make_unique<TestThread>([&] {
            const D2DDrawingLock drawing(Kind::Alone);
            paintingAtLoneDrawing = painting.load();
        });
        Sleep(200);
        painting = false;
    }
    EXPECT_TRUE(lone->Ended());
    EXPECT_FALSE(paintingAtLoneDrawing.load()) << "a lone drawing ran in the middle of the paint";
}

TEST(DrawingLock, AWaitOfOverASecondSaysOnceWhoHoldsTheLock) {
    DebugCapture capture;
    {
        Holder writer(Kind::Alone, 1400, L"picture writer");
        const D2DDrawingLock paint(Kind::Window);
    }
    EXPECT_EQ(LongWaitLines(), 1u);
    EXPECT_EQ(LongWaitLines(L"(picture writer) alone for "), 1u);
}

}  // namespace
