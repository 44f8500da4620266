/*
 * Builds a popup with an hour and a minute slider, and the field that opens it. A click on the
 * field parses its text and passes the time to Show, which sets both sliders and has them report.
 * Reports meet in onSliderPos, which rebuilds the time from both sliders, refreshes the heading
 * and hands the result to the owner, so dragging and opening take the same path.
 */
#include "app/d2dui/d2dui_time_picker.h"

#include "app/d2dui/d2d_manager.h"
#include "app/foundation/debug_trace.h"
#include "app/foundation/my_helper.h"

D2DUITimePickerDlg::D2DUITimePickerDlg(ID2DUIEventHandler* field, CWnd* placementParent)
    : D2DUIPickerPopup(field, placementParent) {}

BOOL D2DUITimePickerDlg::OnInitDialog() {
    D2DUIDialog::OnInitDialog();
    InitPopup();
    // A starting value for the heading; Show replaces it with the field's time.
    time = COleDateTime::GetCurrentTime();
    D2DManager& d2d = D2DManager::GetInstance();

    timeLabel = new D2DUILabel;
    timeLabel->fontFace = d2d.GetFontSlotName(0);
    timeLabel->fontSize = 15.0f;
    timeLabel->backgroundVisible = 1;
    timeLabel->backgroundColor = CLR(54, 52, 77);
    timeLabel->rounded = 1;
    timeLabel->cornerRadius = {10, 10};
    timeLabel->labelText = time.Format(format);
    AddControl(timeLabel);
    // Holds the addresses of the members, so the loop stores the new labels in the members
    // themselves.
    const std::pair<D2DUILabel**, UINT> captions[2] = {{&hourLabel, 20196}, {&minuteLabel, 20199}};
    for (auto [label, textId] : captions) {
        *label = new D2DUILabel;
        (*label)->fontFace = d2d.GetFontSlotName(2);
        (*label)->fontSize = 15.0f;
        (*label)->labelText = MyHelper::GetInstance().GetResString(textId);
        AddControl(*label);
    }
    const std::pair<D2DUISlider**, int> sliders[2] = {{&hourSlider, 23}, {&minuteSlider, 59}};
    for (auto [slider, top] : sliders) {
        *slider = new D2DUISlider(this, this);
        D2DUISlider* s = *slider;
        s->id = slider == &hourSlider ? kHourSliderId : kMinuteSliderId;
        s->minValue = 0;
        // The top value is included: hours run from 0 to 23 and minutes from 0 to 59.
        s->maxValue = top;
        s->insets = RectF(15.0f, 0.0f, 15.0f, 0.0f);
        s->wheelStep = 1;
        s->wrap = 1;
        s->valueTextVisible = 1;
        s->thumbFitsText = 0;
        s->thumbWidth = 30;
        s->valueFontFace = d2d.GetFontSlotName(3);
        s->valueFontSize = 13.0f;
        AddControl(s);
    }

    AddRow(kPanel, 30, 0, CLR(), 0, 0, 0, 0);
    AttachToCell(kPanel, 0, -1, timeLabel, nullptr);
    AddRow(kPanel, 5, 0, CLR(), 0, 0, 0, 0);
    // Copies the pointers, so it has to come after the loops that create the controls.
    const std::pair<D2DUILabel*, D2DUISlider*> lines[2] = {{hourLabel, hourSlider}, {minuteLabel, minuteSlider}};
    // Row 0 holds the heading and row 1 is a gap, which puts the hour in row 2 and the minute in
    // row 3. These indexes must follow the order of the AddRow calls.
    int row = 2;
    for (auto [label, slider] : lines) {
        AddRow(kPanel, 30, 0, CLR(), 0, 0, 0, 0);
        AddCell(kPanel, row, 50, 0, CLR(), 0, 0, 0, 0);
        AddCell(kPanel, row, -1, 0, CLR(), 0, 0, 0, 0);
        AttachToCell(kPanel, row, 0, label, nullptr);
        AttachToCell(kPanel, row, 1, slider, nullptr);
        ++row;
    }
    CRect client;
    GetClientRect(&client);
    SetPanelRect(kPanel, ToRectF(client));
    Recalc();
    SetFocus();
    return TRUE;
}

void D2DUITimePickerDlg::Show(const RectF& fieldRect, const CString& newFormat, const COleDateTime& newTime) {
    ShowBelow(fieldRect, kWidth, kHeight);
    time = newTime;
    // Set before the sliders report, because onSliderPos formats the heading with it.
    format = newFormat;
    if (timeLabel) timeLabel->labelText = FormatPickerValue(time, format);
    if (!hourSlider || !minuteSlider) return;
    const bool valid = time.GetStatus() == COleDateTime::valid;
    // Read both first: the hour slider's report rewrites the time from the sliders.
    const int hour = valid ? time.GetHour() : 0, minute = valid ? time.GetMinute() : 0;
    // Each slider reports its value, so the field takes the time it opened on (seconds dropped).
    hourSlider->SetPos(hour, 0);
    // This first report still uses the minute slider's old position. With that at 10, opening on
    // 14:35:20 reports 14:10:00, and the minute slider's report then corrects it to 14:35:00.
    hourSlider->OnClick(this, {});
    minuteSlider->SetPos(minute, 0);
    minuteSlider->OnClick(this, {});
}

// The position serves just for the slider's own text; the time is read from both sliders' values,
// so a slider must have stored its new value before it reports. An unknown id changes no text but
// still rebuilds the time.
void D2DUITimePickerDlg::onSliderPos(int id, int position) {
    D2DUISlider* slider = id == kHourSliderId ? hourSlider : id == kMinuteSliderId ? minuteSlider : nullptr;
    if (slider) slider->text.Format(L"%d", position);
    if (!hourSlider || !minuteSlider) return;
    time.SetTime(hourSlider->value, minuteSlider->value, 0);
    if (timeLabel) timeLabel->labelText = FormatPickerValue(time, format);
    if (owner) owner->onTimeSel(&time);
    Invalidate(FALSE);
}

void D2DUITimePickerDlg::OnClose() {
    DebugTrace(L"[ %s ] start", L"D2DUITimePickerDlg::OnClose");
    D2DUIDialog::OnClose();
    DebugTrace(L"[ %s ] end", L"D2DUITimePickerDlg::OnClose");
}

void D2DUITimePickerDlg::OnDestroy() {
    DebugTrace(L"[ %s ] start", L"D2DUITimePickerDlg::OnDestroy");
    D2DUIDialog::OnDestroy();
    DebugTrace(L"[ %s ] end", L"D2DUITimePickerDlg::OnDestroy");
}

void D2DUITimePickerDlg::PostNcDestroy() {
    DebugTrace(L"[ %s ] start", L"D2DUITimePickerDlg::PostNcDestroy");
    DebugTrace(L"[ %s ] end", L"D2DUITimePickerDlg::PostNcDestroy");
    // Kept last, since no member may be touched once the popup is deleted.
    D2DUIDialog::PostNcDestroy();  // deletes this popup when it destroys itself
}

D2DUITimePicker::D2DUITimePicker(const COleDateTime& time, CWnd* host) : D2DUIPickerFieldOf(host, L"%H:%M:%S", time) {
    id = kFieldId;
    StylePickerField(*this);
    text = FormatPickerValue(value, format);
}

// Starts from the text on display rather than the stored value: "09:41:27" gives 9 and 41, and the
// popup opens on 09:41:00.
void D2DUITimePicker::OnClick(ID2DUIEventHandler*, D2DUIPoint) {
    int hour = 0, minute = 0;
    ParseHourMinute(text, hour, minute);
    value.SetTime(hour, minute, 0);
    // Show needs a live window, so a popup without a handle is not opened.
    if (EnsurePopup() && popup->GetSafeHwnd()) popup->Show(rect, format, value);
}
