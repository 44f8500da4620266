// Typing into a number box placed over a drawn field, with the keyboard: what the screen shows there is what the
// box holds, at once, without the pointer moving.
#include "app/d2dui/d2dui_button.h"
#include "app/d2dui/d2dui_dialog.h"
#include "app/d2dui/d2dui_edit.h"
#include "d2dui_fixture.h"
#include "real_input.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The owner of an in-place number box: takes the typed text into the drawn field when the box loses the
// focus, as the settings dialogs do.
struct FieldOwner : IMyEditHandler {
    MyEdit* edit = nullptr;
    D2DUIButton* field = nullptr;
    CWnd* dialog = nullptr;
    int focusLost = 0;
    void OnMyEditKillFocus(int) override {
        ++focusLost;
        field->text = edit->GetWindowText();
        edit->ShowWindow(SW_HIDE);
        dialog->Invalidate(FALSE);
    }
};

// The screen's pixels under a rectangle of a window's client area.
std::vector<uint32_t> ScreenPixels(HWND window, RECT r) {
    POINT origin{r.left, r.top};
    ClientToScreen(window, &origin);
    const int w = r.right - r.left, h = r.bottom - r.top;
    std::vector<uint32_t> pixels(size_t(w) * size_t(h));
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), w, -h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, dib);
    BitBlt(memory, 0, 0, w, h, screen, origin.x, origin.y, SRCCOPY);
    GdiFlush();
    memcpy(pixels.data(), bits, pixels.size() * 4);
    SelectObject(memory, old);
    DeleteObject(dib);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    for (uint32_t& p : pixels) p &= 0xFFFFFF;
    return pixels;
}

// Typed digits show in the box at once; Tab leaves the box as a click beside it does, the owner takes the value
// and the field shows it without the pointer moving.
TEST(NumberBoxTyping, TypedDigitsShowAndTabHandsTheValueToTheField) {
    D2DUIDialog dialog(193, 0, CLR(34, 32, 47), nullptr, nullptr);
    ASSERT_TRUE(dialog.Create(193));
    dialog.KillTimer(D2DUIDialog::kHoverTimer);
    dialog.SetWindowPos(nullptr, 100, 100, 320, 160, SWP_NOZORDER | SWP_SHOWWINDOW);
    auto* field = new D2DUIButton;
    field->id = 5;
    field->text = L"0.0";
    field->fontSize = 15.0f;
    field->idleFill = 1;
    field->idleColor = CLR(200, 60, 60);
    dialog.AddControl(field);
    dialog.AddPanel(1, 0, CLR(), 0, 0, 0, 0);
    dialog.SetPanelRect(1, RectF(20.0f, 40.0f, 260.0f, 80.0f));
    dialog.AddRow(1, -1, 0, CLR(), 0, 0, 0, 0);
    dialog.AttachToCell(1, 0, -1, field, nullptr);
    dialog.Recalc();
    const RECT fieldRect{20, 40, 260, 80};

    MyEdit edit;
    FieldOwner owner;
    owner.edit = &edit;
    owner.field = field;
    owner.dialog = &dialog;
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_TABSTOP | ES_MULTILINE, CRect(24, 44, 256, 76), &dialog, 77));
    edit.SetFontFace(L"Arial", 17);
    edit.textColor = RGB(255, 255, 255);
    edit.handler = &owner;
    edit.SetNumberOnly(false);
    edit.numericKeysOnly = 1;
    for (int i = 0; i < 5 && GetForegroundWindow() != dialog.m_hWnd; ++i) {
        SetForegroundWindow(dialog.m_hWnd);
        AfxPumpFor(100);
    }
    ASSERT_EQ(GetForegroundWindow(), dialog.m_hWnd);
    AfxPumpFor(200);
    const std::vector<uint32_t> oldValue = ScreenPixels(dialog.m_hWnd, fieldRect);

    edit.SetWindowText(field->text);
    edit.ShowWindow(SW_SHOW);
    edit.SetFocus();
    edit.SetSel(0, -1);
    AfxPumpFor(200);
    realinput::Key('1', [&] { return edit.GetWindowText() == L"1"; });
    realinput::Key('0', [&] { return edit.GetWindowText() == L"10"; });
    ASSERT_EQ(edit.GetWindowText(), CString(L"10"));
    // The caret blinks on its own: it is kept out of both readings.
    ::HideCaret(edit.m_hWnd);
    AfxPumpFor(200);
    const RECT editRect{0, 0, 232, 32};
    const std::vector<uint32_t> typed = ScreenPixels(edit.m_hWnd, editRect);
    edit.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    AfxPumpFor(200);
    EXPECT_EQ(typed, ScreenPixels(edit.m_hWnd, editRect)) << "the box showed its text before it was asked again";
    ::ShowCaret(edit.m_hWnd);

    realinput::Key(VK_TAB, [&] { return owner.focusLost == 1; });
    EXPECT_EQ(owner.focusLost, 1) << "Tab leaves the box";
    EXPECT_EQ(field->text, CString(L"10")) << "no tab character joins the value";
    EXPECT_FALSE(edit.IsWindowVisible());
    AfxPumpFor(200);
    const std::vector<uint32_t> shown = ScreenPixels(dialog.m_hWnd, fieldRect);
    EXPECT_NE(shown, oldValue) << "the field no longer shows the old value";
    dialog.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    AfxPumpFor(200);
    EXPECT_EQ(shown, ScreenPixels(dialog.m_hWnd, fieldRect)) << "the field showed the new value unasked";
    edit.DestroyWindow();
    dialog.DestroyWindow();
}

}  // namespace
