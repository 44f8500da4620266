/*
 * Draws small throw-away frames on a thread of its own, so the first-frame cost is paid before a
 * pane paints. Start takes the shared factories from D2DManager and launches the thread; there
 * DrawOnBoth runs the same DrawOneFrame on a WIC bitmap target and then on the layer device, once
 * transparent and once opaque. Failures are not reported: a step that fails is skipped or ends the
 * warm-up early. The thread holds plain factory pointers, so Finish, or the destructor that calls
 * it, has to join it while the manager still owns them.
 */
#include "app/d2dui/d2d_warm_up.h"

#include "app/d2dui/d2d_drawing_lock.h"
#include "app/d2dui/d2d_manager.h"
#include "app/d2dui/kept_font_faces.h"
#include "app/d2dui/layer_device.h"

namespace {

// What the panes' off-screen targets are made with: a frame of another kind could build other programs.
D2D1_RENDER_TARGET_PROPERTIES PaneTargetProperties() {
    // At 96 dpi one drawing unit is one pixel, so the coordinates in DrawOneFrame, which run up to
    // 64, cover the 64 by 64 bitmap exactly.
    return D2D1::RenderTargetProperties(D2D1_RENDER_TARGET_TYPE_DEFAULT,
                                        D2D1::PixelFormat(DXGI_FORMAT_B8G8R8A8_UNORM, D2D1_ALPHA_MODE_IGNORE), 96.0f,
                                        96.0f);
}

// One of each kind of drawing the panes do at their first paint: clear, solid and gradient fills, rounded
// shapes, strokes with and without antialiasing, a bitmap and a text; within BeginDraw and EndDraw.
void DrawOneFrame(ID2D1RenderTarget* t, ID2D1Factory* d2d, IDWriteFactory* write) {
    // Nearly every shape below needs this brush, so without it the frame is left empty. The return
    // is harmless to the caller, which owns BeginDraw and EndDraw.
    ComPtr<ID2D1SolidColorBrush> brush;
    if (FAILED(t->CreateSolidColorBrush(D2D1::ColorF(0.2f, 0.3f, 0.4f, 1.0f), brush.receive()))) return;

    t->SetTransform(D2D1::Matrix3x2F::Identity());
    t->Clear(D2D1::ColorF(0, 0, 0, 1));
    t->FillRectangle(D2D1::RectF(2, 2, 30, 30), brush.get());
    t->FillRoundedRectangle(D2D1::RoundedRect(D2D1::RectF(4, 4, 60, 40), 10, 10), brush.get());
    t->DrawRoundedRectangle(D2D1::RoundedRect(D2D1::RectF(4, 4, 60, 40), 10, 10), brush.get(), 2.0f);
    t->DrawLine(D2D1::Point2F(0, 50), D2D1::Point2F(64, 60), brush.get(), 1.0f);
    // Half opacity makes this ellipse blend with what lies under it, unlike the solid fills above.
    // The brush is shared by the rest of the frame, hence the reset right after.
    brush->SetOpacity(0.5f);
    t->FillEllipse(D2D1::Ellipse(D2D1::Point2F(32, 32), 12, 8), brush.get());
    brush->SetOpacity(1.0f);
    // Aliased edges for these two rectangles only; the mode stays set on the target, so it is put
    // back before the gradients and curves.
    t->SetAntialiasMode(D2D1_ANTIALIAS_MODE_ALIASED);
    t->DrawRectangle(D2D1::RectF(1, 1, 63, 63), brush.get(), 1.0f);
    t->FillRectangle(D2D1::RectF(40, 40, 50, 50), brush.get());
    t->SetAntialiasMode(D2D1_ANTIALIAS_MODE_PER_PRIMITIVE);

    const D2D1_GRADIENT_STOP stops[2] = {{0.0f, D2D1::ColorF(0, 0, 0, 1)}, {1.0f, D2D1::ColorF(1, 1, 1, 1)}};
    // Declared outside the condition because the radial brush further down uses the same stops; it
    // stays null when its creation fails, which is what the later test looks for.
    ComPtr<ID2D1GradientStopCollection> stopCollection;
    ComPtr<ID2D1LinearGradientBrush> gradient;
    if (SUCCEEDED(t->CreateGradientStopCollection(stops, 2, stopCollection.receive())) &&
        SUCCEEDED(t->CreateLinearGradientBrush(
            D2D1::LinearGradientBrushProperties(D2D1::Point2F(0, 0), D2D1::Point2F(0, 64)), stopCollection.get(),
            gradient.receive())))
        t->FillRoundedRectangle(D2D1::RoundedRect(D2D1::RectF(0, 0, 64, 64), 8, 8), gradient.get());

    // Four by four pixels of four bytes each, so a row takes 16 bytes, the pitch passed below.
    // Only the first row has colours; the remaining twelve values are zero, which is transparent
    // in premultiplied alpha.
    const UINT32 bitmapPixels[16] = {0xff204060u, 0xff406080u, 0xff6080a0u, 0xff80a0c0u};
    ComPtr<ID2D1Bitmap> bitmap;
    if (SUCCEEDED(t->CreateBitmap(D2D1::SizeU(4, 4), bitmapPixels, 16,
                                  D2D1::BitmapProperties(D2D1::PixelFormat(DXGI_FORMAT_B8G8R8A8_UNORM,
                                                                           D2D1_ALPHA_MODE_PREMULTIPLIED)),
                                  bitmap.receive())))
        t->DrawBitmap(bitmap.get(), D2D1::RectF(8, 8, 24, 24), 0.8f, D2D1_BITMAP_INTERPOLATION_MODE_LINEAR, nullptr);

    ComPtr<ID2D1RadialGradientBrush> radial;
    if (stopCollection &&
        SUCCEEDED(t->CreateRadialGradientBrush(
            D2D1::RadialGradientBrushProperties(D2D1::Point2F(32, 32), D2D1::Point2F(0, 0), 30, 30),
            stopCollection.get(), radial.receive())))
        t->FillEllipse(D2D1::Ellipse(D2D1::Point2F(32, 32), 30, 30), radial.get());

    ComPtr<ID2D1PathGeometry> path;
    ComPtr<ID2D1GeometrySink> sink;
    // A path can be drawn only after its sink has been closed successfully, so the fill and the
    // stroke wait for the result of Close.
    if (SUCCEEDED(d2d->CreatePathGeometry(path.receive())) && SUCCEEDED(path->Open(sink.receive()))) {
        sink->BeginFigure(D2D1::Point2F(4, 60), D2D1_FIGURE_BEGIN_FILLED);
        sink->AddLine(D2D1::Point2F(32, 10));
        sink->AddBezier(D2D1::BezierSegment(D2D1::Point2F(40, 20), D2D1::Point2F(50, 40), D2D1::Point2F(60, 60)));
        sink->EndFigure(D2D1_FIGURE_END_CLOSED);
        if (SUCCEEDED(sink->Close())) {
            t->FillGeometry(path.get(), brush.get());
            t->DrawGeometry(path.get(), brush.get(), 1.5f);
        }
    }

    // Each pushed clip must be popped before EndDraw, or the frame ends in an error. The pop
    // therefore stands outside the condition, and runs even when no text format could be made.
    t->PushAxisAlignedClip(D2D1::RectF(2, 2, 62, 62), D2D1_ANTIALIAS_MODE_ALIASED);
    ComPtr<IDWriteTextFormat> format;
    ComPtr<IDWriteTextLayout> layout;
    // The DirectWrite factory is optional: Start goes ahead without it, and then only the text is
    // left out.
    if (write && SUCCEEDED(write->CreateTextFormat(L"Arial", nullptr, DWRITE_FONT_WEIGHT_BOLD,
                                                   DWRITE_FONT_STYLE_NORMAL, DWRITE_FONT_STRETCH_NORMAL, 15.0f,
                                                   L"", format.receive()))) {
        // Its faces too are taken from the shared cache while the program's first texts are laid out.
        KeepFontFaceOf(write, format.get());
        // Text is drawn both ways, directly from a format and through a layout made beforehand.
        t->DrawText(L"0.0", 3, format.get(), D2D1::RectF(0, 0, 64, 64), brush.get());
        if (SUCCEEDED(write->CreateTextLayout(L"25.5", 4, format.get(), 64, 64, layout.receive())))
            t->DrawTextLayout(D2D1::Point2F(0, 20), layout.get(), brush.get());
    }
    t->PopAxisAlignedClip();
}

// The kept layers' device context builds its own shaders and states at its first drawing, as each target does.
void DrawOnBoth(ID2D1Factory* d2d, IDWriteFactory* write, IWICImagingFactory* wic) {
    // Its targets are made, drawn and let go alone.
    const D2DDrawingLock drawing(D2DDrawingLock::Kind::Alone);
    // Declared after the lock, so these pointers let go of their objects before the lock object is
    // destroyed. The target, declared last, goes before the bitmap it draws into.
    ComPtr<IWICBitmap> pixels;
    const D2D1_RENDER_TARGET_PROPERTIES props = PaneTargetProperties();
    ComPtr<ID2D1RenderTarget> t;
    if (SUCCEEDED(wic->CreateBitmap(64, 64, GUID_WICPixelFormat32bppPBGRA, WICBitmapCacheOnDemand, pixels.receive())) &&
        SUCCEEDED(d2d->CreateWicBitmapRenderTarget(pixels.get(), &props, t.receive()))) {
        // The picture itself is dropped, so the result of EndDraw is not looked at; the layer
        // frames below are drawn whether or not this one succeeded.
        t->BeginDraw();
        DrawOneFrame(t.get(), d2d, write);
        t->EndDraw();
    }
    // The layers' drawing and their read-back, transparent and opaque.
    LayerDevice* layers = LayerDevice::Get();
    for (const bool opaque : {false, true}) {
        // New bitmaps for each round, since the opaque flag is given when they are made. Without a
        // layer device, or after a failed step, the second round is not tried.
        ComPtr<ID2D1Bitmap1> target, readback;
        if (!layers || !layers->MakeBitmaps(64, 64, opaque, target, readback)) return;
        // The callback draws with its own brush and ignores the one it is offered. The mapped
        // pixels are not used either: the read-back is done for its own sake, hence the empty
        // second callback.
        if (!layers->DrawAndRead(
                target.get(), readback.get(),
                [&](ID2D1DeviceContext* context, ID2D1SolidColorBrush*) { DrawOneFrame(context, d2d, write); },
                [](const D2D1_MAPPED_RECT&) {}))
            return;
    }
}

}  // namespace

D2DWarmUp::~D2DWarmUp() { Finish(); }

// Blocks the caller until the thread has ended. After the join the thread is no longer joinable,
// so a second call, such as the destructor's after an explicit Finish, does nothing.
void D2DWarmUp::Finish() {
    if (thread_.joinable()) thread_.join();
}

void D2DWarmUp::Start() {
    // Assigning to a std::thread that is still joinable would terminate the process. A frame that
    // is over but not yet joined also counts as started; after Finish a new Start would draw
    // again.
    if (thread_.joinable()) return;
    // The manager is fetched here, on the calling thread, and the new thread gets only the
    // pointers.
    D2DManager& manager = D2DManager::GetInstance();
    ID2D1Factory* d2d = manager.d2dFactory.get();
    IDWriteFactory* write = manager.writeFactory.get();
    IWICImagingFactory* wic = manager.wicFactory.get();
    if (!d2d || !wic) return;
    thread_ = std::thread([d2d, write, wic] {
        // COM is initialised per thread, and WIC is used on this one. Only a successful call,
        // which includes "already initialised", may be balanced by CoUninitialize.
        const bool com = SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED));
        DrawOnBoth(d2d, write, wic);
        if (com) CoUninitialize();
    });
}
