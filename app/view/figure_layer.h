#pragma once
// The image view's figures (ROI outlines and handles, the alarm effect, the pixel grid, the drawing-mode box)
// drawn by Direct2D into a transparent layer of the client's size, read back and kept while what they show stays
// the same: a paint then lays the kept pixels over its picture on the CPU instead of drawing them again. Under
// Wine each Direct2D pass over the view costs a software rasteriser's pass and a wait for its thread.
#include "app/d2dui/d2d_manager.h"
#include "app/figures/pixel_blend.h"
#include "common/com_ptr.h"

#include <d2d1.h>
#include <wincodec.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class FigureLayer {
public:
    using Draw = std::function<void(ID2D1RenderTarget* target, ID2D1SolidColorBrush* brush)>;

    // Draws the layer again when its size or key changed since the last drawing, when `always` (parts that change
    // with every frame are shown) or after Invalidate; otherwise keeps it. False when it could not be drawn (the
    // layer then shows nothing).
    bool Update(int width, int height, const std::string& key, bool always, const Draw& draw);
    // The next Update draws whatever the key says (the mouse changed something the key does not hold).
    void Invalidate() { valid_ = false; }
    // Drops the target, its brush and the pixels (a lost device, or the view going away).
    void Reset();

    // The kept pixels over the picture (premultiplied source-over), only within the rows and columns that show
    // something.
    void BlendOnto(const PixelRows& picture) const;

    // How many times the layer was drawn, for tests and benchmarks.
    int Draws() const { return draws_; }

private:
    bool MakeTarget(int width, int height);

    halvex::ComPtr<IWICBitmap> bitmap_;
    halvex::ComPtr<ID2D1RenderTarget> target_;
    halvex::ComPtr<ID2D1SolidColorBrush> brush_;
    int width_ = 0, height_ = 0;
    std::vector<uint8_t> pixels_;  // premultiplied, width_ x 4 bytes a row
    // The part that shows anything: columns [left, right), rows [top, bottom); empty when right <= left.
    int left_ = 0, top_ = 0, right_ = 0, bottom_ = 0;
    std::string key_;
    bool valid_ = false;
    int draws_ = 0;
};
