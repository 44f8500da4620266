#pragma once
// A group of exclusive options with a mark that slides to the chosen one, and
// a horizontal integer slider.
#include "app/d2dui/d2dui_effect.h"
#include "app/foundation/counted_ptr.h"
#include "app/d2dui/d2dui_control.h"
#include "app/d2dui/d2dui_kept_gradient.h"
#include "app/d2dui/d2dui_picture.h"
#include "mfc/wnd.h"

#include <vector>

struct RadioOption {
    int id = 0;
    D2DUIPicture icon;
    CString text;
    int hovered = 0;
    RectF rect;
    RectF iconRect;
    RectF textRect;
    int value = 0;
};

class D2DUIRadioButton : public D2DUIControlBase {
public:
    static constexpr int kMarkEffect = 200;
    D2DUIRadioButton() { kind = kKindRadio; }
    ~D2DUIRadioButton() override { effects.CloseAll(); }

    void Draw(ID2D1RenderTarget* target, ID2D1SolidColorBrush* brush) override;
    void SetRect(const RectF& rect) override;
    void OnMouseLeave() override;
    int HitTest(D2DUIPoint point) override;
    void OnClick(ID2DUIEventHandler* handler, D2DUIPoint point) override;
    uint64_t PointerLook() const override;

    void AddOption(const CString& text, D2DUIPicture icon, int value);
    // An id that no option has changes nothing and sends nothing.
    void SetCurSel(int optionId, ID2DUIEventHandler* handler);
    void EnableAnimation(HWND hostWindow);
    // Lays the options out inside the content rectangle (the control less its insets).
    void LayOutOptions();

    CEffectEx effects;
    int selection = -1;
    int horizontal = 1;
    int iconGap = 5;
    CLR markColor{118, 194, 175};
    RectF markRect;
    int optionSpacing = 6;
    int rounded = 0;
    D2DUIPoint cornerRadius{0, 0};
    CLR optionHoverColor{54, 52, 77};
    CLR markDisabledColor{100, 100, 100};
    CLR textColor{255, 255, 255};
    CLR textDisabledColor{100, 100, 100};
    CString fontFace;
    float fontSize = 15.0f;
    int bold = 0;
    int textAlign = 1;
    int textVAlign = 4;
    std::vector<CountedPtr<RadioOption>> options;

private:
    const RadioOption* Selected() const;

    // One brush for every idle option: the line is set to each option's diagonal as it is filled.
    KeptLinearGradient optionGradient_;
};

// The slider's value for a point on its track, truncated toward zero and clamped to the range.
// An empty range or a track with no width gives the minimum.
int SliderValueAt(int x, const RectF& track, int minValue, int maxValue);
// The thumb's centre x for a value; the track's left for an empty range.
int SliderThumbX(int value, const RectF& track, int minValue, int maxValue);
// One wheel notch: forward for a positive delta; past an end it stops there or, with wrap, jumps to the other end.
int SliderWheelValue(int value, short delta, int step, int minValue, int maxValue, int wrap);

class D2DUISlider : public D2DUIControlBase, public ID2DUIEventHandler {
public:
    D2DUISlider(ID2DUIEventHandler* owner, CWnd* hostWindow) : owner(owner), hostWindow(hostWindow) {}

    void Draw(ID2D1RenderTarget* target, ID2D1SolidColorBrush* brush) override;
    void SetRect(const RectF& rect) override;
    int OnMouseMove(UINT flags, D2DUIPoint point) override;
    uint64_t PointerLook() const override;
    int OnLButtonDown(D2DUIPoint point) override;
    int OnLButtonUp(D2DUIPoint point) override;
    void OnMouseLeave() override;
    int OnMouseWheel(UINT flags, short delta, D2DUIPoint point) override;
    void OnClick(ID2DUIEventHandler* handler, D2DUIPoint point) override;

    // Not clamped: a value outside the range puts the thumb outside the track.
    void SetPos(int newValue, int notify);
    RectF GetThumbRect() const;
    void OnCaptureLost() override {
        dragging = 0;
        pressed = 0;
    }

    int wrap = 0;
    ID2DUIEventHandler* owner;
    ID2DUISliderHandler* painter = nullptr;
    CWnd* hostWindow;
    int minValue = 0;
    int maxValue = 10;
    int value = 0;
    int wheelStep = 1;
    int trackThickness = 6;
    RectF trackRect;
    int thumbFitsText = 1;
    int thumbWidth = 30;
    int thumbHeight = 20;
    int valueTextVisible = 0;
    CString valueFontFace;
    float valueFontSize = 10.0f;
    int thumbHovered = 0;
    int dragging = 0;
};
