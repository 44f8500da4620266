/*
 * Implements a scrolling list on a two-panel grid: a header row whose cells set the column widths,
 * and a body panel with a row for each item. Items hold the buttons and grid rows hold the
 * rectangles, and the two must stay in step by index. The frame is made first, then columns, items
 * and cell texts. Size and content changes feed layout_, whose scroll positions give the offsets
 * that hit testing and drawing both subtract from the grid's rectangles. Mouse handlers change
 * that state and invalidate the window, and painting reads it.
 */
#include "app/d2dui/d2dui_list.h"

#include "app/d2dui/d2dui_dialog.h"
#include "app/d2dui/d2dui_line.h"
#include "app/foundation/debug_trace.h"

#include <algorithm>

namespace {

// The offsets are subtracted, since scrolling forward moves the content up and left: a top of 120
// with dy 50 shows at 70.
RectF Moved(const RectF& r, float dx, float dy) { return RectF(r.left - dx, r.top - dy, r.right - dx, r.bottom - dy); }

// The comparisons are strict, so rectangles that merely share an edge do not intersect.
bool Intersects(const RectF& a, const RectF& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// A row's band: its first cell's top-left to its last cell's bottom-right.
bool RowBand(const D2DUIGridRow& row, RectF& band) {
    // front() and back() need at least one cell, and a row just inserted has none until its texts
    // are set.
    if (row.cells.empty()) return false;
    band = RectF(row.cells.front()->rect.left, row.cells.front()->rect.top, row.cells.back()->rect.right,
                 row.cells.back()->rect.bottom);
    return true;
}

}  // namespace

D2DUIListControl::~D2DUIListControl() {
    DebugTrace(L"[ %s ] start", L"D2DUIListControl::~D2DUIListControl");
    // The window goes first, while the rows still exist, because DestroyWindow sends messages to
    // this control before it returns.
    if (m_hWnd) DestroyWindow();
    {
        ScopedLock hold(lock_);
        items.clear();
        columns.clear();
    }
    DebugTrace(L"[ %s ] end", L"D2DUIListControl::~D2DUIListControl");
}

// Joins rows with line breaks and cells with tabs. A null cell still gets its tab, so the later
// columns keep their places.
CString D2DUIListControl::RowsText() const {
    ScopedLock hold(lock_);
    CString text;
    for (const auto& item : items) {
        if (!text.IsEmpty()) text += L"\r\n";
        bool first = true;
        for (const CountedPtr<D2DUIButton>& cell : item->cells) {
            if (!first) text += L"\t";
            first = false;
            if (cell) text += cell->text;
        }
    }
    return text;
}

// Answers the text messages with the rows' contents, so that whoever asks the window for its text
// gets the whole list. The length reported leaves out the terminating null, as WM_GETTEXTLENGTH
// requires.
bool D2DUIListControl::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    if (message != WM_GETTEXT && message != WM_GETTEXTLENGTH) return CStatic::OnMessage(message, wParam, lParam, result);
    const CString text = RowsText();
    if (message == WM_GETTEXTLENGTH) {
        result = text.GetLength();
        return true;
    }
    auto* into = reinterpret_cast<wchar_t*>(lParam);
    const size_t room = static_cast<size_t>(wParam);
    if (!into || room == 0) {
        result = 0;
        return true;
    }
    // room counts the terminating null: with room 5 and a text of 10 characters, 4 are copied and
    // the null takes the fifth place. Room 0 has returned above, so the subtraction cannot wrap.
    const size_t copied = std::min(room - 1, static_cast<size_t>(text.GetLength()));
    std::copy_n(text.GetString(), copied, into);
    into[copied] = L'\0';
    result = static_cast<LRESULT>(copied);
    return true;
}

BOOL D2DUIListControl::PreTranslateMessage(MSG* msg) {
    // TRUE marks the message as handled, so keys matched here are not dispatched further.
    return IsEnterOrEscape(msg) ? TRUE : CStatic::PreTranslateMessage(msg);
}

// Must run before columns or items are added: AddColumn looks for row 0 of the header panel and
// does nothing without it, and items need the body panel. Both panels start with empty rectangles,
// which OnSize sets.
D2DUIGridPanel* D2DUIListControl::CreateFrame() {
    CreateRenderTargets(this);
    if (offscreenTarget) offscreenTarget->CreateSolidColorBrush(D2D1::ColorF(0, 0, 0, 1), brush.receive());
    AddPanel(kHeaderPanel, 0, CLR(), 0, 0, 0, 0);
    AddRow(kHeaderPanel, -1, 0, CLR(), 0, 0, 0, 0)->cellSpacing = spacing;
    D2DUIGridPanel* body = AddPanel(kBodyPanel, 0, CLR(), 0, 0, 0, 0);
    body->rowSpacing = spacing;
    layout_.margins = RectF(10.0f, 10.0f, 10.0f, 10.0f);
    return body;
}

// The width given here becomes the size of the header cell, from which SetItemText takes the width
// of the body cells. Columns therefore have to exist before the texts under them.
void D2DUIListControl::AddColumn(const CString& title, int width) {
    CountedPtr<D2DUIButton> button(new D2DUIButton);
    button->text = title;
    button->textAlign = 1;
    button->rounded = 1;
    button->cornerRadius = {5, 5};
    button->idleFill = 1;
    button->idleColor = headerIdleColor;
    button->borderVisible = 1;
    button->borderColor = CLR(64, 62, 77);
    button->hoverColor = itemHoverColor;
    button->pressedColor = itemPressedColor;
    button->textColor = itemTextColor;
    button->fontFace = headerFont;
    button->fontSize = headerFontSize;
    ScopedLock hold(lock_);
    D2DUIGridRow* header = GetRow(kHeaderPanel, 0);
    if (!header) return;
    AddCell(kHeaderPanel, 0, width, 0, CLR(), 0, 10, 0, 10);
    // The cell just added is the last one, hence size() - 1.
    AttachToCell(kHeaderPanel, 0, static_cast<int>(header->cells.size()) - 1, button.get(), nullptr);
    columns.push_back(button);
    ++columnCount;
}

// Keys are unique: a key already in the list gives -1 and changes nothing. Otherwise the result is
// the new row's index, which is valid for SetItemText until a row above it is deleted.
int D2DUIListControl::InsertItem(const CString& key) {
    ScopedLock hold(lock_);
    for (auto& item : items)
        if (item->key == key) return -1;
    CountedPtr<ListItem> item(new ListItem);
    item->key = key;
    items.push_back(item);
    ++itemCount;
    // The grid row is appended right after the item, so both have the same index. It starts
    // without cells.
    D2DUIGridRow* row = AddRow(kBodyPanel, rowHeight, 0, CLR(), 0, 0, 0, 0);
    if (row) row->cellSpacing = spacing;
    LayOutListRow(itemCount - 1);
    return itemCount - 1;
}

// Appends a cell to the row at each call. column is checked and picks the width, but does not
// place the cell, so a row's texts must be set from left to right, once for each column. Returns
// null for an index out of range.
D2DUIButton* D2DUIListControl::SetItemText(int row, int column, const CString& text, int align) {
    ScopedLock hold(lock_);
    if (row < 0 || row >= itemCount || column < 0 || column >= columnCount) return nullptr;
    D2DUIGridRow* header = GetRow(kHeaderPanel, 0);
    D2DUIGridRow* bodyRow = GetRow(kBodyPanel, row);
    if (!header || !bodyRow || column >= static_cast<int>(header->cells.size())) return nullptr;
    CountedPtr<D2DUIButton> cell(new D2DUIButton);
    cell->text = text;
    cell->textAlign = align;
    cell->hoverColor = itemHoverColor;
    cell->pressedColor = itemPressedColor;
    cell->textColor = itemTextColor;
    cell->fontFace = rowFont;
    cell->fontSize = rowFontSize;
    // The width comes from the header cell, so a column of width 80 gives a body cell of 80 below
    // it.
    AppendCell(kBodyPanel, row, header->cells[column]->size, 0, CLR(), 0, 0, 0, 0);
    LayOutListRow(row);
    AttachToCell(kBodyPanel, row, static_cast<int>(bodyRow->cells.size()) - 1, cell.get(), nullptr);
    items[row]->cells.push_back(cell);
    UpdateScrollBars();
    // The list holds the button through items; the plain pointer must not be used after its row is
    // deleted unless the caller holds a count of its own.
    return cell.get();
}

void D2DUIListControl::DeleteItem(int row) {
    ScopedLock hold(lock_);
    if (row < 0 || row >= itemCount) return;
    // The grid row, the item and the count go together under one lock, so that an index means the
    // same row in all of them.
    RemoveListRow(row);
    items.erase(items.begin() + row);
    --itemCount;
    // The rows below move up into the gap.
    Recalc();
    UpdateScrollBars();
}

void D2DUIListControl::DeleteAllItems() {
    ScopedLock hold(lock_);
    items.clear();
    if (D2DUIGridPanel* body = GetPanel(kBodyPanel)) body->ClearRows();
    itemCount = 0;
    UpdateScrollBars();
}

void D2DUIListControl::SetBackgroundGradient(CLR first, CLR second) {
    gradientStartColor = first;
    gradientEndColor = second;
    gradientDirection = 2;
    gradientVisible = 1;
    gradientBrush.reset();
    // Without a target or window the brush stays null, and DrawContent makes it at the next paint
    // from the colours stored above.
    if (!offscreenTarget || !m_hWnd) return;
    CRect client;
    GetClientRect(&client);
    gradientBrush = MakeGradient(offscreenTarget.get(), first, second, ToRectF(client), gradientDirection);
}

// One handler serves all owner-drawn columns: each call adds a column, while the handler given
// last replaces the one before.
void D2DUIListControl::SetOwnerDrawColumn(ID2DUIListItemHandler* handler, int column) {
    itemHandler = handler;
    ownerDrawColumns.push_back(column);
}

// Measured from the header's cells, not the body's, so the scrollable width is known even while
// the list has no rows.
float D2DUIListControl::ContentWidth() const {
    std::vector<int> widths;
    if (D2DUIGridRow* header = GetRow(kHeaderPanel, 0))
        for (auto& cell : header->cells) widths.push_back(cell->size);
    return ListContentWidth(widths, spacing);
}

float D2DUIListControl::ContentHeight() const { return ListContentHeight(itemCount, rowHeight, spacing); }

void D2DUIListControl::UpdateScrollBars() {
    // Callers such as DeleteItem already hold lock_ here, so the lock has to let the same thread
    // in again.
    ScopedLock hold(lock_);
    UpdateListScrollBars(layout_, ContentWidth(), ContentHeight());
}

void D2DUIListControl::ScrollToEnd() {
    ScopedLock hold(lock_);
    // The position is a fraction of the scroll range, not pixels, so 1.0 means the end however
    // many rows there are.
    layout_.vertical.position = 1.0f;
    UpdateScrollBars();
}

// The order matters: the area is divided first, the panels take their rectangles from it, Recalc
// places the cells inside them, and the scroll bars are then worked out for the new view.
void D2DUIListControl::OnSize(UINT, int cx, int cy) {
    ResizeTargets(cx, cy);
    ScopedLock hold(lock_);
    CRect client;
    GetClientRect(&client);
    LayOutListArea(layout_, ToRectF(client), headerVisible, headerHeight);
    if (headerVisible) SetPanelRect(kHeaderPanel, layout_.header);
    SetPanelRect(kBodyPanel, layout_.body);
    Recalc();
    UpdateScrollBars();
    if (gradientBrush) {
        D2D1_LINEAR_GRADIENT_BRUSH_PROPERTIES line = GradientLine(layout_.area, gradientDirection);
        gradientBrush->SetStartPoint(line.startPoint);
        gradientBrush->SetEndPoint(line.endPoint);
    }
    Invalidate(FALSE);
}

// Gives the row under a point in client coordinates, or -1. The grid's rectangles do not scroll,
// so each band is moved by the current offsets before it is tested.
int D2DUIListControl::HitTestRow(CPoint point) {
    ScopedLock hold(lock_);
    D2DUIGridPanel* body = GetPanel(kBodyPanel);
    if (!body) return -1;
    float dx = ListOffsetX(layout_, ContentWidth()), dy = ListOffsetY(layout_, ContentHeight());
    RECT bodyRect{static_cast<LONG>(layout_.body.left), static_cast<LONG>(layout_.body.top),
                  static_cast<LONG>(layout_.body.right), static_cast<LONG>(layout_.body.bottom)};
    for (size_t i = 0; i < body->rows.size(); ++i) {
        RectF band;
        // A row without cells has no band.
        if (!RowBand(*body->rows[i], band)) continue;
        band = Moved(band, dx, dy);
        RECT r{static_cast<LONG>(band.left), static_cast<LONG>(band.top), static_cast<LONG>(band.right),
               static_cast<LONG>(band.bottom)};
        RECT visible;
        // The band is cut to the body, so a part scrolled under the header cannot be hit: with the
        // body's top at 40, a band from 20 to 44 answers for y 40 to 43, since PtInRect leaves out
        // the bottom edge.
        if (IntersectRect(&visible, &r, &bodyRect) && ::PtInRect(&visible, point)) return static_cast<int>(i);
    }
    return -1;
}

void D2DUIListControl::OnMouseMove(UINT, CPoint point) {
    ScopedLock hold(lock_);
    ListScrollBar& h = layout_.horizontal;
    ListScrollBar& v = layout_.vertical;
    // While one thumb is dragged the other bar is left alone, so passing over it neither moves nor
    // lights it.
    if (h.needed && !v.dragging) {
        if (h.dragging)
            DragThumbX(h, static_cast<float>(point.x));
        else
            h.hovered = h.thumb.Contains(point.x, point.y) ? 1 : 0;
    }
    if (v.needed && !h.dragging) {
        if (v.dragging)
            DragThumbY(v, static_cast<float>(point.y));
        else
            v.hovered = v.thumb.Contains(point.x, point.y) ? 1 : 0;
    }
    Invalidate(FALSE);
}

// Relies on the hovered flags that OnMouseMove and EndDrags leave: a press on a hovered thumb
// starts a drag, and any other press selects the row under it.
void D2DUIListControl::OnLButtonDown(UINT, CPoint point) {
    ScopedLock hold(lock_);
    pressStartedDrag_ = false;
    for (ListScrollBar* bar : {&layout_.horizontal, &layout_.vertical}) {
        if (!bar->needed || !bar->hovered) continue;
        bar->dragging = 1;
        bar->dragOffsetX = static_cast<float>(point.x) - bar->thumb.left;
        // Remembers where inside the thumb it was grabbed, so that it does not jump to the
        // pointer: a press at y 130 on a thumb whose top is 120 keeps 10.
        bar->dragOffsetY = static_cast<float>(point.y) - bar->thumb.top;
        pressStartedDrag_ = true;
        // With the capture, moves and the release still arrive when the pointer leaves the window.
        SetCapture();
    }
    int row = HitTestRow(point);
    // A press where there is no row sets -1 and so clears the selection. A press that began a drag
    // leaves it as it was.
    if (!pressStartedDrag_) selectedRow = row;
    Invalidate(FALSE);
}

void D2DUIListControl::OnLButtonUp(UINT, CPoint point) {
    int row = HitTestRow(point);
    // A click needs press and release on the same row. It is worked out before pressStartedDrag_
    // is cleared, since the end of a drag over the selected row must not count as one.
    bool click = !pressStartedDrag_ && row >= 0 && row == selectedRow && owner;
    pressStartedDrag_ = false;
    EndDrags(point);
    Invalidate(FALSE);
    // Last: the owner may do anything with the list from its notification.
    if (click) owner->onListItemClk(row);
}

void D2DUIListControl::EndDrags(CPoint point) {
    ScopedLock hold(lock_);
    for (ListScrollBar* bar : {&layout_.horizontal, &layout_.vertical}) {
        if (!bar->dragging) continue;
        bar->dragging = 0;
        // The pointer may have left the thumb during the drag, so the hover is tested afresh.
        bar->hovered = bar->thumb.Contains(point.x, point.y) ? 1 : 0;
    }
    // ReleaseCapture sends WM_CAPTURECHANGED at once, which enters OnCaptureChanged while lock_ is
    // held; the drags are already over by then.
    if (::GetCapture() == m_hWnd) ReleaseCapture();
}

void D2DUIListControl::OnLButtonDblClk(UINT, CPoint point) {
    int row = HitTestRow(point);
    // The first press of the pair chose selectedRow, so a double click counts only if it ends on
    // that same row.
    if (row >= 0 && row == selectedRow && owner) owner->onListItemDbClick(row);
}

BOOL D2DUIListControl::OnMouseWheel(UINT, short delta, CPoint point) {
    // Windows gives the wheel message's point in screen coordinates, while layout_ is in client
    // coordinates.
    ScreenToClient(&point);
    ScopedLock hold(lock_);
    const ListLayout& l = layout_;
    // The range starts at the body's top, so the wheel does nothing over the header, and runs to
    // the bottom of the whole area.
    if (point.x >= l.area.left && point.x <= l.area.right && point.y >= l.body.top && point.y <= l.area.bottom) {
        WheelListThumbs(layout_, delta);
        Invalidate(FALSE);
    }
    return TRUE;
}

void D2DUIListControl::OnMouseLeave() {
    ScopedLock hold(lock_);
    layout_.horizontal.hovered = layout_.vertical.hovered = 0;
    // A drag outside the window goes on until the release; the capture brings it here.
    if (::GetCapture() != m_hWnd) layout_.horizontal.dragging = layout_.vertical.dragging = 0;
    Invalidate(FALSE);
}

// The capture can be taken away without a button release, for instance by another window; ending
// the drags here keeps a thumb from following the pointer afterwards.
void D2DUIListControl::OnCaptureChanged(CWnd*) {
    ScopedLock hold(lock_);
    layout_.horizontal.dragging = layout_.vertical.dragging = 0;
    Default();
}

// Brushes belong to the device that made them. With gradientBrush empty, DrawContent makes it
// again at the next paint.
void D2DUIListControl::OnDeviceLost() {
    brush.reset();
    gradientBrush.reset();
}

void D2DUIListControl::OnPaint() {
    // Needed although nothing is drawn through it: it validates the update region, without which
    // Windows would keep sending WM_PAINT.
    CPaintDC dc(m_hWnd);
    PaintFrame([this](ID2D1RenderTarget* t) {
        DrawContent(t);
        return t->EndDraw();
    });
}

void D2DUIListControl::DrawContent(ID2D1RenderTarget* t) {
    if (gradientVisible && !gradientBrush)
        gradientBrush = MakeGradient(t, gradientStartColor, gradientEndColor, layout_.area, gradientDirection);
    ID2D1SolidColorBrush* b = BeginOffscreen(t, brush, backgroundColor);
    if (b) DrawPane(t, b, gradientBrush.get());
}

// Paints from back to front: background and frame, header, rows, then the scroll bars on top. A
// null gradient falls back to the plain background colour.
void D2DUIListControl::DrawPane(ID2D1RenderTarget* t, ID2D1SolidColorBrush* b, ID2D1LinearGradientBrush* gradient) {
    b->SetOpacity(1.0f);
    const ListLayout& l = layout_;
    if (gradientVisible && gradient) {
        // The brush may have been made for another rectangle, as SetBackgroundGradient uses the
        // whole client area, so its line is fitted to the current area at each paint.
        D2D1_LINEAR_GRADIENT_BRUSH_PROPERTIES line = GradientLine(l.area, gradientDirection);
        gradient->SetStartPoint(line.startPoint);
        gradient->SetEndPoint(line.endPoint);
        if (rounded)
            t->FillRoundedRectangle(D2D1::RoundedRect(ToD2DRect(l.area), static_cast<float>(cornerRadius.x),
                                                      static_cast<float>(cornerRadius.y)),
                                    gradient);
        else
            t->FillRectangle(ToD2DRect(l.area), gradient);
        if (frameVisible) {
            b->SetColor(ToD2DColor(frameColor));
            t->DrawRoundedRectangle(D2D1::RoundedRect(ToD2DRect(l.area), 15.0f, 15.0f), b, 2.0f);
        }
    } else {
        b->SetColor(ToD2DColor(backgroundColor));
        FillShape(t, b, l.area, rounded, cornerRadius);
        if (frameVisible) {
            b->SetColor(ToD2DColor(frameColor));
            StrokeShape(t, b, l.area, 0, cornerRadius, 2.0f);
        }
    }

    ScopedLock hold(lock_);
    // The header moves sideways with the columns but not down with the rows, so it takes dx and a
    // vertical offset of 0.
    const float dx = ListOffsetX(l, ContentWidth());
    D2DUIGridRow* header = GetRow(kHeaderPanel, 0);
    if (headerVisible && header) {
        RectF inner = header->innerRect;
        t->PushAxisAlignedClip(D2D1::RectF(inner.left + 3, inner.top + 3, inner.right - 3, inner.bottom - 3),
                               D2D1_ANTIALIAS_MODE_ALIASED);
        b->SetColor(D2D1::ColorF(54 / 255.0f, 52 / 255.0f, 77 / 255.0f, 1.0f));
        t->FillRoundedRectangle(
            D2D1::RoundedRect(D2D1::RectF(inner.left + 2, inner.top + 5, inner.right - 2, inner.bottom - 5), 10, 10),
            b);
        IDWriteTextFormat* format = D2DManager::GetInstance().GetTextFormat(headerFont, headerFontSize, 0, 1, 4);
        b->SetColor(D2D1::ColorF(1, 1, 1, 1));
        for (auto& column : columns)
            if (format)
                t->DrawText(column->text, static_cast<UINT32>(column->text.GetLength()), format,
                            ToD2DRect(Moved(column->rect, dx, 0.0f)), b);
        t->PopAxisAlignedClip();
    }
    // Keeps partly scrolled rows from painting over the header and the surroundings. The clip must
    // be popped before EndDraw, and here also before the scroll bars, which can lie outside the
    // body.
    t->PushAxisAlignedClip(D2D1::RectF(l.body.left - 1, l.body.top - 1, l.body.right + 1, l.body.bottom + 1),
                           D2D1_ANTIALIAS_MODE_ALIASED);
    DrawRows(t, b);
    t->PopAxisAlignedClip();
    if (l.horizontal.needed) DrawScrollBar(t, b, l.horizontal);
    if (l.vertical.needed) DrawScrollBar(t, b, l.vertical);
}

bool D2DUIListControl::IsOwnerDrawn(int column) const {
    return itemHandler && std::find(ownerDrawColumns.begin(), ownerDrawColumns.end(), column) != ownerDrawColumns.end();
}

// Lists the body cells at least partly in view, with their rectangles already scrolled, in row and
// then column order. The button pointers are not counted and may be null, so a caller must check
// them and not keep them past a change of the rows.
std::vector<D2DUIListControl::ShownCell> D2DUIListControl::ShownCells() const {
    std::vector<ShownCell> shown;
    ScopedLock hold(lock_);
    D2DUIGridPanel* body = GetPanel(kBodyPanel);
    if (!body) return shown;
    const float dx = ListOffsetX(layout_, ContentWidth()), dy = ListOffsetY(layout_, ContentHeight());
    // Leaves 10 pixels at the right of the cells when the vertical scroll bar shows; DrawRows
    // takes the same 10 off the selection band.
    const float narrower = layout_.vertical.needed ? 10.0f : 0.0f;
    bool odd = false;
    // odd flips for each row, in view or not, so a row keeps its stripe while the list scrolls.
    // Row 0 is not odd.
    for (size_t r = 0; r < body->rows.size(); ++r, odd = !odd) {
        const D2DUIGridRow& row = *body->rows[r];
        for (size_t c = 0; c < row.cells.size(); ++c) {
            RectF cellRect = Moved(row.cells[c]->rect, dx, dy);
            cellRect.right -= narrower;
            if (!Intersects(cellRect, layout_.body)) continue;
            shown.push_back({static_cast<int>(r), static_cast<int>(c), static_cast<D2DUIButton*>(row.cells[c]->control),
                             cellRect, odd, static_cast<int>(r) == selectedRow});
        }
    }
    return shown;
}

void D2DUIListControl::DrawRows(ID2D1RenderTarget* t, ID2D1SolidColorBrush* b) {
    D2DUIGridPanel* body = GetPanel(kBodyPanel);
    if (!body) return;
    // The selection is painted before the cells so that the texts lie over it. The index is
    // checked against the rows because selectedRow can be -1 or beyond the last row.
    if (selectedRow >= 0 && selectedRow < static_cast<int>(body->rows.size()) && !selectionHidden) {
        RectF band;
        if (RowBand(*body->rows[static_cast<size_t>(selectedRow)], band)) {
            band = Moved(band, ListOffsetX(layout_, ContentWidth()), ListOffsetY(layout_, ContentHeight()));
            band.right -= layout_.vertical.needed ? 10.0f : 0.0f;
            b->SetColor(D2D1::ColorF(88 / 255.0f, 164 / 255.0f, 145 / 255.0f, 1.0f));
            b->SetOpacity(0.3f);
            FillShape(t, b, band, selectionRounded, selectionRadius);
            // The brush is shared with all the drawing that follows, so the opacity must go back
            // to 1.
            b->SetOpacity(1.0f);
        }
    }
    for (const ShownCell& shown : ShownCells()) {
        const RectF& cellRect = shown.rect;
        // The stripe is opaque and would cover the selection painted above, so a selected row gets
        // none.
        if (alternateRows && shown.oddRow && !shown.selected) {
            b->SetColor(D2D1::ColorF(39 / 255.0f, 37 / 255.0f, 52 / 255.0f, 1.0f));
            t->FillRectangle(D2D1::RectF(cellRect.left - 5, cellRect.top, cellRect.right + 5, cellRect.bottom), b);
        }
        D2DUIButton* cell = shown.cell;
        if (IsOwnerDrawn(shown.column)) {
            // The handler draws with the same brush and target. It must leave the opacity at 1 and
            // pop its own clips, since the code after it sets just the colour.
            itemHandler->DrawItem(shown.row, shown.column, cell, cellRect, b, t);
        } else if (cell && !textsApart) {
            IDWriteTextFormat* format =
                D2DManager::GetInstance().GetTextFormat(cell->fontFace, cell->fontSize, 0, cell->textAlign, 4);
            b->SetColor(ToD2DColor(cell->textColor));
            if (format)
                t->DrawText(cell->text, static_cast<UINT32>(cell->text.GetLength()), format, ToD2DRect(cellRect), b);
        }
        // Lines stand between columns, not after the last: with 3 columns they follow columns 0
        // and 1.
        if (columnLines && shown.column < columnCount - 1) {
            // Without antialiasing a line one pixel wide stays sharp instead of spreading over two
            // pixel columns.
            t->SetAntialiasMode(D2D1_ANTIALIAS_MODE_ALIASED);
            b->SetColor(D2D1::ColorF(104 / 255.0f, 102 / 255.0f, 157 / 255.0f, 1.0f));
            FillLine(t, b, D2D1::Point2F(cellRect.right, cellRect.top), D2D1::Point2F(cellRect.right, cellRect.bottom),
                     1.0f, D2DManager::GetInstance().dashStroke.get());
            t->SetAntialiasMode(D2D1_ANTIALIAS_MODE_PER_PRIMITIVE);
        }
    }
}

// Draws the track and then the thumb over it. A hovered or dragged thumb takes the lighter fill at
// 0.4 opacity with a dark outline; an idle one has the darker fill at full opacity and the light
// outline.
void D2DUIListControl::DrawScrollBar(ID2D1RenderTarget* t, ID2D1SolidColorBrush* b, const ListScrollBar& bar) {
    auto shape = [](const RectF& r) { return D2D1::RoundedRect(ToD2DRect(r), 3.0f, 3.0f); };
    b->SetOpacity(1.0f);
    b->SetColor(D2D1::ColorF(24 / 255.0f, 22 / 255.0f, 37 / 255.0f, 1.0f));
    t->FillRoundedRectangle(shape(bar.track), b);
    b->SetColor(D2D1::ColorF(64 / 255.0f, 62 / 255.0f, 77 / 255.0f, 1.0f));
    t->DrawRoundedRectangle(shape(bar.track), b, 1.0f);
    const bool active = bar.dragging || bar.hovered;
    b->SetColor(active ? D2D1::ColorF(118 / 255.0f, 194 / 255.0f, 175 / 255.0f, 1.0f)
                       : D2D1::ColorF(88 / 255.0f, 164 / 255.0f, 145 / 255.0f, 1.0f));
    b->SetOpacity(active ? 0.4f : 1.0f);
    t->FillRoundedRectangle(shape(bar.thumb), b);
    // Full opacity again for the outline, and for whatever uses the shared brush next.
    b->SetOpacity(1.0f);
    b->SetColor(active ? D2D1::ColorF(64 / 255.0f, 62 / 255.0f, 77 / 255.0f, 1.0f)
                       : D2D1::ColorF(118 / 255.0f, 194 / 255.0f, 175 / 255.0f, 1.0f));
    t->DrawRoundedRectangle(shape(bar.thumb), b, 1.0f);
}
