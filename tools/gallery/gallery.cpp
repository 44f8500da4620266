// A window with every control of the Direct2D toolkit built so far, in its
// states, so that a reviewer can look at the toolkit. scripts/gallery runs it
// under Xvfb and saves a screenshot.
//   gallery.exe [--marker FILE] [--seconds N]
// FILE is written once everything has been painted; the program ends after N seconds (default: when closed).
#include "app/d2dui/d2dui_check_button.h"
#include "app/d2dui/d2dui_combo.h"
#include "app/d2dui/d2dui_dialog.h"
#include "app/d2dui/d2dui_radio_slider.h"
#include "app/d2dui/d2dui_list.h"
#include "app/d2dui/d2dui_popup_menu.h"
#include "app/d2dui/d2dui_message_box.h"
#include "app/d2dui/d2dui_static_view.h"
#include "app/d2dui/d2dui_time_picker.h"
#include "app/view/ir_player_control.h"
#include "gallery_start.h"
#include "mfc/win_app.h"

#include <cmath>
#include <memory>
#include <vector>

namespace {

// Builds one window that shows the toolkit's controls in fixed states, then opens its popups so
// that they can all be seen at once. The Build methods each add a titled panel and its controls to
// the dialog's grid; LayOut then gives the panels their rectangles, so it must come after them.
// Popups have to wait until the window is on screen, so a one-shot timer opens them in a set order
// before the marker timer fires. The states are set by hand, and clicks other than on the close
// button do nothing in the dialog's handler.
constexpr UINT kSettingsTemplate = 193;
constexpr UINT_PTR kMarkerTimer = 1;
constexpr UINT_PTR kEndTimer = 2;

const CLR kPane(34, 32, 47);
const CLR kFrame(64, 62, 77);
const CLR kAccent(118, 194, 175);

// The button is made with new and not yet attached to anything; it takes part in the layout only
// once AddControl and AttachToCell have been called for it.
D2DUIButton* MakeButton(const wchar_t* text) {
    auto* b = new D2DUIButton;
    b->text = text;
    b->fontSize = 13.0f;
    return b;
}

D2DUILabel* MakeLabel(const wchar_t* text) {
    auto* l = new D2DUILabel;
    l->labelText = text;
    l->fontFace = L"Arial";
    l->fontSize = 13.0f;
    return l;
}

// A false-colour ramp, as a thermal picture would look.
std::vector<uint32_t> ThermalPicture(int w, int h) {
    // A warm spot 60% across and 45% down fades into a cold background, with a slight rise from
    // left to right. For 160 x 120 the centre is 96, 54.
    std::vector<uint32_t> pixels(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            double dx = x - w * 0.6, dy = y - h * 0.45;
            // At the centre t is 0.8 + 0.2 * 0.6 = 0.92, so red and green are both clipped to 255
            // and blue is 0: yellow. At the top left corner t is almost 0, which leaves only blue,
            // at about 152.
            double t = std::exp(-(dx * dx + dy * dy) / (w * h * 0.08)) * 0.8 + 0.2 * x / w;
            int r = static_cast<int>(255 * std::min(1.0, t * 1.8));
            int g = static_cast<int>(255 * std::max(0.0, std::min(1.0, t * 1.8 - 0.6)));
            int b = static_cast<int>(255 * std::max(0.0, 0.6 - t));
            // One pixel is 0xAARRGGBB with full alpha. The channels were clamped above, so none
            // can spill into its neighbour.
            pixels[static_cast<size_t>(y) * w + x] = 0xFF000000u | (r << 16) | (g << 8) | b;
        }
    return pixels;
}

class Gallery : public D2DUIDialog, public ID2DUIEventHandler {
public:
    Gallery(const wchar_t* marker, int seconds)
        : D2DUIDialog(kSettingsTemplate, 1, kPane, this, nullptr),
          marker_(marker),
          seconds_(seconds),
          view_(this, nullptr),
          picture_(ThermalPicture(160, 120)) {
        StyleGalleryWindow(*this);
    }

    BOOL OnInitDialog() override {
        D2DUIDialog::OnInitDialog();
        // Hover states below are set by hand: no poll may reset them.
        KillTimer(kHoverTimer);
        SetWindowPos(nullptr, 10, 10, 1100, 785, SWP_NOZORDER);
        SetTitle(0, L"Toolkit gallery", L"Arial", 16.0f, 1, 0, 0, RectF(10.0f, 0.0f, 0.0f, 0.0f));
        BuildButtons();
        BuildLabels();
        BuildList();
        BuildViews();
        BuildChoices();
        BuildPlaybackBar();
        BuildPickers();
        // Panels, rows and controls must all exist by now, since the rectangles are given by panel
        // id.
        LayOut();
        box_.title = L"Message box";
        // Create, not DoModal: the box stays open beside the rest while the gallery goes on
        // running.
        box_.Create(191, nullptr);
        // The button texts come from the language module, which the gallery does not load.
        for (auto [id, text] : {std::pair<int, const wchar_t*>{IDYES, L"Yes"}, {IDNO, L"No"}}) {
            // The cast gives null for an id that is not there or is not a button, and such an id
            // is skipped.
            if (auto* button = dynamic_cast<D2DUIButton*>(box_.FindControl(id))) {
                button->text = text;
                button->SetRect(button->rect);
            }
        }
        // The box is placed in screen coordinates, so the gallery's corner is added: with the
        // gallery at 10, 10 it lands at 30, 355.
        CRect me;
        GetWindowRect(&me);
        // Over the static and image views: the right column's foot holds the open date and time popups.
        box_.SetWindowPos(nullptr, me.left + 20, me.top + 345, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        // One-shot timer for the popups. It fires at 1200 ms, which leaves them 1300 ms to paint
        // before the marker timer at 2500.
        SetTimer(77, 1200);
        StartGalleryTimers(*this, kMarkerTimer, 2500, kEndTimer, seconds_);
        return TRUE;
    }

    void onBtnClk(int id) override {
        if (id == kCloseButtonId) EndDialog(IDCANCEL);
    }

private:
    // The id given here is the key for all later calls on this panel, from AddRow to SetPanelRect,
    // so it must be unique in the dialog and the panel must be added before its rows.
    D2DUIGridPanel* Section(int gridId, const wchar_t* caption) {
        D2DUIGridPanel* p = AddPanel(gridId, 1, CLR(28, 26, 40), 10, 10, 10, 10);
        p->frameVisible = 1;
        p->frameColor = kFrame;
        p->rounded = 1;
        p->cornerRadius = {8, 8};
        p->caption = caption;
        p->captionSize = 13.0f;
        p->rowSpacing = 12;
        return p;
    }

    // Adds one row and fills it from left to right. The row number must be the index that the new
    // row gets, so callers pass 0, 1, 2 in that order for a panel.
    void Host(int gridId, int row, std::vector<std::pair<int, ID2DUIControlBase*>> cells) {
        AddRow(gridId, 40, 0, CLR(), 0, 0, 0, 0)->cellSpacing = 12;
        int n = 0;
        for (auto [width, control] : cells) {
            AddCell(gridId, row, width, 0, CLR(), 0, 0, 0, 0);
            // A null control leaves an empty cell as a spacer. It still counts in n, so in {210,
            // date}, {128, null}, {110, time} the time field goes to cell 2.
            if (control) {
                AddControl(control);
                AttachToCell(gridId, row, n, control, nullptr);
            }
            ++n;
        }
    }

    void BuildButtons() {
        Section(100, L"Buttons: idle, idle fill, hovered, pressed / disabled, toggled icon, rounded border, shadow");
        D2DUIButton* idle = MakeButton(L"Idle");
        D2DUIButton* filled = MakeButton(L"Idle fill");
        filled->idleFill = 1;
        filled->idleColor = kFrame;
        D2DUIButton* hovered = MakeButton(L"Hovered");
        // Hover and press are plain flags on the control; nothing resets them because the hover
        // timer has been stopped.
        hovered->hovered = 1;
        D2DUIButton* pressed = MakeButton(L"Pressed");
        pressed->hovered = pressed->pressed = 1;
        Host(100, 0, {{110, idle}, {110, filled}, {110, hovered}, {110, pressed}});

        D2DUIButton* disabled = MakeButton(L"Disabled");
        disabled->enabled = 0;
        // Hovered as well as disabled, to show that the disabled look wins over the hover look.
        disabled->hovered = 1;
        disabled->disabledColor = CLR(45, 45, 50);
        D2DUIButton* toggled = MakeButton(L"");
        toggled->iconVisible = 1;
        toggled->textVisible = 0;
        toggled->placementKind = 1;
        toggled->iconBitmap = Picture(133);
        // Both flags are needed: one makes the button a toggle, the other puts it in the toggled
        // state that the second icon belongs to.
        toggled->toggleMode = toggled->toggled = 1;
        toggled->toggledIconBitmap = Picture(134);
        toggled->idleFill = 1;
        toggled->idleColor = CLR(54, 52, 77);
        D2DUIButton* rounded = MakeButton(L"Rounded");
        rounded->rounded = 1;
        rounded->cornerRadius = {15, 15};
        rounded->borderVisible = 1;
        rounded->borderColor = kAccent;
        D2DUIButton* shadow = MakeButton(L"Shadow");
        shadow->idleFill = 1;
        shadow->idleColor = CLR(62, 123, 188);
        shadow->shadowVisible = 1;
        shadow->shadowOffset = {4, 4};
        Host(100, 1, {{110, disabled}, {110, toggled}, {110, rounded}, {110, shadow}});
    }

    void BuildLabels() {
        Section(101, L"Labels: plain, background and border, disabled, icon with text");
        D2DUILabel* plain = MakeLabel(L"Plain label");
        D2DUILabel* boxed = MakeLabel(L"Boxed");
        boxed->backgroundVisible = 1;
        boxed->backgroundColor = CLR(54, 52, 77);
        boxed->borderVisible = 1;
        boxed->rounded = 1;
        boxed->cornerRadius = {6, 6};
        D2DUILabel* disabled = MakeLabel(L"Disabled");
        disabled->enabled = 0;
        disabled->backgroundVisible = 1;
        disabled->backgroundDisabledColor = CLR(54, 52, 77);
        D2DUILabel* icon = MakeLabel(L"Warning");
        icon->iconVisible = 1;
        icon->iconBitmap = Picture(212);
        icon->placementKind = 2;
        icon->iconTextGap = 8;
        // The cells take 3 * 110 + 130 = 460 and three gaps of 12 make it 496, which fits the 520
        // wide panel. Check this sum when a label is added.
        Host(101, 0, {{110, plain}, {110, boxed}, {110, disabled}, {130, icon}});
    }

    void BuildChoices() {
        Section(104, L"Check and switch (on, off, disabled), colour, radio, sliders, group box");
        for (int state : {1, 0, 2}) {
            auto* sw = new D2DUICheckButton;
            sw->fontFace = L"Arial";
            sw->fontSize = 12.0f;
            sw->switchLook = 1;
            // State 2 is on and disabled at once, so the picture shows a disabled switch that is
            // checked, not a blank one.
            sw->checked = state == 1 || state == 2;
            sw->enabled = state != 2;
            // Kept so that LayOut can set their rectangles once more after the grid has placed
            // them.
            switches_.push_back(sw);
        }
        auto* colour = new D2DUIColorButton;
        colour->swatchInset = RectF(6.0f, 6.0f, 6.0f, 6.0f);
        colour->borderVisible = 1;
        colour->SetColor(0x003C8CF0);
        colour->hovered = 1;
        auto* radio = new D2DUIRadioButton;
        radio->fontFace = L"Arial";
        radio->fontSize = 12.0f;
        for (const wchar_t* t : {L"Celsius", L"Kelvin", L"Fahrenheit"}) radio->AddOption(t, nullptr, 0);
        radio->SetCurSel(1, nullptr);
        radio_ = radio;
        // The editable style opens without taking the activation, so the menu can be shown open beside it.
        combo_ = new D2DUICombo(this, 2, 3, nullptr, this);
        combo_->fontFace = L"Arial";
        combo_->fontSize = 12.0f;
        combo_->idleFill = 1;
        combo_->idleColor = CLR(54, 52, 77);
        combo_->textAlign = 0;
        combo_->insets = RectF(8.0f, 0.0f, 0.0f, 0.0f);
        combo_->rounded = 1;
        combo_->cornerRadius = {5, 5};
        // The drop-down list is used right after this, so Create has to come before the items are
        // added.
        combo_->Create();
        for (const wchar_t* t : {L"Iron", L"Rainbow", L"Grey"}) combo_->dropDown->AddItem(t);
        combo_->SetCurSel(1);
        // The list stays hidden until the popup timer opens it. The no-move and no-size flags make
        // the four zeros count for nothing.
        combo_->dropDown->SetWindowPos(nullptr, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER);
        Host(104, 0, {{90, switches_[0]}, {90, switches_[1]}, {90, switches_[2]}, {50, colour}, {120, combo_}});
        Host(104, 1, {{330, radio}});

        auto* slider = new D2DUISlider(this, this);
        slider->insets = RectF(15.0f, 0.0f, 15.0f, 0.0f);
        slider->SetPos(4, 0);
        auto* valued = new D2DUISlider(this, this);
        valued->insets = RectF(20.0f, 0.0f, 20.0f, 0.0f);
        valued->valueTextVisible = 1;
        valued->valueFontFace = L"Arial";
        // The number beside the slider is a plain text, so it is set by hand to match the position
        // 7 given below.
        valued->text = L"7";
        valued->SetPos(7, 0);
        valued->thumbHovered = 1;
        auto* off = new D2DUISlider(this, this);
        off->insets = RectF(15.0f, 0.0f, 15.0f, 0.0f);
        off->enabled = 0;
        auto* group = new D2DUIGroupBox;
        group->text = L"Group";
        group->fontFace = L"Arial";
        group->textAlign = 0;
        group->frameWidth = 1.0f;
        group->cornerRadius = {6, 6};
        Host(104, 2, {{150, slider}, {150, valued}, {110, off}});
        // Adds a second cell to the row that Host made for the radio options, so it must follow
        // that call. The radio is cell 0 and the group box cell 1; 330 + 12 + 150 = 492 fits the
        // panel.
        AddCell(104, 1, 150, 0, CLR(), 0, 0, 0, 0);
        AddControl(group);
        AttachToCell(104, 1, 1, group, nullptr);
    }

    void BuildPlaybackBar() {
        Section(105, L"Playback bar (no file open)");
        bar_.Create(L"", WS_VISIBLE, CRect(0, 0, 10, 10), this);
        // No file is opened: the loader gets only a loop flag and a range from 1 to 1, so the bar
        // has something to show.
        loader_.SetLoop(1);
        loader_.SetRangeStart(1);
        loader_.SetRangeEnd(1);
        // The bar keeps working with this loader, so it is attached before the bar's controls are
        // made.
        bar_.Attach(&loader_);
        bar_.CreateControls();
        bar_.SetPlayMode(5);
        AddRow(105, -1, 0, CLR(), 0, 0, 0, 0);
        // The row has no cells. The index -1 puts the child window in the row itself.
        AttachToCell(105, 0, -1, nullptr, &bar_);
    }

    void BuildPickers() {
        Section(106, L"Date and time fields, open: calendar (today filled, the field's day framed), time sliders");
        date_ = new D2DUIDatePicker(this);
        date_->id = 61;
        // A fixed date and time, so that the fields read the same in every picture; only the
        // calendar's mark for today moves.
        date_->value = COleDateTime(2026, 12, 9, 14, 30, 0);
        date_->Create();
        time_ = new D2DUITimePicker(COleDateTime(2026, 12, 9, 7, 45, 10), this);
        // The texts come from the language module, which the gallery does not load.
        const wchar_t* days[7] = {L"Su", L"Mo", L"Tu", L"We", L"Th", L"Fr", L"Sa"};
        // The popup may be absent, so it is tested before its labels are set. The labels run from
        // Sunday at index 0.
        if (date_->popup)
            for (int i = 0; i < 7; ++i) date_->popup->weekdayLabels[i]->labelText = days[i];
        if (time_->popup) {
            time_->popup->hourLabel->labelText = L"Hour";
            time_->popup->minuteLabel->labelText = L"Min";
        }
        // The empty cell keeps the open calendar and the time sliders apart: the time field starts
        // 210 + 12 + 128 + 12 = 362 from the start of the row.
        Host(106, 0, {{210, date_}, {128, nullptr}, {110, time_}});
    }

    void ShowMenu() {
        menu_ = new D2DUIPopupMenu(this, CLR(34, 32, 47), this);
        // If this fails, menu_ still points to an object without a window; OnTimer therefore tests
        // the window handle before it shows the menu.
        if (!menu_->Create(191)) return;
        // Hidden while it is being filled, so that no half-built menu appears.
        menu_->ShowWindow(SW_HIDE);
        menu_->gradientVisible = 1;
        menu_->gradientDirection = 2;
        menu_->gradientStartColor = CLR(24, 22, 37);
        menu_->AddItem(1, L"Connect", 1);
        menu_->AddItem(2, L"Disconnect", 0);
        menu_->AddSeparator();
        menu_->AddItem(3, L"Camera settings", 1);
        CRect me;
        GetWindowRect(&me);
        // Five pixels beyond the right edge of the 1100 wide gallery, so that the menu covers none
        // of the panels.
        menu_->ShowAt({me.left + 1105, me.top + 640});
        // The item is found by the id it was added with, and its hover state is set by hand after
        // the menu has opened.
        if (auto* hovered = dynamic_cast<D2DUIButton*>(menu_->FindControl(3))) hovered->hovered = 1;
    }

    // The content is made larger than its panel so that both scroll bars are needed: 10 rows of 30
    // and a header of 44 give 344 against a height of 175, and the columns give 570 against a
    // width of 520.
    void BuildList() {
        Section(102, L"List control: header, selection, shading, scroll bars");
        list_.Create(L"", WS_VISIBLE, CRect(0, 0, 10, 10), this);
        list_.owner = this;
        list_.backgroundColor = CLR(28, 26, 40);
        list_.frameVisible = 1;
        list_.rowFontSize = 13.0f;
        list_.headerFontSize = 13.0f;
        list_.headerHeight = 44;
        list_.rowHeight = 30;
        // The sizes and fonts are set before the frame is made, and the frame before the first
        // column is added.
        list_.CreateFrame();
        list_.AddColumn(L"Time", 110);
        list_.AddColumn(L"Event", 260);
        list_.AddColumn(L"File", 200);
        const wchar_t* events[] = {L"Camera connected", L"Recording started", L"Snapshot saved", L"Alarm 1 on",
                                   L"Alarm 1 off",      L"Recording stopped", L"CSV written",    L"Camera lost",
                                   L"Reconnected",      L"Playback opened"};
        for (int i = 0; i < 10; ++i) {
            CString key;
            // Made-up but valid times: row 3 gives 12:06:51 and row 9, where 9 * 17 = 153, gives
            // 12:12:33.
            key.Format(L"12:%02d:%02d", 3 + i, (i * 17) % 60);
            int row = list_.InsertItem(key);
            // The texts go to the row number returned here and not to i, so they stay together
            // wherever the list puts the row.
            list_.SetItemText(row, 0, key, 1);
            D2DUIButton* cell = list_.SetItemText(row, 1, events[i], 0);
            if (i == 3) cell->textColor = CLR(199, 99, 92);
            list_.SetItemText(row, 2, L"C:\\Halvex\\20261212\\file.qtf", 0);
        }
        list_.selectedRow = 2;
        AddRow(102, -1, 0, CLR(), 0, 0, 0, 0);
        AttachToCell(102, 0, -1, nullptr, &list_);
    }

    void BuildViews() {
        Section(103, L"Static view with controls / image view");
        view_.Create(L"", WS_VISIBLE, CRect(0, 0, 10, 10), this);
        view_.CreateRenderTargets(&view_);
        view_.backgroundColor = CLR(24, 22, 37);
        view_.gradientVisible = 1;
        view_.gradientStartColor = CLR(40, 38, 60);
        view_.gradientEndColor = CLR(24, 22, 37);
        view_.gradientDirection = 1;
        // The view has a grid of its own, so its panel 1 has nothing to do with the dialog's panel
        // ids.
        view_.AddPanel(1, 0, CLR(), 10, 10, 10, 10);
        view_.AddRow(1, 34, 0, CLR(), 0, 0, 0, 0)->cellSpacing = 8;
        for (int i = 0; i < 3; ++i) {
            D2DUIButton* b = MakeButton(i == 0 ? L"Play" : i == 1 ? L"Pause" : L"Stop");
            b->idleFill = 1;
            b->idleColor = i == 0 ? CLR(88, 164, 145) : kFrame;
            b->rounded = 1;
            b->cornerRadius = {8, 8};
            view_.AddCell(1, 0, 70, 0, CLR(), 0, 0, 0, 0);
            view_.AddControl(b);
            view_.AttachToCell(1, 0, i, b, nullptr);
        }
        image_.Create(L"", WS_VISIBLE, CRect(0, 0, 10, 10), this);
        image_.CreateRenderTargets(&image_);
        image_.SetImageSize(160, 120, 4);
        // The view is given the address of the pixels, so picture_ must not be resized or
        // reassigned while the image is shown. The size set above has to match the 160 x 120
        // picture made in the constructor.
        image_.imageData = picture_.data();

        AddRow(103, -1, 0, CLR(), 0, 0, 0, 0)->cellSpacing = 12;
        AddCell(103, 0, -1, 0, CLR(), 0, 0, 0, 0);
        AddCell(103, 0, 200, 0, CLR(), 0, 0, 0, 0);
        AttachToCell(103, 0, 0, nullptr, &view_);
        AttachToCell(103, 0, 1, nullptr, &image_);
    }

    // Places the panels in two columns, 20 to 540 and 560 to 1080, inside the 1100 wide window.
    // The space above each one is left free for its caption.
    void LayOut() {
        SetPanelRect(100, RectF(20.0f, 75.0f, 540.0f, 215.0f));
        SetPanelRect(101, RectF(20.0f, 255.0f, 540.0f, 335.0f));
        SetPanelRect(102, RectF(560.0f, 75.0f, 1080.0f, 250.0f));
        SetPanelRect(105, RectF(560.0f, 285.0f, 1080.0f, 395.0f));
        SetPanelRect(106, RectF(560.0f, 430.0f, 1080.0f, 490.0f));
        SetPanelRect(103, RectF(20.0f, 375.0f, 540.0f, 540.0f));
        SetPanelRect(104, RectF(20.0f, 580.0f, 540.0f, 770.0f));
        Recalc();
        // Runs after Recalc, because only then do the switches have the rectangles of their cells.
        for (D2DUICheckButton* sw : switches_) sw->SetRect(sw->rect);
        if (radio_) radio_->SetCurSel(1, nullptr);

        // The dialog's Recalc does not lay out the view's own grid, so the view gets a panel
        // rectangle in its own coordinates and a Recalc of its own.
        view_.SetPanelRect(1, ToRectF(CRect(0, 0, 300, 100)));
        view_.Recalc();
        Invalidate(FALSE);
    }

    void OnTimer(UINT_PTR id) override {
        if (id == 77) {
            // Killed first, so that the popups are opened once and not every 1200 ms.
            KillTimer(77);
            list_.Invalidate(FALSE);
            view_.Invalidate(FALSE);
            image_.Invalidate(FALSE);
            bar_.Invalidate(FALSE);
            // Opened once the gallery is shown: an open list closes when its window loses the activation.
            if (combo_) combo_->OnClick(nullptr, {});
            // The menu takes the focus from the combo's edit, which would close the list: both stay open here.
            if (combo_ && combo_->editWindow) combo_->editWindow->handler = nullptr;
            // Comes after the combo's list has been opened and its edit cut off from its handler;
            // the other way round the list would close.
            ShowMenu();
            // Each popup hides when it loses the activation: open them in turn, then show all without activating.
            if (date_) date_->OnClick(nullptr, {});
            if (time_) time_->OnClick(nullptr, {});
            // The casts give the list one element type. An entry is null when its field or popup
            // does not exist, and is then skipped.
            for (CWnd* popup : {static_cast<CWnd*>(menu_), static_cast<CWnd*>(date_ ? date_->popup : nullptr),
                                static_cast<CWnd*>(time_ ? time_->popup : nullptr)})
                if (popup && popup->GetSafeHwnd()) popup->ShowWindow(SW_SHOWNOACTIVATE);
            return;
        }
        if (id == kEndTimer) {
            // The menu is closed before the helper below handles the same id and ends the dialog.
            // The pointer is cleared because the menu must not be used after that.
            if (menu_) menu_->CloseByOwner();
            menu_ = nullptr;
        }
        if (OnGalleryTimer(*this, id, kMarkerTimer, kEndTimer, marker_)) return;
        D2DUIDialog::OnTimer(id);
    }

    const wchar_t* marker_;
    int seconds_;
    std::vector<D2DUICheckButton*> switches_;
    // These pointers stay null until their Build method or ShowMenu has run, which is why the code
    // that uses them later tests them.
    D2DUIRadioButton* radio_ = nullptr;
    D2DUICombo* combo_ = nullptr;
    D2DUIPopupMenu* menu_ = nullptr;
    D2DUIDatePicker* date_ = nullptr;
    D2DUITimePicker* time_ = nullptr;
    D2DUIListControl list_;
    D2DUIStaticView view_;
    // Declared before the bar that is attached to it: members are destroyed in reverse order, so
    // the loader outlives the bar.
    IRFileLoader loader_;
    IRPlayerControl bar_{this};
    D2DUIImageView image_;
    std::vector<uint32_t> picture_;
    D2DUIMessageBox box_{L"Delete the selected ROI set?", MB_YESNO, kPane};
};

class GalleryApp : public CWinApp {
public:
    GalleryApp() : CWinApp(L"Halvex") {}
    BOOL InitInstance() override {
        GalleryStart start;
        {
            Gallery gallery(start.marker, start.seconds);
            gallery.DoModal();
        }
        // The gallery has come and gone inside InitInstance, so no main message loop is wanted.
        return FALSE;
    }
};

GalleryApp theApp;

}  // namespace
