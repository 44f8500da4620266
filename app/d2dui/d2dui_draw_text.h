#pragma once
// Drawing a caption the way every drawn control does: the manager's format, the brush's colour.
#include "app/d2dui/d2d_manager.h"
#include "app/d2dui/d2dui_control.h"
#include "app/d2dui/d2dui_path_font.h"

inline void DrawCaption(ID2D1RenderTarget* t, ID2D1SolidColorBrush* brush, const CString& text, const CString& font,
                        float size, int bold, int hAlign, int vAlign, const RectF& r) {
    if (text.IsEmpty()) return;
    D2DManager& manager = D2DManager::GetInstance();
    IDWriteTextFormat* format = manager.GetTextFormat(FontForText(font, text), size, bold, hAlign, vAlign);
    if (!format) return;
    t->DrawText(text, static_cast<UINT32>(text.GetLength()), format, ToD2DRect(r), brush);
}
