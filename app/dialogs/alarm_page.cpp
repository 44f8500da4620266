// The detail page: its layout inside the enlarged card, filling it from the alarm's slot, the enable rules of its
// switches and drop-downs, and the one in-place editor for typed values. Its controls are made in
// alarm_page_controls.cpp.
#include <winsock2.h>

#include "app/dialogs/alarm_config_dlg.h"

#include "app/camera/thermal_camera.h"
#include "app/foundation/environment.h"

namespace {

// Lays the page's controls into the enlarged card's grid, loads them from a copy of the alarm's
// slot and reads them back as an AlarmPage, without writing the slot itself. Opening runs
// LayoutPage and then FillPage; from then on the controls hold the edits until ReadPage collects
// them. Handlers adjust dependent fields and enabled states, and a nonzero fillingPage_ mutes
// drop-down events while the program makes the choice. Typed values share one editor: editTarget
// is nonzero while an edit is open, and its text returns to the field in editField_.
CString Number(int value) {
    CString text;
    text.Format(L"%d", value);
    return text;
}

}  // namespace

// ---- Layout and filling.

void AlarmConfigDlg::LayoutPage() {
    const int panel = AlarmCardPanel(m_nDetailAlarmIdx);
    D2DUIGridPanel* p = GetPanel(panel);
    if (!p) return;
    // The local row counter starts at 0 on each layout, so the panel's old rows must go first;
    // otherwise the returned numbers would name rows of the previous layout.
    p->ClearRows();
    int row = 0;
    auto addRow = [&](int height) {
        AddRow(panel, height, 0, CLR(), 0, 0, 0, 0);
        return row++;
    };
    auto cell = [&](int r, int width, ID2DUIControlBase* c, RectF m = RectF()) {
        D2DUIGridRow* rr = GetRow(panel, r);
        // The count before AddCell is the index the new cell gets: with two cells in the row, the
        // third is attached at index 2. A null control leaves the cell as a spacer.
        const int index = rr ? static_cast<int>(rr->cells.size()) : 0;
        AddCell(panel, r, width, 0, CLR(), m.left, m.top, m.right, m.bottom);
        if (c) AttachToCell(panel, r, index, c, nullptr);
    };
    int r = addRow(5);
    cell(r, -1, nullptr);
    cell(r, 100, okButton, RectF(-5.0f, -45.0f, 5.0f, 15.0f));
    cell(r, 100, cancelButton, RectF(0.0f, -45.0f, 0.0f, 15.0f));
    auto groupRow = [&](int height, D2DUIGroupBox* box) {
        const int gr = addRow(height);
        cell(gr, 10, nullptr);
        cell(gr, -1, box);
        cell(gr, 10, nullptr);
    };
    groupRow(260, groups[0]);
    addRow(1);
    groupRow(180, groups[1]);
    addRow(1);
    r = addRow(120);
    cell(r, 10, nullptr);
    cell(r, 650, groups[2]);
    cell(r, 50, nullptr);
    cell(r, -1, groups[3]);
    cell(r, 10, nullptr);
    addRow(1);
    groupRow(200, groups[4]);
    addRow(5);
    Recalc();
}

void AlarmConfigDlg::ShowDetailPage() {
    // The layout comes before the filling because FillPage sets several controls' current
    // rectangles again, and those must already be the ones for this panel.
    if (m_nDetailAlarmIdx < 0 || !camera) return;
    LayoutPage();
    FillPage();
    Invalidate(FALSE);
}

void AlarmConfigDlg::SetFieldText(D2DUIButton* field, const CString& text) {
    if (!field) return;
    field->text = text;
    // Assigning the text is a plain member store, so the unchanged rectangle is set again to let
    // the control take up the new text.
    field->SetRect(field->rect);
}

void AlarmConfigDlg::SetComboSel(D2DUICombo* combo, int index) {
    if (!combo) return;
    // Choosing an item from the program tells no one.
    ++fillingPage_;
    // A callback that SetCurSel makes before returning finds the count nonzero, and
    // OnComboSelChange leaves at once. Being a count, it stays in force if such calls nest.
    combo->SetCurSel(index);
    --fillingPage_;
}

int AlarmConfigDlg::ComboSel(const D2DUICombo* combo) const {
    // A missing combo, a missing list and an empty selection all read as 0, so callers cannot tell
    // them from the first item.
    const int index = combo && combo->dropDown ? combo->dropDown->selection : -1;
    return index < 0 ? 0 : index;
}

void AlarmConfigDlg::SetEnabled(ID2DUIControlBase* control, bool on) {
    if (D2DUIControlBase* c = AsControlBase(control)) {
        c->enabled = on ? 1 : 0;
        // A control disabled under the mouse would otherwise keep its hover mark.
        c->hovered = 0;
    }
}

ID2DUIControlBase* AlarmConfigDlg::PageControl(int id) const {
    // Both time pickers are created without an id of their own, so the rules' ids for them are
    // turned into pointers here instead of being searched for.
    if (id == kAlarmStartTime) return timeField[0];
    if (id == kAlarmEndTime) return timeField[1];
    return FindControl(id);
}

AlarmPageState AlarmConfigDlg::PageState() const {
    AlarmPageState s;
    s.cond1 = condSwitch[0] && condSwitch[0]->checked;
    s.cond2 = condSwitch[1] && condSwitch[1]->checked;
    s.type1 = ComboSel(typeCombo[0]);
    s.type2 = ComboSel(typeCombo[1]);
    s.schedule = scheduleSwitch && scheduleSwitch->checked;
    s.pattern = ComboSel(patternCombo);
    s.fill = ComboSel(fillCombo);
    s.sound = soundSwitch && soundSwitch->checked;
    return s;
}

void AlarmConfigDlg::FillPage() {
    const AlarmSlot slot = camera->AlarmCopy(m_nDetailAlarmIdx);
    const int unit = TempFormat();
    std::vector<CString> names;
    // Items are numbered by enabled ROIs, not by slots: with only slots 0 and 2 enabled, slot 2
    // becomes item 1. FillAlarmPage therefore gets the names as well and answers with item
    // numbers.
    for (int i = 0; i < kROISlotCount; ++i)
        if (const ROISlotCopy roi = camera->ROICopy(i); roi.Enabled()) names.push_back(roi.record.name);
    for (D2DUICombo* combo : roiCombo) {
        if (!combo->dropDown) continue;
        combo->dropDown->RemoveAllItems();
        for (const CString& name : names) combo->dropDown->AddItem(name);
    }
    const AlarmPageFill fill = FillAlarmPage(slot, unit, names, [this](int roi) {
        const ROISlotCopy copy = camera->ROICopy(roi);
        return copy.Enabled() ? copy.record.name : CString();
    }, Now());
    const AlarmPage& p = fill.page;
    for (int c = 0; c < 2; ++c) {
        const AlarmConditionPage& cond = p.conditions[c];
        condSwitch[c]->checked = cond.enabled;
        if (fill.roiItem[c] >= 0) SetComboSel(roiCombo[c], fill.roiItem[c]);
        SetComboSel(targetCombo[c], cond.target);
        SetComboSel(typeCombo[c], cond.type);
        SetFieldText(temp1Field[c], cond.temp1Text);
        SetFieldText(secondField[c], cond.secondText);
    }
    SetComboSel(operatorCombo, p.combineOperator);
    scheduleSwitch->checked = p.useSchedule;
    const CString datePattern = environment_->GetDatePattern();
    const COleDateTime dates[2] = {p.startDate, p.endDate};
    const COleDateTime times[2] = {p.patternStart, p.patternEnd};
    for (int i = 0; i < 2; ++i) {
        dateField[i]->value = dates[i];
        dateField[i]->SetDateFormat(datePattern);
        timeField[i]->onTimeSel(&times[i]);
    }
    SetComboSel(patternCombo, p.patternType);
    for (int d = 0; d < 7; ++d) weekdaySwitch[d]->checked = p.weekdays[d];
    SetComboSel(fillCombo, p.fill);
    colorButton->SetColor(p.color);
    alphaSlider->SetPos(p.alphaPercent, 0);
    // The number on the slider is a separate string, so it is brought into line by hand after the
    // position is set.
    OnSliderChange(kAlarmAlpha, p.alphaPercent);
    SetFieldText(thicknessField, p.thicknessText);
    digitalSwitch[0]->checked = p.digital1;
    digitalSwitch[1]->checked = p.digital2;
    soundSwitch->checked = p.useSound;
    // The sound switch's rule runs as if it were switched: an off switch silences a preview still playing.
    onCheckBtnClk(kAlarmUseSound, p.useSound);
    // The path must follow the switch's rule, which empties this label when sound is off. In this
    // order a path the page data holds is still shown with the switch off.
    soundPathLabel->labelText = p.soundPath;
    soundPathLabel->SetRect(soundPathLabel->rect);
    for (int i = 0; i < 6; ++i) fileSwitch[i]->checked = p.files[i];

    // The rules look at the controls through PageState, so they run after all of them are filled;
    // earlier they would judge values left from the page's last use.
    for (const auto& [id, on] : AlarmFilledPageEnables(PageState())) SetEnabled(PageControl(id), on);
    for (D2DUICheckButton* sw : condSwitch) sw->SetRect(sw->rect);
}

AlarmPage AlarmConfigDlg::ReadPage() const {
    AlarmPage p;
    for (int c = 0; c < 2; ++c) {
        AlarmConditionPage& cond = p.conditions[c];
        cond.enabled = condSwitch[c]->checked ? 1 : 0;
        // The ROI is taken by its name, since its item number depends on which ROIs were enabled
        // when the list was built.
        cond.roiName = roiCombo[c]->GetText();
        cond.target = ComboSel(targetCombo[c]);
        cond.type = ComboSel(typeCombo[c]);
        // Typed values are passed on as text, unparsed. An edit still open in the editor is not
        // among them until CommitInPlaceEdit has put it into its field.
        cond.temp1Text = temp1Field[c]->text;
        cond.secondText = secondField[c]->text;
    }
    p.combineOperator = ComboSel(operatorCombo);
    p.useSchedule = scheduleSwitch->checked ? 1 : 0;
    p.startDate = dateField[0]->value;
    p.endDate = dateField[1]->value;
    p.patternType = ComboSel(patternCombo);
    p.patternStart = timeField[0]->value;
    p.patternEnd = timeField[1]->value;
    for (int d = 0; d < 7; ++d) p.weekdays[d] = weekdaySwitch[d]->checked ? 1 : 0;
    p.fill = ComboSel(fillCombo);
    p.color = AlarmColorValue(colorButton->color);
    p.alphaPercent = alphaSlider->value;
    p.thicknessText = thicknessField->text;
    p.digital1 = digitalSwitch[0]->checked ? 1 : 0;
    p.digital2 = digitalSwitch[1]->checked ? 1 : 0;
    p.useSound = soundSwitch->checked ? 1 : 0;
    p.soundPath = soundPathLabel->labelText;
    for (int i = 0; i < 6; ++i) p.files[i] = fileSwitch[i]->checked ? 1 : 0;
    return p;
}

// ---- Rules.

void AlarmConfigDlg::ApplySwitchRule(int switchId) {
    for (const auto& [id, on] : AlarmSwitchRule(switchId, PageState())) SetEnabled(PageControl(id), on);
}

void AlarmConfigDlg::onCheckBtnClk(int id, int state) {
    int alarm = 0, n = 0;
    // Card and page switches arrive at the same handler. On a card, control 1 is the alarm's
    // on/off switch and any other number is ignored.
    if (SplitAlarmCardId(id, alarm, n)) {
        if (n == 1) SetAlarmEnabled(alarm, state);
        return;
    }
    switch (id) {
        case kAlarmCond1:
            // The choices are reset before the rule is applied, because the rule reads them back
            // through PageState.
            if (!state)
                for (D2DUICombo* combo : {roiCombo[0], targetCombo[0], typeCombo[0]}) SetComboSel(combo, 0);
            ApplySwitchRule(kAlarmCond1);
            break;
        case kAlarmCond2:
            if (!state)
                for (D2DUICombo* combo : {roiCombo[1], targetCombo[1], typeCombo[1], operatorCombo})
                    SetComboSel(combo, 0);
            ApplySwitchRule(kAlarmCond2);
            break;
        case kAlarmUseSchedule:
            if (!state) {
                SetComboSel(patternCombo, 0);
                // With the schedule off every weekday is set, so the page reads as having no day
                // left out.
                for (D2DUICheckButton* day : weekdaySwitch) day->checked = 1;
            }
            ApplySwitchRule(kAlarmUseSchedule);
            break;
        case kAlarmUseSound:
            if (!state) {
                soundPathLabel->labelText.Empty();
                soundPathLabel->SetRect(soundPathLabel->rect);
                if (preview_) preview_->Stop();
            }
            ApplySwitchRule(kAlarmUseSound);
            break;
        default: break;
    }
    Invalidate(FALSE);
}

void AlarmConfigDlg::OnTypeChange(int c, int index) {
    // Types 2 and 3 take a decimal second value, 4 and 5 a whole number, and the rest none. Going
    // from type 2 to 4 replaces "0.0" by "0", and type 0 leaves a disabled "-". BeginInPlaceEdit
    // picks the editor's keys by the same split, so change both together.
    SetEnabled(temp1Field[c], true);
    if (index == 2 || index == 3) {
        SetEnabled(secondField[c], true);
        SetFieldText(secondField[c], L"0.0");
    } else if (index == 4 || index == 5) {
        SetEnabled(secondField[c], true);
        SetFieldText(secondField[c], L"0");
    } else {
        SetEnabled(secondField[c], false);
        SetFieldText(secondField[c], L"-");
    }
}

void AlarmConfigDlg::OnComboSelChange(int id, int index) {
    if (fillingPage_) return;
    switch (id) {
        case kAlarmType1: OnTypeChange(0, index); break;
        case kAlarmType2: OnTypeChange(1, index); break;
        case kAlarmPattern:
            for (D2DUIButton* t : timeField) SetEnabled(t, index != 0);
            break;
        case kAlarmFill:
            // Either choice puts both values back to 50 and 4, then leaves one open: item 1 the
            // alpha slider, the other item the thickness.
            alphaSlider->SetPos(50, 0);
            OnSliderChange(kAlarmAlpha, 50);
            SetFieldText(thicknessField, L"4");
            SetEnabled(alphaSlider, index == 1);
            SetEnabled(thicknessField, index != 1);
            break;
        default: break;
    }
    Invalidate(FALSE);
}

void AlarmConfigDlg::OnSliderChange(int id, int value) {
    if (id != kAlarmAlpha || !alphaSlider) return;
    alphaSlider->text = Number(value);
    Invalidate(FALSE);
}

// ---- In-place editing.

void AlarmConfigDlg::BeginInPlaceEdit(D2DUIButton* field, int target) {
    if (!field || !editor || !editor->GetSafeHwnd() || !field->enabled) return;
    // There is one editor for all fields, so an open edit is stored first; moving on without it
    // would lose the typed text.
    if (editTarget) CommitInPlaceEdit();
    auto decimalKeys = [this] {
        editor->SetNumberOnly(false);
        editor->numericKeysOnly = 1;
    };
    switch (target) {
        case 1:
        case 3: decimalKeys(); break;
        case 2:
        case 4: {
            // Types 0 and 1 need no key mode, as OnTypeChange disables the second field for them
            // and a disabled field has already returned above.
            const int type = ComboSel(typeCombo[target == 2 ? 0 : 1]);
            if (type == 2 || type == 3)
                decimalKeys();
            else if (type == 4 || type == 5)
                editor->SetNumberOnly(true);
            break;
        }
        case 5: editor->SetNumberOnly(true); break;
        default: editor->SetNumberOnly(false); break;
    }
    editField_ = field;
    editTarget = target;
    editor->SetWindowText(field->text);
    const RectF& r = field->rect;
    const RectF& in = field->insets;
    // The editor covers the field inside its insets: a field 100 by 30 with insets of 10 and 2
    // gives an editor of 80 by 26.
    editor->MoveWindow(static_cast<int>(r.left + in.left), static_cast<int>(r.top + in.top),
                       static_cast<int>(r.right - r.left - in.left - in.right),
                       static_cast<int>(r.bottom - r.top - in.top - in.bottom));
    editor->ShowWindow(SW_SHOW);
    RECT textRect{};
    editor->SendMessage(EM_GETRECT, 0, reinterpret_cast<LPARAM>(&textRect));
    textRect.top += 3;
    textRect.bottom += 3;
    editor->SendMessage(EM_SETRECT, 0, reinterpret_cast<LPARAM>(&textRect));
    editor->SetFocus();
    editor->SetSel(0, -1);
}

void AlarmConfigDlg::CommitEditedText(int, const CString& text) { SetFieldText(editField_, text); }

void AlarmConfigDlg::CommitInPlaceEdit() {
    if (!editTarget || !editor) return;
    const int target = editTarget;
    // Cleared first: hiding the editor takes its focus, which calls here again.
    editTarget = 0;
    // The text is read while editField_ still names its field, which is cleared only after the
    // store.
    const CString text = editor->GetWindowText();
    editor->ShowWindow(SW_HIDE);
    CommitEditedText(target, text);
    editField_ = nullptr;
    Invalidate(FALSE);
}

void AlarmConfigDlg::CancelInPlaceEdit() {
    // With the target cleared before the editor is hidden, the commit caused by its loss of focus
    // returns at once and the field keeps its old text.
    editTarget = 0;
    editField_ = nullptr;
    if (editor && editor->GetSafeHwnd()) editor->ShowWindow(SW_HIDE);
    Invalidate(FALSE);
}

int AlarmConfigDlg::OnEditKey(UINT key) {
    if (key == VK_RETURN) {
        CommitInPlaceEdit();
        SetFocus();
        return 0;
    }
    if (key == VK_ESCAPE) {
        CancelInPlaceEdit();
        SetFocus();
        return 0;
    }
    return 1;
}
