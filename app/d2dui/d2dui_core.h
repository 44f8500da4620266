#pragma once
// The per-window Direct2D core: the window target, an off-screen target of
// the same size, the cache of bitmaps made from "PNG" resources, and the
// paint protocol every host follows (draw off screen, then copy to the window).
#include "app/d2dui/d2d_drawing_lock.h"
#include "app/d2dui/d2d_manager.h"
#include "app/d2dui/d2dui_control.h"
#include "app/d2dui/d2dui_picture.h"
#include "mfc/wnd.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

class D2DUICore {
public:
    D2DUICore() = default;
    virtual ~D2DUICore();
    D2DUICore(const D2DUICore&) = delete;
    D2DUICore& operator=(const D2DUICore&) = delete;

    // Does nothing without a window. Failures are logged; drawing then does not happen. Every target of the core is
    // made, resized and dropped under the drawing lock held alone.
    void CreateRenderTargets(CWnd* window);
    // The cached bitmap of a PNG resource on the current target; a missing or broken one is tried once and stays
    // null. Without a target it is null and tried again once there is one.
    ID2D1Bitmap* GetBitmap(UINT pngId);
    // What a control keeps of a PNG resource: its bitmap is looked up in this cache whenever it is drawn.
    D2DUIPicture Picture(UINT pngId) { return D2DUIPicture(this, pngId); }
    HRESULT LoadPngResource(UINT pngId, ID2D1Bitmap** bitmap);

    // The paint protocol, run from WM_PAINT inside a paint DC. drawOffscreen
    // draws the whole content between its own BeginDraw and EndDraw on the
    // off-screen target and returns EndDraw's result.
    // A paint that comes while the window paints already (a WM_PAINT served while the paint waits for the drawing
    // lock) is put off: validated by its caller's paint DC, the window is invalidated again once the paint it came
    // into has ended. Whatever a paint holds of its window (the picture's rows, its targets) stays as it was.
    template <class DrawOffscreen>
    void PaintFrame(DrawOffscreen drawOffscreen) {
        const PaintDepth depth(*this);
        if (depth.Nested()) return;
        // Targets are made alone, before the paint takes its share.
        if (!PrepareFrame()) return;
        const D2DDrawingLock drawing(D2DDrawingLock::Kind::Window);
        HRESULT hr = drawOffscreen(offscreenTarget.get());
        PresentFrame(hr);
    }
    // The same for a host that can draw a part of its client alone (client coordinates, a paint's rcPaint):
    // drawOffscreen(target, part, origin) draws the part on the target, whose top-left corner is `origin` of the
    // client (the host moves its drawing by -origin), and leaves the rest as the last paint drew it; only the part
    // goes to the window. A target made for this paint holds no frame yet: the part is then the whole client.
    // Under Wine a host that draws only on the target it is handed (drawsOnHandedTarget) keeps no off-screen target
    // of its client's size: its frame is kept as pixels, and every part is drawn in bands of a few hundred rows on a
    // band target as wide as its monitor. There a target's first drawing costs about 40 ns a pixel of the target (a
    // new 1918 x 1198 frame about 100 ms at a maximise), and every EndDraw reads the whole target back, whatever was
    // drawn.
    template <class DrawOffscreen>
    void PaintFramePart(const RECT& part, bool drawsOnHandedTarget, DrawOffscreen drawOffscreen) {
        const PaintDepth depth(*this);
        if (depth.Nested()) return;
        if (!PrepareFrame(drawsOnHandedTarget)) return;
        if (banded_) {
            PaintBands(FramePart(part), drawOffscreen);
            return;
        }
        const RECT drawn = FramePart(part);
        const D2DDrawingLock drawing(D2DDrawingLock::Kind::Window);
        const HRESULT hr = drawOffscreen(offscreenTarget.get(), PartRectF(drawn), D2D1::Point2F(0.0f, 0.0f));
        PresentFrame(hr, &drawn);
    }
    // For a host that composes its picture on the CPU, called from its drawing in place of drawing on the off-screen
    // target: the pixels (opaque blue, green, red, alpha rows of the client's size, kept by the caller until the
    // paint ends) go to the window at the end of this paint.
    void PresentComposed(const uint8_t* pixels, int width, int height, size_t stride);
    // For a window that can be maximised: its band target is made as wide as its monitor at once (under Wine).
    void BandsAsWideAsMonitor() { wideBands_ = true; }
    // The tick at which the last paint began.
    DWORD LastPaintTick() const { return lastPaintTick_; }
    // WM_SIZE: the window target follows at once, the off-screen one at the next paint.
    void ResizeTargets(UINT width, UINT height);
    // Before CreateRenderTargets, for a host that composes every picture on the CPU: its off-screen target is then
    // a pixel wide, there only for what its kept layers draw (the PNG resources' bitmaps, made in the layers'
    // resource domain), and a paint that hands over no picture leaves the window as it was.
    void ComposeEveryPicture() { composesOnly_ = true; }
    // True while a paint of this host would only put composed pixels on its window through GDI (under Wine, with
    // its targets made): no Direct2D, no Direct3D.
    bool PaintsThroughGdiAlone() const { return composesOnly_ && dcTarget && offscreenTarget; }
    // The most paints of this window that ever drew at once (1 when no paint ever ran inside another); any thread.
    int MostPaintsAtOnce() const { return mostPaintsAtOnce_.load(); }

    // The window's target, whichever kind it is.
    ID2D1RenderTarget* WindowTarget() const {
        return windowTarget ? static_cast<ID2D1RenderTarget*>(windowTarget.get()) : dcTarget.get();
    }

    CWnd* ownerWindow = nullptr;
    ComPtr<ID2D1HwndRenderTarget> windowTarget;
    // Under Wine a window presents through GDI instead (see CreateRenderTargets); the DC target stands for the
    // window there, bound to it once per size, and draws nothing.
    ComPtr<ID2D1DCRenderTarget> dcTarget;
    // Where every host draws: a target compatible with the window target, or under Wine one over a WIC bitmap.
    ComPtr<ID2D1RenderTarget> offscreenTarget;
    ID2D1Factory* d2dFactory = nullptr;
    IDWriteFactory* writeFactory = nullptr;
    IWICImagingFactory* wicFactory = nullptr;

protected:
    // After a lost device, or any other failed EndDraw, both targets and the PNG cache are gone; a host drops
    // what it made on them (brushes, gradients, image bitmaps) here, and everything is made again at the next
    // paint.
    virtual void OnDeviceLost() {}

private:
    // Counts the window's paints in progress; the first to come in is the one that draws.
    class PaintDepth {
    public:
        explicit PaintDepth(D2DUICore& core);
        ~PaintDepth();
        PaintDepth(const PaintDepth&) = delete;
        PaintDepth& operator=(const PaintDepth&) = delete;
        bool Nested() const { return nested_; }

    private:
        D2DUICore& core_;
        bool nested_;
    };

    // Makes what the paint lacks (alone); outside the paint's share of the lock. bands: the host draws only on the
    // target it is handed, so under Wine its frame may be drawn in bands.
    bool PrepareFrame(bool bands = false);
    template <class DrawOffscreen>
    void PaintBands(const RECT& drawn, DrawOffscreen drawOffscreen) {
        if (::IsRectEmpty(&drawn)) return;
        const D2DDrawingLock drawing(D2DDrawingLock::Kind::Window);
        for (LONG top = drawn.top; top < drawn.bottom; top += kBandRows) {
            const RECT band{drawn.left, top, drawn.right, std::min<LONG>(drawn.bottom, top + kBandRows)};
            const HRESULT hr =
                drawOffscreen(partTarget_.get(), PartRectF(band), D2D1::Point2F(float(band.left), float(band.top)));
            if (!KeepBand(hr, band)) return;
        }
        PresentKeptRows(drawn);
    }
    // Rows of a band (and the band target's height).
    static constexpr LONG kBandRows = 256;
    // Makes the frame's pixels and the band target fit the client; false when the target cannot be made.
    bool PrepareBands(SIZE client);
    SIZE MonitorSize() const;
    // The band just drawn goes into the kept frame; false (with the targets dropped) when its drawing failed.
    bool KeepBand(HRESULT drawResult, const RECT& band);
    void PresentKeptRows(const RECT& drawn);
    // What a paint of that part renews: the part within the client, or the whole client while the off-screen
    // target holds no whole frame.
    RECT FramePart(const RECT& part) const;
    static D2D1_RECT_F PartRectF(const RECT& r) {
        return D2D1::RectF(float(r.left), float(r.top), float(r.right), float(r.bottom));
    }
    // The band target, at least as large as the part (kept and grown); null when it cannot be made.
    ID2D1RenderTarget* PartTarget(const RECT& part);
    // rows: the part presented (null: all of it).
    void PresentFrame(HRESULT offscreenResult, const RECT* rows = nullptr);
    HRESULT MakeOffscreenTarget();
    HRESULT MakePixelTarget(UINT width, UINT height);
    // Under Wine a target's first drawing costs about 30 ns a pixel (a new 1918 x 1198 frame 85 ms, most of a
    // maximise's paint): a window made smaller keeps its target and draws its frame in the target's top-left corner,
    // as long as the target is at most this many times the client's area.
    static constexpr uint64_t kKeptTargetAreas = 4;
    bool KeepsPixelTarget(SIZE client) const;
    void PresentPixels(const RECT* rows);
    // Rows of the client from `top` on, from its left edge or from `left`; the rows' pixels from `sourceLeft` on.
    void PresentPixelRows(const uint8_t* pixels, UINT width, UINT height, size_t stride, int top = 0, int left = 0,
                          int sourceLeft = 0);
    struct Composed {
        const uint8_t* pixels = nullptr;
        int width = 0, height = 0;
        size_t stride = 0;
    };
    HRESULT DrawComposedOnWindow(const Composed& composed);
    // A composed picture just put on the window through GDI goes on to the display now (under Wine).
    static void SendPaintedPixelsToDisplay();
    void BindWindowDC();
    void DropTargets();

    HWND hostWindow_ = nullptr;
    // The off-screen target as a bitmap target (window targets) or its pixels (under Wine): one of the two.
    ComPtr<ID2D1BitmapRenderTarget> compatibleTarget_;
    ComPtr<IWICBitmap> offscreenPixels_;
    std::map<UINT, ComPtr<ID2D1Bitmap>> bitmaps_;
    // The composed picture handed over for this paint, and its bitmap on the window target (not under Wine).
    Composed composed_;
    ComPtr<ID2D1Bitmap> composedBitmap_;
    // The off-screen target holds a whole frame that reached the window: a paint may renew a part of it.
    bool frameKept_ = false;
    // The band target (under Wine).
    ComPtr<IWICBitmap> partPixels_;
    ComPtr<ID2D1RenderTarget> partTarget_;
    // The client size the off-screen frame is drawn at (under Wine: within the WIC bitmap, which may be larger).
    SIZE frameSize_{};
    // Drawn in bands (under Wine): the off-screen target is a pixel, there for what hosts make on it; the frame is
    // kept here, rows of frameSize_.cx pixels.
    bool banded_ = false;
    bool wideBands_ = false;
    std::vector<uint8_t> bandFrame_;
    DWORD lastPaintTick_ = 0;
    bool composesOnly_ = false;
    int paintDepth_ = 0;
    bool paintPutOff_ = false;
    std::atomic<int> mostPaintsAtOnce_{0};
};

// The float point a - b.
inline D2D1_POINT_2F SubtractPoint(D2D1_POINT_2F a, D2D1_POINT_2F b) { return D2D1::Point2F(a.x - b.x, a.y - b.y); }

// Starts hover and leave notifications unless they are on already.
void StartMouseTracking(int& tracking, HWND window);
// Enter and Escape never reach a toolkit window.
bool IsEnterOrEscape(const MSG* msg);

// The start of every host's off-screen drawing: the host's brush made on this
// target when it has none, BeginDraw, clear, identity transform. Returns the brush (null when it cannot be made).
ID2D1SolidColorBrush* BeginOffscreen(ID2D1RenderTarget* t, ComPtr<ID2D1SolidColorBrush>& brush, CLR clearColor);
// The same start without the clear, for a host whose first drawing covers every pixel of the target opaquely (an
// image over the whole client): the clear would be one more pass over the whole target, all of it painted over.
ID2D1SolidColorBrush* BeginOffscreenCovered(ID2D1RenderTarget* t, ComPtr<ID2D1SolidColorBrush>& brush);
