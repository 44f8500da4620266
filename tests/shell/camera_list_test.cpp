// The camera list: resolution texts and ring arithmetic as tables, the row painter
// on a WIC target, and the search animation running to its end on a real window.
#include "app/shell/camera_list_combo.h"
#include "app/shell/camera_list_rules.h"

#include <gtest/gtest.h>

#include <d2d1.h>
#include <wincodec.h>

namespace {

// The rows fix the matching rule: a family name counts only at the start of the model and in its
// exact case. "Cedar 1024" still matches with its suffix, while "alder" and "XAlder" give an empty
// text.
TEST(CameraListRules, ResolutionByModelFamily) {
    struct Case {
        const wchar_t* model;
        const wchar_t* text;
    } cases[] = {
        {L"Alder-384", L"QVGA (384*288)"},
        {L"Birch", L"VGA (640*480)"},
        {L"Cedar 1024", L"XGA (1024*768)"},
        {L"Other", L""},
        {L"", L""},
        {L"alder", L""},
        {L"XAlder", L""},
    };
    // Wrapping the expected text in CString makes the comparison go by characters instead of by
    // pointer.
    for (const Case& c : cases) EXPECT_EQ(CameraResolutionText(c.model), CString(c.text)) << c.model;
}

// Arguments are the start rectangle, the target point, the step (100 is the last) and the ring
// number from 1. Ring k stays still for 5*(k-1) steps, then covers the distance evenly over the
// steps that are left, so all rings arrive together at step 100.
TEST(CameraListRules, RingsMoveTowardTheRightEdgeAndGrow) {
    const PointF p{200.0f, 20.0f};
    const RectF start(0.0f, 20.0f, 0.0f, 20.0f);
    // Half the remaining steps: half-way, then a pixel more on every side.
    RectF r = AdvanceSearchRing(start, p, 50, 1);
    // Half of the way from 0 to 200 is 100, and growing by one pixel on each side gives 99 and
    // 101. The height stays centred on 20, hence 19 and 21.
    EXPECT_FLOAT_EQ(r.left, 99.0f);
    EXPECT_FLOAT_EQ(r.right, 101.0f);
    EXPECT_FLOAT_EQ(r.top, 19.0f);
    EXPECT_FLOAT_EQ(r.bottom, 21.0f);
    // Later rings wait 5 steps each before they move at all.
    r = AdvanceSearchRing(start, p, 5, 2);
    EXPECT_FLOAT_EQ(r.left, start.left);
    EXPECT_FLOAT_EQ(r.right, start.right);
    r = AdvanceSearchRing(start, p, 20, 5);
    EXPECT_FLOAT_EQ(r.left, start.left);
    r = AdvanceSearchRing(start, p, 21, 5);
    // Ring 5 waits 20 steps, so step 21 is the first of its 80 moving steps: 200/80 = 2.5, less
    // the one pixel of growth, is 1.5.
    EXPECT_NEAR(r.left, 200.0f * 1.0f / 80.0f - 1.0f, 1e-4);
    // At the last step the ring sits on the target, grown by one.
    r = AdvanceSearchRing(start, p, 100, 3);
    EXPECT_FLOAT_EQ(r.left, 199.0f);
    EXPECT_FLOAT_EQ(r.right, 201.0f);
}

// Full opacity holds up to and including step 30, then falls in a straight line to zero at 60.
// Step 45 is halfway, so 0.5.
TEST(CameraListRules, RingsFadeBetweenThirtyAndSixty) {
    const struct {
        int v;
        float opacity;
    } cases[] = {{0, 1.0f}, {30, 1.0f}, {45, 0.5f}, {60, 0.0f}, {100, 0.0f}};
    for (const auto& c : cases) EXPECT_FLOAT_EQ(SearchRingOpacity(c.v), c.opacity) << c.v;
}

// A 32bpp WIC bitmap with a Direct2D target, whose pixels are read back.
struct Canvas {
    Canvas() {
        CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        D2D1CreateFactory(D2D1_FACTORY_TYPE_SINGLE_THREADED, __uuidof(ID2D1Factory),
                          reinterpret_cast<void**>(&factory));
        CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&wic));
        wic->CreateBitmap(600, 40, GUID_WICPixelFormat32bppPBGRA, WICBitmapCacheOnLoad, &bitmap);
        // At 96 DPI one Direct2D unit is one pixel, so the column bands given to InkIn are in the
        // same coordinates as the item's layout.
        auto props = D2D1::RenderTargetProperties(
            D2D1_RENDER_TARGET_TYPE_DEFAULT,
            D2D1::PixelFormat(DXGI_FORMAT_B8G8R8A8_UNORM, D2D1_ALPHA_MODE_PREMULTIPLIED), 96.0f, 96.0f);
        factory->CreateWicBitmapRenderTarget(bitmap, props, &target);
        target->CreateSolidColorBrush(D2D1::ColorF(0, 0, 0, 1), &brush);
    }
    ~Canvas() {
        brush->Release();
        target->Release();
        bitmap->Release();
        wic->Release();
        factory->Release();
    }
    // Pixels of a column band that differ from the background.
    int InkIn(int left, int right) {
        int ink = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = left; x < right; ++x) {
                // Copies one pixel at a time, 4 bytes in B, G, R, A order.
                WICRect r{x, y, 1, 1};
                BYTE p[4] = {};
                bitmap->CopyPixels(&r, 4, 4, p);
                // Only pixels brighter than 128 in all three colours count, so the faint edges of
                // antialiased glyphs on the black background are left out.
                if (p[0] > 128 && p[1] > 128 && p[2] > 128) ++ink;
            }
        return ink;
    }
    ID2D1Factory* factory = nullptr;
    IWICImagingFactory* wic = nullptr;
    IWICBitmap* bitmap = nullptr;
    ID2D1RenderTarget* target = nullptr;
    ID2D1SolidColorBrush* brush = nullptr;
};

// Paints one row through the item's own Draw, which reaches the painter set on it. Returns 1 when
// the whole drawing succeeded.
int PaintRow(Canvas& c, ICameraListItemCombo& painter, const wchar_t* caption) {
    D2DUIButton item;
    item.text = caption;
    item.rect = RectF(0.0f, 0.0f, 600.0f, 40.0f);
    item.textRect = item.rect;
    item.fontFace = L"Tahoma";
    item.fontSize = 16.0f;
    item.textAlign = 0;
    item.painter = &painter;
    c.target->BeginDraw();
    // Wipes the previous row, so the ink counted afterwards belongs to this paint alone.
    c.target->Clear(D2D1::ColorF(0, 0, 0, 1));
    item.Draw(c.target, c.brush);
    // Direct2D holds back drawing errors until EndDraw, so this one result covers the Clear and
    // everything the item drew.
    return c.target->EndDraw() == S_OK ? 1 : 0;
}

TEST(CameraListItems, ThreeColumnsForAFoundCameraOneLineOtherwise) {
    Canvas c;
    // The lookup stands in for the list of found cameras: it knows a single address and returns
    // false for any other, which selects the one-line form.
    ICameraListItemCombo painter([](const CString& ip, CameraInfo& found) {
        if (ip != L"10.0.0.7") return false;
        found.ip = ip;
        found.mac = L"00:11:22:33:44:55";
        found.model = L"Cedar";
        return true;
    });
    ASSERT_EQ(PaintRow(c, painter, L"10.0.0.7"), 1);
    EXPECT_GT(c.InkIn(0, 170), 0);
    // The empty strip between the first two columns shows that the address does not run into the
    // next column.
    EXPECT_EQ(c.InkIn(172, 194), 0);
    EXPECT_GT(c.InkIn(195, 385), 0);
    EXPECT_GT(c.InkIn(410, 600), 0);

    // Not found (the list changed between two paints): one text from the row's left, nothing in column 3.
    ASSERT_EQ(PaintRow(c, painter, L"10.0.0.8"), 1);
    EXPECT_GT(c.InkIn(0, 170), 0);
    EXPECT_EQ(c.InkIn(410, 600), 0);
}

// The window the search effect reports to: counts the start, steps and end it hears.
struct EffectSink {
    static LRESULT CALLBACK Proc(HWND h, UINT m, WPARAM w, LPARAM l) {
        // The effect's phase comes in wParam. The object is found through the window's user data,
        // so it must stay at the same address while the window exists.
        if (m == WM_EFFECT) {
            auto* self = reinterpret_cast<EffectSink*>(GetWindowLongPtrW(h, GWLP_USERDATA));
            if (w == kEffectStart) ++self->starts;
            if (w == kEffectStep) ++self->steps;
            if (w == kEffectEnd) ++self->ends;
            return 0;
        }
        return DefWindowProcW(h, m, w, l);
    }
    EffectSink() {
        WNDCLASSW wc{};
        wc.lpfnWndProc = Proc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"CameraListEffectSink";
        RegisterClassW(&wc);
        // A message-only window is never shown but still receives messages through the thread's
        // queue.
        hwnd = CreateWindowW(wc.lpszClassName, L"", 0, 0, 0, 10, 10, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
        // Set only after creation, so messages sent during CreateWindowW find no object yet; Proc
        // passes those on without touching the pointer.
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }
    ~EffectSink() { DestroyWindow(hwnd); }
    HWND hwnd = nullptr;
    int starts = 0, steps = 0, ends = 0;
};

TEST(CameraListCombo, SearchDisablesEmptiesAndAnimatesUntilTheEffectEnds) {
    // Declared before the combo so that it is destroyed after it, and the effect's target window
    // outlives the combo.
    EffectSink sink;
    CameraListCombo combo(nullptr, nullptr, nullptr);
    combo.Effects().target = sink.hwnd;
    combo.rect = RectF(100.0f, 0.0f, 500.0f, 40.0f);

    combo.StartSearchEffect();
    EXPECT_EQ(combo.enabled, 0);
    for (int k = 1; k <= 5; ++k) {
        // Rings start at the left edge of the combo's rectangle (100) and at half its height (20
        // of 0 to 40).
        EXPECT_FLOAT_EQ(combo.Ring(k).left, 100.0f);
        EXPECT_FLOAT_EQ(combo.Ring(k).top, 20.0f);
    }
    // Two seconds of steps, then the end; bounded so a lost end fails instead of hanging.
    const DWORD until = GetTickCount() + 6000;
    // Messages for this thread's windows are handled only while this loop pumps them. If the end
    // never comes, the loop stops after 6 seconds and the check on ends fails.
    while (!sink.ends && GetTickCount() < until) {
        MSG m;
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
        Sleep(10);
    }
    EXPECT_EQ(sink.starts, 1);
    EXPECT_GT(sink.steps, 50);
    EXPECT_EQ(sink.ends, 1);

    // A second search restarts the rings from the left edge.
    combo.StartSearchEffect();
    EXPECT_FLOAT_EQ(combo.Ring(3).left, 100.0f);
}

}  // namespace

namespace {

// Without a colon the port is 15001. After a colon only decimal digits are accepted, with a value
// from 1 to 65535: leading zeros are fine ("00080" is 80), but a sign, a space, trailing
// characters or an empty port reject the whole text. The host must be a numeric IPv4 address, so
// names fail too.
TEST(CameraListRules, ConnectTargets) {
    const struct {
        const wchar_t* text;
        bool ok;
        const wchar_t* ip;
        int port;
    } cases[] = {
        {L"192.168.0.10", true, L"192.168.0.10", 15001},
        {L"192.168.0.10:8000", true, L"192.168.0.10", 8000},
        {L"192.168.0.10:", false, L"", 0},
        {L"192.168.0.10:8000x", false, L"", 0},
        {L"192.168.0.10:+80", false, L"", 0},
        {L"192.168.0.10: 80", false, L"", 0},
        {L"192.168.0.10:-1", false, L"", 0},
        {L"192.168.0.10:65535", true, L"192.168.0.10", 65535},
        {L"192.168.0.10:65536", false, L"", 0},
        {L"192.168.0.10:00080", true, L"192.168.0.10", 80},
        {L"192.168.0.10:99999999999", false, L"", 0},
        {L":8000", false, L"", 0},
        {L"192.168.0.256", false, L"", 0},
        {L"192.168.0.10:80:1", false, L"", 0},
        {L"camera.local", false, L"", 0},
        {L"", false, L"", 0},
        {L"192.168.0.10:0", false, L"", 0},
        {L"192.168.0.10:70000", false, L"", 0},
        {L"192.168.0.10:abc", false, L"", 0},
    };
    for (const auto& c : cases) {
        // Fresh outputs for each row, so a value left by an earlier row cannot make a later one
        // pass.
        CString ip;
        int port = 0;
        EXPECT_EQ(ParseConnectTarget(c.text, ip, port), c.ok) << c.text;
        // The outputs are checked only after success; what they hold after a rejected text is not
        // part of the contract tested here.
        if (c.ok) {
            EXPECT_EQ(ip, CString(c.ip)) << c.text;
            EXPECT_EQ(port, c.port) << c.text;
        }
    }
}

}  // namespace
