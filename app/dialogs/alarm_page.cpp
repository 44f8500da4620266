// The detail page: its controls, its layout inside the enlarged card, filling it from the alarm's slot, the
// enable rules of its switches and drop-downs, and the one in-place editor for typed values.
#include <winsock2.h>

#include "app/dialogs/alarm_config_dlg.h"

#include "app/camera/thermal_camera.h"
#include "app/d2dui/d2d_manager.h"
#include "app/foundation/environment.h"
#include "app/foundation/text_format.h"

namespace {

const CLR kFrame(64, 62, 77);
const CLR kCaptionFill(39, 37, 52);
const CLR kFieldFill(54, 52, 77);

CString Number(int value) {
    CString text;
    text.Format(L"%d", value);
    return text;
}

}  // namespace

// ---- Building.

D2DUICheckButton* AlarmConfigDlg::AddSwitch(int id, const CString& text, float size,
                                            std::vector<ID2DUIControlBase*>& list) {
    auto* sw = new D2DUICheckButton;
    sw->id = id;
    sw->text = text;
    sw->fontFace = labelFont;
    sw->fontSize = size;
    sw->iconPngId = 197;
    sw->iconBitmap = Picture(197);
    sw->iconVisible = 1;
    sw->placementKind = 2;
    sw->iconTextGap = 8;
    sw->textAlign = 0;
    sw->checkMarkPngId = 185;
    sw->checkMarkBitmap = Picture(185);
    AddControl(sw);
    list.push_back(sw);
    return sw;
}

D2DUICombo* AlarmConfigDlg::AddDropDown(int id, UINT iconPng, const std::vector<CString>& items) {
    auto* combo = new D2DUICombo(this, 3, 3, nullptr, this);
    combo->id = id;
    combo->fontFace = valueFont;
    combo->fontSize = 15.0f;
    combo->iconPngId = static_cast<int>(iconPng);
    combo->iconBitmap = Picture(iconPng);
    combo->iconVisible = combo->iconBitmap != nullptr;
    combo->placementKind = 2;
    combo->idleFill = 1;
    combo->idleColor = kCaptionFill;
    combo->disabledColor = CLR(30, 28, 40);
    combo->rounded = 1;
    combo->cornerRadius = {5, 5};
    combo->textAlign = 0;
    combo->insets = RectF(8.0f, 0.0f, 0.0f, 0.0f);
    combo->Create();
    if (combo->dropDown) {
        combo->dropDown->gradientVisible = 1;
        combo->dropDown->gradientStartColor = CLR(24, 22, 37);
        combo->dropDown->gradientEndColor = CLR(20, 20, 20);
        combo->dropDown->gradientDirection = 2;
        for (const CString& item : items) combo->dropDown->AddItem(item);
    }
    combo->SetDropDownColor(kFrame);
    AddControl(combo);
    pageList.push_back(combo);
    return combo;
}

D2DUIButton* AlarmConfigDlg::AddEditField(int id, const CString& text) {
    auto* field = new D2DUIButton;
    field->id = id;
    field->text = text;
    field->fontFace = valueFont;
    field->fontSize = 15.0f;
    field->insets = RectF(10.0f, 2.0f, 10.0f, 2.0f);
    field->borderVisible = 1;
    field->borderColor = kFrame;
    field->rounded = 1;
    field->cornerRadius = {5, 5};
    field->textAlign = 0;
    AddControl(field);
    pageList.push_back(field);
    return field;
}

D2DUILabel* AlarmConfigDlg::AddCaptionLabel(int id, const CString& text) {
    auto* label = new D2DUILabel;
    label->id = id;
    label->labelText = text;
    label->fontFace = labelFont;
    label->fontSize = 15.0f;
    label->rounded = 1;
    label->cornerRadius = {10, 10};
    label->backgroundVisible = 1;
    label->backgroundColor = label->backgroundDisabledColor = kCaptionFill;
    AddControl(label);
    return label;
}

D2DUILabel* AlarmConfigDlg::AddValueLabel(int id, const CString& text, std::vector<ID2DUIControlBase*>& list) {
    auto* label = new D2DUILabel;
    label->id = id;
    label->labelText = text;
    label->fontFace = valueFont;
    label->fontSize = 15.0f;
    AddControl(label);
    list.push_back(label);
    return label;
}

D2DUILabel* AlarmConfigDlg::AddIconLabel(int id, UINT png, const CString& text, float size,
                                         std::vector<ID2DUIControlBase*>& list) {
    D2DUILabel* label = AddValueLabel(id, text, list);
    label->fontSize = size;
    label->iconPngId = static_cast<int>(png);
    label->iconBitmap = Picture(png);
    label->iconVisible = label->iconBitmap != nullptr;
    label->placementKind = 2;
    label->centerGroup = 1;
    return label;
}

D2DUIButton* AlarmConfigDlg::AddIconButton(int id, UINT png, std::vector<ID2DUIControlBase*>& list) {
    auto* button = new D2DUIButton;
    button->id = id;
    button->iconPngId = static_cast<int>(png);
    button->iconBitmap = Picture(png);
    button->iconVisible = 1;
    button->textVisible = 0;
    button->placementKind = 1;
    button->centerGroup = 1;
    AddControl(button);
    list.push_back(button);
    return button;
}

D2DUIGroupBox* AlarmConfigDlg::AddGroup(int id, UINT png, const CString& title) {
    auto* group = new D2DUIGroupBox;
    group->id = id;
    group->iconBitmap = Picture(png);
    group->text = title;
    group->fontFace = labelFont;
    group->fontSize = 15.0f;
    group->textAlign = 0;
    AddControl(group);
    pageList.push_back(group);
    return group;
}

void AlarmConfigDlg::CreateControls() {
    gradientVisible = 1;
    gradientStartColor = CLR(24, 22, 37);
    gradientEndColor = CLR(20, 20, 20);
    gradientDirection = 2;
    overlay = this;

    editor = std::make_unique<MyEdit>();
    editor->Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_MULTILINE, CRect(0, 0, 10, 10), this, kEditorId);
    editor->SetFontFace(D2DManager::GetInstance().GetEditFontFaceName(), 17);
    editor->textColor = RGB(255, 255, 255);
    editor->handler = this;
    editor->ShowWindow(SW_HIDE);

    CreateCards();
    CreatePage();
}

void AlarmConfigDlg::CreatePage() {
    auto makeOkCancel = [this](int id, UINT png, UINT text) {
        D2DUIButton* b = AddIconButton(id, png, pageList);
        b->text = Text(text);
        b->textVisible = 1;
        b->fontFace = labelFont;
        b->fontSize = 15.0f;
        b->iconTextGap = 10;
        b->placementKind = 2;
        b->rounded = 1;
        b->cornerRadius = {10, 10};
        b->borderVisible = 1;
        return b;
    };
    okButton = makeOkCancel(C_ALM_OK, 201, 20043);
    cancelButton = makeOkCancel(C_ALM_CANCEL, 200, 20044);

    const CString unit = environment_->GetTempUnit();
    const std::vector<CString> targets = {FormatText(Text(20006), {unit}), FormatText(Text(20004), {unit}),
                                          FormatText(Text(20005), {unit})};
    std::vector<CString> types;
    for (UINT t : {20027u, 20028u, 20047u, 20182u, 20183u, 20184u}) types.push_back(Text(t));

    // Conditions.
    D2DUIGroupBox* g = groups[0] = AddGroup(kAlarmGroupConditions, 302, Text(20185));
    const CString headings[7] = {Text(20181),         L"ROI",     Text(20052), Text(20119), Text(20186) + L" 1",
                                 Text(20186) + L" 2", Text(20187)};
    const int widths[7] = {130, 130, 130, 130, 100, 100, 150};
    auto addRow = [](D2DUIGroupBox* box, int height) { return box->AddRow(height, 0, CLR(), RectF())->index; };
    auto addCell = [this](D2DUIGroupBox* box, int row, int width, ID2DUIControlBase* c, RectF m = RectF()) {
        D2DUIGridRow* r = box->GetRow(D2DUIGroupBox::kPanelId, row);
        const int cell = r ? static_cast<int>(r->cells.size()) : 0;
        box->AddCell(row, width, CLR(), m);
        if (c) box->AttachToCell(row, cell, c);
    };
    int r = addRow(g, 30);
    for (int i = 0; i < 7; ++i) addCell(g, r, widths[i], AddCaptionLabel(1000 + i, headings[i]));
    for (int c = 0; c < 2; ++c) {
        condSwitch[c] =
            AddSwitch(c == 0 ? kAlarmCond1 : kAlarmCond2, Text(20181) + (c == 0 ? L" 1" : L" 2"), 15.0f, pageList);
        roiCombo[c] = AddDropDown(c == 0 ? kAlarmRoi1 : kAlarmRoi2, 183, {});
        targetCombo[c] = AddDropDown(c == 0 ? kAlarmTarget1 : kAlarmTarget2, 300, targets);
        typeCombo[c] = AddDropDown(c == 0 ? kAlarmType1 : kAlarmType2, 299, types);
        temp1Field[c] = AddEditField(c == 0 ? kAlarmTempA1 : kAlarmTempA2, L"0");
        secondField[c] = AddEditField(c == 0 ? kAlarmSecond1 : kAlarmSecond2, L"0");
        r = addRow(g, 30);
        addCell(g, r, 130, condSwitch[c]);
        addCell(g, r, 130, roiCombo[c]);
        addCell(g, r, 130, targetCombo[c]);
        addCell(g, r, 130, typeCombo[c]);
        addCell(g, r, 100, temp1Field[c]);
        addCell(g, r, 100, secondField[c]);
        if (c == 0) {
            operatorCombo = AddDropDown(kAlarmOperator, 303, {Text(20188), Text(20189)});
            addCell(g, r, 150, operatorCombo, RectF(0.0f, 0.0f, 0.0f, -40.0f));
        }
    }
    const int tooltipsCond[2][6] = {{55, 56, 57, 58, 59, 60}, {61, 62, 63, 64, 65, 66}};
    for (int c = 0; c < 2; ++c) {
        ID2DUIControlBase* row[6] = {condSwitch[c], roiCombo[c],   targetCombo[c],
                                     typeCombo[c],  temp1Field[c], secondField[c]};
        for (int i = 0; i < 6; ++i) AsControlBase(row[i])->tooltipId = tooltipsCond[c][i];
    }
    operatorCombo->tooltipId = 67;
    addRow(g, 1);
    g->AddRow(1, 1, kFrame, RectF());
    r = addRow(g, 70);
    D2DUILabel* note = AddValueLabel(kAlarmNote, Text(20190), pageList);
    note->textColor = CLR(199, 99, 92);
    note->textAlign = 0;
    addCell(g, r, -1, note);

    // Schedule.
    g = groups[1] = AddGroup(kAlarmGroupSchedule, 304, Text(20191));
    r = addRow(g, 30);
    addCell(g, r, 130, AddCaptionLabel(1007, Text(20192)));
    addCell(g, r, 170, AddCaptionLabel(1009, Text(20193)));
    addCell(g, r, 170, AddCaptionLabel(1010, Text(20194)));
    addCell(g, r, 50, nullptr);
    addCell(g, r, 150, AddCaptionLabel(1011, Text(20197)));
    addCell(g, r, 100, AddCaptionLabel(1012, Text(20201)));
    addCell(g, r, 100, AddCaptionLabel(1013, Text(20202)));
    scheduleSwitch = AddSwitch(kAlarmUseSchedule, Text(20195), 15.0f, pageList);
    scheduleSwitch->tooltipId = 68;
    for (int i = 0; i < 2; ++i) {
        D2DUIDatePicker* date = dateField[i] = new D2DUIDatePicker(this);
        date->id = kAlarmStartDate + i;
        date->value = Now();
        date->Create();
        date->SetDateFormat(environment_->GetDatePattern());
        date->tooltipId = 69 + i;
        AddControl(date);
        pageList.push_back(date);
    }
    patternCombo = AddDropDown(kAlarmPattern, 306, {Text(20198), Text(20047), Text(20182)});
    patternCombo->tooltipId = 71;
    for (int i = 0; i < 2; ++i) {
        // Both keep the toolkit's id; the page tells them apart by pointer.
        D2DUITimePicker* time = timeField[i] = new D2DUITimePicker(Now(), this);
        time->format = L"%H:%M";
        time->onTimeSel(&time->value);
        time->tooltipId = 72 + i;
        AddControl(time);
        pageList.push_back(time);
    }
    r = addRow(g, 30);
    addCell(g, r, 130, scheduleSwitch);
    addCell(g, r, 170, dateField[0]);
    addCell(g, r, 170, dateField[1]);
    addCell(g, r, 50, nullptr);
    addCell(g, r, 150, patternCombo);
    addCell(g, r, 100, timeField[0]);
    addCell(g, r, 100, timeField[1]);
    addRow(g, 1);
    g->AddRow(1, 1, kFrame, RectF());
    r = addRow(g, 30);
    for (int d = 0; d < 7; ++d) {
        weekdaySwitch[d] = AddSwitch(kAlarmMonday + d, Text(20203 + d), 15.0f, pageList);
        addCell(g, r, -1, weekdaySwitch[d]);
    }

    // Effect.
    g = groups[2] = AddGroup(kAlarmGroupEffect, 307, Text(20210));
    r = addRow(g, 30);
    for (int i = 0; i < 4; ++i) addCell(g, r, 150, AddCaptionLabel(1014 + i, Text(i == 0 ? 20211 : 20213 + i)));
    fillCombo = AddDropDown(kAlarmFill, 308, {Text(20212), Text(20213)});
    fillCombo->tooltipId = 74;
    colorButton = new D2DUIColorButton;
    colorButton->id = kAlarmColor;
    colorButton->insets = RectF(10.0f, 5.0f, 10.0f, 5.0f);
    colorButton->swatchInset = RectF(10.0f, 5.0f, 10.0f, 5.0f);
    colorButton->borderVisible = 1;
    colorButton->rounded = 1;
    colorButton->cornerRadius = {5, 5};
    colorButton->ownerWindow = m_hWnd;
    colorButton->tooltipId = 75;
    AddControl(colorButton);
    pageList.push_back(colorButton);
    alphaSlider = new D2DUISlider(this, this);
    alphaSlider->id = kAlarmAlpha;
    alphaSlider->minValue = 1;
    alphaSlider->maxValue = 100;
    alphaSlider->valueTextVisible = 1;
    alphaSlider->valueFontFace = valueFont;
    alphaSlider->valueFontSize = 12.0f;
    alphaSlider->thumbWidth = 30;
    alphaSlider->insets = RectF(15.0f, 0.0f, 15.0f, 0.0f);
    alphaSlider->text = L"100";
    alphaSlider->SetPos(100, 0);
    alphaSlider->tooltipId = 76;
    AddControl(alphaSlider);
    pageList.push_back(alphaSlider);
    thicknessField = AddEditField(kAlarmThickness, L"4");
    thicknessField->tooltipId = 77;
    r = addRow(g, 30);
    addCell(g, r, 150, fillCombo);
    addCell(g, r, 150, colorButton);
    addCell(g, r, 150, alphaSlider);
    addCell(g, r, 150, thicknessField);

    // Digital outputs.
    g = groups[3] = AddGroup(kAlarmGroupOutputs, 309, Text(20217));
    for (int i = 0; i < 2; ++i) {
        digitalSwitch[i] = AddSwitch(kAlarmDigital1 + i, Text(20218 + i), 15.0f, pageList);
        digitalSwitch[i]->tooltipId = 78 + i;
        r = addRow(g, 30);
        addCell(g, r, -1, digitalSwitch[i]);
    }

    // Sound and files.
    g = groups[4] = AddGroup(kAlarmGroupSound, 310, Text(20220));
    r = addRow(g, 30);
    addCell(g, r, 150, AddCaptionLabel(1018, Text(20221)));
    addCell(g, r, -1, AddCaptionLabel(1019, Text(20222)));
    addCell(g, r, 100, AddCaptionLabel(1020, Text(20223)));
    soundSwitch = AddSwitch(kAlarmUseSound, Text(20230), 15.0f, pageList);
    soundSwitch->tooltipId = 80;
    browseButton = AddIconButton(kAlarmBrowse, 311, pageList);
    browseButton->tooltipId = 81;
    soundPathLabel = AddValueLabel(kAlarmSoundPath, CString(), pageList);
    soundPathLabel->borderVisible = 1;
    soundPathLabel->borderColor = kFrame;
    soundPathLabel->rounded = 1;
    soundPathLabel->cornerRadius = {10, 10};
    soundPathLabel->textAlign = 0;
    soundPathLabel->insets = RectF(40.0f, 0.0f, 0.0f, 0.0f);
    playButton = AddIconButton(kAlarmPlay, 312, pageList);
    playButton->tooltipId = 82;
    stopButton = AddIconButton(kAlarmStop, 326, pageList);
    stopButton->tooltipId = 83;
    // Without their pictures the buttons say what they do.
    const std::pair<D2DUIButton*, const wchar_t*> fallbacks[] = {
        {browseButton, L"..."}, {playButton, L"\u25B6"}, {stopButton, L"\u25A0"}};
    for (auto [button, text] : fallbacks)
        if (!button->iconBitmap) {
            button->text = text;
            button->textVisible = 1;
            button->fontFace = valueFont;
            button->fontSize = 15.0f;
        }
    r = addRow(g, 30);
    addCell(g, r, 150, soundSwitch);
    addCell(g, r, 50, browseButton, RectF(5.0f, 3.0f, 10.0f, 3.0f));
    addCell(g, r, -1, soundPathLabel);
    addCell(g, r, 45, playButton);
    addCell(g, r, 45, stopButton);
    r = addRow(g, 30);
    for (int i = 0; i < 6; ++i) addCell(g, r, -1, AddCaptionLabel(1021 + i, Text(20224 + i)));
    r = addRow(g, 30);
    for (int i = 0; i < 6; ++i) {
        fileSwitch[i] = AddSwitch(kAlarmFileFirst + i, Text(20231 + i), 15.0f, pageList);
        fileSwitch[i]->tooltipId = 84 + i;
        addCell(g, r, -1, fileSwitch[i]);
    }

    // The caption labels join the page list, so they show and hide with it.
    for (int id : {1000, 1001, 1002, 1003, 1004, 1005, 1006, 1007, 1009, 1010, 1011, 1012, 1013,
                   1014, 1015, 1016, 1017, 1018, 1019, 1020, 1021, 1022, 1023, 1024, 1025, 1026})
        if (ID2DUIControlBase* c = FindControl(id)) pageList.push_back(c);
    ShowList(pageList, false);
}

// ---- Layout and filling.

void AlarmConfigDlg::LayoutPage() {
    const int panel = AlarmCardPanel(m_nDetailAlarmIdx);
    D2DUIGridPanel* p = GetPanel(panel);
    if (!p) return;
    p->ClearRows();
    int row = 0;
    auto addRow = [&](int height) {
        AddRow(panel, height, 0, CLR(), 0, 0, 0, 0);
        return row++;
    };
    auto cell = [&](int r, int width, ID2DUIControlBase* c, RectF m = RectF()) {
        D2DUIGridRow* rr = GetRow(panel, r);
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
    if (m_nDetailAlarmIdx < 0 || !camera) return;
    LayoutPage();
    FillPage();
    Invalidate(FALSE);
}

void AlarmConfigDlg::SetFieldText(D2DUIButton* field, const CString& text) {
    if (!field) return;
    field->text = text;
    field->SetRect(field->rect);
}

void AlarmConfigDlg::SetComboSel(D2DUICombo* combo, int index) {
    if (!combo) return;
    // Choosing an item from the program tells no one.
    ++fillingPage_;
    combo->SetCurSel(index);
    --fillingPage_;
}

int AlarmConfigDlg::ComboSel(const D2DUICombo* combo) const {
    const int index = combo && combo->dropDown ? combo->dropDown->selection : -1;
    return index < 0 ? 0 : index;
}

void AlarmConfigDlg::SetEnabled(ID2DUIControlBase* control, bool on) {
    if (D2DUIControlBase* c = AsControlBase(control)) {
        c->enabled = on ? 1 : 0;
        c->hovered = 0;
    }
}

ID2DUIControlBase* AlarmConfigDlg::PageControl(int id) const {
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
    });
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
    OnSliderChange(kAlarmAlpha, p.alphaPercent);
    SetFieldText(thicknessField, p.thicknessText);
    digitalSwitch[0]->checked = p.digital1;
    digitalSwitch[1]->checked = p.digital2;
    soundSwitch->checked = p.useSound;
    // The sound switch's rule runs as if it were switched: an off switch silences a preview still playing.
    onCheckBtnClk(kAlarmUseSound, p.useSound);
    soundPathLabel->labelText = p.soundPath;
    soundPathLabel->SetRect(soundPathLabel->rect);
    for (int i = 0; i < 6; ++i) fileSwitch[i]->checked = p.files[i];

    for (const auto& [id, on] : AlarmFilledPageEnables(PageState())) SetEnabled(PageControl(id), on);
    for (D2DUICheckButton* sw : condSwitch) sw->SetRect(sw->rect);
}

AlarmPage AlarmConfigDlg::ReadPage() const {
    AlarmPage p;
    for (int c = 0; c < 2; ++c) {
        AlarmConditionPage& cond = p.conditions[c];
        cond.enabled = condSwitch[c]->checked ? 1 : 0;
        cond.roiName = roiCombo[c]->GetText();
        cond.target = ComboSel(targetCombo[c]);
        cond.type = ComboSel(typeCombo[c]);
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
    if (SplitAlarmCardId(id, alarm, n)) {
        if (n == 1) SetAlarmEnabled(alarm, state);
        return;
    }
    switch (id) {
        case kAlarmCond1:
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
    const CString text = editor->GetWindowText();
    editor->ShowWindow(SW_HIDE);
    CommitEditedText(target, text);
    editField_ = nullptr;
    Invalidate(FALSE);
}

void AlarmConfigDlg::CancelInPlaceEdit() {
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
