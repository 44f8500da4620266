#pragma once
// Outlined labels cost milliseconds each under Wine's Direct2D, while their text changes far less often than the
// view repaints: a label is drawn once into a bitmap of its own and stamped at every paint until it changes.
#include "common/com_ptr.h"

#include <d2d1.h>

#include <functional>

// draw(target, left, top) paints the label with its layout box's top-left corner at (left, top).
using LabelPainter = std::function<void(ID2D1RenderTarget* target, int left, int top)>;

// The label of a width x height layout box drawn into a transparent bitmap compatible with t, with room around it
// for the glyph outlines that reach past the box; null when no such bitmap could be made.
halvex::ComPtr<ID2D1Bitmap> RenderLabelBitmap(ID2D1RenderTarget* t, int width, int height, const LabelPainter& draw);

// Stamps a bitmap of RenderLabelBitmap so that its layout box lands at (left, top); without one, draws directly.
void DrawLabelBitmap(ID2D1RenderTarget* t, ID2D1Bitmap* bitmap, int left, int top, const LabelPainter& draw);
