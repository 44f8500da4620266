/*
 * Drives the environment dialog through typed values, switches, Apply, OK, Cancel and the folder
 * picker, and checks what reaches the settings and the stored document. The fixture puts known
 * values into the process-wide EnvironmentMan before each test and replaces the picker service
 * with a fake, so no system dialog opens. Scripts run inside RunDialog: a click on a value opens
 * the in-place editor, TypeInEditor fills and closes it, and the control's text shows what was
 * accepted. Checks made after RunDialog returns show what outlived the dialog.
 */
#include "dialog_driver.h"

#include "app/dialogs/environment_dlg.h"
#include "mfc/pickers.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

using Dlg = EnvironmentDlg;

// Answers the folder picker with a fixed folder, noting what the dialog looked like meanwhile.
struct FakePicker : IPickerService {
    bool PickFile(const FilePickRequest&, CString&) override { return false; }
    bool PickFolder(const CString& initial, HWND owner, CString& path) override {
        initialSeen = initial;
        ownerSeen = owner;
        // Samples the OK button while the picker counts as open; the test must set dialog first,
        // since a null one also reads as disabled.
        okEnabledMeanwhile =
            dialog && dialog->FindControl(Dlg::kOK) && AsControlBase(dialog->FindControl(Dlg::kOK))->enabled;
        ++calls;
        // Returning false stands for a cancelled picker, and path is left untouched.
        if (!answer) return false;
        path = L"D:\\Plant\\Out";
        return true;
    }
    bool PickColor(COLORREF, HWND, COLORREF&) override { return false; }
    D2DUIDialog* dialog = nullptr;
    bool answer = true;
    CString initialSeen;
    HWND ownerSeen = nullptr;
    // Starts as true, so the test's check for false also fails if PickFolder never ran. Both this
    // and the call count are atomic, so they may be written on another thread than the one that
    // reads them.
    std::atomic<bool> okEnabledMeanwhile{true};
    std::atomic<int> calls{0};
};

class EnvironmentDialogTest : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        EnvironmentMan& e = EnvironmentMan::GetInstance();
        e.LOG_LIMIT_DAY = 7;
        e.REFRESH_INTERVAL = 200;
        e.ALM_DELAY = 1000;
        e.ALM_INTERVAL = 1000;
        e.IMG_INC_TIMESTAMP = 1;
        e.LANGUAGE = 0;
        // With no output path set, the dialog shows the base path, which the Apply test relies on.
        e.SetOutputPath(L"");
        previous_ = AfxSetPickerService(&picker);
    }
    void TearDown() override {
        // The service points at this fixture's own member, so the former one has to be back before
        // the fixture is destroyed.
        AfxSetPickerService(previous_);
        EnvironmentMan::GetInstance().SetOutputPath(L"");
        EnvironmentMan::GetInstance().IMG_INC_TIMESTAMP = 1;
        EnvironmentMan::GetInstance().LANGUAGE = 0;
        DialogTest::TearDown();
    }
    Json::Value Section() { return CameraEnv::Store().GetDocumentCopy()["ENVIRONMENT"]; }

    FakePicker picker;
    IPickerService* previous_ = nullptr;
};

TEST_F(EnvironmentDialogTest, TypedValuesAreClampedAndEscapeDiscards) {
    Dlg dlg(nullptr);
    INT_PTR result = RunDialog(dlg, [&] {
        EXPECT_EQ(TextOf(dlg, Dlg::kLogDays), L"7");
        Click(dlg, Dlg::kLogDays);
        TypeInEditor(dlg.Editor().edit, L"1", VK_RETURN);
        EXPECT_EQ(TextOf(dlg, Dlg::kLogDays), L"3");
        Click(dlg, Dlg::kLogDays);
        TypeInEditor(dlg.Editor().edit, L"99", VK_RETURN);
        EXPECT_EQ(TextOf(dlg, Dlg::kLogDays), L"30");
        Click(dlg, Dlg::kRefreshInterval);
        TypeInEditor(dlg.Editor().edit, L"50", VK_RETURN);
        EXPECT_EQ(TextOf(dlg, Dlg::kRefreshInterval), L"100");
        Click(dlg, Dlg::kOutputInterval);
        TypeInEditor(dlg.Editor().edit, L"0", VK_ESCAPE);
        EXPECT_EQ(TextOf(dlg, Dlg::kOutputInterval), L"1000");
        // 0 means that no field is being edited, so Escape has also closed the edit.
        EXPECT_EQ(dlg.EditTarget(), 0);
        // The loss of focus accepts.
        Click(dlg, Dlg::kAlarmThreshold);
        dlg.Editor().edit.SetWindowText(L"6000");
        dlg.SetFocus();
        Pump(20);
        EXPECT_EQ(TextOf(dlg, Dlg::kAlarmThreshold), L"5000");
        // The control already shows 30 while the setting is still 7: typed values stay in the
        // dialog until OK or Apply.
        EXPECT_EQ(EnvironmentMan::GetInstance().LOG_LIMIT_DAY.load(), 7) << "changed before OK";
        Click(dlg, Dlg::kCancel);
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(EnvironmentMan::GetInstance().LOG_LIMIT_DAY.load(), 7);
}

TEST_F(EnvironmentDialogTest, TimestampSwitchOffDisablesItsLocationAlsoAtOpen) {
    // Set before the dialog is created, so the first two checks cover the state at opening and not
    // the reaction to a click.
    EnvironmentMan::GetInstance().IMG_INC_TIMESTAMP = 0;
    Dlg dlg(nullptr);
    RunDialog(dlg, [&] {
        EXPECT_FALSE(EnabledOf(dlg, Dlg::kTimestampLabel));
        EXPECT_FALSE(EnabledOf(dlg, Dlg::kTimestampLoc));
        Click(dlg, Dlg::kIncTimestamp);
        EXPECT_TRUE(EnabledOf(dlg, Dlg::kTimestampLoc));
        Click(dlg, Dlg::kCancel);
    });
}

TEST_F(EnvironmentDialogTest, ApplyWritesTheSectionAndCancelAfterApplyKeepsIt) {
    // The file starts with other timing, so that only the dialog's save can put the new one there.
    DataLoader& store = CameraEnv::Store();
    {
        // The document is changed in place, so its lock is held for both writes; the block
        // releases it before SaveFile is called.
        ScopedLock hold(store.GetDocumentLock());
        store.GetDocument()["ENVIRONMENT"]["ALM_DELAY"] = "1000";
        store.GetDocument()["ENVIRONMENT"]["ALM_INTERVAL"] = "1000";
    }
    ASSERT_TRUE(store.SaveFile());
    Dlg dlg(nullptr);
    INT_PTR result = RunDialog(dlg, [&] {
        EXPECT_EQ(TextOf(dlg, Dlg::kOutputPath), EnvironmentMan::GetInstance().GetBasePath());
        Click(dlg, Dlg::kAlarmDelay);
        TypeInEditor(dlg.Editor().edit, L"500", VK_RETURN);
        Click(dlg, Dlg::kAlarmInterval);
        TypeInEditor(dlg.Editor().edit, L"2000", VK_RETURN);
        // The handler is called directly, without the combo taking part, so the combo's own
        // selection is set as well.
        dlg.onComboSel(Dlg::kLanguage, 1);
        dynamic_cast<D2DUICombo*>(dlg.FindControl(Dlg::kLanguage))->SetCurSel(1);
        Click(dlg, Dlg::kApply);
        EXPECT_TRUE(dlg.IsWindow());
        Click(dlg, Dlg::kCancel);
    });
    EXPECT_EQ(result, IDCANCEL);
    EnvironmentMan& e = EnvironmentMan::GetInstance();
    EXPECT_EQ(e.ALM_DELAY.load(), 500);
    EXPECT_EQ(e.ALM_INTERVAL.load(), 2000);
    EXPECT_EQ(e.LANGUAGE.load(), 1);
    Json::Value env = Section();
    EXPECT_EQ(env["ALM_DELAY"].asString(), "500");
    EXPECT_EQ(env["ALM_INTERVAL"].asString(), "2000");
    EXPECT_EQ(env["LANGUAGE"].asString(), "1");
    // Apply writes fields that were not edited too, here with the value the fixture set.
    EXPECT_EQ(env["LOG_LIMIT_DAY"].asString(), "7");
    // An empty output path opened as the data folder and is written back as that folder.
    EXPECT_EQ(CString(settings_json::FromAnsi(env["OUTPUT_PATH"].asString())), e.GetBasePath());
    // A restart reads the same timing back: a store of its own reads the file into fresh settings. The save
    // runs on the store's thread, so the file is read until it shows up there (or the deadline passes).
    EnvironmentMan fresh(e.GetBasePath());
    DataLoader restarted(store.GetFilePath(), fresh);
    const DWORD began = GetTickCount();
    // Reads at least once, then every 50 ms for up to 10 seconds. The file held 1000 for both
    // timings before, so 500 together with 2000 can only come from the dialog's save. The unsigned
    // subtraction stays right when GetTickCount wraps, and after a time-out the checks below
    // report the stale values.
    do {
        restarted.LoadAndWait();
        if (fresh.ALM_DELAY.load() == 500 && fresh.ALM_INTERVAL.load() == 2000) break;
        Sleep(50);
    } while (GetTickCount() - began < 10000);
    EXPECT_EQ(fresh.ALM_DELAY.load(), 500);
    EXPECT_EQ(fresh.ALM_INTERVAL.load(), 2000);
    EXPECT_EQ(fresh.LANGUAGE.load(), 1);
}

TEST_F(EnvironmentDialogTest, FolderPickerAnswersThroughTheDialogsThread) {
    Dlg dlg(nullptr);
    picker.dialog = &dlg;
    INT_PTR result = RunDialog(dlg, [&] {
        Click(dlg, Dlg::kPickFolder);
        // Waits up to about two seconds (100 times 20 ms). Pumping instead of sleeping keeps the
        // dialog's messages moving, so the picker's answer can be handled meanwhile.
        for (int i = 0; i < 100 && dlg.PickerOpen(); ++i) Pump(20);
        EXPECT_FALSE(dlg.PickerOpen());
        EXPECT_EQ(picker.calls.load(), 1);
        EXPECT_FALSE(picker.okEnabledMeanwhile.load()) << "OK could end the dialog while the picker was open";
        EXPECT_EQ(picker.ownerSeen, dlg.GetSafeHwnd());
        EXPECT_EQ(TextOf(dlg, Dlg::kOutputPath), L"D:\\Plant\\Out");
        EXPECT_TRUE(EnabledOf(dlg, Dlg::kOK));
        // A cancelled picker leaves the path.
        picker.answer = false;
        Click(dlg, Dlg::kPickFolder);
        for (int i = 0; i < 100 && dlg.PickerOpen(); ++i) Pump(20);
        EXPECT_EQ(TextOf(dlg, Dlg::kOutputPath), L"D:\\Plant\\Out");
        Click(dlg, Dlg::kOK);
    });
    EXPECT_EQ(result, IDOK);
    // OK has to carry the picked folder into both the running settings and the stored section.
    EXPECT_EQ(EnvironmentMan::GetInstance().GetOutputPath(), L"D:\\Plant\\Out");
    EXPECT_EQ(Section()["OUTPUT_PATH"].asString(), "D:\\Plant\\Out");
}

}  // namespace
