/*
 * Keeps a drawing in an off-screen bitmap and copies it to the target while its key, size, place,
 * opacity mode and target hold. Draw tries the kept path first and falls back to drawing on the
 * target itself. The kept path makes the layer target if needed, runs the caller's drawing when
 * something changed, and records key and area only after that succeeded, so a failed redraw is
 * tried again at the next call.
 */
#include "app/d2dui/d2dui_kept_layer.h"

#include <algorithm>
#include <cmath>
#include <cwchar>

// The length goes in ahead of the characters, so "ab" then "c" differs from "a" then "bc". Null
// gives the same bytes as an empty text.
LayerKey& LayerKey::AddText(const wchar_t* text) {
    const size_t length = text ? std::wcslen(text) : 0;
    Add(length);
    bytes_.append(reinterpret_cast<const char*>(text ? text : L""), length * sizeof(wchar_t));
    return *this;
}

void KeptLayer::Reset() {
    bitmap_.reset();
    brush_.reset();
    layer_.reset();
    target_.reset();
    key_.clear();
}

bool KeptLayer::MakeTarget(ID2D1RenderTarget* t, UINT32 width, UINT32 height, bool opaque) {
    const D2D1_PIXEL_FORMAT format =
        D2D1::PixelFormat(DXGI_FORMAT_B8G8R8A8_UNORM, opaque ? D2D1_ALPHA_MODE_IGNORE : D2D1_ALPHA_MODE_PREMULTIPLIED);
    // The same numbers serve as size in units and in pixels, which makes one unit one pixel on the
    // layer.
    return SUCCEEDED(t->CreateCompatibleRenderTarget(D2D1::SizeF(float(width), float(height)),
                                                     D2D1::SizeU(width, height), format,
                                                     D2D1_COMPATIBLE_RENDER_TARGET_OPTIONS_NONE, layer_.receive())) &&
           SUCCEEDED(layer_->CreateSolidColorBrush(D2D1::ColorF(0, 0, 0, 1), brush_.receive()));
}

bool KeptLayer::Draw(ID2D1RenderTarget* t, const D2D1_RECT_F& area, const LayerKey& key, bool opaque, D2D1_COLOR_F fill,
                     const Drawing& draw) {
    if (!t) return false;
    if (DrawKept(t, area, key, opaque, fill, draw)) return true;
    // A target that cannot make the layer still shows the part: drawn straight on it, as at every paint.
    ComPtr<ID2D1SolidColorBrush> brush;
    if (FAILED(t->CreateSolidColorBrush(fill, brush.receive()))) return false;
    if (opaque) t->FillRectangle(area, brush.get());
    brush->SetColor(D2D1::ColorF(0, 0, 0, 1));
    // The origin is zero because the drawing lands at the target's own coordinates here, for both
    // kinds of layer.
    draw(t, brush.get(), D2D1::Point2F(0, 0));
    return true;
}

bool KeptLayer::DrawKept(ID2D1RenderTarget* t, const D2D1_RECT_F& area, const LayerKey& key, bool opaque,
                         D2D1_COLOR_F fill, const Drawing& draw) {
    // Whole pixels: the layer then lands on the target pixel for pixel, with nothing resampled.
    const D2D1_RECT_F at =
        D2D1::RectF(std::floor(area.left), std::floor(area.top), std::ceil(area.right), std::ceil(area.bottom));
    const float width = std::max(0.0f, at.right - at.left), height = std::max(0.0f, at.bottom - at.top);
    if (width < 1.0f || height < 1.0f) return false;
    // The place is left out: a layer that merely moved keeps its target and is drawn again below.
    const bool kept = layer_ && target_.get() == t && opaque_ == opaque && width == area_.right - area_.left &&
                      height == area_.bottom - area_.top;
    if (!kept) {
        Reset();
        if (!MakeTarget(t, UINT32(width), UINT32(height), opaque)) {
            Reset();
            return false;
        }
        t->AddRef();
        target_.reset(t);
        opaque_ = opaque;
    }
    if (!kept || key.Bytes() != key_ || at.left != area_.left || at.top != area_.top) {
        key_.clear();
        bitmap_.reset();
        layer_->SetAntialiasMode(t->GetAntialiasMode());
        layer_->SetTextAntialiasMode(t->GetTextAntialiasMode());
        layer_->BeginDraw();
        // For a corner at (30, 40), Shapes gets origin (0, 0) and a translation by (-30, -40);
        // Text gets origin (30, 40) and no translation, and its drawing must subtract the origin
        // itself.
        const D2D1_POINT_2F origin = kind_ == Kind::Text ? D2D1::Point2F(at.left, at.top) : D2D1::Point2F(0, 0);
        layer_->SetTransform(D2D1::Matrix3x2F::Translation(origin.x - at.left, origin.y - at.top));
        layer_->Clear(opaque ? fill : D2D1::ColorF(0, 0, 0, 0));
        brush_->SetOpacity(1.0f);
        draw(layer_.get(), brush_.get(), origin);
        layer_->SetTransform(D2D1::Matrix3x2F::Identity());
        if (FAILED(layer_->EndDraw()) || FAILED(layer_->GetBitmap(bitmap_.receive()))) {
            Reset();
            return false;
        }
        key_ = key.Bytes();
        area_ = at;
        ++redraws_;
    }
    t->DrawBitmap(bitmap_.get(), at, 1.0f, D2D1_BITMAP_INTERPOLATION_MODE_NEAREST_NEIGHBOR, nullptr);
    return true;
}
