#pragma once
// The layout engine of every host: panels by grid id, rows stacked from the
// top, cells from the left; each row or cell has a fixed size or shares the
// rest (-1), and can host one drawn control (its rectangle is set) and one
// child window (it is moved).
#include "app/d2dui/d2dui_control.h"
#include "app/d2dui/d2dui_picture.h"
#include "app/foundation/counted_ptr.h"
#include "mfc/wnd.h"

#include <cstdint>
#include <map>
#include <vector>

// Fill and frame of a panel, row or cell, drawn over its inner rectangle.
struct D2DUIGridLook {
    int frameVisible = 0;
    CLR frameColor;
    float frameWidth = 1.0f;
    int rounded = 0;
    D2DUIPoint cornerRadius{0, 0};
    int fillVisible = 0;
    CLR fillColor;
};

// What rows and cells share.
struct D2DUIGridItem : D2DUIGridLook {
    int index = -1;
    int size = -1;  // height of a row, width of a cell; -1 fills
    int isFill = 0;
    RectF rect;
    RectF innerRect;
    RectF margins;
    // A further inset for the hosted child window only.
    RectF windowInsets;
    ID2DUIControlBase* control = nullptr;
    CWnd* window = nullptr;
};

struct D2DUIGridCell : D2DUIGridItem {};

struct D2DUIGridRow : D2DUIGridItem {
    int cellSpacing = 5;
    std::vector<CountedPtr<D2DUIGridCell>> cells;
};

struct D2DUIGridPanel : D2DUIGridLook {
    int visible = 1;
    int gridId = 0;
    RectF rect;
    RectF innerRect;
    RectF margins;
    int rowSpacing = 5;
    D2DUIPicture captionIcon;
    CString caption;
    CString captionFont = L"Arial";
    float captionSize = 10.0f;
    std::vector<CountedPtr<D2DUIGridRow>> rows;

    // Rows and cells go; their controls and windows are not touched.
    void ClearRows() { rows.clear(); }
};

class D2DUIGrid {
public:
    virtual ~D2DUIGrid() = default;

    // A panel already under that id is released with its rows and cells.
    D2DUIGridPanel* AddPanel(int gridId, int fillFlag, CLR fillColor, float left, float top, float right, float bottom);
    D2DUIGridPanel* GetPanel(int gridId) const;
    // No recalculation; nothing when the panel is missing.
    void SetPanelRect(int gridId, const RectF& rect);
    D2DUIGridRow* AddRow(int gridId, int height, int fillFlag, CLR fillColor, float left, float top, float right,
                         float bottom);
    // Recalculates the whole grid, so controls in earlier cells get their rectangles again.
    D2DUIGridCell* AddCell(int gridId, int row, int width, int fillFlag, CLR fillColor, float left, float top,
                           float right, float bottom);
    // AddCell without the recalculation: the caller lays the row out (LayOutListRow) or the whole grid.
    D2DUIGridCell* AppendCell(int gridId, int row, int width, int fillFlag, CLR fillColor, float left, float top,
                              float right, float bottom);
    D2DUIGridRow* GetRow(int gridId, int row) const;
    // cell -1 hosts in the row itself. The control's rectangle is set at once;
    // the window is moved at the next recalculation.
    void AttachToCell(int gridId, int row, int cell, ID2DUIControlBase* control, CWnd* window);
    // Removes a row of the list body (panel 101) and numbers the rest again from 0.
    void RemoveListRow(int row);
    // Lays out one row of the list body and its cells right below the row before it, which must be laid out
    // already. The body's rows have fixed heights, so no other row moves: a list filled row by row costs one
    // row's layout per row, where a whole recalculation each time grows with the square of the rows.
    void LayOutListRow(int row);
    void Recalc();
    void Draw(ID2D1RenderTarget* target, ID2D1SolidColorBrush* brush);
    // Only the panels and items near `part` (the paint's clip, in the grid's coordinates): under Wine each Direct2D
    // call costs a fraction of a millisecond even where the clip leaves nothing to draw.
    void Draw(ID2D1RenderTarget* target, ID2D1SolidColorBrush* brush, const RectF& part);
    const std::map<uint32_t, CountedPtr<D2DUIGridPanel>>& Panels() const { return panels_; }

    // The list body's grid id.
    static constexpr int kListBodyPanel = 101;

protected:
    std::map<uint32_t, CountedPtr<D2DUIGridPanel>> panels_;
};

// rect less margins, unless rect has no width or no height.
RectF InnerRectOf(const RectF& rect, const RectF& margins);
// The child window's rectangle: inner rect less insets, each side truncated toward
// zero; width and height never below 0.
RECT WindowRectOf(const RectF& inner, const RectF& insets);
