/*
 * Shows real modal message boxes and checks their result, geometry, buttons and picture. Showing a
 * box blocks until it closes, so the input has to be arranged beforehand: ShowBox fills the global
 * script and installs Drive as the hook for a newly created modal window. Drive records what the
 * box looks like and posts the clicks or keys, which the box's own message loop handles once the
 * hook has returned. The tests then read the recorded state from the script, which holds only the
 * latest box because each ShowBox call starts it afresh.
 */
#include "app/d2dui/d2dui_message_box.h"
#include "d2dui_fixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// What the hook saw of the box, and the input it posts to it.
struct Script {
    std::vector<POINT> clicks;
    bool closeAfterKeys = false;
    CRect window;
    CRect workArea;
    UINT picture = 0;
    // Both bitmap pointers are recorded while the box lives; after it has closed the tests only
    // compare them and do not use the bitmaps.
    ID2D1Bitmap* iconBitmap = nullptr;
    ID2D1Bitmap* expectedBitmap = nullptr;
    std::vector<std::pair<int, RectF>> buttons;
    bool openAfterKeys = false;
    HWND box = nullptr;
};
Script g_script;

// Runs from the box's message loop some 200 ms after the keys were posted. If a key had closed the
// box, openAfterKeys would stay false; otherwise the posted WM_CLOSE ends the modal loop, which
// would else wait forever.
void CALLBACK CheckThenClose(HWND, UINT, UINT_PTR timer, DWORD) {
    // The timer belongs to no window, so its id is the one the system chose and passes in here.
    // Without the kill it would fire repeatedly.
    KillTimer(nullptr, timer);
    g_script.openAfterKeys = IsWindow(g_script.box) != FALSE;
    PostMessageW(g_script.box, WM_CLOSE, 0, 0);
}

void Drive(HWND h, void*) {
    Script& s = g_script;
    s.box = h;
    GetWindowRect(h, &s.window);
    MONITORINFO info{sizeof(info)};
    GetMonitorInfoW(MonitorFromWindow(h, MONITOR_DEFAULTTONEAREST), &info);
    s.workArea = info.rcWork;
    // The permanent map yields only an object really attached to the handle, never a temporary
    // wrapper, so the cast can find the box's own class.
    auto* box = dynamic_cast<D2DUIMessageBox*>(CWnd::FromHandlePermanent(h));
    if (box) {
        auto* icon = static_cast<D2DUILabel*>(box->FindControl(D2DUIMessageBox::kIconId));
        s.iconBitmap = icon ? icon->iconBitmap : nullptr;
        s.expectedBitmap =
            box->PictureOf(box->messageType) ? box->GetBitmap(box->PictureOf(box->messageType)) : nullptr;
        // Only buttons that exist are recorded, which is how the tests tell that one is absent.
        // The cast gives the braced list a single element type.
        for (int id : {IDOK, IDYES, IDNO, static_cast<int>(D2DUIMessageBox::kCloseId)})
            if (ID2DUIControlBase* c = box->FindControl(id)) s.buttons.push_back({id, AsControlBase(c)->rect});
    }
    for (POINT p : s.clicks) {
        LPARAM at = MAKELPARAM(p.x, p.y);
        PostMessageW(h, WM_MOUSEMOVE, 0, at);
        PostMessageW(h, WM_LBUTTONDOWN, MK_LBUTTON, at);
        PostMessageW(h, WM_LBUTTONUP, 0, at);
    }
    if (s.closeAfterKeys) {
        PostMessageW(h, WM_KEYDOWN, VK_RETURN, 0);
        PostMessageW(h, WM_KEYDOWN, VK_ESCAPE, 0);
        SetTimer(nullptr, 0, 200, &CheckThenClose);
    }
}

int ShowBox(int type, std::vector<POINT> clicks, bool keys = false) {
    g_script = Script{};
    g_script.clicks = std::move(clicks);
    g_script.closeAfterKeys = keys;
    AfxSetModalCreatedHook(&Drive, nullptr);
    int result = D2DUIMessageBox::Show(L"A message for the box", type, CLR(34, 32, 47));
    // Removed again so that a later modal window does not run Drive with this script.
    AfxSetModalCreatedHook(nullptr, nullptr);
    return result;
}

RectF ButtonRect(int id) {
    for (auto& [bid, r] : g_script.buttons)
        if (bid == id) return r;
    // Stands for a button the box did not have; tests for absence look for the -1 in left.
    return RectF(-1.0f, -1.0f, -1.0f, -1.0f);
}

class MessageBoxTest : public testing::Test {
protected:
    void SetUp() override { UseFixedTextSizes(); }
};

TEST_F(MessageBoxTest, YesNoReturnsTheButtonPressed) {
    // (335, 210) is the middle of the Yes button, 275 to 395 by 190 to 230; (470, 210) below is
    // the middle of No.
    EXPECT_EQ(ShowBox(MB_YESNO, {{335, 210}}), IDYES);
    EXPECT_EQ(ButtonRect(IDYES), RectF(275.0f, 190.0f, 395.0f, 230.0f));
    EXPECT_EQ(ButtonRect(IDNO), RectF(410.0f, 190.0f, 530.0f, 230.0f));
    EXPECT_EQ(ButtonRect(IDOK).left, -1.0f);
    EXPECT_EQ(ShowBox(MB_YESNO, {{470, 210}}), IDNO);
    // The box is 550 x 250 and centred on the work area.
    EXPECT_EQ(g_script.window.Width(), 550);
    EXPECT_EQ(g_script.window.Height(), 250);
    EXPECT_EQ(g_script.window.left, g_script.workArea.left + (g_script.workArea.Width() - 550) / 2);
    EXPECT_EQ(g_script.window.top, g_script.workArea.top + (g_script.workArea.Height() - 250) / 2);
}

TEST_F(MessageBoxTest, OneOkButtonAndThePictureOfTheType) {
    struct Case {
        int type;
        UINT picture;
    };
    for (Case c : {Case{MB_OK, 210}, Case{MB_ICONERROR, 209}, Case{MB_ICONWARNING, 212}}) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(D2DUIMessageBox::PictureOf(c.type), c.picture);
        EXPECT_EQ(ShowBox(c.type, {{470, 210}}), IDOK);
        EXPECT_EQ(ButtonRect(IDOK), RectF(410.0f, 190.0f, 530.0f, 230.0f));
        EXPECT_NE(g_script.iconBitmap, nullptr);
        EXPECT_EQ(g_script.iconBitmap, g_script.expectedBitmap);
    }
}

TEST_F(MessageBoxTest, OtherTypesHaveOnlyTheCloseButton) {
    // The first click lands where a Yes button would be and must do nothing; the second hits the
    // middle of the close button. Had the first been answered, the result would differ.
    EXPECT_EQ(ShowBox(32, {{300, 210}, {522, 22}}), D2DUIMessageBox::kCloseId);
    EXPECT_EQ(ButtonRect(D2DUIMessageBox::kCloseId), RectF(497.0f, 4.0f, 547.0f, 40.0f));
    EXPECT_EQ(ButtonRect(IDOK).left, -1.0f);
    EXPECT_EQ(g_script.iconBitmap, nullptr);
}

TEST_F(MessageBoxTest, KeysDoNothingAndCloseCancels) {
    // IDCANCEL alone would not prove the keys inert, as Escape might have cancelled too;
    // openAfterKeys shows that the box outlived them and WM_CLOSE ended it.
    EXPECT_EQ(ShowBox(MB_YESNO, {}, true), IDCANCEL);
    EXPECT_TRUE(g_script.openAfterKeys);
}

}  // namespace
