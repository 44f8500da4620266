/*
 * Paints a list in two stages: PaneKey decides when the kept layer is drawn anew, and ComposeRow
 * lays texts over a copy of it. OnPaint calls ComposePicture, which holds the list's lock, updates
 * the layer, copies its pixels into base_, gathers the rows with ShownRows and repairs picture_
 * where row keys differ. shownRows_ and baseRedraws_ describe what picture_ and base_ hold, so
 * they must change together with them. DrawItem serves both the layer, without texts, and the
 * straight drawing, with them; textsApart tells which.
 */
#include "app/panels/composed_list.h"

#include "app/d2dui/d2dui_composed_paint.h"
#include "app/d2dui/d2dui_dialog.h"

#include <algorithm>
#include <cmath>
#include <cstring>

void ComposedList::OnPaint() {
    // Once the flag is set, the base class does the painting until OnDeviceLost clears it and
    // composing is tried again.
    if (composeFailed_) {
        D2DUIListControl::OnPaint();
        return;
    }
    CPaintDC dc(m_hWnd);
    PaintComposedFrame(
        *this, m_hWnd, composeFailed_,
        [this](int width, int height) {
            if (!ComposePicture(width, height)) return false;
            PresentComposed(picture_.Pixels().data(), width, height, size_t(width) * 4);
            return true;
        },
        [this](ID2D1RenderTarget* t) {
            DrawContent(t);
            return t->EndDraw();
        });
}

void ComposedList::OnDeviceLost() {
    D2DUIListControl::OnDeviceLost();
    pane_.Reset();
    // A count remembered from the old layer could equal the new one's and leave base_ stale; -1 is
    // what a new list starts with.
    baseRedraws_ = -1;
    composeFailed_ = false;
}

void ComposedList::DrawItem(int row, int column, D2DUIButton* cell, const RectF& rect, ID2D1SolidColorBrush* brush,
                            ID2D1RenderTarget* target) {
    if (!cell || !brush || !target) return;
    DrawCellShapes(row, column, cell, rect, brush, target);
    // Drawing the kept layer: the texts come as sprites.
    if (textsApart) return;
    std::vector<CellText> texts;
    CellTexts(row, column, cell, rect, texts);
    brush->SetOpacity(1.0f);
    for (const CellText& text : texts) {
        if (!text.format) continue;
        brush->SetColor(ToD2DColor(text.colour));
        target->DrawText(text.text.GetString(), UINT32(text.text.GetLength()), text.format, text.box, brush);
    }
}

// Collects what the kept layer depends on; a value that DrawPane draws from but that is absent
// here would leave old pixels standing. Cell texts laid on as sprites are not part of it:
// ShownRows puts them in the row keys, so a changed text costs one row and not the layer.
LayerKey ComposedList::PaneKey(const std::vector<ShownCell>& cells, int width, int height) {
    LayerKey key;
    // Colours by value: their padding bytes are not theirs.
    key.Add(width).Add(height).Add(Layout()).Add(backgroundColor.ToInt()).Add(gradientVisible);
    key.Add(gradientStartColor.ToInt()).Add(gradientEndColor.ToInt()).Add(gradientDirection).Add(rounded);
    key.Add(cornerRadius).Add(frameVisible).Add(frameColor.ToInt());
    key.Add(alternateRows).Add(columnLines).Add(selectionHidden).Add(selectionRounded).Add(selectionRadius);
    key.Add(headerVisible).Add(headerFontSize).AddText(headerFont).Add(ListOffsetX(Layout(), ContentWidth()));
    for (auto& column : columns) key.AddText(column->text).Add(column->rect);
    for (const ShownCell& shown : cells) {
        key.Add(shown.row).Add(shown.column).Add(shown.rect).Add(shown.oddRow).Add(shown.selected);
        if (shown.cell && IsOwnerDrawn(shown.column)) AddCellShapeKey(shown.row, shown.column, shown.cell, key);
    }
    return key;
}

std::vector<ComposedList::ShownRow> ComposedList::ShownRows(const std::vector<ShownCell>& cells,
                                                             const PixelClip& body) {
    std::vector<ShownRow> rows;
    // No step here: the inner loop moves i past the cells of one row, which relies on the cells of
    // a row standing next to each other.
    for (size_t i = 0; i < cells.size();) {
        ShownRow row;
        row.row = cells[i].row;
        float top = cells[i].rect.top, bottom = cells[i].rect.bottom;
        for (; i < cells.size() && cells[i].row == row.row; ++i) {
            const ShownCell& shown = cells[i];
            top = std::min(top, shown.rect.top), bottom = std::max(bottom, shown.rect.bottom);
            if (!shown.cell) continue;
            if (IsOwnerDrawn(shown.column)) {
                CellTexts(shown.row, shown.column, shown.cell, shown.rect, row.texts);
                continue;
            }
            CellText text;
            text.text = shown.cell->text;
            text.format = D2DManager::GetInstance().GetTextFormat(shown.cell->fontFace, shown.cell->fontSize, 0,
                                                                  shown.cell->textAlign, 4);
            text.colour = shown.cell->textColor;
            text.box = ToD2DRect(shown.rect);
            row.texts.push_back(text);
        }
        // Rounding outward keeps partly covered pixel rows, then the body cuts them: a row from 30
        // to 60 under a body top of 45 keeps 45 to 60.
        row.top = std::max(int(std::floor(top)), body.top);
        row.bottom = std::min(int(std::ceil(bottom)), body.bottom);
        if (row.bottom <= row.top) continue;
        LayerKey key;
        key.Add(row.row).Add(row.top).Add(row.bottom);
        // Place, format and colour count as well as the words, so a text that only changes its
        // colour is composed again.
        for (const CellText& text : row.texts) key.AddText(text.text).Add(text.format).Add(text.colour.ToInt()).Add(text.box);
        row.key = key.Bytes();
        rows.push_back(std::move(row));
    }
    return rows;
}

void ComposedList::ComposeRow(const PixelRows& picture, const ShownRow& row, const PixelClip& body) {
    // The row's texts light its own pixel rows within the body alone, so a row composed again never touches
    // another's.
    const PixelRows band{picture.data + size_t(row.top) * picture.stride + size_t(body.left) * 4,
                         body.right - body.left, row.bottom - row.top, picture.stride};
    // Boxes are moved by the band's own offset: a box top of 30 in a row cut to 45 becomes -15, so
    // a half-scrolled text keeps its place.
    const float dx = float(body.left), dy = float(row.top);
    for (const CellText& text : row.texts)
        BlendPaneText(band, text.format, text.text, text.colour,
                      D2D1::RectF(text.box.left - dx, text.box.top - dy, text.box.right - dx, text.box.bottom - dy));
}

bool ComposedList::ComposePicture(int width, int height) {
    const PixelRows picture = picture_.Rows(width, height);
    const PixelRows base = base_.Rows(width, height);
    if (!picture.data || !base.data) return false;
    // Held to the end, so that cells, keys and pixels come from one state of the list.
    ScopedLock hold(Lock());
    const std::vector<ShownCell> cells = ShownCells();
    const bool kept = pane_.Update(D2D1::RectF(0.0f, 0.0f, float(width), float(height)), PaneKey(cells, width, height),
                                   true, ToD2DColor(backgroundColor),
                                   [&](ID2D1RenderTarget* layer, ID2D1SolidColorBrush* b, D2D1_POINT_2F) {
                                       // The gradient is the layer's own: a brush serves only the target it was
                                       // made on.
                                       ComPtr<ID2D1LinearGradientBrush> gradient;
                                       if (gradientVisible)
                                           gradient = MakeGradient(layer, gradientStartColor, gradientEndColor,
                                                                   Layout().area, gradientDirection);
                                       // Makes DrawItem stop after the shapes; left on, the
                                       // straight drawing would lose its texts.
                                       textsApart = true;
                                       DrawPane(layer, b, gradient.get());
                                       textsApart = false;
                                   });
    if (!kept) return false;
    bool whole = pane_.Redraws() != baseRedraws_;
    if (whole) {
        pane_.PutOnto(base);
        baseRedraws_ = pane_.Redraws();
    }
    const RectF& area = Layout().body;
    const PixelClip body =
        AliasedClip(D2D1::RectF(area.left - 1.0f, area.top - 1.0f, area.right + 1.0f, area.bottom + 1.0f), picture);
    std::vector<ShownRow> rows = body.right > body.left ? ShownRows(cells, body) : std::vector<ShownRow>();
    // A row that came, went or moved can leave old pixels outside the new rows, so single rows are
    // repaired only when all of them kept their places.
    whole = whole || rows.size() != shownRows_.size();
    for (size_t i = 0; !whole && i < rows.size(); ++i)
        whole = rows[i].row != shownRows_[i].row || rows[i].top != shownRows_[i].top ||
                rows[i].bottom != shownRows_[i].bottom;
    // One copy for the whole height relies on base and picture having the same stride.
    if (whole) std::memcpy(picture.data, base.data, size_t(height) * picture.stride);
    for (size_t i = 0; i < rows.size(); ++i) {
        if (!whole && rows[i].key == shownRows_[i].key) continue;
        // Texts are blended onto what is there, so the old ones must first be overwritten with the
        // layer's pixels; after a whole copy that is already done.
        if (!whole)
            for (int y = rows[i].top; y < rows[i].bottom; ++y)
                std::memcpy(picture.data + size_t(y) * picture.stride + size_t(body.left) * 4,
                            base.data + size_t(y) * base.stride + size_t(body.left) * 4,
                            size_t(body.right - body.left) * 4);
        ComposeRow(picture, rows[i], body);
        ++rowsComposed_;
    }
    shownRows_ = std::move(rows);
    return true;
}
