/*
 * Shows a modal box built from a grid of three panels and a few drawn controls. Show runs the
 * dialog, and OnInitDialog has CreateFrame make targets, panels, cells and controls once. Mouse
 * messages are passed on to the controls in controls_, while painting goes through the grid. A
 * finished click is given the box as its handler, and onBtnClk ends the dialog with the control's
 * id, which becomes Show's result.
 */
#include "app/d2dui/d2dui_message_box.h"

#include "app/d2dui/d2dui_dialog.h"
#include "app/foundation/my_helper.h"
#include "mfc/win_app.h"

namespace {

constexpr UINT kPopupTemplate = 191;
constexpr int kTitlePanel = 2000;
constexpr int kBodyPanel = 15005;
constexpr int kButtonPanel = 15006;

// The label comes back from a bare new, and CreateFrame hands it to controls_.
D2DUILabel* TextLabel(int id, const CString& text, const CString& font, float size) {
    auto* label = new D2DUILabel;
    label->id = id;
    label->labelText = text;
    label->textAlign = 0;
    label->textVAlign = 4;
    label->fontFace = font;
    label->fontSize = size;
    return label;
}

}  // namespace

int D2DUIMessageBox::Show(const CString& message, int type, CLR background) {
    D2DUIMessageBox box(message, type, background);
    return static_cast<int>(box.DoModal());
}

D2DUIMessageBox::D2DUIMessageBox(const CString& text, int type, CLR background)
    : CDialogEx(kPopupTemplate, nullptr), messageType(type), message(text), backgroundColor(background) {}

D2DUIMessageBox::~D2DUIMessageBox() {
    // Done here because the members, brush and controls among them, are gone by the time a base
    // destructor runs.
    if (m_hWnd) DestroyWindow();
}

// The type is compared as a whole, so flags can't be combined: MB_YESNO | MB_ICONWARNING is 52,
// matches no case and gives 0, no picture.
UINT D2DUIMessageBox::PictureOf(int type) {
    switch (type) {
        case MB_OK: return 210;
        case MB_YESNO: return 211;
        case MB_ICONERROR: return 209;
        case MB_ICONWARNING: return 212;
        default: return 0;
    }
}

BOOL D2DUIMessageBox::OnInitDialog() {
    CDialogEx::OnInitDialog();
    // Comes before the sizing because SetWindowPos sends WM_SIZE, and OnSize works on the targets
    // and panels made here. Centring comes last, as it needs the final size.
    CreateFrame();
    SetWindowPos(nullptr, 0, 0, kWidth, kHeight, SWP_SHOWWINDOW);
    CenterWindow();
    MessageBeep(4);
    return TRUE;
}

void D2DUIMessageBox::CreateFrame() {
    CreateRenderTargets(this);
    // A brush belongs to the target that made it, which is why OnDeviceLost drops it.
    if (offscreenTarget) offscreenTarget->CreateSolidColorBrush(D2D1::ColorF(0, 0, 0, 1), brush.receive());
    MyHelper& texts = MyHelper::GetInstance();
    const CWinApp* app = AfxGetApp();
    // The title is read only here, so a caller's own title has to be set before DoModal.
    CString shownTitle = !title.IsEmpty() ? title : CString(app && app->m_pszAppName ? app->m_pszAppName : L"");

    AddPanel(kTitlePanel, 0, CLR(), 0, 0, 0, 0);
    AddRow(kTitlePanel, 40, 0, CLR(), 5, 4, 3, 0);
    D2DUILabel* titleLabel = TextLabel(kTextId, shownTitle, L"GmarketSansTTFLight", 20.0f);
    titleLabel->insets.left = 20.0f;
    auto* close = new D2DUIButton;
    close->id = kCloseId;
    close->iconVisible = 1;
    close->placementKind = 1;
    close->textVisible = 0;
    close->iconPngId = 135;
    close->iconBitmap = Picture(135);
    close->hoverColor = CLR(199, 99, 92);
    close->pressedColor = CLR(255, 0, 0);

    auto* icon = new D2DUILabel;
    icon->id = kIconId;
    icon->textVisible = 0;
    icon->iconVisible = 1;
    icon->placementKind = 1;
    icon->iconPngId = static_cast<int>(PictureOf(messageType));
    icon->iconBitmap = icon->iconPngId ? Picture(icon->iconPngId) : nullptr;
    D2DUILabel* text = TextLabel(kTextId, message, L"YUniverse-L", 20.0f);

    AddPanel(kBodyPanel, 0, CLR(), 0, 0, 0, 0);
    AddRow(kBodyPanel, -1, 0, CLR(), 20, 0, 20, 0);
    AddPanel(kButtonPanel, 0, CLR(), 0, 0, 0, 0);
    AddRow(kButtonPanel, -1, 0, CLR(), 20, 0, 20, 0)->cellSpacing = 15;
    LayOutPanels();

    // The mouse handlers walk controls_, not the cells, so a control that is only attached to a
    // cell would get no input. The casts give the mixed pointers one type for the list.
    for (ID2DUIControlBase* c : {static_cast<ID2DUIControlBase*>(titleLabel), static_cast<ID2DUIControlBase*>(close),
                                 static_cast<ID2DUIControlBase*>(icon), static_cast<ID2DUIControlBase*>(text)})
        controls_.Add(c);
    AddCell(kTitlePanel, 0, -1, 0, CLR(), 0, 0, 0, 0);
    AttachToCell(kTitlePanel, 0, 0, titleLabel, nullptr);
    AddCell(kTitlePanel, 0, 50, 0, CLR(), 0, 0, 0, 0);
    AttachToCell(kTitlePanel, 0, 1, close, nullptr);
    AddCell(kBodyPanel, 0, 50, 0, CLR(), 0, 0, 0, 0);
    AttachToCell(kBodyPanel, 0, 0, icon, nullptr);
    // An empty cell as a gap of 20 between picture and text. It counts as cell 1, so the text goes
    // into cell 2.
    AddCell(kBodyPanel, 0, 20, 0, CLR(), 0, 0, 0, 0);
    AddCell(kBodyPanel, 0, -1, 0, CLR(), 0, 0, 0, 0);
    AttachToCell(kBodyPanel, 0, 2, text, nullptr);

    // Any other type leaves this empty, and the box then has just its close button.
    std::vector<std::pair<int, UINT>> buttons;
    if (messageType == MB_OK || messageType == MB_ICONERROR || messageType == MB_ICONWARNING)
        buttons = {{IDOK, 20043}};
    else if (messageType == MB_YESNO)
        buttons = {{IDYES, 20050}, {IDNO, 20051}};
    // An empty fill cell takes the spare width and pushes the buttons to the right. It is cell 0,
    // so Yes goes into cell 1 and No into cell 2.
    AddCell(kButtonPanel, 0, -1, 0, CLR(), 0, 0, 0, 0);
    int cell = 1;
    for (auto [id, textId] : buttons) {
        auto* button = new D2DUIButton;
        button->id = id;
        button->text = texts.GetResString(textId);
        button->fontFace = L"GmarketSansTTFLight";
        button->fontSize = 15.0f;
        button->borderVisible = 1;
        button->rounded = 1;
        button->cornerRadius = {15, 15};
        controls_.Add(button);
        AddCell(kButtonPanel, 0, 120, 0, CLR(), 0, 0, 0, 0);
        AttachToCell(kButtonPanel, 0, cell++, button, nullptr);
    }
}

// With a client height of 250 the title takes 0 to 30, the body 30 to 190 and the buttons 190 to
// 230, with 20 left free below.
void D2DUIMessageBox::LayOutPanels() {
    CRect c;
    GetClientRect(&c);
    SetPanelRect(kTitlePanel, ToRectF(CRect(c.left, c.top, c.right, c.top + 30)));
    SetPanelRect(kBodyPanel, ToRectF(CRect(c.left, c.top + 30, c.right, c.bottom - 60)));
    SetPanelRect(kButtonPanel, ToRectF(CRect(c.left, c.bottom - 60, c.right, c.bottom - 20)));
}

void D2DUIMessageBox::onBtnClk(int id) { EndDialog(id); }

BOOL D2DUIMessageBox::PreTranslateMessage(MSG* msg) {
    // TRUE keeps the key from being dispatched. The dialog's default handling would end the box
    // with IDOK or IDCANCEL although no button was clicked.
    if (IsEnterOrEscape(msg)) return TRUE;
    return CDialogEx::PreTranslateMessage(msg);
}

void D2DUIMessageBox::OnSize(UINT, int cx, int cy) {
    ResizeTargets(cx, cy);
    LayOutPanels();
    Recalc();
    Invalidate(FALSE);
}

void D2DUIMessageBox::OnPaint() {
    // Needed although Direct2D does the drawing: it validates the update region, without which
    // WM_PAINT would keep coming.
    CPaintDC dc(m_hWnd);
    PaintFrame([this](ID2D1RenderTarget* t) {
        BeginOffscreen(t, brush, backgroundColor);
        CRect c;
        GetClientRect(&c);
        RectF area(1.0f, 1.0f, static_cast<float>(c.right), static_cast<float>(c.bottom));
        if (ID2D1LinearGradientBrush* gradient =
                backgroundGradient_.Get(t, {CLR(30, 30, 30), CLR(24, 22, 37)}, GradientLine(area, 0)))
            t->FillRectangle(ToD2DRect(area), gradient);
        if (brush) {
            // The grid draws with the same brush, so opacity and colour are set anew for each
            // frame.
            brush->SetOpacity(1.0f);
            brush->SetColor(ToD2DColor(CLR(64, 62, 77)));
            StrokeShape(t, brush.get(), area, 0, {0, 0}, 1.0f);
            D2DUIGrid::Draw(t, brush.get());
        }
        // Direct2D reports a lost target through EndDraw, so the result goes back to PaintFrame.
        return t->EndDraw();
    });
}

void D2DUIMessageBox::OnMouseMove(UINT flags, CPoint point) {
    // Windows sends one WM_MOUSELEAVE per request, so OnMouseLeave clears tracking and the next
    // move can ask again.
    StartMouseTracking(tracking, m_hWnd);
    D2DUIPoint p{point.x, point.y};
    // Each enabled control hears of the move, not just the one under the pointer, so the one just
    // left can drop its hover state.
    for (auto& entry : controls_.Snapshot())
        if (D2DUIControlBase* c = AsControlBase(entry.get()); c && c->enabled) c->OnMouseMove(flags, p);
    Invalidate(FALSE);
}

void D2DUIMessageBox::OnLButtonDown(UINT, CPoint point) {
    D2DUIPoint p{point.x, point.y};
    for (auto& entry : controls_.Snapshot())
        if (D2DUIControlBase* c = AsControlBase(entry.get()); c && c->enabled && c->OnLButtonDown(p))
            pressedControlId = c->id;
    Invalidate(FALSE);
}

void D2DUIMessageBox::OnLButtonUp(UINT, CPoint point) {
    pressedControlId = -1;
    D2DUIPoint p{point.x, point.y};
    // OnLButtonUp runs before HitTest, so a control hears of the release even when the pointer has
    // moved off it, but only a release over it clicks.
    for (auto& entry : controls_.Snapshot())
        if (D2DUIControlBase* c = AsControlBase(entry.get()); c && c->enabled && c->OnLButtonUp(p) && c->HitTest(p))
            c->OnClick(this, p);
    Invalidate(FALSE);
}

void D2DUIMessageBox::OnMouseLeave() {
    tracking = 0;
    // Disabled controls are told too, unlike in the other mouse handlers.
    for (auto& entry : controls_.Snapshot())
        if (entry) entry->OnMouseLeave();
    pressedControlId = -1;
    Invalidate(FALSE);
}
