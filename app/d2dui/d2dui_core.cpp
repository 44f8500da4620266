#include "app/d2dui/d2dui_core.h"

namespace {

D2D1_RENDER_TARGET_PROPERTIES TargetProperties() {
    return D2D1::RenderTargetProperties(D2D1_RENDER_TARGET_TYPE_DEFAULT,
                                        D2D1::PixelFormat(DXGI_FORMAT_B8G8R8A8_UNORM, D2D1_ALPHA_MODE_IGNORE), 96.0f,
                                        96.0f);
}

// Under Wine a window target draws through GL over the whole top-level
// window: child windows drawn with their own targets never reach the screen
// (they stay black), so there every window presents through GDI instead, with
// a DC target bound at each paint. Windows itself always gets the window target.
bool PresentsThroughGdi() {
    static const bool wine = GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
    return wine;
}

}  // namespace

D2DUICore::~D2DUICore() {
    bitmaps_.clear();
    offscreenTarget.reset();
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
        BindWindowDC();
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
    offscreenTarget.reset();
    HRESULT hr = WindowTarget()->CreateCompatibleRenderTarget(offscreenTarget.receive());
    if (FAILED(hr)) LogD2DFailure(L"UseEnableD2D CreateCompatibleRenderTarget", hr);
    return hr;
}

ID2D1Bitmap* D2DUICore::GetBitmap(UINT pngId) {
    auto found = bitmaps_.find(pngId);
    if (found != bitmaps_.end()) return found->second.get();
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
    if (windowTarget) windowTarget->Resize(D2D1::SizeU(width, height));
}

bool D2DUICore::PrepareFrame() {
    // A lost device left no targets: make them again for this paint.
    if (!WindowTarget() && hostWindow_ && ::IsWindow(hostWindow_)) {
        CWnd* window = CWnd::FromHandle(hostWindow_);
        CreateRenderTargets(window);
    }
    if (!WindowTarget()) return false;
    if (dcTarget) BindWindowDC();
    if (offscreenTarget) {
        D2D1_SIZE_F windowSize = WindowTarget()->GetSize();
        D2D1_SIZE_F offscreenSize = offscreenTarget->GetSize();
        if (windowSize.width != offscreenSize.width || windowSize.height != offscreenSize.height)
            offscreenTarget.reset();
    }
    // Made whenever it is missing, so one failed re-creation does not blank the window for good.
    if (!offscreenTarget && FAILED(MakeOffscreenTarget())) return false;
    return true;
}

void D2DUICore::PresentFrame(HRESULT offscreenResult) {
    HRESULT hr = offscreenResult;
    if (SUCCEEDED(hr)) {
        ComPtr<ID2D1Bitmap> frame;
        offscreenTarget->GetBitmap(frame.receive());
        CRect client;
        ::GetClientRect(hostWindow_, &client);
        ID2D1RenderTarget* target = WindowTarget();
        HDC dc = nullptr;
        if (dcTarget) {
            dc = ::GetDC(hostWindow_);
            dcTarget->BindDC(dc, &client);
        }
        target->BeginDraw();
        target->Clear(D2D1::ColorF(0, 0, 0, 1));
        target->SetTransform(D2D1::Matrix3x2F::Identity());
        if (frame)
            target->DrawBitmap(frame.get(),
                               D2D1::RectF(static_cast<float>(client.left), static_cast<float>(client.top),
                                           static_cast<float>(client.right), static_cast<float>(client.bottom)),
                               1.0f, D2D1_BITMAP_INTERPOLATION_MODE_LINEAR, nullptr);
        hr = target->EndDraw();
        if (dc) ::ReleaseDC(hostWindow_, dc);
    }
    if (hr == static_cast<HRESULT>(D2DERR_RECREATE_TARGET)) DropTargets();
}

void D2DUICore::DropTargets() {
    for (auto& [id, bitmap] : bitmaps_)
        if (bitmap) retired_.push_back(std::move(bitmap));
    bitmaps_.clear();
    offscreenTarget.reset();
    windowTarget.reset();
    dcTarget.reset();
    OnDeviceLost();
}

void StartMouseTracking(int& tracking, HWND window) {
    if (tracking) return;
    TRACKMOUSEEVENT tme{sizeof(tme), TME_HOVER | TME_LEAVE, window, 1};
    tracking = TrackMouseEvent(&tme) ? 1 : 0;
}

bool IsEnterOrEscape(const MSG* msg) {
    return msg->message == WM_KEYDOWN && (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE);
}

ID2D1SolidColorBrush* BeginOffscreen(ID2D1RenderTarget* t, ComPtr<ID2D1SolidColorBrush>& brush, CLR clearColor) {
    if (!brush) t->CreateSolidColorBrush(D2D1::ColorF(0, 0, 0, 1), brush.receive());
    t->BeginDraw();
    t->Clear(ToD2DColor(clearColor));
    t->SetTransform(D2D1::Matrix3x2F::Identity());
    return brush.get();
}
