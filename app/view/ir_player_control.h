#pragma once
// The bar under the image while a recording plays: frame slider with the play
// range and its two handles, transport buttons, loop switch and the recording
// time. It writes the loader's mode, loop, range and cursor, and shows the
// loader's state after each published frame.
#include "app/camera/playback/ir_file_loader.h"
#include "app/d2dui/d2dui_check_button.h"
#include "app/d2dui/d2dui_radio_slider.h"
#include "app/d2dui/d2dui_static_view.h"
#include "app/view/playback_bar_model.h"

class IRPlayerControl : public D2DUIStaticView,
                        public ID2DUIEventHandler,
                        public ID2DUIStaticViewHandler,
                        public ID2DUISliderHandler {
public:
    explicit IRPlayerControl(CWnd* parent);

    // Binds the bar to a file loader (the camera's); the targets are made on the bar's window.
    void Attach(IRFileLoader* fileLoader);
    // Replaces the controls of an earlier file with those of the file just opened.
    void CreateControls();
    // Modes 1 to 7 light their button; every value is stored in the loader.
    void SetPlayMode(int mode);
    // Shows the loader's state; it never writes the loader, so a mode the stream thread changed meanwhile
    // is not put back.
    void UpdateFrameInfo();

    void onBtnClk(int id) override;
    void onCheckBtnClk(int id, int state) override;
    void onSliderPos(int id, int position) override;
    void OnDraw() override;
    void DrawSlider(ID2D1RenderTarget* target, ID2D1SolidColorBrush* brush) override;

    // The mode shown by the buttons' borders (the button lit), 0 before the controls exist.
    int ActiveButton() const;
    RangeBoxes CurrentBoxes() const;

    IRFileLoader* loader = nullptr;
    D2DUISlider* slider = nullptr;
    D2DUIButton* buttons[7] = {};
    D2DUILabel* timeLabel = nullptr;
    D2DUICheckButton* loopSwitch = nullptr;
    int startHovered = 0;
    int endHovered = 0;
    int draggingStart = 0;
    int draggingEnd = 0;
    // Pointer x minus the dragged frame's track position at the press, so a press without motion changes nothing.
    float grabOffset = 0.0f;
    // Where a handle was pressed, and whether the pointer has left that x since.
    int rangePressX = 0;
    int rangeMoved = 0;

    void OnSize(UINT type, int cx, int cy) override;
    void OnPaint() override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    BOOL OnMouseWheel(UINT flags, short delta, CPoint point) override;
    void OnCaptureChanged(CWnd* window) override;
    void OnMouseLeave() override;

private:
    // The bar's controls, each in its look; CreateControls places them.
    D2DUISlider* MakeFrameSlider();
    D2DUICheckButton* MakeLoopSwitch();
    D2DUIButton* MakeTransportButton(int index);
    D2DUILabel* MakeTimeLabel();
    // The dragged handle's frame for pointer x, within the limits of its side.
    void DragRangeTo(int x);
    void ShowMode(int mode);
    // Withdraws the tooltip of a handle, when one was asked for.
    void HideHandleTooltip();
    float TrackLeft() const { return slider ? slider->trackRect.left : 0.0f; }
    float TrackWidth() const { return slider ? slider->trackRect.right - slider->trackRect.left : 0.0f; }

    // Since when the frame shown waits for its paint (GetTickCount), while one waits.
    DWORD paintWaitingSince_ = 0;
    // The handle tooltip asked for while the pointer is on a handle, -1 for none.
    int handleTooltip_ = -1;
};
