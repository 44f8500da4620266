#pragma once
// The interface and common base of every drawn control, and the interfaces
// through which controls and hosts report to, or are drawn by, their owner.
// Controls are not windows: a host draws them into its off-screen target and
// feeds them its mouse input.
#include "app/foundation/value_types.h"
#include "mfc/cstring.h"

#include <d2d1.h>

#include <cstdint>

class D2DUIButton;

// Points are in the host's client coordinates.
struct D2DUIPoint {
    int x = 0;
    int y = 0;
};

class ID2DUIEventHandler {
public:
    virtual ~ID2DUIEventHandler() = default;
    virtual void onBtnClk(int id) {}
    virtual void onCheckBtnClk(int id, int state) {}
    virtual void onRadioBtnSel(int id, int index) {}
    virtual void onComboSel(int id, int index) {}
    virtual void onSliderPos(int id, int position) {}
    // The picked date or time: a 16-byte OLE date value with its status.
    virtual void onDateSel(const void* date) {}
    virtual void onTimeSel(const void* time) {}
    virtual void onListItemClk(int row) {}
    virtual void onListItemDbClick(int row) {}
};

class ID2DUIControlBase;

class ID2DUIDialogHandler {
public:
    virtual ~ID2DUIDialogHandler() = default;
    virtual void OnDraw() {}
};

class ID2DUIButtonHandler {
public:
    virtual ~ID2DUIButtonHandler() = default;
    virtual void DrawItem(ID2DUIControlBase* control, ID2D1RenderTarget* target, ID2D1SolidColorBrush* brush) {}
};

class ID2DUISliderHandler {
public:
    virtual ~ID2DUISliderHandler() = default;
    virtual void DrawSlider(ID2D1RenderTarget* target, ID2D1SolidColorBrush* brush) {}
};

class ID2DUIListItemHandler {
public:
    virtual ~ID2DUIListItemHandler() = default;
    virtual void DrawItem(int row, int column, D2DUIButton* cell, const RectF& rect, ID2D1SolidColorBrush* brush,
                          ID2D1RenderTarget* target) {}
};

class ID2DUIStaticViewHandler {
public:
    virtual ~ID2DUIStaticViewHandler() = default;
    virtual void OnDraw() {}
};

class ID2DUIImageViewHandler {
public:
    virtual ~ID2DUIImageViewHandler() = default;
    virtual void OnDraw() {}
};

class ID2DUIControlBase {
public:
    virtual ~ID2DUIControlBase() = default;
    virtual void Draw(ID2D1RenderTarget* target, ID2D1SolidColorBrush* brush) = 0;
    virtual void SetRect(const RectF& rect) = 0;
    // 1: the control changed and the host should repaint.
    virtual int OnMouseMove(UINT flags, D2DUIPoint point) { return 1; }
    virtual int OnLButtonDown(D2DUIPoint point) { return 1; }
    virtual int OnLButtonUp(D2DUIPoint point) { return 1; }
    virtual void OnMouseLeave() {}
    // The delta is signed: one notch back is -120.
    virtual int OnMouseWheel(UINT flags, short delta, D2DUIPoint point) { return 1; }
    virtual int HitTest(D2DUIPoint point) { return 1; }
    // The host lost the mouse capture (another window took it, a message box opened, Alt+Tab): a press or
    // drag cannot go on without it, as no release will come.
    virtual void OnCaptureLost() {}
};

enum D2DUIKind {
    kKindDefault = 0,
    kKindLabel = 1,
    kKindButton = 2,
    kKindCheck = 3,
    kKindRadio = 4,
    kKindCombo = 5,
    kKindGroupBox = 7
};

class D2DUIControlBase : public ID2DUIControlBase {
public:
    int OnMouseMove(UINT flags, D2DUIPoint point) override;
    int OnLButtonDown(D2DUIPoint point) override;
    int OnLButtonUp(D2DUIPoint point) override;
    void OnMouseLeave() override;
    int OnMouseWheel(UINT, short, D2DUIPoint) override { return 1; }
    int HitTest(D2DUIPoint point) override;
    virtual void OnClick(ID2DUIEventHandler* owner, D2DUIPoint point) {}
    // Controls with options of their own (radio buttons): the first option
    // under the point, with its rectangle and tooltip. False when none, or
    // when the first found has an empty rectangle.
    virtual bool FindOptionAt(D2DUIPoint point, RectF& optionRect, int& optionTooltip) { return false; }
    // What the pointer has made of the control's look (hover, press, and whatever a control adds), as one value:
    // the hover poll repaints only when a value changes.
    virtual uint64_t PointerLook() const { return uint64_t(hovered) | uint64_t(pressed) << 1; }

    // Places an icon and a text inside rect less insets (kinds 0 to 5; any
    // other kind leaves both rectangles as they were).
    void PlaceIconAndText(int placementKind, unsigned gap, int centerGroup, D2D1_SIZE_F iconSize, int textWidth,
                          int textHeight, RectF& iconRect, RectF& textRect) const;

    int kind = kKindDefault;
    int enabled = 1;
    int locked = 0;
    int visible = 1;
    int id = 0;
    RectF rect;
    RectF insets;  // left, top, right, bottom distances
    int hovered = 0;
    int pressed = 0;
    float opacity = 1.0f;
    CString text;
    int tooltipId = -1;
    int tooltipPlacement = 2;
    D2DUIPoint tooltipOffset{5, 10};

protected:
    bool TakesPress() const { return kind != kKindLabel && kind != kKindGroupBox; }
};

// The base of a control in a host's list (every control derives from it); null for anything else.
inline D2DUIControlBase* AsControlBase(ID2DUIControlBase* c) { return dynamic_cast<D2DUIControlBase*>(c); }

inline D2D1_COLOR_F ToD2DColor(const CLR& c, float alpha = 1.0f) {
    return D2D1::ColorF(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, alpha);
}
inline RectF ToRectF(const RECT& r) {
    return RectF(static_cast<int>(r.left), static_cast<int>(r.top), static_cast<int>(r.right),
                 static_cast<int>(r.bottom));
}
inline D2D1_RECT_F ToD2DRect(const RectF& r) { return D2D1::RectF(r.left, r.top, r.right, r.bottom); }
