#pragma once
// The push button (also the caption buttons, list cells and the base of the
// other clickable controls) and the text/icon label.
#include "app/d2dui/d2dui_control.h"
#include "app/d2dui/d2dui_picture.h"

// The look both buttons and labels have: icon and text placement, shape and border.
struct D2DUIIconText {
    int placementKind = 0;
    int centerGroup = 0;
    int iconTextGap = 5;
    int rounded = 0;
    D2DUIPoint cornerRadius{0, 0};
    int borderVisible = 0;
    CLR borderColor{64, 62, 77};
    float borderWidth = 1.0f;
    int iconVisible = 0;
    int iconPngId = 0;
    D2DUIPicture iconBitmap;
    RectF iconRect;
    int textVisible = 1;
    RectF textRect;
    CLR textColor{255, 255, 255};
    CLR textDisabledColor{100, 100, 100};
    CString fontFace;
    float fontSize = 10.0f;
    int bold = 0;
    int textAlign = 1;
    int textVAlign = 4;
};

class D2DUIButton : public D2DUIControlBase, public D2DUIIconText {
public:
    D2DUIButton() {
        kind = kKindButton;
        fontFace = L"Arial";
    }

    void Draw(ID2D1RenderTarget* target, ID2D1SolidColorBrush* brush) override;
    void SetRect(const RectF& rect) override;
    // A toggle flips before the owner hears of the click.
    void OnClick(ID2DUIEventHandler* owner, D2DUIPoint point) override;

    ID2DUIButtonHandler* painter = nullptr;
    CLR borderHoverColor{64, 62, 77};
    int idleFill = 0;
    CLR idleColor;
    CLR hoverColor{54, 52, 77};
    CLR pressedColor{24, 22, 37};
    CLR disabledColor;
    int toggleMode = 0;
    int toggled = 0;
    int toggledIconPngId = 0;
    D2DUIPicture toggledIconBitmap;
    CLR textHoverColor{255, 255, 255};
    CLR textPressedColor{255, 255, 255};
    int shadowVisible = 0;
    D2DUIPoint shadowOffset{5, 5};
    CLR shadowColor;
};

class D2DUILabel : public D2DUIControlBase, public D2DUIIconText {
public:
    D2DUILabel() { kind = kKindLabel; }

    void Draw(ID2D1RenderTarget* target, ID2D1SolidColorBrush* brush) override;
    void SetRect(const RectF& rect) override;

    float disabledOpacity = 0.3f;
    int backgroundVisible = 0;
    CLR backgroundColor;
    CLR backgroundDisabledColor;
    CString labelText;
};

// Fills or strokes a rectangle, rounded or with aliased edges, as buttons, labels and hosts draw their shapes.
void FillShape(ID2D1RenderTarget* t, ID2D1SolidColorBrush* brush, const RectF& r, int rounded, D2DUIPoint radius);
void StrokeShape(ID2D1RenderTarget* t, ID2D1SolidColorBrush* brush, const RectF& r, int rounded, D2DUIPoint radius,
                 float width);
