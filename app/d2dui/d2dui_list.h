#pragma once
// A child window that draws a table: an optional header, rows keyed by a
// unique text, the selection, shading, column lines, its own scroll bars and
// owner-drawn columns. Worker threads add rows under the control's lock.
#include "app/d2dui/d2dui_button.h"
#include "app/d2dui/d2dui_core.h"
#include "app/d2dui/d2dui_grid.h"
#include "app/d2dui/d2dui_list_layout.h"
#include "app/foundation/lock.h"
#include "mfc/controls.h"

#include <vector>

struct ListItem {
    int reserved = 0;
    CString key;
    std::vector<CountedPtr<D2DUIButton>> cells;
};

class D2DUIListControl : public CStatic, public D2DUICore, public D2DUIGrid {
public:
    enum : int { kHeaderPanel = 100, kBodyPanel = kListBodyPanel };

    D2DUIListControl() = default;
    ~D2DUIListControl() override;

    // Targets, brush, header and body panels, margins; returns the body panel.
    D2DUIGridPanel* CreateFrame();
    void AddColumn(const CString& title, int width);
    // -1 when the key exists. Entry points that touch items, rows or scroll
    // state take the lock themselves; it is recursive, so a worker may hold it around several calls.
    int InsertItem(const CString& key);
    // The cell made as the row's next cell, with the width of that column's header; null for a bad row or column.
    D2DUIButton* SetItemText(int row, int column, const CString& text, int align);
    void DeleteItem(int row);
    void DeleteAllItems();
    void SetBackgroundGradient(CLR first, CLR second);
    void SetOwnerDrawColumn(ID2DUIListItemHandler* handler, int column);
    // The row under a client point, -1 for none.
    int HitTestRow(CPoint point);
    // Moves the vertical thumb to the end of its track, so the last row is in view; nothing without the bar.
    void ScrollToEnd();
    BOOL PreTranslateMessage(MSG* msg) override;
    // The window's text (WM_GETTEXT) is what the rows hold: a row a line, its cells apart by tabs, so that a
    // screen reader, or a test of the program from outside, reads what the list shows.
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
    CString RowsText() const;

    CSection& Lock() { return lock_; }
    // The whole content, from BeginDraw on (the caller ends the draw): the paint's off-screen drawing.
    void DrawContent(ID2D1RenderTarget* t);
    // The content on a target whose drawing has begun and is cleared to the background colour, with b and, when
    // the background is a gradient, gradient (both made on t).
    void DrawPane(ID2D1RenderTarget* t, ID2D1SolidColorBrush* b, ID2D1LinearGradientBrush* gradient);
    // A cell as the rows draw it: on the client (scrolled, narrowed beside a vertical bar), within the body.
    struct ShownCell {
        int row = 0, column = 0;
        D2DUIButton* cell = nullptr;
        RectF rect;
        bool oddRow = false, selected = false;
    };
    // Under the lock, row by row.
    std::vector<ShownCell> ShownCells() const;
    // Whether the item handler draws the column's cells.
    bool IsOwnerDrawn(int column) const;
    const ListLayout& Layout() const { return layout_; }
    float ContentWidth() const;
    float ContentHeight() const;

    CLR backgroundColor;
    int headerVisible = 1;
    int headerHeight = 50;
    CString headerFont = L"Arial";
    float headerFontSize = 15.0f;
    CString rowFont = L"Arial";
    float rowFontSize = 15.0f;
    CLR headerIdleColor;
    CLR itemHoverColor{54, 52, 77};
    CLR itemPressedColor{24, 22, 37};
    CLR itemTextColor{255, 255, 255};
    int spacing = 4;
    int rowHeight = 35;
    int alternateRows = 1;
    int columnLines = 1;
    int selectionRounded = 0;
    D2DUIPoint selectionRadius{5, 5};
    int gradientVisible = 0;
    CLR gradientStartColor;
    CLR gradientEndColor;
    int gradientDirection = 2;
    int frameVisible = 0;
    CLR frameColor{64, 62, 77};
    int rounded = 0;
    D2DUIPoint cornerRadius{10, 10};
    int selectionHidden = 0;
    ComPtr<ID2D1SolidColorBrush> brush;
    ComPtr<ID2D1LinearGradientBrush> gradientBrush;
    ID2DUIEventHandler* owner = nullptr;
    int selectedRow = -1;
    ID2DUIListItemHandler* itemHandler = nullptr;
    std::vector<CountedPtr<ListItem>> items;
    std::vector<CountedPtr<D2DUIButton>> columns;
    int columnCount = 0;
    int itemCount = 0;
    std::vector<int> ownerDrawColumns;
    // Set by a host that lays the texts on itself: the rows' shapes are drawn without the texts of the cells that
    // are not owner-drawn.
    bool textsApart = false;

    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
    void OnSize(UINT type, int cx, int cy) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnMouseLeave() override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnLButtonDblClk(UINT flags, CPoint point) override;
    BOOL OnMouseWheel(UINT flags, short delta, CPoint point) override;
    void OnCaptureChanged(CWnd* window) override;

protected:
    void OnDeviceLost() override;

private:
    void UpdateScrollBars();
    void DrawRows(ID2D1RenderTarget* t, ID2D1SolidColorBrush* b);
    void DrawScrollBar(ID2D1RenderTarget* t, ID2D1SolidColorBrush* b, const ListScrollBar& bar);
    void EndDrags(CPoint point);

    mutable CSection lock_;
    ListLayout layout_;
    // A press that started a thumb drag is no row click.
    bool pressStartedDrag_ = false;
};
