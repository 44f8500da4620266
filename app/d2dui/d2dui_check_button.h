#pragma once
// The check button (a check mark, or an animated ON/OFF switch), the colour
// swatch that opens the system colour dialog, and the captioned group box.
#include "app/d2dui/d2dui_button.h"
#include "app/d2dui/d2dui_effect.h"
#include "app/d2dui/d2dui_grid.h"
#include "app/d2dui/d2dui_kept_gradient.h"
#include "app/d2dui/d2dui_path_cache.h"

#include <functional>

// Where the switch's knob rests at either end of its track.
struct SwitchKnobs {
    RectF left;
    RectF right;
};
SwitchKnobs SwitchKnobRects(const RectF& track);

class D2DUICheckButton : public D2DUIButton {
public:
    D2DUICheckButton() { kind = kKindCheck; }
    // The effect worker posts to the host window: stop it before the host goes.
    ~D2DUICheckButton() override { effects.CloseAll(); }

    void Draw(ID2D1RenderTarget* target, ID2D1SolidColorBrush* brush) override;
    void SetRect(const RectF& rect) override;
    void OnClick(ID2DUIEventHandler* owner, D2DUIPoint point) override;

    // Does not animate and does not repaint: the owner invalidates.
    void SetCheck(int state, ID2DUIEventHandler* handler);
    void EnableAnimation(HWND hostWindow);

    // The knob, text rectangle and colours shown at effect step v of 10 (10 is the final state).
    struct SwitchFrame {
        RectF knob;
        RectF textRect;
        CLR centre;
        CLR rim;
        CLR textColour;
    };
    SwitchFrame SwitchFrameAt(int step) const;

    int switchLook = 0;
    int checked = 0;
    D2DUIPoint checkMarkOffset{0, 0};
    RectF checkMarkRect;
    D2DUIPicture checkMarkBitmap;
    int checkMarkPngId = 0;
    CEffectEx effects;

private:
    void DrawSwitch(ID2D1RenderTarget* target, ID2D1SolidColorBrush* brush);

    KeptRadialGradient knobGlow_;
    EllipseCache knobShape_;
};

// Returns true and the chosen colour when the user pressed OK.
using ColorPicker = std::function<bool(HWND owner, CLR& colour)>;
bool ChooseColorWithDialog(HWND owner, CLR& colour);

class D2DUIColorButton : public D2DUIControlBase, public ID2DUIEventHandler {
public:
    D2DUIColorButton() { kind = kKindDefault; }

    void Draw(ID2D1RenderTarget* target, ID2D1SolidColorBrush* brush) override;
    void SetRect(const RectF& rect) override;
    void OnClick(ID2DUIEventHandler* owner, D2DUIPoint point) override;
    // Red in the low byte, then green, then blue.
    void SetColor(int value) { color.Set(value); }

    RectF swatchInset;
    RectF swatchRect;
    int rounded = 0;
    D2DUIPoint cornerRadius{0, 0};
    int borderVisible = 0;
    CLR borderColor{64, 62, 77};
    CLR color;
    CLR hoverColor{54, 52, 77};
    CLR pressedColor{24, 22, 37};
    // The dialog is modal to this window, so the application cannot be used behind it.
    HWND ownerWindow = nullptr;
    ColorPicker picker = ChooseColorWithDialog;
};

// The group box's caption band: icon and caption above a frame that holds the box's own grid.
struct GroupBoxGeometry {
    RectF frameRect;
    RectF iconRect;
    RectF captionRect;
};
GroupBoxGeometry GroupBoxLayout(const RectF& rect, float iconWidth, float iconHeight, float captionHeight,
                                int captionIndent, int captionGap);

class D2DUIGroupBox : public D2DUIControlBase, public D2DUIGrid {
public:
    static constexpr int kPanelId = 1000;
    D2DUIGroupBox();

    void Draw(ID2D1RenderTarget* target, ID2D1SolidColorBrush* brush) override;
    void SetRect(const RectF& rect) override;

    D2DUIGridRow* AddRow(int height, int fillFlag, CLR fillColor, RectF margins);
    D2DUIGridCell* AddCell(int row, int width, CLR fillColor, RectF margins);
    // The owner also puts the control in its host's list, so that it gets the mouse.
    void AttachToCell(int row, int cell, ID2DUIControlBase* control);

    RectF frameRect;
    int captionIndent = 5;
    int captionGap = 10;
    int rounded = 1;
    D2DUIPoint cornerRadius{10, 10};
    int frameVisible = 1;
    CLR frameColor{64, 62, 77};
    CLR frameDisabledColor{100, 100, 100};
    float frameWidth = 2.0f;
    int backgroundVisible = 0;
    CLR backgroundColor;
    D2DUIPicture iconBitmap;
    RectF iconRect;
    RectF captionRect;
    CLR captionColor{255, 255, 255};
    CLR captionDisabledColor{100, 100, 100};
    CString fontFace;
    float fontSize = 10.0f;
    int bold = 0;
    int textAlign = 1;
    int textVAlign = 4;
};
