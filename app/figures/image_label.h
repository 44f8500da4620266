#pragma once
// The one way a label is written on the thermal picture: white glyphs with a dark ring and a thin outline, so
// that the text stays readable on whatever the palette puts under it. The hot and cold markers, the ROIs, the
// cursor readout and the time stamp all draw through it, on screen and in exported pictures alike. Labels are
// rasterised on the CPU once per text (label_sprite_cache.h); a Direct2D target only receives the pixels.
#include "app/d2dui/d2d_manager.h"
#include "common/com_ptr.h"

#include <d2d1.h>
#include <dwrite.h>

#include <memory>

struct ImageLabel {
    CString text;
    CLR outline{0, 0, 0};
    float outlineWidth = 0.5f;
    // "▲" in red and "▼" in blue, for the ROI labels that show a range.
    bool colouredMarks = false;
    // The glyphs' colour.
    CLR fill{255, 255, 255};
    // The glyphs alone, with neither ring nor outline: text on a plain band of its own (the colour bar's
    // captions), where nothing under it needs the ring.
    bool plain = false;
    // Plain glyphs as Direct2D draws text on an opaque pane: rasterised at the pixel grid itself, crisper than
    // the supersampled glyphs the picture's labels use.
    bool onPane = false;
    // How far past its whole pixel the layout box lies (0 up to 1): the glyphs land as they would in a box at
    // that fraction, as Direct2D lands them in a box between pixels.
    float offsetX = 0.0f, offsetY = 0.0f;
};

struct LabelSprite;

// The text format of the labels written in the picture's own font (the markers' values in exported pictures, the
// cursor readout): Arial, 15, bold, centred.
IDWriteTextFormat* ImageLabelFormat();

// The label with its layout box at (left, top), width x height, from the shared sprite cache: one bitmap upload
// and one bitmap drawing.
void DrawImageLabel(ID2D1RenderTarget* target, IDWriteTextFormat* format, const ImageLabel& label, int left, int top,
                    int width, int height);

// The sprite as a bitmap of the target; null when it shows nothing or the target refuses it.
halvex::ComPtr<ID2D1Bitmap> UploadLabelSprite(ID2D1RenderTarget* target, const LabelSprite& sprite);

// A label that a window draws at every paint: its sprite stays uploaded to the target until the label shows
// something else, so that an unchanged label costs one bitmap drawing.
class ImageLabelStamp {
public:
    // The text's size in the format, measured again only when either changed since the last call.
    TextSize Measure(const CString& text, IDWriteTextFormat* format);
    // Draws the label with its layout box at (left, top).
    void Draw(ID2D1RenderTarget* target, IDWriteTextFormat* format, const ImageLabel& label, int left, int top,
              int width, int height);

private:
    std::shared_ptr<const LabelSprite> sprite_;
    halvex::ComPtr<ID2D1Bitmap> bitmap_;
    // Held, so that a new target never shares the old one's address.
    halvex::ComPtr<ID2D1RenderTarget> target_;
    CString measuredText_;
    IDWriteTextFormat* measuredFormat_ = nullptr;
    TextSize measured_;
};
