#pragma once
// The time field: a button showing a time of day that opens a popup with an
// hour and a minute slider. The field follows the sliders at once; owners read
// its value when they need it.
#include "app/d2dui/d2dui_date_picker.h"
#include "app/d2dui/d2dui_radio_slider.h"

class D2DUITimePickerDlg : public D2DUIPickerPopup {
public:
    static constexpr int kWidth = 250;
    static constexpr int kHeight = 140;
    static constexpr int kHourSliderId = 101;
    static constexpr int kMinuteSliderId = 102;

    // owner: the field that opened it; placementParent: the window whose client coordinates place it.
    D2DUITimePickerDlg(ID2DUIEventHandler* owner, CWnd* placementParent);

    BOOL OnInitDialog() override;
    // Below the field (in the placement parent's client coordinates); the sliders take the time and report it.
    void Show(const RectF& fieldRect, const CString& format, const COleDateTime& time);
    void onSliderPos(int id, int position) override;

    COleDateTime time;
    CString format = L"%H:%M:%S";
    D2DUILabel* timeLabel = nullptr;
    D2DUILabel* hourLabel = nullptr;
    D2DUILabel* minuteLabel = nullptr;
    D2DUISlider* hourSlider = nullptr;
    D2DUISlider* minuteSlider = nullptr;

protected:
    void OnClose() override;
    void OnDestroy() override;
    void PostNcDestroy() override;
};

class D2DUITimePicker : public D2DUIPickerFieldOf<D2DUITimePickerDlg> {
public:
    static constexpr int kFieldId = 1218;

    // Styles itself at once; its popup is made at the first opening.
    D2DUITimePicker(const COleDateTime& time, CWnd* hostWindow);

    // Opens the popup on the hour and minute the field shows; seconds are dropped.
    void OnClick(ID2DUIEventHandler* owner, D2DUIPoint point) override;
    // The popup's time: a COleDateTime.
    void onTimeSel(const void* time) override { TakePicked(time); }
};
