#pragma once
// The context menu: button rows and separators in one grid panel, shown at a
// screen point, flipped up or left to fit its monitor, hidden when it loses
// the activation.
#include "app/d2dui/d2dui_dialog.h"

#include <vector>

struct MenuSize {
    int width = 0;
    int height = 0;
};
// Separator rows are 6 high instead of an item's height.
MenuSize MeasureMenu(int widestText, const RectF& margins, int rowCount, int separatorCount, int itemHeight,
                     int itemSpacing);
// The menu's rectangle with its top-left at the point, moved up and/or left
// on the first monitor that holds the point but not the whole menu.
RECT PlaceMenu(POINT point, MenuSize size, const std::vector<RECT>& monitors);

class D2DUIPopupMenu : public D2DUIDialog {
public:
    static constexpr int kPanelId = 14000;
    D2DUIPopupMenu(ID2DUIEventHandler* commandOwner, CLR backgroundColor, CWnd* parentWindow);

    BOOL OnInitDialog() override;
    int AddItem(int commandId, const CString& itemText, int itemEnabled);
    int AddSeparator();
    void RemoveAllItems();
    void ShowAt(POINT screenPoint);
    // Escape hides the menu as a click elsewhere does; Enter stays swallowed as in every toolkit window.
    BOOL PreTranslateMessage(MSG* msg) override;
    // Injected by tests; empty means the display's monitors.
    std::vector<RECT> monitorsOverride;

    ID2DUIEventHandler* commandOwner;
    std::vector<CountedPtr<ID2DUIControlBase>> items;
    RECT menuRect{};
    int rowCount = 0;
    int separatorCount = 0;
    int itemSpacing = 4;
    int itemHeight = 35;
    CString itemFontFace = L"Arial";
    float itemFontSize = 15.0f;
    int itemBold = 0;
    CLR itemTextColor{255, 255, 255};
    CLR itemHoverColor{54, 52, 77};
    CLR itemPressedColor{24, 22, 37};

protected:
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnMouseLeave() override;
    void OnActivate(UINT state, CWnd* other, BOOL minimized) override;
    void OnSize(UINT type, int cx, int cy) override;

private:
    std::vector<RECT> Monitors() const;
};
