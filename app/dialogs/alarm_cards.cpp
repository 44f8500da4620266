// The overview's four cards: their panels and controls, their layout for a configured or an empty alarm, the
// summary they show, the on/off switch, deleting an alarm and the cover over switched-off alarms.
#include <winsock2.h>

#include "app/dialogs/alarm_config_dlg.h"

#include "app/camera/alarms.h"
#include "app/camera/thermal_camera.h"
#include "app/foundation/environment.h"

#include <atomic>

namespace {

const CLR kFrame(64, 62, 77);
const CLR kCaptionFill(39, 37, 52);
const CLR kAccent(118, 194, 175);

// The click area over a card is felt, not seen.
class InvisiblePainter : public ID2DUIButtonHandler {
public:
    void DrawItem(ID2DUIControlBase*, ID2D1RenderTarget*, ID2D1SolidColorBrush*) override {}
};
// It holds no state, so the area buttons of the four cards share it by address, and its static
// storage keeps that address valid.
InvisiblePainter g_invisible;

}  // namespace

// One control of a card: its number on the card (AlarmCardControls), its look, picture and text. Each card makes
// the same controls, in the order of kCardItems.
struct AlarmCardControlSpec {
    // The look picks the branch of MakeCardControl, and several numbers may share one, as the
    // seven days do. A new look needs a case there, or the control comes back null.
    enum class Look {
        Switch,
        Delete,
        Add,
        Area,
        Heading,
        Value,
        Summary,
        Operator,
        Schedule,
        Pattern,
        Day,
        Effect,
        Swatch,
        DigitalOutput,
        Output
    };
    // Runs from 1 to kAlarmCardControls: it is added to the panel's id and also indexes the card's
    // control array.
    int n;
    Look look;
    UINT png = 0;
    UINT text = 0;                 // a text id, or 0
    const wchar_t* literal = L"";  // after the text, or the whole text without an id
};

namespace {

using CardLook = AlarmCardControlSpec::Look;

// The rows stand in the order the controls are made, not by number: 13, 15, 17 and 19 come before
// the tildes 14 and 18. Texts given here are only starting values for the labels from 5 on, which
// RefreshCard fills from the alarm.
const AlarmCardControlSpec kCardItems[] = {
    {1, CardLook::Switch, 0, 20179},
    {2, CardLook::Delete, 202, 20046},
    {3, CardLook::Add, 298, 0, L"+"},
    {4, CardLook::Area},
    {5, CardLook::Heading, 0, 20181, L" 1"},
    {6, CardLook::Heading, 0, 20181, L" 2"},
    {7, CardLook::Value},
    {8, CardLook::Value},
    {9, CardLook::Summary},
    {10, CardLook::Summary},
    {11, CardLook::Operator, 303},
    {12, CardLook::Schedule, 283},
    {13, CardLook::Value},
    {15, CardLook::Value},
    {17, CardLook::Value},
    {19, CardLook::Value},
    {14, CardLook::Value, 0, 0, L"~"},
    {18, CardLook::Value, 0, 0, L"~"},
    {16, CardLook::Pattern, 313},
    {20, CardLook::Day, 0, 20203},
    {21, CardLook::Day, 0, 20204},
    {22, CardLook::Day, 0, 20205},
    {23, CardLook::Day, 0, 20206},
    {24, CardLook::Day, 0, 20207},
    {25, CardLook::Day, 0, 20208},
    {26, CardLook::Day, 0, 20209},
    {27, CardLook::Effect, 315, 20240},
    {28, CardLook::Swatch},
    {29, CardLook::DigitalOutput, 314, 20218},
    {30, CardLook::DigitalOutput, 314, 20219},
    {31, CardLook::Output, 321},
    {32, CardLook::Output, 320},
    {33, CardLook::Output, 319},
    {34, CardLook::Output, 323},
    {35, CardLook::Output, 324},
    {36, CardLook::Output, 322},
    {37, CardLook::Output, 317},
};

}  // namespace

// Without a camera an alarm counts as empty, so its card is laid out with the add button.
bool AlarmConfigDlg::IsCardConfigured(int alarm) const { return camera && camera->AlarmConfigured(alarm); }

// The empty rectangle is only a start: OnSize and the steps of the animation set the real one,
// finding the panel by its id.
void AlarmConfigDlg::AddCardPanel(int alarm) {
    D2DUIGridPanel* panel = AddPanel(AlarmCardPanel(alarm), 0, CLR(0, 0, 0), 0, 0, 0, 0);
    panel->frameVisible = 1;
    panel->frameColor = kFrame;
    panel->frameWidth = 2.0f;
    panel->rounded = 1;
    panel->cornerRadius = {10, 10};
    // Alarms count from 0 but captions from 1, so alarm 0 is shown with the number 1.
    panel->caption = Text(20178) + L" " + CString(std::to_wstring(alarm + 1).c_str());
    panel->captionFont = labelFont;
    panel->captionSize = 15.0f;
    panel->captionIcon = Picture(278);
    cardPanels[alarm] = panel;
}

// Each branch registers the control with the dialog and enters it in the card's list, either
// itself or by handing the list to the Add helper. ShowList works on that list, so a control left
// out of it would not be hidden when a detail page opens.
ID2DUIControlBase* AlarmConfigDlg::MakeCardControl(int alarm, const AlarmCardControlSpec& item) {
    const int id = AlarmCardControlId(alarm, item.n);
    const CString text = item.text ? Text(item.text) + item.literal : CString(item.literal);
    auto& list = cardLists[alarm];
    auto round = [](D2DUIIconText& c) {
        c.rounded = 1;
        c.cornerRadius = {10, 10};
    };
    switch (item.look) {
        case CardLook::Switch: {
            D2DUICheckButton* sw = AddSwitch(id, text, 13.0f, list);
            sw->insets = RectF(10.0f, 0.0f, 10.0f, 0.0f);
            sw->tooltipId = 90;
            return sw;
        }
        case CardLook::Delete: {
            auto* del = new D2DUIButton;
            del->id = id;
            del->text = text;
            del->fontFace = labelFont;
            del->fontSize = 13.0f;
            del->iconVisible = 1;
            del->iconPngId = static_cast<int>(item.png);
            del->iconBitmap = Picture(item.png);
            del->placementKind = 2;
            del->centerGroup = 1;
            round(*del);
            del->tooltipId = 91;
            AddControl(del);
            list.push_back(del);
            return del;
        }
        case CardLook::Add: {
            D2DUIButton* add = AddIconButton(id, item.png, list);
            add->text = text;
            // The plus sign shows only when the picture could not be had, so the button is never
            // blank.
            add->textVisible = add->iconBitmap == nullptr;
            add->fontFace = labelFont;
            add->fontSize = 60.0f;
            round(*add);
            return add;
        }
        case CardLook::Area: {
            auto* area = new D2DUIButton;
            area->id = id;
            area->textVisible = 0;
            // The button draws nothing, but its id still reaches onBtnClk as number 4, which opens
            // the alarm.
            area->painter = &g_invisible;
            AddControl(area);
            list.push_back(area);
            return area;
        }
        case CardLook::Heading: {
            D2DUILabel* heading = AddCaptionLabel(id, text);
            list.push_back(heading);
            return heading;
        }
        case CardLook::Value: return AddValueLabel(id, text, list);
        case CardLook::Summary: {
            D2DUILabel* summary = AddValueLabel(id, text, list);
            summary->textColor = kAccent;
            summary->textAlign = 0;
            return summary;
        }
        case CardLook::Operator: {
            D2DUILabel* oper = AddIconLabel(id, item.png, text, 15.0f, list);
            oper->fontFace = labelFont;
            round(*oper);
            oper->backgroundVisible = 1;
            // Both states get the same colour, so the operator's box does not change when the
            // second condition is off.
            oper->backgroundColor = oper->backgroundDisabledColor = kCaptionFill;
            return oper;
        }
        case CardLook::Schedule:
        case CardLook::Effect: {
            D2DUILabel* caption = AddIconLabel(id, item.png, text, 15.0f, list);
            caption->fontFace = labelFont;
            if (item.look == CardLook::Schedule) caption->iconTextGap = 10;
            caption->textAlign = 0;
            return caption;
        }
        case CardLook::Pattern: {
            D2DUILabel* pattern = AddIconLabel(id, item.png, text, 15.0f, list);
            pattern->fontFace = labelFont;
            return pattern;
        }
        case CardLook::Day: {
            D2DUILabel* day = AddValueLabel(id, text, list);
            round(*day);
            // Only the colour is set here; RefreshCard switches the background on for the days in
            // the schedule's mask.
            day->backgroundColor = kCaptionFill;
            return day;
        }
        case CardLook::Swatch: {
            D2DUILabel* swatch = AddValueLabel(id, text, list);
            round(*swatch);
            return swatch;
        }
        case CardLook::DigitalOutput:
        case CardLook::Output: {
            const bool digital = item.look == CardLook::DigitalOutput;
            D2DUILabel* output = AddIconLabel(id, item.png, text, digital ? 13.0f : 12.0f, list);
            if (!digital) output->placementKind = 3;
            // An output that is switched off is disabled, not hidden, so it keeps its place in the
            // row as a faint picture.
            output->disabledOpacity = 0.1f;
            return output;
        }
    }
    return nullptr;
}

void AlarmConfigDlg::CreateCards() {
    for (int a = 0; a < kAlarmCount; ++a) {
        AddCardPanel(a);
        // Controls are filed under their number, not their place in the table, so controls[13] is
        // control 13 wherever its row stands. Index 0 stays unused.
        for (const AlarmCardControlSpec& item : kCardItems) cards[a].controls[item.n] = MakeCardControl(a, item);
    }
}

// Builds the rows of each card anew, so it can run again whenever an alarm was added, deleted or
// edited. An empty alarm gets its switch and delete button, both disabled, and the add button; a
// configured one gets the full set of rows and then its texts from RefreshCard.
void AlarmConfigDlg::LayoutCards() {
    for (int a = 0; a < kAlarmCount; ++a) {
        const int panel = AlarmCardPanel(a);
        AlarmCardControls& card = cards[a];
        // The old rows must go first: the code below counts on row 0 being the one it adds next,
        // and on cells numbered from 0.
        if (D2DUIGridPanel* p = GetPanel(panel)) p->ClearRows();
        const bool configured = IsCardConfigured(a);
        // Everything starts hidden; what the layout places is shown again.
        ShowList(cardLists[a], false);
        // Adds a cell to the row and puts the control in it. The new cell's index is the number of
        // cells before AddCell, so it has to be read first: a row with two cells gives index 2. A
        // null control still takes its cell and so keeps the space free.
        auto place = [&](int row, int width, ID2DUIControlBase* control, RectF m = RectF()) {
            D2DUIGridRow* r = GetRow(panel, row);
            const int cell = r ? static_cast<int>(r->cells.size()) : 0;
            AddCell(panel, row, width, 0, CLR(), m.left, m.top, m.right, m.bottom);
            if (!control) return;
            if (D2DUIControlBase* c = AsControlBase(control)) {
                // Being placed is what brings a control back after the card's list was hidden.
                // Controls that should look disabled are turned off again later, here for an empty
                // card or in RefreshCard.
                c->visible = 1;
                c->enabled = 1;
            }
            AttachToCell(panel, row, cell, control, nullptr);
        };
        AddRow(panel, 10, 0, CLR(), 0, 0, 0, 0);
        // The click area is placed only for a configured alarm; an empty card opens through its
        // add button. The right margin of -200 matches the two cells of 100 beside it, so the area
        // reaches across them, and the bottom one takes it down over the rows below.
        place(0, -1, configured ? card.controls[4] : nullptr, RectF(10.0f, 10.0f, -200.0f, -380.0f));
        // The negative top margin lifts the switch and the delete button out of the 10 px row into
        // the 40 px that ComputeAlarmGeometry keeps above the card.
        place(0, 100, card.controls[1], RectF(-5.0f, -35.0f, 5.0f, 15.0f));
        place(0, 100, card.controls[2], RectF(0.0f, -35.0f, 0.0f, 15.0f));
        if (!configured) {
            // This has to follow the calls of place, which have just enabled both controls. An
            // empty alarm has nothing to switch or delete.
            card.Switch()->checked = 0;
            card.Switch()->enabled = 0;
            card.Button(2)->enabled = 0;
            AddRow(panel, -1, 0, CLR(), 20, 0, 20, 0);
            place(1, -1, card.controls[3], RectF(10.0f, -10.0f, 10.0f, 10.0f));
            continue;
        }
        // The row's index is taken from AddRow instead of being counted by hand, so spacers such
        // as row(10) can be added or removed without renumbering the rest.
        auto row = [&](int height) {
            D2DUIGridRow* r = AddRow(panel, height, 0, CLR(), 20, 0, 20, 0);
            return r ? r->index : 0;
        };
        int r = row(30);
        place(r, 120, card.controls[5]);
        place(r, 120, card.controls[7]);
        place(r, -1, card.controls[9]);
        place(r, 100, card.controls[11]);
        r = row(30);
        place(r, 120, card.controls[6]);
        place(r, 120, card.controls[8]);
        place(r, -1, card.controls[10]);
        // The empty cell keeps the right end of this row free below the operator's cell, so the
        // second summary does not run under it.
        place(r, 80, nullptr);
        row(10);
        r = row(30);
        place(r, 130, card.controls[12]);
        place(r, 150, card.controls[13]);
        place(r, 50, card.controls[14]);
        place(r, 150, card.controls[15]);
        r = row(30);
        place(r, 130, card.controls[16]);
        place(r, 150, card.controls[17]);
        place(r, 50, card.controls[18]);
        place(r, 150, card.controls[19]);
        r = row(30);
        for (int d = 0; d < 7; ++d) place(r, -1, card.controls[20 + d]);
        row(10);
        r = row(30);
        place(r, -1, card.controls[27]);
        place(r, 50, card.controls[28], RectF(3.0f, 5.0f, 3.0f, 5.0f));
        place(r, -1, card.controls[29]);
        place(r, -1, card.controls[30]);
        r = row(80);
        for (int i = 0; i < 7; ++i) place(r, -1, card.controls[31 + i]);
        RefreshCard(a);
    }
    Recalc();
    Invalidate(FALSE);
}

// Takes a copy of the alarm's slot, lets SummarizeAlarmCard turn it into texts and flags, and
// copies those onto the labels. It never changes what is visible; that stays with LayoutCards,
// which calls it after placing the controls.
void AlarmConfigDlg::RefreshCard(int alarm) {
    if (!camera || alarm < 0 || alarm >= kAlarmCount) return;
    AlarmCardFormat format;
    format.tempFormat = TempFormat();
    format.unit = environment_->GetTempUnit();
    format.datePattern = environment_->GetDatePattern();
    const AlarmCardSummary s = SummarizeAlarmCard(camera->AlarmCopy(alarm), services_.texts, format);
    AlarmCardControls& card = cards[alarm];
    card.Switch()->checked = s.switchOn ? 1 : 0;
    // Numbers 1 to 4 are the switch and the buttons, so the labels begin at 5. Only the days, 20
    // to 26, use the highlight as their background.
    for (int n = 5; n <= kAlarmCardControls; ++n) {
        D2DUILabel* label = card.Label(n);
        if (!label) continue;
        label->labelText = s.items[n].text;
        label->enabled = s.items[n].enabled ? 1 : 0;
        if (n >= 20 && n <= 26) label->backgroundVisible = s.items[n].highlighted ? 1 : 0;
        label->SetRect(label->rect);
    }
    // The loop has given the swatch the unfilled item 28, so its look is set here from the
    // summary's own fields. Background and border are always set as opposites, so a change from
    // filled to framed leaves nothing of the former look.
    D2DUILabel* swatch = card.Label(28);
    swatch->enabled = 1;
    swatch->backgroundVisible = s.swatchFilled ? 1 : 0;
    swatch->backgroundColor = s.swatchColor;
    swatch->borderVisible = s.swatchFilled ? 0 : 1;
    swatch->borderColor = s.swatchColor;
    swatch->borderWidth = 4.0f;
}

// One lock covers both the edit and the removal of the marks, so code that takes the same lock
// does not find the alarm off with its marks half removed. Without camera alarms there is no lock
// and no mark to clear, and only the slot is changed.
void AlarmConfigDlg::SetAlarmEnabled(int alarm, int on) {
    if (!camera || alarm < 0 || alarm >= kAlarmCount) return;
    {
        CSection* lock = services_.alarms ? &services_.alarms->ConfigLock(alarm) : nullptr;
        if (lock) lock->Lock();
        camera->EditAlarm(alarm, [on](AlarmSlot& slot) { slot.enabled = on ? 1 : 0; });
        // A raised alarm switched off takes its marks off the ROIs at once; an index from the settings that
        // names no ROI slot marks nothing.
        if (!on && services_.alarms && services_.alarms->Runtime(alarm).raised) {
            for (const AlarmCondition& c : camera->AlarmCopy(alarm).conditions) {
                if (!c.enabled || c.roiIndex < 0 || c.roiIndex >= kROISlotCount) continue;
                camera->EditROI(c.roiIndex, [alarm](CameraROISlot& roi) {
                    // Clears this alarm's bit and leaves those of the others: for alarm 2, a mask
                    // of 7 becomes 3. As one atomic step it cannot lose a bit that another thread
                    // changes atomically at the same moment.
                    std::atomic_ref<uint32_t>(roi.record.alarmMask).fetch_and(~(1u << alarm));
                });
            }
        }
        if (lock) lock->Unlock();
    }
    Invalidate(FALSE);
}

// Any answer but 6 leaves the alarm as it was. After that the order matters: the slot is emptied
// under the lock, then the running alarm is reset, the stored section removed and the cards laid
// out from the emptied slot.
void AlarmConfigDlg::DeleteAlarm(int alarm) {
    if (!camera || alarm < 0 || alarm >= kAlarmCount) return;
    if (services_.ask(Text(20200), 4, CLR(34, 32, 47)) != 6) return;
    {
        // The configuration goes at once, so the card shows the add button now; the camera then ends the
        // alarm's actions and resets its run-time state.
        CSection* lock = services_.alarms ? &services_.alarms->ConfigLock(alarm) : nullptr;
        if (lock) lock->Lock();
        camera->EditAlarm(alarm, [](AlarmSlot& slot) { ResetAlarmConfiguration(slot); });
        if (lock) lock->Unlock();
    }
    // Asked for only after the slot is empty and the lock released, so the reset finds the new
    // configuration.
    if (services_.alarms) services_.alarms->RequestReset(alarm);
    RemoveAlarmSection(alarm);
    // A full layout is needed, not just RefreshCard, because the card changes from its rows of
    // labels to the add button.
    LayoutCards();
}

// Draws the dialog's edge in both views, and in the overview also a dark cover over configured
// cards whose alarm is not shown.
void AlarmConfigDlg::PaintOverlay() {
    ID2D1RenderTarget* t = offscreenTarget.get();
    ID2D1SolidColorBrush* b = brush.get();
    if (!t || !b) return;
    CRect client;
    GetClientRect(&client);
    b->SetOpacity(1.0f);
    b->SetColor(ToD2DColor(kFrame));
    // Direct2D centres a line on its coordinates, so at 0 half of it would fall outside the
    // target; the left and top edges move in to 1.
    const RectF frame(client.left == 0 ? 1.0f : static_cast<float>(client.left),
                      client.top == 0 ? 1.0f : static_cast<float>(client.top), static_cast<float>(client.right),
                      static_cast<float>(client.bottom));
    // Without smoothing the thin edge stays sharp. The mode is set back at once, as the rounded
    // covers below need smooth corners.
    t->SetAntialiasMode(D2D1_ANTIALIAS_MODE_ALIASED);
    t->DrawRectangle(ToD2DRect(frame), b, 1.0f);
    t->SetAntialiasMode(D2D1_ANTIALIAS_MODE_PER_PRIMITIVE);
    // The index returns to -1 only when the closing animation has ended, so no cover is drawn on
    // panels that are still moving.
    if (m_nDetailAlarmIdx != -1 || !camera) return;
    b->SetColor(D2D1::ColorF(0.0f, 0.0f, 0.0f, 0.7f));
    for (int a = 0; a < kAlarmCount; ++a) {
        // AlarmShown needs somewhere to put the effect, but only its answer counts here.
        AlarmEffect effect;
        if (!IsCardConfigured(a) || camera->AlarmShown(a, effect)) continue;
        const D2DUIGridPanel* p = GetPanel(AlarmCardPanel(a));
        if (!p) continue;
        t->FillRoundedRectangle(D2D1::RoundedRect(ToD2DRect(p->rect), 10.0f, 10.0f), b);
    }
    // The brush belongs to the dialog and is used again, so the cover's 0.7 opacity is not left in
    // its colour.
    b->SetColor(D2D1::ColorF(0.0f, 0.0f, 0.0f, 1.0f));
}
