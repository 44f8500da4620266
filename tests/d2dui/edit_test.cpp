// The edit boxes on a hidden parent: key filter, reflected change and colour messages.
#include "app/d2dui/d2dui_edit.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Drives real edit controls under a popup parent that is never shown. Key messages are handed
// straight to the box's PreTranslateMessage, while change and colour messages go to the parent,
// which must reflect them back to the box. The spies record what gets through to the owner, so the
// tests can tell a filtered key from a handled one and a reported change from a silent one.
struct Parent : CWnd {
    BOOL Make() { return CreateEx(0, nullptr, L"edit parent", WS_POPUP, CRect(0, 0, 400, 200), nullptr, 0); }
};

// Returning 0 makes the box swallow the key, and 1 lets it go on to the control; only Enter is
// refused here.
struct KeySpy : IMyEditHandler {
    std::vector<UINT> keys;
    int OnMyEditKeyDown(int, UINT key, UINT) override {
        keys.push_back(key);
        return key == VK_RETURN ? 0 : 1;
    }
};

struct ChangeSpy : IEditHandlerEx {
    int changes = 0;
    void OnEditChange(int) override { ++changes; }
};

MSG KeyDown(HWND h, UINT key) { return MSG{h, WM_KEYDOWN, key, 0, 0, {0, 0}}; }

TEST(MyEditKeys, FilterThenHandler) {
    Parent parent;
    ASSERT_TRUE(parent.Make());
    MyEdit edit;
    ASSERT_TRUE(edit.Create(WS_VISIBLE, CRect(0, 0, 200, 30), &parent, 77));
    MSG msg = KeyDown(edit.m_hWnd, 'A');
    EXPECT_FALSE(edit.PreTranslateMessage(&msg)) << "no handler: nothing is filtered";

    KeySpy spy;
    edit.handler = &spy;
    edit.SetNumberOnly(true);
    EXPECT_TRUE(edit.GetStyle() & ES_NUMBER);
    // SetNumberOnly changes the window style alone. The key filter is a separate switch, which has
    // to be set by hand.
    EXPECT_EQ(edit.numericKeysOnly, 0);
    edit.numericKeysOnly = 1;
    for (UINT key : {UINT('A'), UINT(VK_TAB), UINT(VK_UP)}) {
        msg = KeyDown(edit.m_hWnd, key);
        EXPECT_TRUE(edit.PreTranslateMessage(&msg)) << key;
    }
    // The filter runs before the handler, so the keys it rejected must not have been recorded.
    EXPECT_TRUE(spy.keys.empty());
    for (UINT key : {0xBDu, 0xBEu, UINT(VK_BACK), UINT(VK_NUMPAD5)}) {
        msg = KeyDown(edit.m_hWnd, key);
        EXPECT_FALSE(edit.PreTranslateMessage(&msg)) << key;
    }
    msg = KeyDown(edit.m_hWnd, VK_RETURN);
    EXPECT_TRUE(edit.PreTranslateMessage(&msg)) << "the handler swallows Enter";
    EXPECT_EQ(spy.keys, (std::vector<UINT>{0xBD, 0xBE, VK_BACK, VK_NUMPAD5, VK_RETURN}));
    edit.SetNumberOnly(false);
    EXPECT_FALSE(edit.GetStyle() & ES_NUMBER);
}

TEST(CEditExGrouping, ThroughTheReflectedChange) {
    Parent parent;
    ASSERT_TRUE(parent.Make());
    CEditEx edit;
    ASSERT_TRUE(edit.Create(WS_VISIBLE | ES_NUMBER | ES_AUTOHSCROLL, CRect(0, 0, 200, 30), &parent, 78));
    ChangeSpy spy;
    edit.handler = &spy;
    edit.groupDigits = 1;
    // Setting the text of a single-line edit sends EN_CHANGE to the parent, and the grouping
    // happens on its reflection, before this call returns.
    edit.SetWindowText(L"1234567");
    EXPECT_EQ(edit.GetText(), CString(L"1,234,567"));
    DWORD start = 0, end = 0;
    edit.SendMessage(EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    // The grouped text has 9 characters, two more than were set, and the caret must end up behind
    // the last one.
    EXPECT_EQ(start, 9u);
    EXPECT_EQ(end, 9u);
    const int changes = spy.changes;
    // Only a lower bound: writing the grouped text back may itself raise a change. The count is
    // kept to compare with after the box is emptied.
    EXPECT_GE(changes, 1);
    edit.SetWindowText(L"");
    EXPECT_EQ(spy.changes, changes) << "an emptied box reports no change";
}

TEST(CEditExColours, EnabledAndDisabled) {
    Parent parent;
    ASSERT_TRUE(parent.Make());
    CEditEx edit;
    ASSERT_TRUE(edit.Create(WS_VISIBLE, CRect(0, 0, 200, 30), &parent, 79));
    HDC dc = CreateCompatibleDC(nullptr);
    LRESULT brush =
        parent.SendMessage(WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(edit.m_hWnd));
    EXPECT_EQ(reinterpret_cast<HBRUSH>(brush), static_cast<HBRUSH>(edit.backBrush));
    EXPECT_EQ(GetBkColor(dc), RGB(64, 62, 77));
    EXPECT_EQ(GetTextColor(dc), RGB(255, 255, 255));
    edit.EnableWindow(FALSE);
    // A disabled edit asks for its colours with the static message instead of the edit one, so the
    // box must answer both.
    brush = parent.SendMessage(WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(edit.m_hWnd));
    EXPECT_EQ(reinterpret_cast<HBRUSH>(brush), static_cast<HBRUSH>(edit.disabledBackBrush));
    EXPECT_EQ(GetBkColor(dc), COLORREF(0xF0F0F0));
    EXPECT_EQ(GetTextColor(dc), RGB(100, 100, 100));
    DeleteDC(dc);

    // A face name longer than the font record is cut, not overrun.
    edit.SetFontFace(CString(std::wstring(40, L'x').c_str()));
    // Reads the face name back from the created font: 31 characters and the terminator fill the 32
    // of LF_FACESIZE.
    LOGFONTW lf{};
    GetObjectW(edit.font.m_hObject, sizeof(lf), &lf);
    EXPECT_EQ(wcslen(lf.lfFaceName), size_t(LF_FACESIZE - 1));
}

}  // namespace
