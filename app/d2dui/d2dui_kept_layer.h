#pragma once
// A part of a pane drawn once into a bitmap and drawn back with one DrawBitmap while what it shows holds. Under
// Wine each drawing call of a paint costs buffers inside Direct2D and a pass of the software rasteriser, so a pane
// that repaints for every published frame keeps its unchanging parts (frame, ticks, captions, controls) here and
// draws only what moved. A layer is drawn again when its key (the bytes of whatever its drawing reads) or its
// size changes, or when it is asked on another target; a host drops it with its other resources on a lost device.
#include "common/com_ptr.h"

#include <d2d1.h>

#include <functional>
#include <string>

using halvex::ComPtr;

// What a layer shows, as bytes to compare.
class LayerKey {
public:
    template <class T>
    LayerKey& Add(const T& value) {
        bytes_.append(reinterpret_cast<const char*>(&value), sizeof value);
        return *this;
    }
    LayerKey& AddText(const wchar_t* text);
    // size bytes from data, as they are.
    LayerKey& AddBytes(const void* data, size_t size) {
        bytes_.append(static_cast<const char*>(data), size);
        return *this;
    }
    const std::string& Bytes() const { return bytes_; }

private:
    std::string bytes_;
};

class KeptLayer {
public:
    enum class Kind {
        // Drawn through a translation, in the pane's coordinates.
        Shapes,
        // Drawn at the layer's own coordinates, given its corner on the pane: under Wine glyphs drawn through a
        // translation land a pixel off and are antialiased another way than on the pane.
        Text,
    };
    explicit KeptLayer(Kind kind = Kind::Shapes) : kind_(kind) {}

    // Draws the layer over area on t (area's corners rounded out to whole pixels). draw fills it first, with a
    // brush of the layer's own, when the layer is new or key differs from the one it was drawn with: at t's
    // coordinates less origin (a Shapes layer is translated and gets (0, 0); a Text layer gets its corner on t).
    // An opaque layer starts from fill, and text on it is antialiased as on an opaque pane; otherwise it starts
    // transparent and is laid over what t holds. When t cannot make the layer, the part is drawn straight on t.
    // False when nothing could be drawn.
    using Drawing = std::function<void(ID2D1RenderTarget* layer, ID2D1SolidColorBrush* brush, D2D1_POINT_2F origin)>;
    bool Draw(ID2D1RenderTarget* t, const D2D1_RECT_F& area, const LayerKey& key, bool opaque, D2D1_COLOR_F fill,
              const Drawing& draw);
    void Reset();
    // How many times the layer was drawn anew.
    int Redraws() const { return redraws_; }

private:
    bool DrawKept(ID2D1RenderTarget* t, const D2D1_RECT_F& area, const LayerKey& key, bool opaque, D2D1_COLOR_F fill,
                  const Drawing& draw);
    bool MakeTarget(ID2D1RenderTarget* t, UINT32 width, UINT32 height, bool opaque);

    Kind kind_;
    ComPtr<ID2D1RenderTarget> target_;  // held, so that a new target at a released one's address is told apart
    ComPtr<ID2D1BitmapRenderTarget> layer_;
    ComPtr<ID2D1SolidColorBrush> brush_;
    ComPtr<ID2D1Bitmap> bitmap_;
    std::string key_;
    D2D1_RECT_F area_{};
    bool opaque_ = false;
    int redraws_ = 0;
};
