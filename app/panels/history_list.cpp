/*
 * Keeps a log of timed messages, the newest selected, each with an optional path that turns its
 * text into an underlined link. AddItem fills the base list and paths_ together under the list's
 * lock; paths_ runs parallel to the rows, so index 0 of both is the oldest. Painting asks IsLink
 * for each cell: a link is drawn by DrawCellShapes into the kept layer, other texts go through
 * CellTexts to the composed rows. A double click looks the path up again and hands it to launcher.
 */
#include "app/panels/history_list.h"

#include "app/foundation/debug_trace.h"
#include "app/foundation/logger.h"
#include "app/foundation/my_helper.h"

#include <algorithm>

namespace {

CString RowKey(int sequence) {
    CString key;
    key.Format(L"%d", sequence);
    return key;
}

}  // namespace

HistoryList::HistoryList() {
    timeOfDay = [] { return MyHelper::FormatNow(L"%H:%M:%S"); };
}

HistoryList::~HistoryList() {
    DebugTrace(L"[ %s ] start", L"HistoryList::~HistoryList");
    {
        ScopedLock hold(Lock());
        paths_.clear();
    }
    DebugTrace(L"[ %s ] end", L"HistoryList::~HistoryList");
}

void HistoryList::Init() {
    rowFont = D2DManager::GetInstance().GetFontSlotName(3);
    headerFont = rowFont;
    rowFontSize = 12.0f;
    rowHeight = 30;
    SetBackgroundGradient(CLR(24, 22, 37), CLR(20, 20, 20));
    owner = this;
    CreateFrame();
    SetOwnerDrawColumn(this, 0);
    SetOwnerDrawColumn(this, 1);
    AddColumn(L"seq", 60);
    AddColumn(L"content", -1);
}

void HistoryList::AddItem(const CString& text, int color, const CString& path) {
    const CString time = timeOfDay ? timeOfDay() : CString();
    CLR colour;
    colour.Set(color);
    if (path.IsEmpty())
        Logger::GetInstance().WriteFormat(L"< History > %s", text.GetString());
    else
        Logger::GetInstance().WriteFormat(L"< History > %s: %s", text.GetString(), path.GetString());
    {
        ScopedLock hold(Lock());
        // A limit of 0 or less counts as 1. With maxRows 3 and three rows present, row 0 and its
        // path go, leaving two before the insert.
        while (itemCount >= std::max(maxRows, 1)) {
            DeleteItem(0);
            if (!paths_.empty()) paths_.erase(paths_.begin());
        }
        // rowsAdded_ keeps rising while old rows are deleted, so a row's key does not repeat an
        // earlier one.
        const int row = InsertItem(RowKey(++rowsAdded_));
        if (row < 0) return;
        SetItemText(row, 0, time, 1);
        if (D2DUIButton* cell = SetItemText(row, 1, text, 0)) {
            cell->textColor = colour;
            cell->textHoverColor = colour;
            cell->textPressedColor = colour;
        }
        // Pads or cuts paths_ so that the push below lands at index row.
        paths_.resize(static_cast<size_t>(row));
        paths_.push_back(path);
        selectedRow = row;
        ScrollToEnd();
    }
    if (m_hWnd) Invalidate(FALSE);
}

// Returns a copy, usable after the lock is released; a row out of range gives "".
CString HistoryList::PathOf(int row) {
    ScopedLock hold(Lock());
    if (row < 0 || row >= static_cast<int>(paths_.size())) return CString();
    return paths_[static_cast<size_t>(row)];
}

// Init gives the list the same font slot and size, so a change here belongs there too.
IDWriteTextFormat* HistoryList::ColumnFormat(int column) {
    return D2DManager::GetInstance().GetTextFormat(D2DManager::GetInstance().GetFontSlotName(3), 12.0f, 0,
                                                   column == 0 ? 1 : 0, 4);
}

bool HistoryList::IsLink(int row, int column) const {
    // The painting holds the list's lock, so the path entry of a drawn row is there already.
    return column == 1 && row >= 0 && row < static_cast<int>(paths_.size()) &&
           !paths_[static_cast<size_t>(row)].IsEmpty();
}

void HistoryList::DrawCellShapes(int row, int column, D2DUIButton* cell, const RectF& rect,
                                 ID2D1SolidColorBrush* brush, ID2D1RenderTarget* target) {
    IDWriteFactory* factory = D2DManager::GetInstance().writeFactory.get();
    IDWriteTextFormat* format = ColumnFormat(column);
    if (!IsLink(row, column) || !factory || !format) return;
    ComPtr<IDWriteTextLayout> layout;
    const float width = rect.right - rect.left, height = rect.bottom - rect.top;
    if (FAILED(factory->CreateTextLayout(cell->text.GetString(), static_cast<UINT32>(cell->text.GetLength()), format,
                                         width > 0 ? width : 0, height > 0 ? height : 0, layout.receive())))
        return;
    layout->SetUnderline(TRUE, DWRITE_TEXT_RANGE{0, static_cast<UINT32>(cell->text.GetLength())});
    brush->SetColor(ToD2DColor(cell->textColor));
    target->DrawTextLayout(D2D1::Point2F(rect.left, rect.top), layout.get(), brush);
}

// A link's text lies in the kept layer, so its words and colour must be in the layer's key, or a
// changed link would keep its old pixels.
void HistoryList::AddCellShapeKey(int row, int column, D2DUIButton* cell, LayerKey& key) {
    if (IsLink(row, column)) key.AddText(cell->text).Add(cell->textColor.ToInt());
}

void HistoryList::CellTexts(int row, int column, D2DUIButton* cell, const RectF& rect, std::vector<CellText>& texts) {
    // The layer already holds a link's text; a sprite as well would lay it on twice.
    if (IsLink(row, column)) return;
    CellText text;
    text.text = cell->text;
    text.format = ColumnFormat(column);
    text.colour = cell->textColor;
    text.box = ToD2DRect(rect);
    texts.push_back(text);
}

void HistoryList::onListItemDbClick(int row) {
    DebugTrace(L"onListItemDbClick : %d", row);
    const CString parameters = ExplorerParameters(PathOf(row));
    // Without a launcher set, a double click does nothing.
    if (parameters.IsEmpty() || !launcher) return;
    launcher(L"explorer", parameters);
}
