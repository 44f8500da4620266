/*
 * Finds a layout by text, format pointer and box size, and has DirectWrite make one on a miss. The
 * caption function supplies the manager's format and draws the result. Returned layouts belong to
 * the cache, so use them before the next Get or Clear.
 */
#include "app/d2dui/d2dui_text_layout_cache.h"

#include "app/d2dui/d2d_manager.h"
#include "app/d2dui/d2dui_path_font.h"

IDWriteTextLayout* TextLayoutCache::Get(IDWriteFactory* factory, const CString& text, IDWriteTextFormat* format,
                                        float width, float height) {
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        if (it->format.get() != format || it->width != width || it->height != height || it->text != text) continue;
        // Splicing relinks the node without copying it, so the entry just found becomes the front.
        if (it != entries_.begin()) entries_.splice(entries_.begin(), entries_, it);
        return entries_.front().layout.get();
    }
    if (!factory || !format) return nullptr;
    ComPtr<IDWriteTextLayout> layout;
    if (FAILED(factory->CreateTextLayout(text.GetString(), static_cast<UINT32>(text.GetLength()), format, width,
                                         height, layout.receive())))
        return nullptr;
    // Room is made after the new layout exists, so a failed creation costs no entry. With capacity
    // 2, B, A becomes C, B.
    if (entries_.size() >= capacity_) entries_.pop_back();
    ComPtr<IDWriteTextFormat> held;
    held.reset(format);
    // This reference is the entry's own, apart from the caller's.
    format->AddRef();
    entries_.push_front(Entry{text, held, width, height, layout});
    return entries_.front().layout.get();
}

void DrawCachedCaption(ID2D1RenderTarget* t, ID2D1SolidColorBrush* brush, TextLayoutCache& cache,
                       const CString& text, const CString& font, float size, int bold, int hAlign, int vAlign,
                       const D2D1_RECT_F& r) {
    if (text.IsEmpty()) return;
    D2DManager& manager = D2DManager::GetInstance();
    IDWriteTextFormat* format = manager.GetTextFormat(FontForText(font, text), size, bold, hAlign, vAlign);
    IDWriteTextLayout* layout =
        cache.Get(manager.writeFactory.get(), text, format, r.right - r.left, r.bottom - r.top);
    // Drawn at the box's corner, as DrawText places the layout it makes for the same box.
    if (layout) t->DrawTextLayout(D2D1::Point2F(r.left, r.top), layout, brush);
}
