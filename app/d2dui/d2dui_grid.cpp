/*
 * Computes the rectangles of panels, rows and cells, hands them to the hosted controls and
 * windows, and draws the result. Recalc goes top down: a panel's inner rectangle gives the row
 * rectangles, and a row's inner rectangle gives its cells, so a parent must be placed before its
 * children. Adding rows, setting panel rectangles and removing rows change the data alone;
 * positions follow at the next layout. Draw reads the stored inner rectangles and computes no
 * layout.
 */
#include "app/d2dui/d2dui_grid.h"

#include "app/d2dui/d2d_manager.h"

namespace {

void MoveHostedWindow(const D2DUIGridItem& item) {
    if (!item.window || !item.window->m_hWnd) return;
    RECT r = WindowRectOf(item.innerRect, item.windowInsets);
    // SWP_SHOWWINDOW: every layout shows hosted windows; an owner detaches one to keep it hidden. A window of
    // another thread (a chart) gets its place as a request: a layout would otherwise wait for that thread's
    // answer, for ever when it no longer answers. Nor is the parent erased at once when one of its own windows
    // moves: under Wine that erase is sent to every child that waits for one, another thread's too, and waits for
    // its answer (Windows posts it); the owner paints what the layout uncovered.
    const bool foreign = ::GetWindowThreadProcessId(item.window->m_hWnd, nullptr) != ::GetCurrentThreadId();
    ::SetWindowPos(item.window->m_hWnd, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                   SWP_SHOWWINDOW | (foreign ? SWP_ASYNCWINDOWPOS : SWP_DEFERERASE));
}

void PlaceItem(D2DUIGridItem& item) {
    // The inner rectangle comes first: both the control and the window are placed from it.
    item.innerRect = InnerRectOf(item.rect, item.margins);
    if (item.control) item.control->SetRect(item.innerRect);
    MoveHostedWindow(item);
}

// Two passes: the first adds up the fixed widths and counts the cells that fill, the second places
// them from left to right. With 300 to share, spacing 5 and sizes 50, -1, -1, used is 60 and each
// fill gets 120: the cells span 0 to 50, 55 to 175 and 180 to 300.
void LayOutCells(D2DUIGridRow& row) {
    const RectF& inner = row.innerRect;
    float fixed = 0.0f;
    int fills = 0;
    for (auto& cell : row.cells) {
        // The layout goes by size, not by isFill, so a changed size takes effect at the next
        // layout.
        if (cell->size == -1)
            ++fills;
        else
            fixed += static_cast<float>(cell->size);
    }
    // The count is made signed before 1 is taken off; an empty row would otherwise wrap round to a
    // huge number.
    float used = fixed + static_cast<float>(static_cast<int>(row.cells.size()) - 1) * row.cellSpacing;
    float fill = fills ? (inner.right - inner.left - used) / fills : 0.0f;
    float x = inner.left;
    for (auto& cell : row.cells) {
        float width = cell->size == -1 ? fill : static_cast<float>(cell->size);
        cell->rect = RectF(x, inner.top, x + width, inner.bottom);
        x += width + row.cellSpacing;
        PlaceItem(*cell);
    }
}

// The same sharing as LayOutCells, but downwards. The inner rectangle is set even for a panel
// without rows, since its fill, frame and caption are drawn from it.
void LayOutPanel(D2DUIGridPanel& panel) {
    panel.innerRect = InnerRectOf(panel.rect, panel.margins);
    if (panel.rows.empty()) return;
    const RectF& inner = panel.innerRect;
    float fixed = 0.0f;
    int fills = 0;
    for (auto& row : panel.rows) {
        row->rect.left = inner.left;
        row->rect.right = inner.right;
        if (row->size == -1)
            ++fills;
        else
            fixed += static_cast<float>(row->size);
    }
    float used = fixed + static_cast<float>(static_cast<int>(panel.rows.size()) - 1) * panel.rowSpacing;
    // May come out negative when fixed rows are taller than the panel: nothing is clamped.
    float fill = fills ? (inner.bottom - inner.top - used) / fills : 0.0f;
    // With 100 to share, spacing 5 and heights 60, 60, -1, used is 130 and fill is -30: the last
    // row runs from 130 up to 100, and a window hosted in it is cut to height 0 by WindowRectOf.
    float y = inner.top;
    for (auto& row : panel.rows) {
        float height = row->size == -1 ? fill : static_cast<float>(row->size);
        row->rect.top = y;
        row->rect.bottom = y + height;
        y += height + panel.rowSpacing;
        PlaceItem(*row);
        // Must follow PlaceItem, which sets the row's inner rectangle that the cells are measured
        // in.
        LayOutCells(*row);
    }
}

// One brush serves fill and frame, so its colour is set before each use. The frame is drawn second
// and stays on top of the fill.
void FillAndFrame(ID2D1RenderTarget* t, ID2D1SolidColorBrush* brush, const RectF& r, const D2DUIGridLook& look) {
    D2D1_ROUNDED_RECT rr = D2D1::RoundedRect(ToD2DRect(r), static_cast<float>(look.cornerRadius.x),
                                             static_cast<float>(look.cornerRadius.y));
    if (look.fillVisible) {
        brush->SetColor(ToD2DColor(look.fillColor));
        if (look.rounded)
            t->FillRoundedRectangle(rr, brush);
        else
            t->FillRectangle(ToD2DRect(r), brush);
    }
    if (look.frameVisible) {
        const float frameWidth = look.frameWidth;
        brush->SetColor(ToD2DColor(look.frameColor));
        if (look.rounded) {
            t->DrawRoundedRectangle(rr, brush, frameWidth);
        } else {
            // Aliased drawing keeps straight edges sharp. The mode is then set to per primitive,
            // Direct2D's default, not to whatever the caller had before.
            t->SetAntialiasMode(D2D1_ANTIALIAS_MODE_ALIASED);
            t->DrawRectangle(ToD2DRect(r), brush, frameWidth);
            t->SetAntialiasMode(D2D1_ANTIALIAS_MODE_PER_PRIMITIVE);
        }
    }
}

void DrawItem(ID2D1RenderTarget* t, ID2D1SolidColorBrush* brush, const D2DUIGridItem& item) {
    FillAndFrame(t, brush, item.innerRect, item);
    if (item.control) item.control->Draw(t, brush);
}

// The caption stands above the inner rectangle, so its room must come from the top margin or the
// space over the panel. With the inner top at 100, text 16 high and an icon 24 high, the band runs
// from 66 to 100 and the icon starts at 71, centred in it.
void DrawCaption(ID2D1RenderTarget* t, ID2D1SolidColorBrush* brush, const D2DUIGridPanel& panel) {
    D2DManager& manager = D2DManager::GetInstance();
    TextSize size = manager.MeasureText(panel.caption, panel.captionFont, panel.captionSize, 0);
    float h = static_cast<float>(size.height);
    D2D1_SIZE_F icon = panel.captionIcon ? panel.captionIcon->GetSize() : D2D1::SizeF(0, 0);
    if (panel.captionIcon && icon.height > h) h = icon.height;
    const RectF& inner = panel.innerRect;
    RectF band(inner.left + 15.0f, inner.top - h - 10.0f, inner.right, inner.top);
    float textLeft = band.left;
    if (panel.captionIcon) {
        float top = band.top + (band.bottom - band.top - icon.height) / 2.0f;
        t->DrawBitmap(panel.captionIcon, D2D1::RectF(band.left, top, band.left + icon.width, top + icon.height), 1.0f,
                      D2D1_BITMAP_INTERPOLATION_MODE_LINEAR, nullptr);
        textLeft = band.left + icon.width + 10.0f;
    }
    IDWriteTextFormat* format = manager.GetTextFormat(panel.captionFont, panel.captionSize, 0, 0, 4);
    // The icon is already drawn by now; without a format just the text is left out.
    if (!format) return;
    brush->SetColor(D2D1::ColorF(1, 1, 1, 1));
    t->DrawText(panel.caption, static_cast<UINT32>(panel.caption.GetLength()), format,
                D2D1::RectF(textLeft, band.top, textLeft + static_cast<float>(size.width) + 10.0f, band.bottom), brush);
}

void InitItem(D2DUIGridItem& item, int index, int size, int fillFlag, CLR fillColor, const RectF& margins) {
    item.index = index;
    item.size = size;
    item.isFill = size == -1;
    item.fillVisible = fillFlag;
    item.fillColor = fillColor;
    item.margins = margins;
}

}  // namespace

RectF InnerRectOf(const RectF& rect, const RectF& margins) {
    // A rectangle not yet placed stays as it is: margins of 10 would turn 0, 0, 0, 0 inside out,
    // into 10, 10, -10, -10.
    if (rect.right - rect.left == 0.0f || rect.bottom - rect.top == 0.0f) return rect;
    return RectF(rect.left + margins.left, rect.top + margins.top, rect.right - margins.right,
                 rect.bottom - margins.bottom);
}

RECT WindowRectOf(const RectF& inner, const RectF& insets) {
    RECT r{static_cast<LONG>(inner.left + insets.left), static_cast<LONG>(inner.top + insets.top),
           static_cast<LONG>(inner.right - insets.right), static_cast<LONG>(inner.bottom - insets.bottom)};
    // A negative fill size would give a negative window size.
    if (r.right < r.left) r.right = r.left;
    if (r.bottom < r.top) r.bottom = r.top;
    return r;
}

D2DUIGridPanel* D2DUIGrid::AddPanel(int gridId, int fillFlag, CLR fillColor, float left, float top, float right,
                                    float bottom) {
    CountedPtr<D2DUIGridPanel> panel(new D2DUIGridPanel);
    panel->gridId = gridId;
    panel->fillVisible = fillFlag;
    panel->fillColor = fillColor;
    panel->margins = RectF(left, top, right, bottom);
    // The key is the id as unsigned, and the map's order is also the layout and drawing order:
    // higher ids are drawn over lower ones, and a negative id comes after all positive ones.
    panels_[static_cast<uint32_t>(gridId)] = panel;
    return panel.get();
}

D2DUIGridPanel* D2DUIGrid::GetPanel(int gridId) const {
    auto it = panels_.find(static_cast<uint32_t>(gridId));
    return it == panels_.end() ? nullptr : it->second.get();
}

void D2DUIGrid::SetPanelRect(int gridId, const RectF& rect) {
    if (D2DUIGridPanel* panel = GetPanel(gridId)) panel->rect = rect;
}

// The new row has no position until a layout runs; its index is its place at the end of the list.
D2DUIGridRow* D2DUIGrid::AddRow(int gridId, int height, int fillFlag, CLR fillColor, float left, float top, float right,
                                float bottom) {
    D2DUIGridPanel* panel = GetPanel(gridId);
    if (!panel) return nullptr;
    CountedPtr<D2DUIGridRow> row(new D2DUIGridRow);
    InitItem(*row, static_cast<int>(panel->rows.size()), height, fillFlag, fillColor, RectF(left, top, right, bottom));
    panel->rows.push_back(row);
    return row.get();
}

D2DUIGridCell* D2DUIGrid::AddCell(int gridId, int rowIndex, int width, int fillFlag, CLR fillColor, float left,
                                  float top, float right, float bottom) {
    D2DUIGridCell* cell = AppendCell(gridId, rowIndex, width, fillFlag, fillColor, left, top, right, bottom);
    if (cell) Recalc();
    return cell;
}

// The row must exist already, otherwise the result is null. Until a layout runs the cell's
// rectangles keep their initial values, and a control attached now is given those.
D2DUIGridCell* D2DUIGrid::AppendCell(int gridId, int rowIndex, int width, int fillFlag, CLR fillColor, float left,
                                     float top, float right, float bottom) {
    D2DUIGridRow* row = GetRow(gridId, rowIndex);
    if (!row) return nullptr;
    CountedPtr<D2DUIGridCell> cell(new D2DUIGridCell);
    InitItem(*cell, static_cast<int>(row->cells.size()), width, fillFlag, fillColor, RectF(left, top, right, bottom));
    row->cells.push_back(cell);
    return cell.get();
}

// The returned pointer holds no reference of its own: do not keep it past a removal of the row or
// a replacement of its panel.
D2DUIGridRow* D2DUIGrid::GetRow(int gridId, int row) const {
    D2DUIGridPanel* panel = GetPanel(gridId);
    if (!panel || row < 0 || row >= static_cast<int>(panel->rows.size())) return nullptr;
    return panel->rows[row].get();
}

void D2DUIGrid::AttachToCell(int gridId, int rowIndex, int cellIndex, ID2DUIControlBase* control, CWnd* window) {
    D2DUIGridRow* row = GetRow(gridId, rowIndex);
    if (!row) return;
    D2DUIGridItem* item = row;
    if (cellIndex != -1) {
        if (cellIndex < 0 || cellIndex >= static_cast<int>(row->cells.size())) return;
        item = row->cells[cellIndex].get();
    }
    // A null control leaves the present one attached, whereas the window is overwritten below in
    // either case. Passing null for the window therefore detaches it, without hiding it.
    if (control) {
        item->control = control;
        control->SetRect(item->innerRect);
    }
    item->window = window;
}

// The rows below keep their old rectangles until the next Recalc; only their numbers change here.
void D2DUIGrid::RemoveListRow(int row) {
    D2DUIGridPanel* panel = GetPanel(kListBodyPanel);
    if (!panel || row < 0 || row >= static_cast<int>(panel->rows.size())) return;
    panel->rows.erase(panel->rows.begin() + row);
    for (size_t i = 0; i < panel->rows.size(); ++i) panel->rows[i]->index = static_cast<int>(i);
}

void D2DUIGrid::LayOutListRow(int rowIndex) {
    D2DUIGridPanel* panel = GetPanel(kListBodyPanel);
    D2DUIGridRow* row = GetRow(kListBodyPanel, rowIndex);
    if (!panel || !row) return;
    // A row that shares out the panel's height moves every other row.
    if (row->size == -1) {
        Recalc();
        return;
    }
    const RectF& inner = panel->innerRect;
    // With the previous row ending at 45 and spacing 5, a row of height 20 gets 50 to 70. The
    // panel's inner rectangle must come from an earlier layout, as it is not worked out here.
    const float top = rowIndex == 0 ? inner.top : panel->rows[rowIndex - 1]->rect.bottom + panel->rowSpacing;
    row->rect = RectF(inner.left, top, inner.right, top + static_cast<float>(row->size));
    PlaceItem(*row);
    LayOutCells(*row);
}

void D2DUIGrid::Recalc() {
    // Panels with visible at 0 are laid out as well, and their hosted windows are moved and shown;
    // that flag is consulted when drawing.
    for (auto& [id, panel] : panels_) LayOutPanel(*panel);
}

void D2DUIGrid::Draw(ID2D1RenderTarget* t, ID2D1SolidColorBrush* brush) {
    constexpr float kAll = 1.0e9f;
    Draw(t, brush, RectF(-kAll, -kAll, kAll, kAll));
}

void D2DUIGrid::Draw(ID2D1RenderTarget* t, ID2D1SolidColorBrush* brush, const RectF& part) {
    if (!t || !brush) return;
    // What a control draws may stray a little beyond its rectangle (a frame's stroke, a glow); a caption stands
    // above its panel.
    constexpr float kStray = 8.0f, kCaption = 64.0f;
    // A loose overlap test, with extra room above for captions. For a panel whose inner top is 250
    // and a part ending at 200, the plain test compares 242 and fails, while the caption test
    // compares 178 and passes.
    const auto touches = [&](const RectF& r, float above) {
        return r.left - kStray < part.right && part.left < r.right + kStray && r.top - kStray - above < part.bottom &&
               part.top < r.bottom + kStray;
    };
    // Each item on its own: rows and cells are not clamped to their panel, nor cells to their row.
    for (auto& [id, panel] : panels_) {
        if (!panel->visible) continue;
        if (touches(panel->innerRect, 0.0f)) FillAndFrame(t, brush, panel->innerRect, *panel);
        if (!panel->caption.IsEmpty() && touches(panel->innerRect, kCaption)) DrawCaption(t, brush, *panel);
        // The order is back to front: panel, caption, row with its control, then that row's cells,
        // so cells cover what the row draws.
        for (auto& row : panel->rows) {
            if (touches(row->innerRect, 0.0f)) DrawItem(t, brush, *row);
            for (auto& cell : row->cells)
                if (touches(cell->innerRect, 0.0f)) DrawItem(t, brush, *cell);
        }
    }
}
