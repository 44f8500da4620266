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
InvisiblePainter g_invisible;

}  // namespace

bool AlarmConfigDlg::IsCardConfigured(int alarm) const { return camera && camera->AlarmConfigured(alarm); }

void AlarmConfigDlg::AddCardPanel(int alarm) {
    D2DUIGridPanel* panel = AddPanel(AlarmCardPanel(alarm), 0, CLR(0, 0, 0), 0, 0, 0, 0);
    panel->frameVisible = 1;
    panel->frameColor = kFrame;
    panel->frameWidth = 2.0f;
    panel->rounded = 1;
    panel->cornerRadius = {10, 10};
    panel->caption = Text(20178) + L" " + CString(std::to_wstring(alarm + 1).c_str());
    panel->captionFont = labelFont;
    panel->captionSize = 15.0f;
    panel->captionIcon = Picture(278);
    cardPanels[alarm] = panel;
}

void AlarmConfigDlg::CreateCards() {
    for (int a = 0; a < kAlarmCount; ++a) {
        AddCardPanel(a);
        auto& list = cardLists[a];
        AlarmCardControls& card = cards[a];
        auto id = [a](int n) { return AlarmCardControlId(a, n); };

        D2DUICheckButton* sw = AddSwitch(id(1), Text(20179), 13.0f, list);
        sw->insets = RectF(10.0f, 0.0f, 10.0f, 0.0f);
        sw->tooltipId = 90;
        card.controls[1] = sw;

        auto* del = new D2DUIButton;
        del->id = id(2);
        del->text = Text(20046);
        del->fontFace = labelFont;
        del->fontSize = 13.0f;
        del->iconVisible = 1;
        del->iconPngId = 202;
        del->iconBitmap = Picture(202);
        del->placementKind = 2;
        del->centerGroup = 1;
        del->rounded = 1;
        del->cornerRadius = {10, 10};
        del->tooltipId = 91;
        AddControl(del);
        list.push_back(del);
        card.controls[2] = del;

        D2DUIButton* add = AddIconButton(id(3), 298, list);
        add->text = L"+";
        add->textVisible = add->iconBitmap == nullptr;
        add->fontFace = labelFont;
        add->fontSize = 60.0f;
        add->rounded = 1;
        add->cornerRadius = {10, 10};
        card.controls[3] = add;

        auto* area = new D2DUIButton;
        area->id = id(4);
        area->textVisible = 0;
        area->painter = &g_invisible;
        AddControl(area);
        list.push_back(area);
        card.controls[4] = area;

        for (int n : {5, 6}) {
            D2DUILabel* heading = AddCaptionLabel(id(n), Text(20181) + (n == 5 ? L" 1" : L" 2"));
            list.push_back(heading);
            card.controls[n] = heading;
        }
        for (int n : {7, 8}) card.controls[n] = AddValueLabel(id(n), CString(), list);
        for (int n : {9, 10}) {
            D2DUILabel* summary = AddValueLabel(id(n), CString(), list);
            summary->textColor = kAccent;
            summary->textAlign = 0;
            card.controls[n] = summary;
        }
        D2DUILabel* oper = AddIconLabel(id(11), 303, CString(), 15.0f, list);
        oper->fontFace = labelFont;
        oper->rounded = 1;
        oper->cornerRadius = {10, 10};
        oper->backgroundVisible = 1;
        oper->backgroundColor = oper->backgroundDisabledColor = kCaptionFill;
        card.controls[11] = oper;
        D2DUILabel* schedule = AddIconLabel(id(12), 283, CString(), 15.0f, list);
        schedule->fontFace = labelFont;
        schedule->iconTextGap = 10;
        schedule->textAlign = 0;
        card.controls[12] = schedule;
        for (int n : {13, 15, 17, 19}) card.controls[n] = AddValueLabel(id(n), CString(), list);
        for (int n : {14, 18}) card.controls[n] = AddValueLabel(id(n), L"~", list);
        D2DUILabel* pattern = AddIconLabel(id(16), 313, CString(), 15.0f, list);
        pattern->fontFace = labelFont;
        card.controls[16] = pattern;
        for (int d = 0; d < 7; ++d) {
            D2DUILabel* day = AddValueLabel(id(20 + d), Text(20203 + d), list);
            day->rounded = 1;
            day->cornerRadius = {10, 10};
            day->backgroundColor = kCaptionFill;
            card.controls[20 + d] = day;
        }
        D2DUILabel* effect = AddIconLabel(id(27), 315, Text(20240), 15.0f, list);
        effect->fontFace = labelFont;
        effect->textAlign = 0;
        card.controls[27] = effect;
        D2DUILabel* swatch = AddValueLabel(id(28), CString(), list);
        swatch->rounded = 1;
        swatch->cornerRadius = {10, 10};
        card.controls[28] = swatch;
        for (int n : {29, 30}) {
            D2DUILabel* dout = AddIconLabel(id(n), 314, Text(n == 29 ? 20218 : 20219), 13.0f, list);
            dout->disabledOpacity = 0.1f;
            card.controls[n] = dout;
        }
        const UINT outputIcons[7] = {321, 320, 319, 323, 324, 322, 317};
        for (int i = 0; i < 7; ++i) {
            D2DUILabel* output = AddIconLabel(id(31 + i), outputIcons[i], CString(), 12.0f, list);
            output->placementKind = 3;
            output->disabledOpacity = 0.1f;
            card.controls[31 + i] = output;
        }
    }
}

void AlarmConfigDlg::LayoutCards() {
    for (int a = 0; a < kAlarmCount; ++a) {
        const int panel = AlarmCardPanel(a);
        AlarmCardControls& card = cards[a];
        if (D2DUIGridPanel* p = GetPanel(panel)) p->ClearRows();
        const bool configured = IsCardConfigured(a);
        // Everything starts hidden; what the layout places is shown again.
        ShowList(cardLists[a], false);
        auto place = [&](int row, int width, ID2DUIControlBase* control, RectF m = RectF()) {
            D2DUIGridRow* r = GetRow(panel, row);
            const int cell = r ? static_cast<int>(r->cells.size()) : 0;
            AddCell(panel, row, width, 0, CLR(), m.left, m.top, m.right, m.bottom);
            if (!control) return;
            if (D2DUIControlBase* c = AsControlBase(control)) {
                c->visible = 1;
                c->enabled = 1;
            }
            AttachToCell(panel, row, cell, control, nullptr);
        };
        AddRow(panel, 10, 0, CLR(), 0, 0, 0, 0);
        place(0, -1, configured ? card.controls[4] : nullptr, RectF(10.0f, 10.0f, -200.0f, -380.0f));
        place(0, 100, card.controls[1], RectF(-5.0f, -35.0f, 5.0f, 15.0f));
        place(0, 100, card.controls[2], RectF(0.0f, -35.0f, 0.0f, 15.0f));
        if (!configured) {
            card.Switch()->checked = 0;
            card.Switch()->enabled = 0;
            card.Button(2)->enabled = 0;
            AddRow(panel, -1, 0, CLR(), 20, 0, 20, 0);
            place(1, -1, card.controls[3], RectF(10.0f, -10.0f, 10.0f, 10.0f));
            continue;
        }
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

void AlarmConfigDlg::RefreshCard(int alarm) {
    if (!camera || alarm < 0 || alarm >= kAlarmCount) return;
    AlarmCardFormat format;
    format.tempFormat = TempFormat();
    format.unit = environment_->GetTempUnit();
    format.datePattern = environment_->GetDatePattern();
    const AlarmCardSummary s = SummarizeAlarmCard(camera->AlarmCopy(alarm), services_.texts, format);
    AlarmCardControls& card = cards[alarm];
    card.Switch()->checked = s.switchOn ? 1 : 0;
    for (int n = 5; n <= kAlarmCardControls; ++n) {
        D2DUILabel* label = card.Label(n);
        if (!label) continue;
        label->labelText = s.items[n].text;
        label->enabled = s.items[n].enabled ? 1 : 0;
        if (n >= 20 && n <= 26) label->backgroundVisible = s.items[n].highlighted ? 1 : 0;
        label->SetRect(label->rect);
    }
    D2DUILabel* swatch = card.Label(28);
    swatch->enabled = 1;
    swatch->backgroundVisible = s.swatchFilled ? 1 : 0;
    swatch->backgroundColor = s.swatchColor;
    swatch->borderVisible = s.swatchFilled ? 0 : 1;
    swatch->borderColor = s.swatchColor;
    swatch->borderWidth = 4.0f;
}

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
                    std::atomic_ref<uint32_t>(roi.record.alarmMask).fetch_and(~(1u << alarm));
                });
            }
        }
        if (lock) lock->Unlock();
    }
    Invalidate(FALSE);
}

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
    if (services_.alarms) services_.alarms->RequestReset(alarm);
    RemoveAlarmSection(alarm);
    LayoutCards();
}

void AlarmConfigDlg::PaintOverlay() {
    ID2D1RenderTarget* t = offscreenTarget.get();
    ID2D1SolidColorBrush* b = brush.get();
    if (!t || !b) return;
    CRect client;
    GetClientRect(&client);
    b->SetOpacity(1.0f);
    b->SetColor(ToD2DColor(kFrame));
    const RectF frame(client.left == 0 ? 1.0f : static_cast<float>(client.left),
                      client.top == 0 ? 1.0f : static_cast<float>(client.top), static_cast<float>(client.right),
                      static_cast<float>(client.bottom));
    t->SetAntialiasMode(D2D1_ANTIALIAS_MODE_ALIASED);
    t->DrawRectangle(ToD2DRect(frame), b, 1.0f);
    t->SetAntialiasMode(D2D1_ANTIALIAS_MODE_PER_PRIMITIVE);
    if (m_nDetailAlarmIdx != -1 || !camera) return;
    b->SetColor(D2D1::ColorF(0.0f, 0.0f, 0.0f, 0.7f));
    for (int a = 0; a < kAlarmCount; ++a) {
        AlarmEffect effect;
        if (!IsCardConfigured(a) || camera->AlarmShown(a, effect)) continue;
        const D2DUIGridPanel* p = GetPanel(AlarmCardPanel(a));
        if (!p) continue;
        t->FillRoundedRectangle(D2D1::RoundedRect(ToD2DRect(p->rect), 10.0f, 10.0f), b);
    }
    b->SetColor(D2D1::ColorF(0.0f, 0.0f, 0.0f, 1.0f));
}
