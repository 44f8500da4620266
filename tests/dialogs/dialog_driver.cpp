/*
 * Runs a dialog modally inside a test and lets a script act on it from within the modal loop.
 * RunDialog installs a hook that is told of modal windows; the first one that is no message box
 * arms a timer, whose callback runs the script on the dialog's own thread. Timer callbacks carry
 * no user data, so they find the current run through g_run, set before DoModal and cleared after
 * it. If the script returns without DoModal coming back, a second timer ends the dialog. The other
 * functions serve the script: they find controls by id, read their state, call their handlers or
 * post input.
 */
#include "dialog_driver.h"

#include "app/d2dui/d2dui_message_box.h"
#include "app/foundation/environment.h"
#include "app/foundation/my_helper.h"
#include "app/foundation/settings_json.h"
#include "mfc/dialog.h"
#include "testkit/camera_access.h"

#include <gtest/gtest.h>

namespace {

struct Run {
    D2DUIDialog* modal = nullptr;
    HWND dialog = nullptr;
    std::function<void()> script;
    DriveLog* log = nullptr;
    bool started = false;
    // Id of the pending CloseLeftDialog timer, 0 when there is none.
    UINT_PTR closer = 0;
};
// Points into RunDialog's stack frame, so it is null outside that call, and only one run can be
// active at a time.
Run* g_run = nullptr;

// A script that stopped early (a failed ASSERT returns from it) or forgot to end the dialog would leave the
// modal loop running until the CTest time-out: the dialog is ended for it, and the test fails.
constexpr UINT kCloseAfterScriptMs = 2000;

void CALLBACK CloseLeftDialog(HWND, UINT, UINT_PTR timer, DWORD) {
    KillTimer(nullptr, timer);
    // KillTimer does not remove a WM_TIMER already queued, so a late tick from an earlier run can
    // arrive here; the id check keeps it from ending the wrong dialog.
    if (!g_run || g_run->closer != timer) return;
    g_run->closer = 0;
    if (!::testing::Test::HasFailure()) ADD_FAILURE() << "the script left the dialog open";
    g_run->modal->EndDialog(IDABORT);
}

void CALLBACK StartScript(HWND, UINT, UINT_PTR timer, DWORD) {
    KillTimer(nullptr, timer);
    if (!g_run || g_run->started) return;
    g_run->started = true;
    g_run->script();
    // The timer is armed even if the script has ended the dialog, because DoModal has not returned
    // yet; RunDialog kills it then. After a failure it asks for 1 ms instead of the full wait.
    if (g_run)
        g_run->closer = SetTimer(nullptr, 0, ::testing::Test::HasFailure() ? 1 : kCloseAfterScriptMs, &CloseLeftDialog);
}

void OnModal(HWND window, void*) {
    if (!g_run) return;
    if (auto* box = dynamic_cast<D2DUIMessageBox*>(CWnd::FromHandlePermanent(window))) {
        if (g_run->log) g_run->log->boxes.push_back(box->message.GetString());
        // Posted, not sent, so the hook returns before the box handles its close.
        PostMessageW(window, WM_CLOSE, 0, 0);
        return;
    }
    if (g_run->dialog) return;
    g_run->dialog = window;
    // The script cannot run here: the timer message is only dispatched once the hook has returned
    // and a message loop is running.
    SetTimer(nullptr, 0, 20, &StartScript);
}

}  // namespace

INT_PTR RunDialog(D2DUIDialog& dialog, const std::function<void()>& script, DriveLog* log) {
    Run run;
    run.modal = &dialog;
    run.script = script;
    run.log = log;
    g_run = &run;
    AfxSetModalCreatedHook(&OnModal, nullptr);
    INT_PTR result = dialog.DoModal();
    AfxSetModalCreatedHook(nullptr, nullptr);
    if (run.closer) KillTimer(nullptr, run.closer);
    g_run = nullptr;
    // Catches a dialog that closed before the first timer fired, where none of the script's checks
    // would have run.
    EXPECT_TRUE(run.started) << "the script never ran";
    return result;
}

void Pump(DWORD ms) { AfxPumpFor(ms); }

void DialogTest::SetUp() {
    CameraTest::SetUp();
    EnvironmentMan::GetInstance().TEMP_FORMAT = 0;
    SetDialogStores(&CameraEnv::Store(), &EnvironmentMan::GetInstance());
}

void DialogTest::TearDown() {
    EnvironmentMan::GetInstance().TEMP_FORMAT = 0;
    SetDialogStores(nullptr, nullptr);
    CameraTest::TearDown();
}

void DialogTest::ConnectAndBind() {
    ASSERT_EQ(Connect() & 0xFFFF, 1);
    ASSERT_TRUE(CameraEnv::Store().BindCamera(&cam, kKey, L"127.0.0.1"));
    PutRawFrame(6000, 1);
    cam.ProcessFrame();
    ASSERT_NE(ThermalCameraTestAccess::Published(cam).load(), nullptr);
}

Json::Value DialogTest::CameraSection() {
    Json::Value doc = CameraEnv::Store().GetDocumentCopy();
    // A missing key yields a null value, added only to this local copy, so callers compare against
    // null and the store stays as it was.
    return doc["THERMAL_CAMERA"][settings_json::ToAnsi(kKey)];
}

void Click(D2DUIDialog& dialog, int id) {
    D2DUIControlBase* c = AsControlBase(dialog.FindControl(id));
    ASSERT_NE(c, nullptr) << "no control " << id;
    c->OnClick(dialog.owner, {});
}

void TypeInEditor(MyEdit& edit, const wchar_t* text, UINT key) {
    ASSERT_TRUE(edit.IsWindowVisible()) << "the editor is not open";
    edit.SetWindowText(text);
    PostMessageW(edit.GetSafeHwnd(), WM_KEYDOWN, key, 0);
    Pump(50);
}

LanguageTexts::LanguageTexts(const wchar_t* module) {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    CString folder(path);
    folder = folder.Left(folder.ReverseFind(L'\\'));
    loaded = MyHelper::GetInstance().LoadLanguageModule(folder + L"\\Language\\" + module);
}

LanguageTexts::~LanguageTexts() { MyHelper::GetInstance().FreeLanguageResource(); }

CString TextOf(D2DUIDialog& dialog, int id) {
    if (auto* label = dynamic_cast<D2DUILabel*>(dialog.FindControl(id))) return label->labelText;
    if (auto* c = AsControlBase(dialog.FindControl(id))) return c->text;
    // A visible marker, so that a wrong id fails a text comparison and is not taken for an empty
    // text.
    return L"<missing>";
}

bool EnabledOf(D2DUIDialog& dialog, int id) {
    auto* c = AsControlBase(dialog.FindControl(id));
    return c && c->enabled;
}

int CheckedOf(D2DUIDialog& dialog, int id) {
    auto* c = dynamic_cast<D2DUICheckButton*>(dialog.FindControl(id));
    // -1 is neither state, so a missing check button fails a comparison with 0 as well as with 1.
    return c ? c->checked : -1;
}

void PostClick(D2DUIDialog& dialog, int id) {
    D2DUIControlBase* c = AsControlBase(dialog.FindControl(id));
    ASSERT_NE(c, nullptr) << "no control " << id;
    const PointF centre = c->rect.Center();
    const LPARAM at = MAKELPARAM(static_cast<int>(centre.x), static_cast<int>(centre.y));
    // What the hover poll would have found under a real pointer (it reads the system's cursor, not posted moves).
    c->hovered = 1;
    PostMessageW(dialog.GetSafeHwnd(), WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessageW(dialog.GetSafeHwnd(), WM_LBUTTONUP, 0, at);
    Pump(50);
}

void Leave(D2DUIDialog& dialog, LeaveBy way, int cancelId) {
    switch (way) {
        case LeaveBy::CancelClicked: Click(dialog, cancelId); break;
        case LeaveBy::CancelPressed: PostClick(dialog, cancelId); break;
        case LeaveBy::CloseButtonPressed: PostClick(dialog, kCloseButtonId); break;
    }
}
