// The drawing lock at its edges: a thread holds only what it took (not what it waits for), a lone drawing asked
// for inside a window's paint waits for the other paints, and a long wait says who holds the lock.
#include "app/d2dui/d2d_drawing_lock.h"
#include "debug_sink.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

namespace {

using Kind = D2DDrawingLock::Kind;

struct Event {
    Event() : handle(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
    ~Event() { CloseHandle(handle); }
    bool Wait(DWORD ms = 5000) const { return WaitForSingleObject(handle, ms) == WAIT_OBJECT_0; }
    void Set() const { SetEvent(handle); }
    HANDLE handle;
};

// Another thread that takes the lock of `kind`, says so, holds it `holdMs` and lets it go; `holding` meanwhile.
class Holder {
public:
    Holder(Kind kind, DWORD holdMs, const wchar_t* name = nullptr) {
        thread_ = std::thread([this, kind, holdMs, name] {
            if (name) Describe(name);
            const D2DDrawingLock lock(kind);
            holding = true;
            taken_.Set();
            Sleep(holdMs);
            holding = false;
        });
        taken_.Wait();
    }
    ~Holder() { thread_.join(); }
    std::atomic<bool> holding{false};

private:
    static void Describe(const wchar_t* name) {
        using Describe = HRESULT(WINAPI*)(HANDLE, PCWSTR);
        const auto describe = reinterpret_cast<Describe>(
            reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "SetThreadDescription")));
        if (describe) describe(GetCurrentThread(), name);
    }
    Event taken_;
    std::thread thread_;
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
        // Another thread sends a drawing to this one while it waits for its paint's share.
        std::thread sender([&] { SendMessageW(window, WM_APP, 0, 0); });
        {
            const D2DDrawingLock paint(Kind::Window);
            EXPECT_FALSE(writer.holding.load());
        }
        sender.join();
        g_holding = nullptr;
    }
    DestroyWindow(window);
    EXPECT_TRUE(g_servedDrawingRan.load()) << "the message was served while the thread waited";
    EXPECT_FALSE(g_holderHeldAtServedDrawing.load()) << "the served drawing ran while a lone drawing held the lock";
    EXPECT_EQ(LongWaitLines(), 0u) << "a wait under a second says nothing";
}

TEST(DrawingLock, ALoneDrawingInsideAWindowPaintWaitsForTheOtherPaintsAndThePaintGoesOnAfter) {
    std::atomic<bool> painting{false}, paintingAtLoneDrawing{true};
    std::thread lone;
    {
        const D2DDrawingLock paint(Kind::Window);
        painting = true;
        {
            Holder otherPaint(Kind::Window, 300);
            const D2DDrawingLock layer(Kind::Alone);
            EXPECT_FALSE(otherPaint.holding.load()) << "the layer was drawn while another window painted";
        }
        // The paint holds its share again: a lone drawing elsewhere waits for the paint's end.
        lone = std::thread([&] {
            const D2DDrawingLock drawing(Kind::Alone);
            paintingAtLoneDrawing = painting.load();
        });
        Sleep(200);
        painting = false;
    }
    lone.join();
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
