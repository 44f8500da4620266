#include "app/d2dui/layer_device.h"

#include "app/d2dui/d2d_manager.h"

#include <wincodec.h>

namespace {

// Never freed: a release at the process's end could come after the system let the graphics driver go.
LayerDevice* g_device = nullptr;
unsigned g_made = 0;
// A device that could not be made is tried again after a while, not at every layer of every frame (each failure
// is a line in the log).
constexpr DWORD kRetryMs = 2000;
bool g_failed = false;
DWORD g_failedTick = 0;

}  // namespace

LayerDevice* LayerDevice::Get() {
    if (g_device) return g_device;
    if (g_failed && GetTickCount() - g_failedTick < kRetryMs) return nullptr;
    auto* device = new LayerDevice();
    if (!device->Make(++g_made)) {
        delete device;
        g_failed = true;
        g_failedTick = GetTickCount();
        return nullptr;
    }
    g_failed = false;
    g_device = device;
    return g_device;
}

void LayerDevice::Lost() {
    delete g_device;
    g_device = nullptr;
}

bool LayerDevice::Make(unsigned generation) {
    D2DManager& d2d = D2DManager::GetInstance();
    if (!d2d.d2dFactory || !d2d.wicFactory) return false;
    // The device of the factory's off-screen targets: what the panes make on theirs (bitmaps, gradients) the
    // layers draw too, and a resource serves only the device it was made on.
    halvex::ComPtr<IWICBitmap> pixel;
    halvex::ComPtr<ID2D1RenderTarget> target;
    halvex::ComPtr<ID2D1DeviceContext> targetContext;
    const D2D1_RENDER_TARGET_PROPERTIES props = D2D1::RenderTargetProperties(
        D2D1_RENDER_TARGET_TYPE_DEFAULT, D2D1::PixelFormat(DXGI_FORMAT_B8G8R8A8_UNORM, D2D1_ALPHA_MODE_PREMULTIPLIED),
        96.0f, 96.0f);
    HRESULT hr = d2d.wicFactory->CreateBitmap(1, 1, GUID_WICPixelFormat32bppPBGRA, WICBitmapCacheOnLoad,
                                              pixel.receive());
    if (SUCCEEDED(hr)) hr = d2d.d2dFactory->CreateWicBitmapRenderTarget(pixel.get(), props, target.receive());
    if (SUCCEEDED(hr)) hr = target->QueryInterface(__uuidof(ID2D1DeviceContext), targetContext.receive_void());
    if (SUCCEEDED(hr)) targetContext->GetDevice(device_.receive());
    if (SUCCEEDED(hr) && !device_) hr = E_NOINTERFACE;
    if (SUCCEEDED(hr)) hr = device_->CreateDeviceContext(D2D1_DEVICE_CONTEXT_OPTIONS_NONE, context_.receive());
    if (SUCCEEDED(hr)) hr = context_->CreateSolidColorBrush(D2D1::ColorF(0.0f, 0.0f, 0.0f, 1.0f), brush_.receive());
    if (FAILED(hr)) {
        LogD2DFailure(L"CreateDeviceContext", hr);
        return false;
    }
    // The layers are laid on the panes pixel for pixel.
    context_->SetDpi(96.0f, 96.0f);
    context_->SetUnitMode(D2D1_UNIT_MODE_DIPS);
    generation_ = generation;
    return true;
}

bool LayerDevice::MakeBitmaps(int width, int height, bool opaque, halvex::ComPtr<ID2D1Bitmap1>& target,
                              halvex::ComPtr<ID2D1Bitmap1>& readback) {
    const D2D1_PIXEL_FORMAT format = D2D1::PixelFormat(
        DXGI_FORMAT_B8G8R8A8_UNORM, opaque ? D2D1_ALPHA_MODE_IGNORE : D2D1_ALPHA_MODE_PREMULTIPLIED);
    const D2D1_SIZE_U size = D2D1::SizeU(UINT32(width), UINT32(height));
    HRESULT hr = context_->CreateBitmap(size, nullptr, 0,
                                        D2D1::BitmapProperties1(D2D1_BITMAP_OPTIONS_TARGET, format, 96.0f, 96.0f),
                                        target.receive());
    if (SUCCEEDED(hr))
        hr = context_->CreateBitmap(
            size, nullptr, 0,
            D2D1::BitmapProperties1(D2D1_BITMAP_OPTIONS_CPU_READ | D2D1_BITMAP_OPTIONS_CANNOT_DRAW, format, 96.0f,
                                    96.0f),
            readback.receive());
    if (FAILED(hr)) {
        LogD2DFailure(L"CreateBitmap", hr);
        target.reset();
        readback.reset();
        return false;
    }
    return true;
}

bool LayerDevice::DrawAndRead(ID2D1Bitmap1* target, ID2D1Bitmap1* readback,
                              const std::function<void(ID2D1DeviceContext*, ID2D1SolidColorBrush*)>& draw,
                              const std::function<void(const D2D1_MAPPED_RECT&)>& read) {
    context_->SetTarget(target);
    context_->BeginDraw();
    draw(context_.get(), brush_.get());
    const HRESULT hr = context_->EndDraw();
    context_->SetTarget(nullptr);
    if (FAILED(hr)) {
        LogD2DFailure(L"EndDraw", hr);
        if (hr == HRESULT(D2DERR_RECREATE_TARGET)) Lost();
        return false;
    }
    D2D1_MAPPED_RECT mapped{};
    HRESULT copied = readback->CopyFromBitmap(nullptr, target, nullptr);
    if (SUCCEEDED(copied)) copied = readback->Map(D2D1_MAP_OPTIONS_READ, &mapped);
    if (FAILED(copied)) {
        LogD2DFailure(L"Map", copied);
        return false;
    }
    read(mapped);
    readback->Unmap();
    return true;
}
