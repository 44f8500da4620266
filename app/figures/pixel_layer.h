#pragma once
// A part of a pane drawn once into pixels of its own and kept on the CPU while what it shows holds; each paint lays
// the kept pixels on a picture composed on the CPU. The part is drawn by Direct2D and read back (Update), or drawn
// straight into the pixels (Paint). Under Wine every Direct2D paint
// of a pane wakes the Direct3D command thread and the software rasteriser and reads the target back, several
// milliseconds even for a few bitmaps; a pane that repaints with the live frames keeps its unchanging parts here
// and presents its picture without touching Direct2D.
#include "app/figures/layer_key.h"
#include "app/figures/pixel_blend.h"
#include "common/com_ptr.h"

#include <d2d1_1.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class LayerDevice;

class PixelLayer {
public:
    enum class Kind {
        // Drawn through a translation, in the pane's coordinates.
        Shapes,
        // Drawn at the layer's own coordinates, given its corner on the pane: under Wine glyphs drawn through a
        // translation land a pixel off and are antialiased another way than on the pane.
        Text,
    };
    using Drawing = std::function<void(ID2D1RenderTarget* layer, ID2D1SolidColorBrush* brush, D2D1_POINT_2F origin)>;
    using Painting = std::function<void(const PixelRows& layer)>;

    // A layer that has not been drawn for targetKeptMs lets its target and read-back bitmaps go at its next Update
    // and keeps only its pixels: each holds the layer's size again, and most layers change with the operator's
    // steps, not with the frames. One drawn again meanwhile keeps them.
    static constexpr DWORD kTargetKeptMs = 2000;

    explicit PixelLayer(Kind kind = Kind::Shapes, DWORD targetKeptMs = kTargetKeptMs)
        : kind_(kind), targetKeptMs_(targetKeptMs) {}
    // Its target is let go under the drawing lock (see Reset).
    ~PixelLayer() { Reset(); }
    PixelLayer(const PixelLayer&) = delete;
    PixelLayer& operator=(const PixelLayer&) = delete;

    // Draws the layer again when it is new, or its key, its area (corners rounded out to whole pixels) or its
    // opacity changed; draw gets the layer's target and brush at the pane's coordinates less origin (a Shapes layer
    // is translated and gets (0, 0); a Text layer gets its corner on the pane). An opaque layer starts from fill and
    // takes text as an opaque pane does; another starts transparent. False when the layer could not be drawn: it
    // then shows nothing.
    bool Update(const D2D1_RECT_F& area, const LayerKey& key, bool opaque, D2D1_COLOR_F fill, const Drawing& draw);
    // As Update, the layer's pixels painted on the CPU at the layer's own coordinates (premultiplied; an opaque
    // layer's fourth byte is made whole afterwards) instead of drawn by Direct2D.
    bool Paint(const D2D1_RECT_F& area, const LayerKey& key, bool opaque, const Painting& paint);
    // The next Update or Paint draws whatever the key says (something the key does not hold changed, or the layer shows
    // what changes with every frame).
    void Invalidate() { valid_ = false; }
    // The kept pixels at their place on picture: copied when opaque, laid over (premultiplied) otherwise, only
    // within the rows and columns that show anything.
    void PutOnto(const PixelRows& picture) const;
    void Reset();
    // How many times the layer was drawn anew.
    int Redraws() const { return redraws_; }

    // Whether the layer holds a Direct2D target now.
    bool HoldsTarget() const { return target_.get() != nullptr; }

private:
    // The layer's bitmaps, made on the process's one layer device context.
    bool MakeTarget(LayerDevice& device, int width, int height, bool opaque);
    void LetTargetGo();
    // Whether the layer over the whole pixels of area (left, top, width, height) already shows key as opaque says.
    bool Shows(const D2D1_RECT_F& area, const LayerKey& key, bool opaque, int& left, int& top, int& width,
               int& height) const;
    // The kept pixels now show key: of a transparent layer, the span that shows anything is found.
    void Kept(const LayerKey& key);

    Kind kind_;
    DWORD targetKeptMs_;
    halvex::ComPtr<ID2D1Bitmap1> target_;
    halvex::ComPtr<ID2D1Bitmap1> readback_;
    // The layer device's generation the bitmaps were made on.
    unsigned generation_ = 0;
    std::vector<uint8_t> pixels_;  // width x 4 bytes a row
    int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    // Of a transparent layer, the part that shows anything (layer coordinates): columns [shownLeft_, shownRight_),
    // rows [shownTop_, shownBottom_); empty when shownRight_ <= shownLeft_.
    int shownLeft_ = 0, shownTop_ = 0, shownRight_ = 0, shownBottom_ = 0;
    bool opaque_ = false;
    bool valid_ = false;
    std::string key_;
    int redraws_ = 0;
    DWORD drawnTick_ = 0;
};
