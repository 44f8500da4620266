#pragma once
// The date field: a button showing a date that opens a calendar popup with a
// day, a month and a decade view. The popup reports the picked day to its
// field; owners read the field's value when they need it.
#include "app/d2dui/d2dui_calendar_view.h"
#include "app/d2dui/d2dui_dialog.h"
#include "app/d2dui/d2dui_picker_field.h"
#include "mfc/ole_datetime.h"

class D2DUIDatePickerDlg : public D2DUIDialog, public ID2DUIDialogHandler, public ID2DUIEventHandler {
public:
    static constexpr int kPanel = 100;
    static constexpr int kWidth = 350;
    static constexpr int kHeight = 300;

    // owner: the field that opened it; placementParent: the window whose client coordinates place it.
    D2DUIDatePickerDlg(ID2DUIEventHandler* owner, CWnd* placementParent);

    BOOL OnInitDialog() override;
    // Below the field (a rectangle in the placement parent's client coordinates), on the value's month.
    void Open(const CRect& fieldRect, const COleDateTime& value);
    // Lays out the current view again and repaints.
    void Rebuild();
    void OnDraw() override;
    void onBtnClk(int id) override;

    COleDateTime today;
    COleDateTime selectedDate;
    COleDateTime viewDate;
    // Hides the host's own event owner, which is this popup: the field hears of picked days.
    ID2DUIEventHandler* owner;
    int viewMode = kDayView;
    D2DUIButton* titleButton = nullptr;
    D2DUIButton* prevButton = nullptr;
    D2DUIButton* nextButton = nullptr;
    D2DUILabel* weekdayLabels[7] = {};
    D2DUIButton* cells[kCalendarCells] = {};

protected:
    void OnSize(UINT type, int cx, int cy) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    BOOL OnMouseWheel(UINT flags, short delta, CPoint point) override;
    void OnActivate(UINT state, CWnd* other, BOOL minimized) override;
    void OnClose() override;
    void OnDestroy() override;
    void PostNcDestroy() override;

private:
    CalendarState State() const;
    void Apply(const CalendarState& state);

    CWnd* placementParent_;
};

class D2DUIDatePicker : public D2DUIButton, public ID2DUIEventHandler {
public:
    explicit D2DUIDatePicker(CWnd* hostWindow);
    // The popup is destroyed only here, so no one keeps a freed one.
    ~D2DUIDatePicker() override;

    // Makes the popup and styles the field; once, after the owner has set the id.
    bool Create();
    void SetDateFormat(const CString& format);
    void Draw(ID2D1RenderTarget* target, ID2D1SolidColorBrush* brush) override;
    void SetRect(const RectF& rect) override;
    void OnClick(ID2DUIEventHandler* owner, D2DUIPoint point) override;
    // The popup's pick: a COleDateTime.
    void onDateSel(const void* date) override;

    CWnd* hostWindow;
    D2DUIDatePickerDlg* popup = nullptr;
    CString format = L"%Y-%m-%d %H:%M:%S";
    COleDateTime value;
};
