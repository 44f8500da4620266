// The alarm dialog run modally on a real camera object and settings store: opened, driven through its
// controls (posted clicks and the handlers the controls call), ended with OK, Cancel and the close button,
// and checked on the camera's alarm slots and in the settings document.
#include <winsock2.h>

#include "app/camera/alarms.h"
#include "app/camera/thermal_camera.h"
#include "app/dialogs/alarm_config_dlg.h"
#include "app/foundation/data_loader.h"
#include "app/d2dui/d2d_manager.h"
#include "app/foundation/environment.h"
#include "app/foundation/my_helper.h"
#include "app/foundation/settings_json.h"
#include "app/foundation/settings_writers.h"
#include "mfc/dialog.h"
#include "mfc/pickers.h"
#include "testkit/camera_access.h"
#include "testkit/control_table.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

// Lets gtest print a CString in a failure message. It stands outside the unnamed namespace so that
// the lookup by argument type can find it. Characters from 128 up are printed as '?', so two
// different texts can look alike in the output.
void PrintTo(const CString& text, std::ostream* os) {
    for (const wchar_t* p = text.GetString(); *p; ++p) *os << (*p < 128 ? static_cast<char>(*p) : '?');
}

namespace {

// The camera's section name under THERMAL_CAMERA. Binding, clearing and reading back must all use
// this same key, or the checks would look at a section the dialog never writes.
const CString kCameraKey = L"00-0A-0B-0C-0D-0E";

CString WorkingFolder() {
    wchar_t folder[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, folder);
    return folder;
}

// Stands in for the language module. The two texts with a placeholder keep it because they are
// used as formats; any other id becomes "T" and its number, so the delete question 20200 can be
// recognised as "T20200".
CString Texts(UINT id) {
    switch (id) {
        case 20006: return L"Mean (%s)";
        case 20237: return L"%d frames";
        default: {
            CString t;
            t.Format(L"T%u", id);
            return t;
        }
    }
}

// What the previews did, across every preview the dialog made.
struct SoundLog {
    int made = 0;
    int started = 0;
    int stopped = 0;
    int notified = 0;
    CString path;
    HWND window = nullptr;
    UINT message = 0;
    // Read by Start. False plays the part of a file that is accepted but does not start playing.
    bool willPlay = true;
};

// Writes into a log owned by the fixture, because the dialog creates and drops its previews
// itself. The counts thus add up across previews and can still be read after a preview is gone.
class FakeSound : public IAlarmSound {
public:
    explicit FakeSound(SoundLog& log) : log_(log) { ++log_.made; }
    void Start(const CString& path, HWND window, UINT message) override {
        ++log_.started;
        log_.path = path;
        log_.window = window;
        log_.message = message;
        playing_ = log_.willPlay;
    }
    void Stop() override {
        ++log_.stopped;
        playing_ = false;
    }
    void OnNotify() override { ++log_.notified; }
    bool IsPlaying() const override { return playing_; }

private:
    SoundLog& log_;
    bool playing_ = false;
};

class FakePicker : public IPickerService {
public:
    bool PickFile(const FilePickRequest& request, CString& path) override {
        // Counted before the rest is filled in, so seeing the count change proves that the picker
        // was entered, not that its answer has reached the dialog.
        ++calls;
        filter = request.filter;
        onUiThread = GetCurrentThreadId() == uiThread;
        if (!answer) return false;
        path = L"C:\\Sounds\\bell.wav";
        return true;
    }
    bool PickFolder(const CString&, HWND, CString&) override { return false; }
    bool PickColor(COLORREF, HWND, COLORREF&) override { return false; }

    // Atomic because the test polls it on the UI thread while the picker runs on the worker.
    std::atomic<int> calls{0};
    bool answer = true;
    std::wstring filter;
    // Taken when the object is built, so the picker has to be constructed on the thread that runs
    // the dialog.
    DWORD uiThread = GetCurrentThreadId();
    std::atomic<bool> onUiThread{false};
};

// Runs the message loop until the condition holds or the time is up. The condition is tested
// before any message is handled, so one that already holds returns at once. A condition that is
// never true turns this into a timed pump.
bool PumpUntil(const std::function<bool()>& done, DWORD limitMs = 5000) {
    const DWORD start = GetTickCount();
    while (!done()) {
        // The unsigned subtraction stays right when the tick counter wraps round to zero.
        if (GetTickCount() - start > limitMs) return false;
        MSG m;
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&m);
            DispatchMessageW(&m);
        }
        // With no handles to wait for, this sleeps up to 10 ms but wakes early for new input, so
        // conditions changed by another thread are also noticed soon.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
    return true;
}

// The hover poll follows the real pointer only in the foreground window; a test stands in for it by marking the
// control under the click as hovered, then sends the press and the release.
void Click(AlarmConfigDlg& dlg, ID2DUIControlBase* control) {
    D2DUIControlBase* c = AsControlBase(control);
    c->hovered = 1;
    const RectF r = c->rect;
    // The middle of the control in client coordinates: a rectangle from 20 to 60 is clicked at 40.
    // The messages are sent, so their handlers have run on return, but work that a handler posts
    // still needs pumping.
    const LPARAM at = MAKELPARAM(static_cast<int>((r.left + r.right) / 2), static_cast<int>((r.top + r.bottom) / 2));
    dlg.SendMessage(WM_MOUSEMOVE, 0, at);
    dlg.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
    dlg.SendMessage(WM_LBUTTONUP, 0, at);
}

// Refuses every output request, so an alarm engine can be built on the camera without starting a
// recording or switching an output.
class NoOutputs : public IOutputRequests {
public:
    uint64_t StartOutput(OutputType, int, int, int, const CString&) override { return 0; }
    bool StopOutput(OutputType, int, int) override { return false; }
    bool IsOutputRunning(OutputType, int, int) override { return false; }
    void RecordOff(OutputType, int) override {}
};

using Script = std::function<void(AlarmConfigDlg&)>;
// Carries the script to the creation hook, which is a plain function and cannot capture. Run fills
// it and Drive empties it.
Script g_script;

void Drive(HWND window, void*) {
    // The hook can be called for other modal windows too; those fail the cast and leave the script
    // waiting for the alarm dialog.
    auto* dlg = dynamic_cast<AlarmConfigDlg*>(CWnd::FromHandlePermanent(window));
    if (!dlg || !g_script) return;
    // Moved out and cleared before it runs, so another modal dialog opened by the script cannot
    // start it again. The empty variable is also Run's proof that the script was reached.
    Script script = std::move(g_script);
    g_script = nullptr;
    script(*dlg);
    // The caption's close button ends the dialog in either view.
    dlg->onBtnClk(kCloseButtonId);
}

class AlarmDialogTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        // Set before the environment object is first asked for here, so that the settings store
        // works in the test's folder.
        EnvironmentMan::SetBasePathOverride(WorkingFolder());
        store_ = new DataLoader(WorkingFolder() + L"\\alarm_settings.json", EnvironmentMan::GetInstance());
        // The document has to be loaded before the camera is bound to its section in it. Both
        // objects then serve the whole suite, and SetUp puts their state back for each test.
        store_->LoadAndWait();
        CameraServices services;
        services.settings = store_;
        services.noPaletteModule = true;
        camera_ = new ThermalCamera(std::move(services));
        ASSERT_TRUE(store_->BindCamera(camera_, kCameraKey, L"camera"));
    }
    static void TearDownTestSuite() {
        // The camera holds a pointer to the store through its services, so it is released and
        // deleted first.
        camera_->Release();
        delete camera_;
        delete store_;
    }

    void SetUp() override {
        ThermalCamera& c = *camera_;
        // The camera is shared by all tests, so alarms left by the one before are wiped. The ROI
        // loop below starts at 1 and leaves slot 0 as it is.
        for (int i = 0; i < kAlarmCount; ++i) ThermalCameraTestAccess::Alarms(c)[i].Reset();
        for (int i = 1; i < kROISlotCount; ++i) {
            ThermalCameraTestAccess::ROI(c, i).record.config.enabled = 0;
            ThermalCameraTestAccess::ROI(c, i).record.name = L"";
        }
        // Listed out of slot order on purpose: the drop-down has to show Spot 1, Belt, Door, which
        // is the order of slots 1, 3 and 7.
        const std::pair<int, const wchar_t*> rois[] = {{3, L"Belt"}, {1, L"Spot 1"}, {7, L"Door"}};
        for (auto [slot, name] : rois) {
            ThermalCameraTestAccess::ROI(c, slot).record.config.enabled = 1;
            ThermalCameraTestAccess::ROI(c, slot).record.name = name;
        }
        ThermalCameraTestAccess::FileMode(c) = 0;
        EnvironmentMan::GetInstance().TEMP_FORMAT = 0;
        {
            // The document is changed under its lock, held just for this block.
            ScopedLock guard(store_->GetDocumentLock());
            Json::Value& member =
                settings_json::EnsureObject(settings_json::EnsureObject(store_->GetDocument(), "THERMAL_CAMERA"),
                                            settings_json::ToAnsi(kCameraKey));
            // Without these sections, a null member after a test means that nothing was saved
            // during it.
            for (int i = 1; i <= 4; ++i) member.removeMember("ALARM_" + std::to_string(i));
        }
        sound_ = SoundLog();
        AfxSetModalCreatedHook(&Drive, nullptr);
    }
    void TearDown() override {
        AfxSetModalCreatedHook(nullptr, nullptr);
        // A test's picker is a local object, so the service must not keep pointing to it once the
        // test is over.
        AfxSetPickerService(nullptr);
    }

    AlarmDialogServices Services() {
        AlarmDialogServices s;
        s.settings = store_;
        // Both sides of the choice must have one type. The lambda captures nothing, so it converts
        // to a plain function pointer like &Texts; adding a capture would stop this from
        // compiling.
        s.texts = realTexts_ ? [](UINT id) { return MyHelper::GetInstance().GetResString(id); } : &Texts;
        s.now = now_;
        // Each call makes a new preview on the same log, which lets a test count how many the
        // dialog asked for.
        s.sound = [this] { return std::make_unique<FakeSound>(sound_); };
        s.ask = [this](const CString& text, int type, CLR) {
            asked_ = text;
            askedType_ = type;
            return answer_;
        };
        return s;
    }

    // Runs one whole dialog. DoModal blocks here while the creation hook calls Drive, which runs
    // the script and then presses the close button. Checks inside the script see the live
    // controls, and those after Run see what is left in the slots and settings.
    INT_PTR Run(Script script, CameraAlarms* alarms = nullptr) {
        g_script = std::move(script);
        AlarmDialogServices services = Services();
        services.alarms = alarms;
        AlarmConfigDlg dlg(camera_, nullptr, std::move(services));
        const INT_PTR result = dlg.DoModal();
        EXPECT_FALSE(g_script) << "the script never ran";
        return result;
    }

    // Returns a copy made under the lock, so the caller can read it freely afterwards. Sections
    // count from 1 and slots from 0: slot 0 is ALARM_1. Reading through a const reference gives
    // null for an absent member instead of creating it.
    Json::Value AlarmMember(int n) {
        ScopedLock guard(store_->GetDocumentLock());
        const Json::Value& doc = store_->GetDocument();
        return doc["THERMAL_CAMERA"][settings_json::ToAnsi(kCameraKey)]["ALARM_" + std::to_string(n)];
    }

    // Alarm 2, configured: above 40 degrees on "Spot 1".
    static AlarmSlot& SpotAlarm() {
        // Returned by reference into the camera's own array, so a test can read after Run what the
        // dialog did to this same slot.
        AlarmSlot& s = ThermalCameraTestAccess::Alarms(*camera_)[1];
        s.configured = s.enabled = 1;
        s.conditions[0].enabled = 1;
        s.conditions[0].roiIndex = 1;
        s.conditions[0].roiName = L"Spot 1";
        s.conditions[0].temp1 = 40.0f;
        return s;
    }
    static void Open(AlarmConfigDlg& dlg, int alarm) {
        // A configured card opens its page through control 4, an empty one through its add button,
        // control 3. The page is ready once OK is both visible and enabled, which can take further
        // messages, hence the pump.
        Click(dlg, dlg.cards[alarm].controls[dlg.IsCardConfigured(alarm) ? 4 : 3]);
        ASSERT_TRUE(PumpUntil([&] { return dlg.okButton->visible && dlg.okButton->enabled; })) << "the page never came";
        EXPECT_EQ(dlg.m_nDetailAlarmIdx, alarm);
    }
    // Leaves the page through the given button and waits for the page index to return to -1, the
    // value that stands for the overview.
    static void Close(AlarmConfigDlg& dlg, int id) {
        Click(dlg, dlg.FindControl(id));
        ASSERT_TRUE(PumpUntil([&] { return dlg.m_nDetailAlarmIdx == -1; })) << "the overview never came back";
    }
    // Goes through the in-place editor as a user would: the click opens it over the field, the
    // text replaces its content and Return commits it.
    static void Type(AlarmConfigDlg& dlg, D2DUIButton* field, const wchar_t* text) {
        Click(dlg, field);
        ASSERT_TRUE(dlg.editTarget) << "no editor for field " << field->id;
        dlg.editor->SetWindowText(text);
        EXPECT_EQ(dlg.OnMyEditKeyDown(AlarmConfigDlg::kEditorId, VK_RETURN, 0), 0);
    }
    // As the drop-down list does when an item is clicked.
    static void Choose(AlarmConfigDlg&, D2DUICombo* combo, int index) {
        combo->dropDown->selection = index;
        combo->onBtnClk(index);
    }

    static DataLoader* store_;
    static ThermalCamera* camera_;
    // The program's texts of the loaded language module, not the test's own.
    bool realTexts_ = false;
    SoundLog sound_;
    // Empty: the clock's time.
    std::function<COleDateTime()> now_;
    // The answer given to a question: 6 lets a delete go ahead, 7 refuses it.
    int answer_ = 6;
    CString asked_;
    int askedType_ = -1;
};

DataLoader* AlarmDialogTest::store_ = nullptr;
ThermalCamera* AlarmDialogTest::camera_ = nullptr;

TEST_F(AlarmDialogTest, NewAlarmEditedAndConfirmedIsStoredInTheSlotAndTheSettings) {
    const INT_PTR result = Run([](AlarmConfigDlg& dlg) {
        EXPECT_FALSE(dlg.cards[0].controls[4] && AsControlBase(dlg.cards[0].controls[4])->visible);
        EXPECT_TRUE(AsControlBase(dlg.cards[0].controls[3])->visible) << "an empty alarm offers its add button";
        Open(dlg, 0);
        Click(dlg, dlg.condSwitch[0]);
        EXPECT_TRUE(dlg.roiCombo[0]->enabled);
        ASSERT_EQ(dlg.roiCombo[0]->dropDown->items.size(), 3u);
        EXPECT_EQ(dlg.roiCombo[0]->dropDown->GetItemText(0), L"Spot 1") << "ROIs in use, in slot order";
        // A list index, not a slot: item 1 is Belt, which sits in ROI slot 3. The slot number and
        // the name are both checked after the dialog closes.
        Choose(dlg, dlg.roiCombo[0], 1);
        Choose(dlg, dlg.targetCombo[0], 2);
        Choose(dlg, dlg.typeCombo[0], 2);
        // Type 2 takes a second temperature, so choosing it fills that field with a starting
        // value.
        EXPECT_EQ(dlg.secondField[0]->text, L"0.0");
        Type(dlg, dlg.temp1Field[0], L"55.5");
        Type(dlg, dlg.secondField[0], L"70");
        Click(dlg, dlg.scheduleSwitch);
        // What the calendar and the time sliders report when a day and a time are picked.
        const COleDateTime start(2026, 5, 1, 9, 15, 0), end(2026, 5, 31, 0, 0, 0), from(2026, 1, 1, 8, 30, 0);
        dlg.dateField[0]->onDateSel(&start);
        dlg.dateField[1]->onDateSel(&end);
        Choose(dlg, dlg.patternCombo, 1);
        dlg.timeField[0]->onTimeSel(&from);
        Click(dlg, dlg.weekdaySwitch[5]);  // Saturday off
        Choose(dlg, dlg.fillCombo, 1);
        dlg.alphaSlider->SetPos(53, 1);
        Click(dlg, dlg.digitalSwitch[1]);
        Click(dlg, dlg.fileSwitch[5]);
        // OK ends the page, not the dialog. The overview returns and its card must already show
        // the new alarm.
        Close(dlg, C_ALM_OK);
        EXPECT_FALSE(AsControlBase(dlg.cards[0].controls[3])->visible) << "a configured alarm has no add button";
        EXPECT_TRUE(AsControlBase(dlg.cards[0].controls[4])->visible);
        EXPECT_EQ(dlg.cards[0].Label(9)->labelText, L"55.5\u00B0C ~ 70.0\u00B0C");
    });
    // IDCANCEL although the page was confirmed, because the dialog itself is ended by the close
    // button. The result therefore says nothing about whether alarms were changed.
    EXPECT_EQ(result, IDCANCEL);

    const AlarmSlot& s = ThermalCameraTestAccess::Alarms(*camera_)[0];
    EXPECT_EQ(s.configured, 1);
    EXPECT_EQ(s.enabled, 1);
    EXPECT_EQ(s.conditions[0].roiName, L"Belt");
    EXPECT_EQ(s.conditions[0].roiIndex, 3);
    EXPECT_EQ(s.conditions[0].type, 2);
    EXPECT_FLOAT_EQ(s.conditions[0].temp1, 55.5f);
    EXPECT_FLOAT_EQ(s.conditions[0].temp2, 70.0f);
    // A full week is 254 and Saturday is the bit worth 128, so 126 remains. The settings hold the
    // same number as text.
    EXPECT_EQ(s.schedule.weekMask, 254 & ~128);
    EXPECT_EQ(s.effect.fill, 1);
    // The slider counts in percent while the slot keeps a fraction: 53 becomes 0.53 here and is
    // written to the settings as 53 again.
    EXPECT_FLOAT_EQ(s.effect.alpha, 0.53f);
    EXPECT_EQ(s.outputs.digital2, 1);
    EXPECT_EQ(s.outputs.recordAvi, 1);

    const Json::Value a = AlarmMember(1);
    ASSERT_TRUE(a.isObject()) << "ALARM_1 was not written";
    EXPECT_EQ(a["ENABLED"].asString(), "1");
    EXPECT_EQ(a["CONDITION_1"]["ROI_NAME"].asString(), "Belt");
    EXPECT_EQ(a["CONDITION_1"]["ALM_TARGET"].asString(), "2");
    EXPECT_EQ(a["CONDITION_1"]["ALM_TEMP_2"].asString(), "70.0");
    // The time of the picked start, 09:15, is dropped so that the schedule covers the whole first
    // day. The end date is stretched to 23:59:59 for the same reason.
    EXPECT_EQ(a["SCHEDULE"]["SCHE_START_DATE"].asString(), "2026,05,01,00,00,00");
    EXPECT_EQ(a["SCHEDULE"]["SCHE_END_DATE"].asString(), "2026,05,31,23,59,59");
    // Only the time of day counts for a pattern, so the picked date is replaced by day zero of the
    // OLE date, 30 December 1899.
    EXPECT_EQ(a["SCHEDULE"]["PATT_START_TIME"].asString(), "1899,12,30,08,30,00");
    EXPECT_EQ(a["SCHEDULE"]["WEEK_MASK"].asString(), "126");
    EXPECT_EQ(a["ALARM_EFFECT"]["ALPHA"].asString(), "53");
    EXPECT_EQ(a["OUTPUT"]["USE_REC_AVI"].asString(), "1");
}

TEST_F(AlarmDialogTest, CancelAndCloseLeaveTheSlotAndTheSettingsAlone) {
    AlarmSlot& s = SpotAlarm();
    Run([](AlarmConfigDlg& dlg) {
        Open(dlg, 1);
        EXPECT_EQ(dlg.roiCombo[0]->GetText(), L"Spot 1");
        EXPECT_EQ(dlg.temp1Field[0]->text, L"40.0");
        Type(dlg, dlg.temp1Field[0], L"99");
        Click(dlg, dlg.condSwitch[1]);
        Close(dlg, C_ALM_CANCEL);
        // Opened a second time because a page that kept its controls' old content would still show
        // 99 here.
        Open(dlg, 1);
        EXPECT_EQ(dlg.temp1Field[0]->text, L"40.0") << "the page is filled again from the slot";
        Type(dlg, dlg.temp1Field[0], L"98");
        // The close button ends the dialog with the page open: the page is dropped.
    });
    EXPECT_FLOAT_EQ(s.conditions[0].temp1, 40.0f);
    EXPECT_EQ(s.conditions[1].enabled, 0);
    EXPECT_TRUE(AlarmMember(2).isNull());
}

TEST_F(AlarmDialogTest, OverviewAndPageKeepTheirControlsPlacesAndLooks) {
    // One configured card beside three empty ones, then that alarm's page.
    SpotAlarm();
    // A fixed clock, so that anything the page derives from the current date is the same in each
    // run and the table can be compared with the stored one.
    now_ = [] { return COleDateTime(2026, 3, 14, 9, 30, 0); };
    std::string table;
    Run([&](AlarmConfigDlg& dlg) {
        table = "-- overview\n" + control_table::Table(dlg.Panels(), dlg.Controls());
        Open(dlg, 1);
        table += "-- page of alarm 2\n" + control_table::Table(dlg.Panels(), dlg.Controls());
    });
    EXPECT_EQ(control_table::Compare(table, "alarm_dialog.txt"), "");
}

// The new alarm's page shows its drop-downs' every choice whole beside their arrow, in both languages and every unit
// (a Target of "Max (°C)" read "Max (°..." in a column too narrow for it).
TEST_F(AlarmDialogTest, NewAlarmPagesDropDownsShowTheirChoicesWhole) {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    CString folder(path);
    // The language modules are looked up beside the test program, not in the current directory, so
    // the path starts from the executable's own folder.
    folder = folder.Left(folder.ReverseFind(L'\\'));
    // Services reads this when Run starts, so it has to be set before the first dialog.
    realTexts_ = true;
    for (const wchar_t* module : {L"Resource_eng.dll", L"Resource_kor.dll"}) {
        ASSERT_TRUE(MyHelper::GetInstance().LoadLanguageModule(folder + L"\\Language\\" + module)) << module;
        for (int unit : {0, 1, 2}) {
            SCOPED_TRACE(::testing::Message() << module << ", unit " << unit);
            EnvironmentMan::GetInstance().TEMP_FORMAT = unit;
            Run([](AlarmConfigDlg& dlg) {
                Click(dlg, dlg.cards[0].controls[3]);
                EXPECT_EQ(dlg.m_nDetailAlarmIdx, 0);
                ASSERT_TRUE(PumpUntil([&] { return dlg.okButton->visible && dlg.okButton->enabled; }))
                    << "the page never came";
                EXPECT_TRUE(dlg.targetCombo[0]->visible && dlg.condSwitch[0]->visible) << "no page after +";
                for (D2DUICombo* combo : {dlg.targetCombo[0], dlg.targetCombo[1], dlg.typeCombo[0], dlg.typeCombo[1],
                                          dlg.operatorCombo, dlg.patternCombo, dlg.fillCombo})
                    for (size_t i = 0; i < combo->dropDown->items.size(); ++i) {
                        const CString text = combo->dropDown->items[i]->text;
                        // Measured with the combo's own face, size and weight, since the same
                        // words take a different width in another font.
                        const int width = D2DManager::GetInstance()
                                              .MeasureText(text, combo->fontFace, combo->fontSize, combo->bold)
                                              .width;
                        EXPECT_LE(float(width), combo->TextRoomBesideArrow())
                            << "combo " << combo->id << ": " << text.GetString();
                    }
                Close(dlg, C_ALM_CANCEL);
            });
        }
        // Freed after the last dialog of this language has closed and before the next module is
        // loaded.
        MyHelper::GetInstance().FreeLanguageResource();
    }
    EnvironmentMan::GetInstance().TEMP_FORMAT = 0;
}

TEST_F(AlarmDialogTest, WithARecordedFileOpenOkChangesTheAlarmButNotTheSettings) {
    // File mode stands for an open recording. The slot still takes the change, but the camera's
    // saved settings must not, so ALARM_4 stays absent.
    ThermalCameraTestAccess::FileMode(*camera_) = 1;
    Run([](AlarmConfigDlg& dlg) {
        Open(dlg, 3);
        Click(dlg, dlg.condSwitch[0]);
        Close(dlg, C_ALM_OK);
    });
    ThermalCameraTestAccess::FileMode(*camera_) = 0;
    EXPECT_EQ(ThermalCameraTestAccess::Alarms(*camera_)[3].configured, 1);
    EXPECT_EQ(ThermalCameraTestAccess::Alarms(*camera_)[3].conditions[0].enabled, 1);
    EXPECT_TRUE(AlarmMember(4).isNull());
}

TEST_F(AlarmDialogTest, DeleteAsksThenShowsTheAddButtonAndRemovesTheSection) {
    // The refusal comes first, then the consent. Each round configures the slot and writes its
    // section anew, so the second does not depend on what the first left.
    for (int answer : {7, 6}) {
        SCOPED_TRACE(answer);
        answer_ = answer;
        AlarmSlot& s = ThermalCameraTestAccess::Alarms(*camera_)[2];
        s.configured = s.enabled = 1;
        s.conditions[0].enabled = 1;
        {
            ScopedLock guard(store_->GetDocumentLock());
            Json::Value& member =
                settings_json::EnsureObject(settings_json::EnsureObject(store_->GetDocument(), "THERMAL_CAMERA"),
                                            settings_json::ToAnsi(kCameraKey));
            // Takes the slot index, so 2 writes ALARM_3. The section must exist beforehand, or its
            // absence after the delete would prove nothing.
            settings_writers::WriteAlarm(member, 2, s);
        }
        // Kept outside the script because the cards can be read only while the dialog exists.
        bool addShown = false;
        Run([&](AlarmConfigDlg& dlg) {
            Click(dlg, dlg.cards[2].controls[2]);
            addShown = AsControlBase(dlg.cards[2].controls[3])->visible != 0;
        });
        EXPECT_EQ(asked_, L"T20200");
        EXPECT_EQ(askedType_, 4);
        EXPECT_EQ(addShown, answer == 6);
        EXPECT_EQ(s.configured, answer == 6 ? 0 : 1);
        EXPECT_EQ(AlarmMember(3).isNull(), answer == 6);
    }
}

TEST_F(AlarmDialogTest, TheCameraStartsAnAlarmOverAfterItsPageOrItsDeletion) {
    NoOutputs outputs;
    // Built on the same camera as the dialog, with a sound factory that returns nothing, so just
    // the reset requests are of interest.
    CameraAlarms alarms(*camera_, outputs, [](int) { return std::unique_ptr<IAlarmSound>(); });
    ThermalCameraTestAccess::Alarms(*camera_)[2].configured = ThermalCameraTestAccess::Alarms(*camera_)[2].enabled = 1;
    Run(
        [](AlarmConfigDlg& dlg) {
            // Three paths in one run: OK on alarm 1, Cancel on alarm 2 and a delete on alarm 3.
            // The default answer of 6 lets the delete through, and only the first and last may ask
            // for a reset.
            Open(dlg, 0);
            Click(dlg, dlg.condSwitch[0]);
            Close(dlg, C_ALM_OK);
            Open(dlg, 1);
            Close(dlg, C_ALM_CANCEL);
            Click(dlg, dlg.cards[2].controls[2]);
        },
        &alarms);
    EXPECT_TRUE(alarms.ResetRequested(0)) << "after OK";
    EXPECT_FALSE(alarms.ResetRequested(1)) << "Cancel changes nothing";
    EXPECT_TRUE(alarms.ResetRequested(2)) << "after a delete";
    EXPECT_EQ(ThermalCameraTestAccess::Alarms(*camera_)[2].configured, 0);
}

TEST_F(AlarmDialogTest, CardSwitchTurnsTheAlarmOffWithoutWriting) {
    AlarmSlot& s = ThermalCameraTestAccess::Alarms(*camera_)[0];
    s.configured = s.enabled = 1;
    Run([](AlarmConfigDlg& dlg) {
        EXPECT_EQ(dlg.cards[0].Switch()->checked, 1);
        // The card's switch acts on the slot at once, without opening a page. The alarm stays
        // configured and its section in the settings is not created.
        Click(dlg, dlg.cards[0].Switch());
        EXPECT_EQ(dlg.cards[0].Switch()->checked, 0);
    });
    EXPECT_EQ(s.enabled, 0);
    EXPECT_EQ(s.configured, 1);
    EXPECT_TRUE(AlarmMember(1).isNull()) << "ENABLED waits for the page's OK";
}

TEST_F(AlarmDialogTest, PageEnableRulesAndDropDownReactions) {
    EnvironmentMan::GetInstance().TEMP_FORMAT = 1;
    AlarmSlot& s = ThermalCameraTestAccess::Alarms(*camera_)[0];
    s.configured = s.enabled = 1;
    Run([&](AlarmConfigDlg& dlg) {
        Open(dlg, 0);
        // Condition 1 off: the groups below it are closed.
        for (int id : {1201, 1204, 1206, 1214, 1227, 1228, 1229, 1230, 1231, 1233, 1234, 1237, 1238, 1243})
            EXPECT_FALSE(AsControlBase(dlg.FindControl(id))->enabled) << id;
        Click(dlg, dlg.condSwitch[0]);
        for (int id : {1201, 1202, 1203, 1204, 1206, 1214, 1227, 1228, 1230, 1231, 1232, 1233, 1238, 1243})
            EXPECT_TRUE(AsControlBase(dlg.FindControl(id))->enabled) << id;
        // These stay closed even with condition 1 on, so the condition switch alone is not enough
        // to open them.
        for (int id : {1210, 1215, 1216, 1217, 1220, 1229, 1234, 1237})
            EXPECT_FALSE(AsControlBase(dlg.FindControl(id))->enabled) << id;

        struct TypeCase {
            int index;
            const wchar_t* second;
            // The order mixes the types so that the second field has to change its content: a
            // temperature for 2 and 3, a whole number for 4, and a dash with the field closed for
            // 0 and 1.
            bool enabled;
        } types[] = {{2, L"0.0", true}, {4, L"0", true}, {1, L"-", false}, {3, L"0.0", true}, {0, L"-", false}};
        for (const TypeCase& t : types) {
            Choose(dlg, dlg.typeCombo[0], t.index);
            EXPECT_EQ(dlg.secondField[0]->text, t.second) << t.index;
            EXPECT_EQ(dlg.secondField[0]->enabled != 0, t.enabled) << t.index;
        }

        Click(dlg, dlg.scheduleSwitch);
        Choose(dlg, dlg.patternCombo, 2);
        EXPECT_TRUE(dlg.timeField[0]->enabled);
        Click(dlg, dlg.weekdaySwitch[0]);
        Click(dlg, dlg.weekdaySwitch[6]);
        // Switching the schedule off must undo what was chosen under it: the pattern returns to
        // item 0, the two days just cleared are ticked again and the time field closes.
        Click(dlg, dlg.scheduleSwitch);
        EXPECT_EQ(dlg.patternCombo->dropDown->selection, 0);
        for (D2DUICheckButton* day : dlg.weekdaySwitch) EXPECT_EQ(day->checked, 1) << "switching off re-ticks";
        EXPECT_FALSE(dlg.timeField[0]->enabled);

        // Goes to 1, to 0 and back, so that both directions are tried. The slider and thickness
        // are moved off their defaults before each choice, which shows that every change resets
        // them to 50 and 4.
        for (int fill : {1, 0, 1}) {
            dlg.alphaSlider->SetPos(80, 1);
            dlg.thicknessField->text = L"9";
            Choose(dlg, dlg.fillCombo, fill);
            EXPECT_EQ(dlg.alphaSlider->value, 50);
            EXPECT_EQ(dlg.alphaSlider->text, L"50");
            EXPECT_EQ(dlg.thicknessField->text, L"4");
            // The two settings exclude each other: transparency belongs to fill 1 and thickness to
            // fill 0.
            EXPECT_EQ(dlg.alphaSlider->enabled != 0, fill == 1);
            EXPECT_EQ(dlg.thicknessField->enabled != 0, fill == 0);
        }
        Close(dlg, C_ALM_CANCEL);
    });

    s.conditions[0].enabled = 1;
    s.conditions[0].temp1 = 100.0f;
    // None of the test's ROIs has this index. The page must still open and accept OK.
    s.conditions[0].roiIndex = 25;  // from a hand-edited file
    Run([](AlarmConfigDlg& dlg) {
        Open(dlg, 0);
        // The slot keeps Celsius and the page shows Fahrenheit: 100 * 1.8 + 32 = 212.
        EXPECT_EQ(dlg.temp1Field[0]->text, L"212.0");
        EXPECT_EQ(dlg.targetCombo[0]->dropDown->GetItemText(0), L"Mean (\u00B0F)");
        Close(dlg, C_ALM_OK);
    });
    // The field has one decimal, so its text can be off by 0.05 °F, about 0.028 °C. A tolerance of
    // 0.03 just covers the trip to text and back.
    EXPECT_NEAR(s.conditions[0].temp1, 100.0f, 0.03f);
    EnvironmentMan::GetInstance().TEMP_FORMAT = 0;
}

TEST_F(AlarmDialogTest, InPlaceEditorEscapeKeepsTheFieldAndAClickElsewhereCommits) {
    AlarmSlot& s = ThermalCameraTestAccess::Alarms(*camera_)[0];
    s.configured = s.enabled = 1;
    s.conditions[0].enabled = 1;
    s.effect.thickness = 6;
    Run([](AlarmConfigDlg& dlg) {
        Open(dlg, 0);
        Click(dlg, dlg.temp1Field[0]);
        // The target number tells which field the editor works for: 1 is the first temperature, 5
        // the thickness and 0 means that no editor is open.
        ASSERT_EQ(dlg.editTarget, 1);
        EXPECT_TRUE(dlg.editor->IsWindowVisible());
        EXPECT_EQ(dlg.editor->numericKeysOnly, 1) << "temperatures take the decimal keys";
        dlg.editor->SetWindowText(L"123");
        EXPECT_EQ(dlg.OnMyEditKeyDown(AlarmConfigDlg::kEditorId, VK_ESCAPE, 0), 0);
        EXPECT_EQ(dlg.editTarget, 0);
        // Escape throws away the typed 123, and the field keeps the text it had before the click.
        EXPECT_EQ(dlg.temp1Field[0]->text, L"0.0");
        EXPECT_FALSE(dlg.editor->IsWindowVisible());

        Click(dlg, dlg.thicknessField);
        ASSERT_EQ(dlg.editTarget, 5);
        EXPECT_TRUE(dlg.editor->GetStyle() & ES_NUMBER) << "a thickness takes digits only";
        EXPECT_EQ(dlg.editor->GetWindowText(), L"6");
        dlg.editor->SetWindowText(L"12");
        // A click on an empty place, away from the editor. The commit may follow through the
        // queue, so the test pumps for up to a second before it looks.
        dlg.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 500));
        dlg.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(5, 500));
        PumpUntil([&] { return dlg.editTarget == 0; }, 1000);
        EXPECT_EQ(dlg.editTarget, 0);
        EXPECT_EQ(dlg.thicknessField->text, L"12");
    });
}

TEST_F(AlarmDialogTest, SoundFileIsPickedOnTheWorkerAndShownByTheDialog) {
    FakePicker picker;
    AfxSetPickerService(&picker);
    AlarmSlot& s = ThermalCameraTestAccess::Alarms(*camera_)[0];
    s.configured = s.enabled = 1;
    s.conditions[0].enabled = 1;
    s.useSound = 1;
    s.soundPath = L"C:\\old.wav";
    Run([&](AlarmConfigDlg& dlg) {
        Open(dlg, 0);
        picker.answer = false;
        Click(dlg, dlg.browseButton);
        ASSERT_TRUE(PumpUntil([&] { return picker.calls == 1; }));
        // A wrong result would arrive by message after the picker returns, so the queue is run for
        // 200 ms to give it the chance. The condition is never true and the return value has no
        // meaning here.
        PumpUntil([] { return false; }, 200);
        EXPECT_EQ(dlg.soundPathLabel->labelText, L"C:\\old.wav") << "a cancelled picker changes nothing";
        picker.answer = true;
        Click(dlg, dlg.browseButton);
        ASSERT_TRUE(PumpUntil([&] { return dlg.soundPathLabel->labelText == L"C:\\Sounds\\bell.wav"; }));
        Close(dlg, C_ALM_OK);
    });
    EXPECT_FALSE(picker.onUiThread) << "the file dialog runs on the worker";
    // The filter has zero characters inside it, so the length is given explicitly: 18 for the
    // description, 1 zero, 5 for the pattern and 2 closing zeros make 26. Without it the string
    // would end at the first zero.
    EXPECT_EQ(picker.filter, std::wstring(L"wave Files (*.wav)\0*.wav\0\0", 26));
    EXPECT_EQ(s.soundPath, L"C:\\Sounds\\bell.wav");
}

TEST_F(AlarmDialogTest, PreviewPlaysLoopsStopsAndIsSilencedByTheSoundSwitch) {
    AlarmSlot& s = ThermalCameraTestAccess::Alarms(*camera_)[0];
    s.configured = s.enabled = 1;
    s.conditions[0].enabled = 1;
    Run([&](AlarmConfigDlg& dlg) {
        Open(dlg, 0);
        // Nothing to play, nothing to stop.
        EXPECT_FALSE(dlg.PlayAlarmSound());
        // Stop and a late player event both arrive with no preview in existence. Neither may
        // create one or change the buttons.
        Click(dlg, dlg.stopButton);
        dlg.SendMessage(WM_ALARM_PREVIEW_EVENT, 0, 0);
        EXPECT_EQ(sound_.made, 0);
        EXPECT_TRUE(dlg.playButton->enabled);
        EXPECT_TRUE(dlg.stopButton->enabled) << "stop stays as it was without a preview";

        Click(dlg, dlg.soundSwitch);
        // Set directly on the label, which is where the preview takes its path from, so no picker
        // is needed.
        dlg.soundPathLabel->labelText = L"C:\\bell.wav";
        Click(dlg, dlg.playButton);
        EXPECT_EQ(sound_.started, 1);
        EXPECT_EQ(sound_.path, L"C:\\bell.wav");
        EXPECT_EQ(sound_.window, dlg.GetSafeHwnd());
        EXPECT_EQ(sound_.message, WM_ALARM_PREVIEW_EVENT);
        EXPECT_FALSE(dlg.playButton->enabled);
        EXPECT_TRUE(dlg.stopButton->enabled);
        dlg.SendMessage(WM_ALARM_PREVIEW_EVENT, 0, 0);
        EXPECT_EQ(sound_.notified, 1) << "the graph's events reach the preview";

        // Called while the first preview is still playing. It is stopped and replaced by a new
        // one, so two sounds do not overlap.
        dlg.PlayAlarmSound();
        EXPECT_EQ(sound_.made, 2) << "every play starts a new preview";
        EXPECT_GE(sound_.stopped, 1) << "the one before was stopped first";

        // Compared with the count so far, because replacing a preview has already stopped one or
        // more.
        const int stops = sound_.stopped;
        Click(dlg, dlg.stopButton);
        EXPECT_EQ(sound_.stopped, stops + 1);
        EXPECT_TRUE(dlg.playButton->enabled);
        EXPECT_FALSE(dlg.stopButton->enabled);

        dlg.PlayAlarmSound();
        // Switching off both stops the sound and empties the path, and switching on again does not
        // bring the path back.
        Click(dlg, dlg.soundSwitch);
        EXPECT_FALSE(dlg.PreviewPlaying()) << "switching the sound off silences the preview";
        EXPECT_TRUE(dlg.soundPathLabel->labelText.IsEmpty());
        Click(dlg, dlg.soundSwitch);
        EXPECT_TRUE(dlg.soundPathLabel->labelText.IsEmpty()) << "on again, the path stays empty";

        sound_.willPlay = false;
        dlg.soundPathLabel->labelText = L"C:\\broken.wav";
        // True because there was a path to try, unlike the first call with an empty one. The
        // buttons follow whether the preview really plays, so play stays open and stop is closed.
        EXPECT_TRUE(dlg.PlayAlarmSound());
        EXPECT_TRUE(dlg.playButton->enabled) << "a file that does not play leaves play offered";
        EXPECT_FALSE(dlg.stopButton->enabled);
        Close(dlg, C_ALM_CANCEL);
    });
}

}  // namespace
