#pragma once
// The combo box: a button showing the current text and a drop arrow that opens
// a borderless popup listing the items, with a scroll thumb past ten items.
#include "app/d2dui/d2dui_dialog.h"
#include "app/d2dui/d2dui_edit.h"

#include <vector>

// The popup's scroll state, kept between layouts.
struct ComboScroll {
    int scrolling = 0;
    RectF thumbRect;
};

struct ComboPopupGeometry {
    int itemHeight = 0;
    int contentHeight = 0;
    int windowHeight = 0;
    RectF trackRect;
    RectF windowRect;
    std::vector<RectF> items;
};

// Lays out n items of the given text height; at most ten show, a longer list
// scrolls by the thumb. A list that fits again drops the thumb, so a refill
// never keeps a stale scroll offset.
ComboPopupGeometry LayOutComboPopup(int textHeight, int n, const RectF& margins, int itemSpacing, float popupWidth,
                                    ComboScroll& scroll);
// The thumb's top for a wanted top, kept inside the track.
float ClampThumbTop(float wantedTop, float thumbHeight, const RectF& track);

class D2DUIComboDlg : public D2DUIDialog, public ID2DUIDialogHandler {
public:
    D2DUIComboDlg(ID2DUIEventHandler* owner, int listPlacement, int comboStyle, ID2DUIButtonHandler* itemPainter,
                  CWnd* parentWindow);

    BOOL OnInitDialog() override;
    void AddItem(const CString& text);
    // The scroll state goes with the items; the selection stays.
    void RemoveAllItems();
    void ShowDropDown(const CRect& comboRect, float width);
    CString GetItemText(int id) const;
    void Relayout();
    void OnDraw() override;

    CString itemFontFace;
    float itemFontSize = 15.0f;
    int itemBold = 0;
    int popupGap = 0;
    CLR itemTextColor{255, 255, 255};
    CLR itemHoverTextColor{255, 255, 255};
    CLR itemPressedTextColor{255, 255, 255};
    CLR selectionColor{79, 93, 115};
    CLR itemHoverColor{54, 52, 77};
    CLR itemPressedColor{24, 22, 37};
    CLR thumbHoverColor{54, 52, 77};
    CLR thumbDragColor{79, 93, 115};
    CLR thumbColor{79, 93, 115};
    RectF margins{10.0f, 10.0f, 10.0f, 10.0f};
    int itemSpacing = 10;
    int listPlacement;
    int comboStyle;
    int itemHeight = 0;
    int contentHeight = 0;
    int pressedItem = -1;
    int selection = -1;
    PointF grabOffset{0.0f, 0.0f};
    int dragging = 0;
    int thumbHovered = 0;
    ComboScroll scroll;
    RectF trackRect;
    RectF windowRect;
    float popupWidth = 100.0f;
    ID2DUIButtonHandler* itemPainter;
    std::vector<D2DUIButton*> items;

protected:
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    BOOL OnMouseWheel(UINT flags, short delta, CPoint point) override;
    void OnMouseLeave() override;
    void OnCaptureChanged(CWnd* window) override;
    int OnMouseActivate(CWnd* topParent, UINT hitTest, UINT message) override;
    void OnActivate(UINT state, CWnd* other, BOOL minimized) override;

private:
    void MoveThumbTo(float top);

    CWnd* parentWindow_;
};

class D2DUICombo : public D2DUIButton, public IEditHandlerEx, public ID2DUIEventHandler {
public:
    D2DUICombo(ID2DUIEventHandler* owner, int comboStyle, int listPlacement, ID2DUIButtonHandler* itemPainter,
               CWnd* parentWindow);
    // The popup is destroyed only here, so no one keeps a freed one.
    ~D2DUICombo() override;

    // Makes the popup; once, after the fields are set and before the first item. Its window is made when it
    // first opens.
    bool Create();
    void Draw(ID2D1RenderTarget* target, ID2D1SolidColorBrush* brush) override;
    void OnClick(ID2DUIEventHandler* host, D2DUIPoint point) override;
    // An index with no item empties the text and sends nothing.
    void SetCurSel(int index);
    // The later of equal captions; case matters.
    int FindStringExact(const CString& text) const;
    // The editable style reads what was typed.
    CString GetText() const;
    void SetDropDownColor(CLR colour);
    // How wide a left-aligned text may be and still show whole beside the drop arrow.
    float TextRoomBesideArrow() const;

    // An item of the popup was chosen.
    void onBtnClk(int index) override;
    // Enter takes the typed text, Escape restores the combo's; neither is swallowed (the host's walk does).
    int OnEditKeyDown(int id, UINT key, UINT keyData) override;
    void OnSetFocus(int id) override;
    void OnKillFocus(int id) override;

    CWnd* parentWindow;
    D2DUIComboDlg* dropDown = nullptr;
    CEditEx* editWindow = nullptr;
    int comboStyle;
    int listPlacement;
    int dropDownGap = 0;
    CString editFontFace = L"Arial";
    float dropDownWidth = 0.0f;
    ID2DUIEventHandler* owner;
    ID2DUIButtonHandler* itemPainter;
    int arrowVisible = 1;
    int keepText = 0;

private:
    void CloseEdit();
    // The popup's window, made now if it is not yet; false when it cannot be.
    bool MakeDropDownWindow();
};
