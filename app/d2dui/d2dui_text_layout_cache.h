#pragma once
// Text layouts kept per text, format and box. A caption drawn with DrawText has DirectWrite lay the text out
// afresh on every paint (under Wine a good part of a small pane's paint); a pane that draws the same few
// captions paint after paint draws them from here instead. The cache holds at most its capacity and lets the
// layout used least recently go first, so texts that change with the live values cannot make it grow.
#include "common/com_ptr.h"
#include "mfc/cstring.h"

#include <d2d1.h>
#include <dwrite.h>

#include <cstddef>
#include <list>

using halvex::ComPtr;

class TextLayoutCache {
public:
    explicit TextLayoutCache(size_t capacity = 64) : capacity_(capacity ? capacity : 1) {}

    // The layout of text in format over a box of width by height; null when DirectWrite cannot make it.
    IDWriteTextLayout* Get(IDWriteFactory* factory, const CString& text, IDWriteTextFormat* format, float width,
                           float height);
    size_t Size() const { return entries_.size(); }
    void Clear() { entries_.clear(); }

private:
    struct Entry {
        CString text;
        ComPtr<IDWriteTextFormat> format;  // held, so that its address cannot come back as another format
        float width, height;
        ComPtr<IDWriteTextLayout> layout;
    };
    size_t capacity_;
    std::list<Entry> entries_;  // most recently used first
};

// DrawCaption's look (the manager's format for font, size, weight and alignment; the brush's colour) with the
// layout taken from cache.
void DrawCachedCaption(ID2D1RenderTarget* t, ID2D1SolidColorBrush* brush, TextLayoutCache& cache,
                       const CString& text, const CString& font, float size, int bold, int hAlign, int vAlign,
                       const D2D1_RECT_F& r);
