#include "app/d2dui/d2dui_core.h"

#include "app/d2dui/wic_pixels.h"

#include <algorithm>
#include <cstring>

namespace {

D2D1_RENDER_TARGET_PROPERTIES TargetProperties() {
    return D2D1::RenderTargetProperties(D2D1_RENDER_TARGET_TYPE_DEFAULT,
                                        D2D1::PixelFormat(DXGI_FORMAT_B8G8R8A8_UNORM, D2D1_ALPHA_MODE_IGNORE), 96.0f,
                                        96.0f);
}

// Under Wine a window target draws through GL over the whole top-level
// window: child windows drawn with their own targets never reach the screen
// (they stay black), so there every window presents through GDI instead.
// Windows itself always gets the window target.
//
// Through a DC target every paint draws the whole off-screen frame a second time
// and has Wine read that texture back into a GDI surface: for a large pane most
// of the paint. There the off-screen target draws into a WIC bitmap instead, whose
// pixels go to the window with one SetDIBitsToDevice (a bare 1024x768 frame: a
// fifth to a quarter of the time). Wine's targets of one factory share one device,
// so what a host made on the target before a resize still draws on the next one,
// as with compatible targets.
bool PresentsThroughGdi() {
    static const bool wine = GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
    return wine;
}

}  // namespace

D2DUICore::~D2DUICore() {
    if (!WindowTarget() && !offscreenTarget && !partTarget_) return;
    const D2DDrawingLock dropping(D2DDrawingLock::Kind::Alone);
    bitmaps_.clear();
    partTarget_.reset();
    partPixels_.reset();
    offscreenTarget.reset();
    compatibleTarget_.reset();
    offscreenPixels_.reset();
    windowTarget.reset();
    dcTarget.reset();
}

void D2DUICore::CreateRenderTargets(CWnd* window) {
    if (!window || !window->m_hWnd) return;
    D2DManager& manager = D2DManager::GetInstance();
    d2dFactory = manager.d2dFactory.get();
    writeFactory = manager.writeFactory.get();
    wicFactory = manager.wicFactory.get();
    hostWindow_ = window->m_hWnd;
    if (!d2dFactory) return;
    // Whichever thread makes them, and whenever (a dialog opened while an alarm's picture is drawn).
    const D2DDrawingLock making(D2DDrawingLock::Kind::Alone);
    CRect client;
    ::GetClientRect(hostWindow_, &client);
    HRESULT hr;
    if (PresentsThroughGdi()) {
        const D2D1_RENDER_TARGET_PROPERTIES props = TargetProperties();
        hr = d2dFactory->CreateDCRenderTarget(&props, dcTarget.receive());
        if (FAILED(hr)) {
            LogD2DFailure(L"UseEnableD2D CreateDCRenderTarget", hr);
            return;
        }
        MakeOffscreenTarget();
        return;
    }
    hr = d2dFactory->CreateHwndRenderTarget(
        TargetProperties(),
        D2D1::HwndRenderTargetProperties(hostWindow_, D2D1::SizeU(client.Width(), client.Height()),
                                         D2D1_PRESENT_OPTIONS_IMMEDIATELY),
        windowTarget.receive());
    if (FAILED(hr)) {
        LogD2DFailure(L"UseEnableD2D CreateHwndRenderTarget", hr);
        return;
    }
    MakeOffscreenTarget();
}

void D2DUICore::BindWindowDC() {
    CRect client;
    ::GetClientRect(hostWindow_, &client);
    HDC dc = ::GetDC(hostWindow_);
    dcTarget->BindDC(dc, &client);
    ::ReleaseDC(hostWindow_, dc);
}

HRESULT D2DUICore::MakeOffscreenTarget() {
    frameKept_ = false;
    offscreenTarget.reset();
    compatibleTarget_.reset();
    offscreenPixels_.reset();
    // The layers' targets draw in software, over WIC bitmaps: what they are handed is made on one of those too.
    if (composesOnly_ || banded_) return MakePixelTarget(1, 1);
    if (dcTarget) {
        CRect client;
        ::GetClientRect(hostWindow_, &client);
        BindWindowDC();
        return MakePixelTarget(static_cast<UINT>(client.Width()), static_cast<UINT>(client.Height()));
    }
    HRESULT hr = WindowTarget()->CreateCompatibleRenderTarget(compatibleTarget_.receive());
    if (FAILED(hr)) {
        LogD2DFailure(L"UseEnableD2D CreateCompatibleRenderTarget", hr);
        return hr;
    }
    offscreenTarget.reset(compatibleTarget_.get());
    offscreenTarget->AddRef();
    return hr;
}

bool D2DUICore::KeepsPixelTarget(SIZE client) const {
    UINT width = 0, height = 0;
    if (!offscreenPixels_ || FAILED(offscreenPixels_->GetSize(&width, &height))) return false;
    const UINT wanted = UINT(std::max<LONG>(client.cx, 1)), high = UINT(std::max<LONG>(client.cy, 1));
    // Kept while it holds the client and is not much larger, so that a window made smaller lets its memory go.
    return width >= wanted && height >= high && uint64_t(width) * height <= kKeptTargetAreas * uint64_t(wanted) * high;
}

HRESULT D2DUICore::MakePixelTarget(UINT width, UINT height) {
    if (!wicFactory) return E_POINTER;
    frameSize_ = SIZE{LONG(width), LONG(height)};
    // A window of no size still gets a target, as a compatible target of an empty window does.
    HRESULT hr = wicFactory->CreateBitmap(width ? width : 1, height ? height : 1, GUID_WICPixelFormat32bppPBGRA,
                                          WICBitmapCacheOnDemand, offscreenPixels_.receive());
    if (FAILED(hr)) {
        LogD2DFailure(L"UseEnableD2D CreateBitmap", hr);
        return hr;
    }
    const D2D1_RENDER_TARGET_PROPERTIES props = TargetProperties();
    hr = d2dFactory->CreateWicBitmapRenderTarget(offscreenPixels_.get(), &props, offscreenTarget.receive());
    if (FAILED(hr)) {
        LogD2DFailure(L"UseEnableD2D CreateWicBitmapRenderTarget", hr);
        offscreenPixels_.reset();
    }
    return hr;
}

ID2D1Bitmap* D2DUIPicture::get() const { return core_ && pngId_ ? core_->GetBitmap(pngId_) : nullptr; }

ID2D1Bitmap* D2DUICore::GetBitmap(UINT pngId) {
    auto found = bitmaps_.find(pngId);
    if (found != bitmaps_.end()) return found->second.get();
    // Between a lost device and the next paint there is nothing to make it on; that is no broken picture.
    if (!offscreenTarget) return nullptr;
    ComPtr<ID2D1Bitmap>& entry = bitmaps_[pngId];
    LoadPngResource(pngId, entry.receive());
    return entry.get();
}

HRESULT D2DUICore::LoadPngResource(UINT pngId, ID2D1Bitmap** bitmap) {
    *bitmap = nullptr;
    HINSTANCE module = AfxGetResourceHandle();
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(pngId), L"PNG");
    if (!found) return S_FALSE;
    HGLOBAL loaded = LoadResource(module, found);
    if (!loaded) return S_FALSE;
    const void* bytes = LockResource(loaded);
    DWORD size = SizeofResource(module, found);
    if (!wicFactory || !offscreenTarget || !bytes) return E_POINTER;

    ComPtr<IStream> stream;
    HRESULT hr = CreateStreamOnHGlobal(nullptr, TRUE, stream.receive());
    if (FAILED(hr)) return LogD2DFailure(L"CreateStreamOnHGlobal", hr), hr;
    ULONG written = 0;
    hr = stream->Write(bytes, size, &written);
    if (FAILED(hr)) return LogD2DFailure(L"IStream Write", hr), hr;
    LARGE_INTEGER start{};
    stream->Seek(start, STREAM_SEEK_SET, nullptr);
    ComPtr<IWICBitmapDecoder> decoder;
    hr = wicFactory->CreateDecoderFromStream(stream.get(), nullptr, WICDecodeMetadataCacheOnDemand, decoder.receive());
    if (FAILED(hr)) return LogD2DFailure(L"CreateDecoderFromStream", hr), hr;
    return D2DManager::GetInstance().BitmapFromDecoder(decoder.get(), offscreenTarget.get(), bitmap,
                                                       L"IWICBitmapFrameDecode GetFrame");
}

void D2DUICore::ResizeTargets(UINT width, UINT height) {
    if (!windowTarget) return;
    const D2DDrawingLock resizing(D2DDrawingLock::Kind::Alone);
    windowTarget->Resize(D2D1::SizeU(width, height));
}

bool D2DUICore::PrepareFrame(bool bands) {
    lastPaintTick_ = GetTickCount();
    // Pixels handed over outside a paint are not this paint's.
    composed_ = Composed();
    // A lost device left no targets: make them again for this paint.
    if (!WindowTarget() && hostWindow_ && ::IsWindow(hostWindow_)) {
        CWnd* window = CWnd::FromHandle(hostWindow_);
        CreateRenderTargets(window);
    }
    if (!WindowTarget()) return false;
    if (bands && dcTarget && !composesOnly_) {
        CRect client;
        ::GetClientRect(hostWindow_, &client);
        return PrepareBands(SIZE{client.Width(), client.Height()});
    }
    if (banded_) {
        // The host now draws on the off-screen target itself: a whole one is made below.
        const D2DDrawingLock dropping(D2DDrawingLock::Kind::Alone);
        banded_ = false;
        std::vector<uint8_t>().swap(bandFrame_);
        partTarget_.reset();
        partPixels_.reset();
        offscreenTarget.reset();
        offscreenPixels_.reset();
        frameKept_ = false;
    }
    bool stale = false;
    if (offscreenTarget && !composesOnly_ && offscreenPixels_) {
        CRect client;
        ::GetClientRect(hostWindow_, &client);
        const SIZE size{client.Width(), client.Height()};
        stale = !KeepsPixelTarget(size);
        if (!stale && (size.cx != frameSize_.cx || size.cy != frameSize_.cy)) {
            // The kept target holds no frame of this size: the next paint draws it whole.
            frameKept_ = false;
            frameSize_ = size;
            BindWindowDC();
        }
    } else if (offscreenTarget && !composesOnly_) {
        const D2D1_SIZE_F windowSize = WindowTarget()->GetSize();
        const D2D1_SIZE_F offscreenSize = offscreenTarget->GetSize();
        stale = windowSize.width != offscreenSize.width || windowSize.height != offscreenSize.height;
    }
    // Made whenever it is missing, so one failed re-creation does not blank the window for good.
    if (offscreenTarget && !stale) return true;
    const D2DDrawingLock making(D2DDrawingLock::Kind::Alone);
    return SUCCEEDED(MakeOffscreenTarget());
}

bool D2DUICore::PrepareBands(SIZE client) {
    const LONG width = std::max<LONG>(client.cx, 1), height = std::max<LONG>(client.cy, 1);
    if (!banded_ || !offscreenTarget) {
        const D2DDrawingLock making(D2DDrawingLock::Kind::Alone);
        compatibleTarget_.reset();
        partTarget_.reset();
        partPixels_.reset();
        frameKept_ = false;
        // A pixel's target, for what hosts make on it: brushes, the PNG resources' bitmaps.
        if (FAILED(MakePixelTarget(1, 1))) return false;
        // The window's target draws nothing here: bound to a pixel, it lets go of the client-sized bitmap (and its
        // texture) a binding makes, and no new size binds it again.
        if (HDC dc = ::GetDC(hostWindow_)) {
            const RECT pixel{0, 0, 1, 1};
            dcTarget->BindDC(dc, &pixel);
            ::ReleaseDC(hostWindow_, dc);
        }
        banded_ = true;
        frameSize_ = SIZE{};
    }
    if (client.cx != frameSize_.cx || client.cy != frameSize_.cy || bandFrame_.empty()) {
        frameKept_ = false;
        frameSize_ = client;
        const size_t bytes = size_t(width) * size_t(height) * 4;
        if (wideBands_) {
            // A window that can be maximised holds its frame's memory for its monitor's size from its first paint
            // on: the first touch of a new frame's pages costs about 40 ms at 1918 x 1198, a fifth of a maximise's
            // drawing.
            const SIZE monitor = MonitorSize();
            const size_t monitorBytes =
                size_t(std::max<LONG>(monitor.cx, 0)) * size_t(std::max<LONG>(monitor.cy, 0)) * 4;
            if (monitorBytes > bandFrame_.capacity()) bandFrame_.resize(monitorBytes);
        } else if (bytes * kKeptTargetAreas < bandFrame_.capacity()) {
            // A window made much smaller lets most of its frame's memory go.
            std::vector<uint8_t>().swap(bandFrame_);
        }
        bandFrame_.resize(bytes);
    }
    const UINT rows = UINT(std::min<LONG>(kBandRows, height));
    UINT keptWidth = 0, keptHeight = 0;
    if (partTarget_ && partPixels_ && SUCCEEDED(partPixels_->GetSize(&keptWidth, &keptHeight)) &&
        keptWidth >= UINT(width) && keptHeight >= rows)
        return true;
    // As wide as the monitor, for the same reason: a new target's first drawing costs about 40 ns a pixel.
    UINT wide = std::max(UINT(width), keptWidth);
    if (wideBands_) wide = std::max(wide, UINT(std::max<LONG>(MonitorSize().cx, 0)));
    const RECT band{0, 0, LONG(wide), LONG(std::max(rows, keptHeight))};
    return PartTarget(band) != nullptr;
}

SIZE D2DUICore::MonitorSize() const {
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    if (!::GetMonitorInfoW(::MonitorFromWindow(hostWindow_, MONITOR_DEFAULTTONEAREST), &monitor)) return SIZE{};
    return SIZE{monitor.rcMonitor.right - monitor.rcMonitor.left, monitor.rcMonitor.bottom - monitor.rcMonitor.top};
}

bool D2DUICore::KeepBand(HRESULT drawResult, const RECT& band) {
    if (FAILED(drawResult)) {
        LogD2DFailure(L"EndDraw", drawResult);
        DropTargets();
        return false;
    }
    UINT width = 0, height = 0;
    if (FAILED(partPixels_->GetSize(&width, &height))) return false;
    const size_t frameStride = size_t(std::max<LONG>(frameSize_.cx, 1)) * 4;
    const size_t bandBytes = size_t(band.right - band.left) * 4;
    return ReadWicPixels(partPixels_.get(), int(width), int(height), [&](const uint8_t* pixels, UINT stride) {
        for (LONG y = band.top; y < band.bottom; ++y)
            std::memcpy(bandFrame_.data() + size_t(y) * frameStride + size_t(band.left) * 4,
                        pixels + size_t(y - band.top) * stride, bandBytes);
        return true;
    });
}

void D2DUICore::PresentKeptRows(const RECT& drawn) {
    // One copy to the window for the whole part, so that no band shows before the others.
    const size_t stride = size_t(std::max<LONG>(frameSize_.cx, 1)) * 4;
    PresentPixelRows(bandFrame_.data() + size_t(drawn.top) * stride, UINT(drawn.right - drawn.left),
                     UINT(drawn.bottom - drawn.top), stride, int(drawn.top), int(drawn.left), int(drawn.left));
    frameKept_ = true;
}

RECT D2DUICore::FramePart(const RECT& part) const {
    RECT client{};
    ::GetClientRect(hostWindow_, &client);
    RECT drawn{};
    if (!frameKept_ || !::IntersectRect(&drawn, &part, &client)) return frameKept_ ? RECT{} : client;
    return drawn;
}

ID2D1RenderTarget* D2DUICore::PartTarget(const RECT& part) {
    const UINT width = UINT(part.right - part.left), height = UINT(part.bottom - part.top);
    UINT keptWidth = 0, keptHeight = 0;
    if (partPixels_ && SUCCEEDED(partPixels_->GetSize(&keptWidth, &keptHeight)) && keptWidth >= width &&
        keptHeight >= height && partTarget_)
        return partTarget_.get();
    if (!wicFactory || !d2dFactory) return nullptr;
    const D2DDrawingLock making(D2DDrawingLock::Kind::Alone);
    partTarget_.reset();
    partPixels_.reset();
    keptWidth = std::max(width, keptWidth);
    keptHeight = std::max(height, keptHeight);
    if (FAILED(wicFactory->CreateBitmap(keptWidth, keptHeight, GUID_WICPixelFormat32bppPBGRA, WICBitmapCacheOnDemand,
                                        partPixels_.receive())))
        return nullptr;
    const D2D1_RENDER_TARGET_PROPERTIES props = TargetProperties();
    if (FAILED(d2dFactory->CreateWicBitmapRenderTarget(partPixels_.get(), &props, partTarget_.receive()))) {
        partPixels_.reset();
        return nullptr;
    }
    return partTarget_.get();
}

void D2DUICore::PresentComposed(const uint8_t* pixels, int width, int height, size_t stride) {
    composed_ = {pixels, width, height, stride};
}

HRESULT D2DUICore::DrawComposedOnWindow(const Composed& composed) {
    const D2D1_SIZE_U size = D2D1::SizeU(UINT32(composed.width), UINT32(composed.height));
    if (composedBitmap_) {
        const D2D1_SIZE_U kept = composedBitmap_->GetPixelSize();
        if (kept.width != size.width || kept.height != size.height) composedBitmap_.reset();
    }
    if (!composedBitmap_) {
        const D2D1_BITMAP_PROPERTIES props =
            D2D1::BitmapProperties(D2D1::PixelFormat(DXGI_FORMAT_B8G8R8A8_UNORM, D2D1_ALPHA_MODE_IGNORE));
        const HRESULT made = windowTarget->CreateBitmap(size, nullptr, 0, props, composedBitmap_.receive());
        if (FAILED(made)) return made;
    }
    composedBitmap_->CopyFromMemory(nullptr, composed.pixels, UINT32(composed.stride));
    windowTarget->BeginDraw();
    windowTarget->SetTransform(D2D1::Matrix3x2F::Identity());
    windowTarget->DrawBitmap(composedBitmap_.get(),
                             D2D1::RectF(0.0f, 0.0f, float(composed.width), float(composed.height)), 1.0f,
                             D2D1_BITMAP_INTERPOLATION_MODE_NEAREST_NEIGHBOR, nullptr);
    return windowTarget->EndDraw();
}

void D2DUICore::PresentFrame(HRESULT offscreenResult, const RECT* rows) {
    HRESULT hr = offscreenResult;
    const Composed composed = composed_;
    composed_ = Composed();
    if (SUCCEEDED(hr) && composed.pixels) {
        // Drawn on the CPU: straight to the window, the off-screen target untouched.
        if (dcTarget) {
            PresentPixelRows(composed.pixels, UINT(composed.width), UINT(composed.height), composed.stride);
            SendPaintedPixelsToDisplay();
        } else if (windowTarget)
            hr = DrawComposedOnWindow(composed);
    } else if (SUCCEEDED(hr) && composesOnly_) {
        // Nothing composed: the window keeps what it shows.
    } else if (SUCCEEDED(hr) && offscreenPixels_) {
        PresentPixels(rows);
    } else if (SUCCEEDED(hr) && windowTarget && compatibleTarget_) {
        ComPtr<ID2D1Bitmap> frame;
        compatibleTarget_->GetBitmap(frame.receive());
        CRect client;
        ::GetClientRect(hostWindow_, &client);
        windowTarget->BeginDraw();
        windowTarget->Clear(D2D1::ColorF(0, 0, 0, 1));
        windowTarget->SetTransform(D2D1::Matrix3x2F::Identity());
        if (frame)
            windowTarget->DrawBitmap(frame.get(),
                                     D2D1::RectF(static_cast<float>(client.left), static_cast<float>(client.top),
                                                 static_cast<float>(client.right), static_cast<float>(client.bottom)),
                                     1.0f, D2D1_BITMAP_INTERPOLATION_MODE_LINEAR, nullptr);
        hr = windowTarget->EndDraw();
    }
    // A lost device says so (D2DERR_RECREATE_TARGET), but drivers also fail EndDraw otherwise after a reset;
    // a target that failed once is not trusted again.
    if (FAILED(hr)) {
        LogD2DFailure(L"EndDraw", hr);
        DropTargets();
        return;
    }
    // A composed frame went past the off-screen target, which then no longer holds what the window shows.
    frameKept_ = !composed.pixels && !composesOnly_ && offscreenTarget;
}

void D2DUICore::PresentPixels(const RECT* rows) {
    UINT width = 0, height = 0;
    if (FAILED(offscreenPixels_->GetSize(&width, &height))) return;
    // A kept target may be larger than the frame drawn on it.
    const UINT frameWidth = std::min(width, UINT(std::max<LONG>(frameSize_.cx, 0)));
    const UINT frameHeight = std::min(height, UINT(std::max<LONG>(frameSize_.cy, 0)));
    UINT top = 0, bottom = frameHeight;
    if (rows) {
        top = UINT(std::clamp<LONG>(rows->top, 0, LONG(frameHeight)));
        bottom = UINT(std::clamp<LONG>(rows->bottom, LONG(top), LONG(frameHeight)));
    }
    if (top == bottom || frameWidth == 0) return;
    ReadWicPixels(offscreenPixels_.get(), int(width), int(height), [&](const uint8_t* pixels, UINT stride) {
        PresentPixelRows(pixels + size_t(top) * stride, frameWidth, bottom - top, stride, int(top));
        return true;
    });
}

void D2DUICore::PresentPixelRows(const uint8_t* pixels, UINT width, UINT height, size_t stride, int top, int left,
                                 int sourceLeft) {
    if (!pixels || stride < (size_t(sourceLeft) + width) * 4 || stride % 4 != 0) return;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = static_cast<LONG>(stride / 4);
    // Negative: rows from the top, as the bitmap holds them.
    info.bmiHeader.biHeight = -static_cast<LONG>(height);
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    HDC dc = ::GetDC(hostWindow_);
    if (!dc) return;
    ::SetDIBitsToDevice(dc, left, top, width, height, sourceLeft, 0, 0, height, pixels, &info, DIB_RGB_COLORS);
    ::ReleaseDC(hostWindow_, dc);
}

void D2DUICore::SendPaintedPixelsToDisplay() {
    // Under Wine what a window thread paints stays in the process until the thread next finds its queue empty
    // (or, for a thread that never does, at most every 50 ms at the end of a paint). A window thread that gets a
    // frame's notice and a paint for every frame seldom finds it empty: about every second picture it composed
    // was painted over before the display ever showed it. A wait that cannot wait (no handle, no time, no kind
    // of message) counts as the queue's empty look and sends what was painted, and takes no message.
    ::MsgWaitForMultipleObjectsEx(0, nullptr, 0, 0, 0);
}

void D2DUICore::DropTargets() {
    const D2DDrawingLock dropping(D2DDrawingLock::Kind::Alone);
    frameKept_ = false;
    partTarget_.reset();
    partPixels_.reset();
    // Controls keep picture ids, not these bitmaps: they fetch the new device's at their next draw.
    bitmaps_.clear();
    composedBitmap_.reset();
    offscreenTarget.reset();
    compatibleTarget_.reset();
    offscreenPixels_.reset();
    windowTarget.reset();
    dcTarget.reset();
    OnDeviceLost();
}

D2DUICore::PaintDepth::PaintDepth(D2DUICore& core) : core_(core), nested_(core.paintDepth_ > 0) {
    ++core_.paintDepth_;
    if (nested_) {
        core_.paintPutOff_ = true;
        return;
    }
    int most = core_.mostPaintsAtOnce_.load();
    while (most < core_.paintDepth_ && !core_.mostPaintsAtOnce_.compare_exchange_weak(most, core_.paintDepth_)) {}
}

D2DUICore::PaintDepth::~PaintDepth() {
    if (--core_.paintDepth_ > 0 || !core_.paintPutOff_) return;
    core_.paintPutOff_ = false;
    if (core_.hostWindow_ && ::IsWindow(core_.hostWindow_)) ::InvalidateRect(core_.hostWindow_, nullptr, FALSE);
}

void StartMouseTracking(int& tracking, HWND window) {
    if (tracking) return;
    TRACKMOUSEEVENT tme{sizeof(tme), TME_HOVER | TME_LEAVE, window, 1};
    tracking = TrackMouseEvent(&tme) ? 1 : 0;
}

bool IsEnterOrEscape(const MSG* msg) {
    return msg->message == WM_KEYDOWN && (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE);
}

ID2D1SolidColorBrush* BeginOffscreenCovered(ID2D1RenderTarget* t, ComPtr<ID2D1SolidColorBrush>& brush) {
    if (!brush) t->CreateSolidColorBrush(D2D1::ColorF(0, 0, 0, 1), brush.receive());
    t->BeginDraw();
    t->SetTransform(D2D1::Matrix3x2F::Identity());
    return brush.get();
}

ID2D1SolidColorBrush* BeginOffscreen(ID2D1RenderTarget* t, ComPtr<ID2D1SolidColorBrush>& brush, CLR clearColor) {
    ID2D1SolidColorBrush* b = BeginOffscreenCovered(t, brush);
    t->Clear(ToD2DColor(clearColor));
    return b;
}
