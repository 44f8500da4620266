#pragma once
// The date field: a button showing a date that opens a calendar popup with a
// day, a month and a decade view. The popup reports the picked day to its
// field; owners read the field's value when they need it.
#include "app/d2dui/d2dui_calendar_view.h"
#include "app/d2dui/d2dui_picker_popup.h"

class D2DUIDatePickerDlg : public D2DUIPickerPopup {
public:
    static constexpr int kWidth = 350;
    static constexpr int kHeight = 300;

    // owner: the field that opened it; placementParent: the window whose client coordinates place it.
    D2DUIDatePickerDlg(ID2DUIEventHandler* owner, CWnd* placementParent);

    BOOL OnInitDialog() override;
    // Below the field (a rectangle in the placement parent's client coordinates), on the value's month.
    void Open(const CRect& fieldRect, const COleDateTime& value);
    // Lays out the current view again and repaints.
    void Rebuild();
    void onBtnClk(int id) override;

    COleDateTime today;
    COleDateTime selectedDate;
    COleDateTime viewDate;
    int viewMode = kDayView;
    D2DUIButton* titleButton = nullptr;
    D2DUIButton* prevButton = nullptr;
    D2DUIButton* nextButton = nullptr;
    D2DUILabel* weekdayLabels[7] = {};
    D2DUIButton* cells[kCalendarCells] = {};

protected:
    BOOL OnMouseWheel(UINT flags, short delta, CPoint point) override;
    void OnClose() override;
    void OnDestroy() override;
    void PostNcDestroy() override;

private:
    CalendarState State() const;
    void Apply(const CalendarState& state);
};

class D2DUIDatePicker : public D2DUIPickerFieldOf<D2DUIDatePickerDlg> {
public:
    explicit D2DUIDatePicker(CWnd* hostWindow);

    // Styles the field; once, after the owner has set the id. The popup is made at the first opening.
    bool Create();
    void SetDateFormat(const CString& format);
    void OnClick(ID2DUIEventHandler* owner, D2DUIPoint point) override;
    // The popup's pick: a COleDateTime.
    void onDateSel(const void* date) override { TakePicked(date); }
};
