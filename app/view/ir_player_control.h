#pragma once
// The bar under the image while a recording plays: frame slider with the play
// range and its two handles, transport buttons, loop switch and the recording
// time. It writes the loader's mode, loop, range and cursor, and shows the
// loader's state after each published frame. It composes its picture on the CPU: what moves with the frames (the
// slider's thumb and number, the time) is laid over the rest of the bar, kept as pixels while it holds.
#include "app/camera/playback/ir_file_loader.h"
#include "app/d2dui/d2dui_check_button.h"
#include "app/d2dui/d2dui_radio_slider.h"
#include "app/figures/pixel_layer.h"
#include "app/view/composed_bar.h"
#include "app/view/playback_bar_model.h"

#include <cstdint>

class IRPlayerControl : public ComposedBar,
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
    bool ComposePicture(int width, int height) override;

    // The mode shown by the buttons' borders (the button lit), 0 before the controls exist.
    int ActiveButton() const;
    RangeBoxes CurrentBoxes() const;
    // How many times the kept part of the composed picture was drawn, by Direct2D.
    int KeptRedraws() const { return still_.Redraws(); }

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
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    BOOL OnMouseWheel(UINT flags, short delta, CPoint point) override;
    void OnCaptureChanged(CWnd* window) override;
    void OnMouseLeave() override;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnDeviceLost() override;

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
    // The range handles and the frame around the bar, on t with b.
    void DrawRangeAndFrame(ID2D1RenderTarget* t, ID2D1SolidColorBrush* b);
    // Whatever may have changed the look of the bar's kept part: it is drawn again.
    void LookChanged() { ++lookGeneration_; }
    float TrackLeft() const { return slider ? slider->trackRect.left : 0.0f; }
    float TrackWidth() const { return slider ? slider->trackRect.right - slider->trackRect.left : 0.0f; }

    // The handle tooltip asked for while the pointer is on a handle, -1 for none.
    int handleTooltip_ = -1;
    uint64_t lookGeneration_ = 0;
    // The composed picture's kept part: everything but the thumb, its number and the time. While it is drawn the
    // slider leaves its thumb out.
    PixelLayer still_;
    bool drawingStill_ = false;
};
