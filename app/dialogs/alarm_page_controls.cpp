// The detail page's controls: each made in its look from one table in creation order, and the rows of the
// page's group boxes that hold them.
#include <winsock2.h>

#include "app/dialogs/alarm_config_dlg.h"

#include "app/d2dui/d2d_manager.h"
#include "app/foundation/environment.h"
#include "app/foundation/text_format.h"

namespace {

// Builds the detail page and leaves it hidden: a table lists the controls in creation order, a
// factory makes each in its look, and the group boxes' grids then take them up. CreateControls
// makes the shared editor, the cards and then the page. CreatePage runs the table through
// MakePageControl and lets an entry's keep function store the pointer in a dialog member.
// Placement uses those members, or finds a control by id, so it has to follow creation. All the
// page's controls end up in pageList, through which they are hidden together.
const CLR kFrame(64, 62, 77);
const CLR kCaptionFill(39, 37, 52);

}  // namespace

D2DUICheckButton* AlarmConfigDlg::AddSwitch(int id, const CString& text, float size,
                                            std::vector<ID2DUIControlBase*>& list) {
    // The control is handed to AddControl, and the list takes a second, plain pointer that deletes
    // nothing. The caller's choice of list decides what the switch is shown and hidden with.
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
    // Without its picture the drop-down shows no icon, so a failed load does not leave an icon
    // switched on with nothing to draw.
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
    // The list part is looked for only after Create. If there is none, its look and its items are
    // skipped; ComboSel and FillPage allow for the same case.
    if (combo->dropDown) {
        combo->dropDown->gradientVisible = 1;
        combo->dropDown->gradientStartColor = CLR(24, 22, 37);
        combo->dropDown->gradientEndColor = CLR(20, 20, 20);
        combo->dropDown->gradientDirection = 2;
        // The two ROI drop-downs come with no items here, because FillPage builds their list from
        // the enabled ROIs each time it runs.
        for (const CString& item : items) combo->dropDown->AddItem(item);
    }
    combo->SetDropDownColor(kFrame);
    AddControl(combo);
    pageList.push_back(combo);
    return combo;
}

D2DUIButton* AlarmConfigDlg::AddEditField(int id, const CString& text) {
    // The field is a button that only shows the value. BeginInPlaceEdit lays the one real editor
    // over it for typing, and the commit writes the text back here.
    auto* field = new D2DUIButton;
    field->id = id;
    field->text = text;
    field->fontFace = valueFont;
    field->fontSize = 15.0f;
    // These insets also set the editor's place: BeginInPlaceEdit takes 10 off each side and 2 off
    // the top and bottom of the field.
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
    // Unlike the other helpers this one does not add to pageList. CreatePage does that at its end
    // from a written-out list of ids, so a new caption needs its id there too, or it will not hide
    // and show with the page.
    auto* label = new D2DUILabel;
    label->id = id;
    label->labelText = text;
    label->fontFace = labelFont;
    label->fontSize = 15.0f;
    label->rounded = 1;
    label->cornerRadius = {10, 10};
    label->backgroundVisible = 1;
    // Both states share one colour, so a caption's background stays the same when it is disabled.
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
    // The label is already added and listed when this returns, so only its look is changed from
    // here on; the size given replaces the 15 set there.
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
    // The button starts as a bare icon. MakePageControl turns the text on again for OK and Cancel,
    // and for an icon button whose picture did not load.
    button->textVisible = 0;
    button->placementKind = 1;
    button->centerGroup = 1;
    AddControl(button);
    list.push_back(button);
    return button;
}

D2DUIGroupBox* AlarmConfigDlg::AddGroup(int id, UINT png, const CString& title) {
    // In the table each group stands before its contents. As creation order is drawing order, the
    // box is drawn first and its controls on top of it.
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
    // The dialog is its own overlay handler: its OnDraw runs PaintOverlay for the frame and the
    // cover of switched-off alarms.
    overlay = this;

    editor = std::make_unique<MyEdit>();
    // The size is only a start, since BeginInPlaceEdit moves the editor onto the field being
    // edited. The multiline style has to stay: Windows honours EM_SETRECT, which shifts the text
    // down by 3 there, only in multiline edit controls.
    editor->Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_MULTILINE, CRect(0, 0, 10, 10), this, kEditorId);
    editor->SetFontFace(D2DManager::GetInstance().GetEditFontFaceName(), 17);
    editor->textColor = RGB(255, 255, 255);
    // Through this handler a loss of focus commits the edit, and Enter and Escape reach OnEditKey.
    editor->handler = this;
    editor->ShowWindow(SW_HIDE);

    CreateCards();
    CreatePage();
}

// One control of the page, in creation order (which is also the order they are drawn in).
struct AlarmPageItem {
    // Each kind has its own case in MakePageControl. A kind added here without one falls out of
    // the switch there and yields a null control.
    enum Kind { Command, Group, Caption, Switch, DropDown, Field, Note, Date, Time, Colour, Alpha, Icon, SoundPath };
    Kind kind;
    int id;
    CString text;
    // Read only for commands, groups, drop-downs and icon buttons; the other kinds leave it at 0.
    UINT png = 0;
    // A negative value means no tooltip: CreatePage copies the number only from 0 up.
    int tooltip = -1;
    // Used by drop-downs alone. The position of an item is the number the page reads and stores
    // for the choice.
    std::vector<CString> items = {};
    // Where the page keeps it; empty for the caption labels, which are found by id.
    std::function<void(ID2DUIControlBase*)> keep = nullptr;
};

namespace {

template <class T>
std::function<void(ID2DUIControlBase*)> Into(T*& member) {
    // The captured reference is bound to the dialog's own member, so it stays valid after Into
    // returns, for as long as the dialog lives. The type to cast to comes from the member:
    // okButton asks for a D2DUIButton. A control of another class stores null instead of a wrong
    // pointer.
    return [&member](ID2DUIControlBase* c) { member = dynamic_cast<T*>(c); };
}

}  // namespace

ID2DUIControlBase* AlarmConfigDlg::MakePageControl(const AlarmPageItem& item) {
    using K = AlarmPageItem;
    switch (item.kind) {
        case K::Command: {
            // A command begins as an icon button, which has already put it into pageList, and then
            // gets its text, frame and rounded corners.
            D2DUIButton* b = AddIconButton(item.id, item.png, pageList);
            b->text = item.text;
            b->textVisible = 1;
            b->fontFace = labelFont;
            b->fontSize = 15.0f;
            b->iconTextGap = 10;
            b->placementKind = 2;
            b->rounded = 1;
            b->cornerRadius = {10, 10};
            b->borderVisible = 1;
            return b;
        }
        case K::Group: return AddGroup(item.id, item.png, item.text);
        case K::Caption: return AddCaptionLabel(item.id, item.text);
        case K::Switch: return AddSwitch(item.id, item.text, 15.0f, pageList);
        case K::DropDown: return AddDropDown(item.id, item.png, item.items);
        case K::Field: return AddEditField(item.id, item.text);
        case K::Note: {
            D2DUILabel* note = AddValueLabel(item.id, item.text, pageList);
            note->textColor = CLR(199, 99, 92);
            note->textAlign = 0;
            return note;
        }
        case K::Date: {
            auto* date = new D2DUIDatePicker(this);
            date->id = item.id;
            // The current time only fills the picker until FillPage puts the slot's date in. It
            // comes from Now, not straight from the system, so a clock given in the services is
            // used here too.
            date->value = Now();
            date->Create();
            date->SetDateFormat(environment_->GetDatePattern());
            AddControl(date);
            pageList.push_back(date);
            return date;
        }
        case K::Time: {
            // Both keep the toolkit's id; the page tells them apart by pointer.
            auto* time = new D2DUITimePicker(Now(), this);
            // The pattern drops the seconds, so 14:05:30 reads as 14:05. It is set before the
            // picker's own value is selected again, so that selection already finds the new
            // pattern.
            time->format = L"%H:%M";
            time->onTimeSel(&time->value);
            AddControl(time);
            pageList.push_back(time);
            return time;
        }
        case K::Colour: {
            auto* colour = new D2DUIColorButton;
            colour->id = item.id;
            colour->insets = RectF(10.0f, 5.0f, 10.0f, 5.0f);
            colour->swatchInset = RectF(10.0f, 5.0f, 10.0f, 5.0f);
            colour->borderVisible = 1;
            colour->rounded = 1;
            colour->cornerRadius = {5, 5};
            // The window handle is copied at this moment, so the dialog's window has to exist
            // before the page is created.
            colour->ownerWindow = m_hWnd;
            AddControl(colour);
            pageList.push_back(colour);
            return colour;
        }
        case K::Alpha: {
            auto* slider = new D2DUISlider(this, this);
            slider->id = item.id;
            slider->minValue = 1;
            slider->maxValue = 100;
            slider->valueTextVisible = 1;
            slider->valueFontFace = valueFont;
            slider->valueFontSize = 12.0f;
            slider->thumbWidth = 30;
            slider->insets = RectF(15.0f, 0.0f, 15.0f, 0.0f);
            // The text is written by hand because OnSliderChange does nothing while alphaSlider is
            // null, and that member is stored only after this function has returned. Position and
            // text thus start out agreeing at 100.
            slider->text = L"100";
            slider->SetPos(100, 0);
            AddControl(slider);
            pageList.push_back(slider);
            return slider;
        }
        case K::Icon: {
            D2DUIButton* b = AddIconButton(item.id, item.png, pageList);
            // Without its picture the button says what it does.
            if (!b->iconBitmap) {
                b->text = item.text;
                b->textVisible = 1;
                b->fontFace = valueFont;
                b->fontSize = 15.0f;
            }
            return b;
        }
        case K::SoundPath: {
            D2DUILabel* path = AddValueLabel(item.id, item.text, pageList);
            path->borderVisible = 1;
            path->borderColor = kFrame;
            path->rounded = 1;
            path->cornerRadius = {10, 10};
            path->textAlign = 0;
            path->insets = RectF(40.0f, 0.0f, 0.0f, 0.0f);
            return path;
        }
    }
    return nullptr;
}

std::vector<AlarmPageItem> AlarmConfigDlg::PageItems() {
    using K = AlarmPageItem;
    const CString unit = environment_->GetTempUnit();
    // The order is part of the data: ReadPage takes the item's position as the target and FillPage
    // selects by the same number, so moving an entry changes what a stored alarm means.
    const std::vector<CString> targets = {FormatText(Text(20006), {unit}), FormatText(Text(20004), {unit}),
                                          FormatText(Text(20005), {unit})};
    std::vector<CString> types;
    // The positions carry rules. Items 2 and 3, texts 20047 and 20182, take a decimal second
    // value, and items 4 and 5, texts 20183 and 20184, a whole number; OnTypeChange and
    // BeginInPlaceEdit test these numbers. Reordering the list would give a type the wrong kind of
    // value.
    for (UINT t : {20027u, 20028u, 20047u, 20182u, 20183u, 20184u}) types.push_back(Text(t));
    const CString cond = Text(20181), limit = Text(20186);
    // Short drop-downs carry rules by position too: pattern item 0 disables both times, and fill
    // item 1 opens the alpha slider and closes the thickness. Ids built by adding, such as
    // kAlarmMonday + 3, run in step with the index of the member they fill, here weekdaySwitch[3].
    // The two time pickers pass id 0 because their case does not read it.
    return {
        {K::Command, C_ALM_OK, Text(20043), 201, -1, {}, Into(okButton)},
        {K::Command, C_ALM_CANCEL, Text(20044), 200, -1, {}, Into(cancelButton)},

        {K::Group, kAlarmGroupConditions, Text(20185), 302, -1, {}, Into(groups[0])},
        {K::Caption, 1000, cond},
        {K::Caption, 1001, L"ROI"},
        {K::Caption, 1002, Text(20052)},
        {K::Caption, 1003, Text(20119)},
        {K::Caption, 1004, limit + L" 1"},
        {K::Caption, 1005, limit + L" 2"},
        {K::Caption, 1006, Text(20187)},
        {K::Switch, kAlarmCond1, cond + L" 1", 0, 55, {}, Into(condSwitch[0])},
        {K::DropDown, kAlarmRoi1, CString(), 183, 56, {}, Into(roiCombo[0])},
        {K::DropDown, kAlarmTarget1, CString(), 300, 57, targets, Into(targetCombo[0])},
        {K::DropDown, kAlarmType1, CString(), 299, 58, types, Into(typeCombo[0])},
        {K::Field, kAlarmTempA1, L"0", 0, 59, {}, Into(temp1Field[0])},
        {K::Field, kAlarmSecond1, L"0", 0, 60, {}, Into(secondField[0])},
        {K::DropDown, kAlarmOperator, CString(), 303, 67, {Text(20188), Text(20189)}, Into(operatorCombo)},
        {K::Switch, kAlarmCond2, cond + L" 2", 0, 61, {}, Into(condSwitch[1])},
        {K::DropDown, kAlarmRoi2, CString(), 183, 62, {}, Into(roiCombo[1])},
        {K::DropDown, kAlarmTarget2, CString(), 300, 63, targets, Into(targetCombo[1])},
        {K::DropDown, kAlarmType2, CString(), 299, 64, types, Into(typeCombo[1])},
        {K::Field, kAlarmTempA2, L"0", 0, 65, {}, Into(temp1Field[1])},
        {K::Field, kAlarmSecond2, L"0", 0, 66, {}, Into(secondField[1])},
        {K::Note, kAlarmNote, Text(20190)},

        {K::Group, kAlarmGroupSchedule, Text(20191), 304, -1, {}, Into(groups[1])},
        {K::Caption, 1007, Text(20192)},
        {K::Caption, 1009, Text(20193)},
        {K::Caption, 1010, Text(20194)},
        {K::Caption, 1011, Text(20197)},
        {K::Caption, 1012, Text(20201)},
        {K::Caption, 1013, Text(20202)},
        {K::Switch, kAlarmUseSchedule, Text(20195), 0, 68, {}, Into(scheduleSwitch)},
        {K::Date, kAlarmStartDate, CString(), 0, 69, {}, Into(dateField[0])},
        {K::Date, kAlarmStartDate + 1, CString(), 0, 70, {}, Into(dateField[1])},
        {K::DropDown, kAlarmPattern, CString(), 306, 71, {Text(20198), Text(20047), Text(20182)}, Into(patternCombo)},
        {K::Time, 0, CString(), 0, 72, {}, Into(timeField[0])},
        {K::Time, 0, CString(), 0, 73, {}, Into(timeField[1])},
        {K::Switch, kAlarmMonday, Text(20203), 0, -1, {}, Into(weekdaySwitch[0])},
        {K::Switch, kAlarmMonday + 1, Text(20204), 0, -1, {}, Into(weekdaySwitch[1])},
        {K::Switch, kAlarmMonday + 2, Text(20205), 0, -1, {}, Into(weekdaySwitch[2])},
        {K::Switch, kAlarmMonday + 3, Text(20206), 0, -1, {}, Into(weekdaySwitch[3])},
        {K::Switch, kAlarmMonday + 4, Text(20207), 0, -1, {}, Into(weekdaySwitch[4])},
        {K::Switch, kAlarmMonday + 5, Text(20208), 0, -1, {}, Into(weekdaySwitch[5])},
        {K::Switch, kAlarmMonday + 6, Text(20209), 0, -1, {}, Into(weekdaySwitch[6])},

        {K::Group, kAlarmGroupEffect, Text(20210), 307, -1, {}, Into(groups[2])},
        {K::Caption, 1014, Text(20211)},
        {K::Caption, 1015, Text(20214)},
        {K::Caption, 1016, Text(20215)},
        {K::Caption, 1017, Text(20216)},
        {K::DropDown, kAlarmFill, CString(), 308, 74, {Text(20212), Text(20213)}, Into(fillCombo)},
        {K::Colour, kAlarmColor, CString(), 0, 75, {}, Into(colorButton)},
        {K::Alpha, kAlarmAlpha, CString(), 0, 76, {}, Into(alphaSlider)},
        {K::Field, kAlarmThickness, L"4", 0, 77, {}, Into(thicknessField)},

        {K::Group, kAlarmGroupOutputs, Text(20217), 309, -1, {}, Into(groups[3])},
        {K::Switch, kAlarmDigital1, Text(20218), 0, 78, {}, Into(digitalSwitch[0])},
        {K::Switch, kAlarmDigital1 + 1, Text(20219), 0, 79, {}, Into(digitalSwitch[1])},

        {K::Group, kAlarmGroupSound, Text(20220), 310, -1, {}, Into(groups[4])},
        {K::Caption, 1018, Text(20221)},
        {K::Caption, 1019, Text(20222)},
        {K::Caption, 1020, Text(20223)},
        {K::Switch, kAlarmUseSound, Text(20230), 0, 80, {}, Into(soundSwitch)},
        {K::Icon, kAlarmBrowse, L"...", 311, 81, {}, Into(browseButton)},
        {K::SoundPath, kAlarmSoundPath, CString(), 0, -1, {}, Into(soundPathLabel)},
        {K::Icon, kAlarmPlay, L"\u25B6", 312, 82, {}, Into(playButton)},
        {K::Icon, kAlarmStop, L"\u25A0", 326, 83, {}, Into(stopButton)},
        {K::Caption, 1021, Text(20224)},
        {K::Caption, 1022, Text(20225)},
        {K::Caption, 1023, Text(20226)},
        {K::Caption, 1024, Text(20227)},
        {K::Caption, 1025, Text(20228)},
        {K::Caption, 1026, Text(20229)},
        {K::Switch, kAlarmFileFirst, Text(20231), 0, 84, {}, Into(fileSwitch[0])},
        {K::Switch, kAlarmFileFirst + 1, Text(20232), 0, 85, {}, Into(fileSwitch[1])},
        {K::Switch, kAlarmFileFirst + 2, Text(20233), 0, 86, {}, Into(fileSwitch[2])},
        {K::Switch, kAlarmFileFirst + 3, Text(20234), 0, 87, {}, Into(fileSwitch[3])},
        {K::Switch, kAlarmFileFirst + 4, Text(20235), 0, 88, {}, Into(fileSwitch[4])},
        {K::Switch, kAlarmFileFirst + 5, Text(20236), 0, 89, {}, Into(fileSwitch[5])},
    };
}

// One row of a group's grid: cells of a width (or -1 for the rest) and the control each holds; a rule row is a
// line in the frame's colour.
struct AlarmPageRow {
    struct Cell {
        int width;
        // Null leaves the cell empty, which serves as a spacer between columns.
        ID2DUIControlBase* control;
        RectF margins = RectF();
    };
    // The page uses 30 for rows of controls and captions, and 1 for gaps and rule lines.
    int height;
    std::vector<Cell> cells = {};
    bool rule = false;
};

void AlarmConfigDlg::PlaceInGroup(D2DUIGroupBox* box, const std::vector<AlarmPageRow>& rows) {
    for (const AlarmPageRow& row : rows) {
        // The row's number comes from the box itself, so the cells land in the row just added
        // whatever the box held before. Nothing is cleared here: placing the same group twice
        // would add its rows a second time. A rule row has no cells and shows only its own colour.
        const int r = box->AddRow(row.height, row.rule ? 1 : 0, row.rule ? kFrame : CLR(), RectF())->index;
        for (size_t i = 0; i < row.cells.size(); ++i) {
            box->AddCell(r, row.cells[i].width, CLR(), row.cells[i].margins);
            if (row.cells[i].control) box->AttachToCell(r, static_cast<int>(i), row.cells[i].control);
        }
    }
}

// The Target and Type columns hold an icon, the choice and the drop arrow: a mean with its unit and "Above (n)"
// need this much to read whole, in either language.
constexpr int kChoiceColumn = 150;

void AlarmConfigDlg::CreatePage() {
    for (const AlarmPageItem& item : PageItems()) {
        ID2DUIControlBase* control = MakePageControl(item);
        D2DUIControlBase* base = AsControlBase(control);
        if (base && item.tooltip >= 0) base->tooltipId = item.tooltip;
        // The members are filled one by one in table order, so code running during creation may
        // still find later ones null. Captions and the note have no keep function and are looked
        // up by id below.
        if (item.keep) item.keep(control);
    }
    auto at = [this](int id) { return FindControl(id); };
    const AlarmPageRow gap{1}, rule{1, {}, true};
    // The first two rows repeat the same seven widths, 910 in all, so each caption stands over its
    // column. The second condition's row stops after six cells, 760 wide, leaving the last column
    // free. The operator belongs to both conditions, and its bottom margin of -40 lets it reach
    // down past its own 30-high row into that space. Change a width in all the rows together.
    PlaceInGroup(groups[0], {{30,
                              {{130, at(1000)},
                               {130, at(1001)},
                               {kChoiceColumn, at(1002)},
                               {kChoiceColumn, at(1003)},
                               {100, at(1004)},
                               {100, at(1005)},
                               {150, at(1006)}}},
                             {30,
                              {{130, condSwitch[0]},
                               {130, roiCombo[0]},
                               {kChoiceColumn, targetCombo[0]},
                               {kChoiceColumn, typeCombo[0]},
                               {100, temp1Field[0]},
                               {100, secondField[0]},
                               {150, operatorCombo, RectF(0.0f, 0.0f, 0.0f, -40.0f)}}},
                             {30,
                              {{130, condSwitch[1]},
                               {130, roiCombo[1]},
                               {kChoiceColumn, targetCombo[1]},
                               {kChoiceColumn, typeCombo[1]},
                               {100, temp1Field[1]},
                               {100, secondField[1]}}},
                             gap,
                             rule,
                             {70, {{-1, at(kAlarmNote)}}}});
    // The empty 50-wide cell parts the dates from the pattern and its times, and it has to appear
    // in both rows to keep captions and controls in line. The weekdays have a row of their own
    // with seven cells of width -1, so they do not follow the columns above.
    PlaceInGroup(groups[1], {{30,
                              {{130, at(1007)},
                               {170, at(1009)},
                               {170, at(1010)},
                               {50, nullptr},
                               {150, at(1011)},
                               {100, at(1012)},
                               {100, at(1013)}}},
                             {30,
                              {{130, scheduleSwitch},
                               {170, dateField[0]},
                               {170, dateField[1]},
                               {50, nullptr},
                               {150, patternCombo},
                               {100, timeField[0]},
                               {100, timeField[1]}}},
                             gap,
                             rule,
                             {30,
                              {{-1, weekdaySwitch[0]},
                               {-1, weekdaySwitch[1]},
                               {-1, weekdaySwitch[2]},
                               {-1, weekdaySwitch[3]},
                               {-1, weekdaySwitch[4]},
                               {-1, weekdaySwitch[5]},
                               {-1, weekdaySwitch[6]}}}});
    // Four columns of 150 make 600, which fits the 650-wide cell LayoutPage gives this group; a
    // wider column here needs more room there.
    PlaceInGroup(groups[2], {{30, {{150, at(1014)}, {150, at(1015)}, {150, at(1016)}, {150, at(1017)}}},
                             {30, {{150, fillCombo}, {150, colorButton}, {150, alphaSlider}, {150, thicknessField}}}});
    PlaceInGroup(groups[3], {{30, {{-1, digitalSwitch[0]}}}, {30, {{-1, digitalSwitch[1]}}}});
    // The second caption spans both the browse button and the path, since its stretching cell
    // starts at 150 like the button's. The play and stop cells, 45 each, take 90 under the third
    // caption's 100. The path takes the width that is left over.
    PlaceInGroup(
        groups[4],
        {{30, {{150, at(1018)}, {-1, at(1019)}, {100, at(1020)}}},
         {30,
          {{150, soundSwitch},
           {50, browseButton, RectF(5.0f, 3.0f, 10.0f, 3.0f)},
           {-1, soundPathLabel},
           {45, playButton},
           {45, stopButton}}},
         {30, {{-1, at(1021)}, {-1, at(1022)}, {-1, at(1023)}, {-1, at(1024)}, {-1, at(1025)}, {-1, at(1026)}}},
         {30,
          {{-1, fileSwitch[0]},
           {-1, fileSwitch[1]},
           {-1, fileSwitch[2]},
           {-1, fileSwitch[3]},
           {-1, fileSwitch[4]},
           {-1, fileSwitch[5]}}}});

    // The caption labels join the page list, so they show and hide with it.
    for (int id : {1000, 1001, 1002, 1003, 1004, 1005, 1006, 1007, 1009, 1010, 1011, 1012, 1013,
                   1014, 1015, 1016, 1017, 1018, 1019, 1020, 1021, 1022, 1023, 1024, 1025, 1026})
        if (ID2DUIControlBase* c = FindControl(id)) pageList.push_back(c);
    // Hiding comes last, once the captions are in the list; any control added to it later would
    // miss this call.
    ShowList(pageList, false);
}
