#pragma once
// The one way a label is written on the thermal picture: white glyphs with a dark ring and a thin outline, so
// that the text stays readable on whatever the palette puts under it. The hot and cold markers, the ROIs, the
// cursor readout and the time stamp all draw through it, on screen and in exported pictures alike.
#include "app/d2dui/d2d_manager.h"
#include "common/com_ptr.h"

#include <d2d1.h>
#include <dwrite.h>

struct ImageLabel {
    CString text;
    CLR outline{0, 0, 0};
    float outlineWidth = 0.5f;
    // "▲" in red and "▼" in blue, for the ROI labels that show a range.
    bool colouredMarks = false;
};

// The label with its layout box at (left, top), width x height.
void DrawImageLabel(ID2D1RenderTarget* target, IDWriteTextFormat* format, const ImageLabel& label, int left, int top,
                    int width, int height);

// A label kept as a bitmap while its text, look, box size, format and target stay the same. Outlined text costs
// milliseconds a label under Wine's Direct2D, while a label's text changes far less often than the view repaints.
class ImageLabelStamp {
public:
    // The text's size in the format, measured again only when either changed since the last call.
    TextSize Measure(const CString& text, IDWriteTextFormat* format);
    // Draws the label (from the bitmap when it still holds it) with its layout box at (left, top); a box without
    // area is drawn directly.
    void Draw(ID2D1RenderTarget* target, IDWriteTextFormat* format, const ImageLabel& label, int left, int top,
              int width, int height);

private:
    halvex::ComPtr<ID2D1Bitmap> bitmap_;
    // Held, so that a new target never shares the old one's address.
    halvex::ComPtr<ID2D1RenderTarget> target_;
    IDWriteTextFormat* format_ = nullptr;  // a cached format, compared only
    ImageLabel label_;
    int width_ = 0, height_ = 0;
    CString measuredText_;
    IDWriteTextFormat* measuredFormat_ = nullptr;
    TextSize measured_;
};
