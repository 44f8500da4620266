// Winsock before windows.h.
#include "app/camera/published_frame.h"
#include "app/camera/thermal_camera.h"

#include "app/dialogs/select_palette_dlg.h"
#include "app/dialogs/palette_swatch.h"
#include "app/d2dui/d2dui_draw_text.h"
#include "app/foundation/debug_trace.h"
#include "app/foundation/settings_writers.h"

#include <vector>

// Shows the palettes as a grid of gradient buttons and applies the one clicked. A button's id is
// its palette's index, and the same number picks its brush, its grid cell and the palette given to
// the camera. Brushes belong to the render target they were made on, so they are dropped when the
// device is lost and made again by the next draw that misses one. The dialog draws its own
// buttons, as their painter.
SelectPaletteDlg::SelectPaletteDlg(ThermalCamera* camera, CWnd* parent)
    : D2DUIDialog(kSettingsDialogTemplate, 2, CLR(0, 0, 0), this, parent), camera_(camera) {
    captionHeight = 40;
    resizable = 0;
    noResizeBorder = 1;
}

SelectPaletteDlg::~SelectPaletteDlg() {
    DebugTrace(L"[ %s ] start", L"SelectPaletteDlg::~SelectPaletteDlg");
    for (auto& b : brushes_) b.reset();
    DebugTrace(L"[ %s ] end", L"SelectPaletteDlg::~SelectPaletteDlg");
}

// The base class goes first: CreateControls builds brushes on offscreenTarget, which belongs to
// the base.
BOOL SelectPaletteDlg::OnInitDialog() {
    D2DUIDialog::OnInitDialog();
    CreateControls();
    // Over its owner, as the other settings dialogs open, never at the screen's corner over the toolbar.
    CenterWindow();
    return TRUE;
}

// Builds rows, then cells, then the buttons attached to those cells. The grid has 4 x 4 cells; 13
// palettes fill three rows and the first cell of the fourth, and more than 16 would need a larger
// grid.
void SelectPaletteDlg::CreateControls() {
    gradientVisible = 1;
    gradientDirection = 2;
    gradientStartColor = CLR(24, 22, 37);
    gradientEndColor = CLR(20, 20, 20);
    D2DUIGridPanel* panel = AddPanel(kPanel, 0, CLR(), 10, 10, 10, 10);
    panel->rowSpacing = 10;
    SetTitle(196, ResText(20002), FontSlotName(0), 20.0f, 1, 0, 0, RectF(15.0f, 0.0f, 0.0f, 0.0f));
    for (int r = 0; r < 4; ++r) {
        D2DUIGridRow* row = AddRow(kPanel, -1, 0, CLR(), 0, 0, 0, 0);
        row->cellSpacing = 10;
        for (int c = 0; c < 4; ++c) AddCell(kPanel, r, -1, 0, CLR(), 0, 0, 0, 0);
    }
    for (int i = 0; i < kPaletteCount; ++i) {
        AddPaletteButton(i);
        // Made ahead for the first paint. A brush that cannot be made yet stays null and is tried
        // again when its button is drawn.
        CreatePaletteBrush(i, offscreenTarget.get());
    }
    CRect client;
    GetClientRect(&client);
    // The grid takes the client area below the caption. Recalc comes last, when the buttons are in
    // their cells.
    SetPanelRect(kPanel, RectF(0.0f, float(captionHeight), float(client.right), float(client.bottom)));
    Recalc();
}

void SelectPaletteDlg::AddPaletteButton(int i) {
    auto* b = new D2DUIButton;
    b->id = i;
    b->text = GetPaletteName(i);
    b->fontFace = FontSlotName(2);
    b->fontSize = 20.0f;
    b->textAlign = 2;
    b->idleFill = 1;
    b->idleColor = backgroundColor;
    b->hoverColor = CLR(64, 62, 77);
    b->pressedColor = CLR(24, 22, 37);
    b->insets = RectF(5.0f, 5.0f, 5.0f, 5.0f);
    b->painter = this;
    AddControl(b);
    // Fills row by row: palette 6 goes to row 1, column 2.
    AttachToCell(kPanel, i / 4, i % 4, b, nullptr);
}

// The old brush is released first, so a failure leaves null, which the painter understands, and
// not a brush from another target. The unreversed table is asked for, whatever the camera's own
// setting.
void SelectPaletteDlg::CreatePaletteBrush(int i, ID2D1RenderTarget* target) {
    brushes_[i].reset();
    const ComPtr<ID2D1GradientStopCollection> collection = PaletteStopCollection(target, camera_, i, 0);
    if (!collection) return;
    // These end points are placeholders; DrawPaletteButton moves them to the button's corners
    // before it fills.
    target->CreateLinearGradientBrush(
        D2D1::LinearGradientBrushProperties(D2D1::Point2F(0.0f, 0.0f), D2D1::Point2F(10.0f, 10.0f)),
        D2D1::BrushProperties(1.0f), collection.get(), brushes_[i].receive());
}

// DrawPaletteButton makes a brush only where it finds null, so stale ones have to be cleared here.
void SelectPaletteDlg::OnDeviceLost() {
    D2DUIDialog::OnDeviceLost();
    for (auto& b : brushes_) b.reset();
}

// Paints back to front: button colour, gradient, half-transparent strip, name. The solid brush is
// shared by these steps, so colour and opacity are set before each use and the opacity ends at 1.
void SelectPaletteDlg::DrawPaletteButton(ID2DUIControlBase* control, ID2D1RenderTarget* t,
                                         ID2D1SolidColorBrush* brush) {
    auto* item = dynamic_cast<D2DUIButton*>(control);
    if (!item || !item->visible) return;
    // Pressed wins over hovered, since a button held down is usually under the pointer as well.
    const CLR& fill = item->pressed ? item->pressedColor : item->hovered ? item->hoverColor : item->idleColor;
    brush->SetOpacity(1.0f);
    brush->SetColor(ToD2DColor(fill));
    FillShape(t, brush, item->rect, item->rounded, item->cornerRadius);
    const RectF inner = InnerRectOf(item->rect, item->insets);
    if (item->id >= 0 && item->id < kPaletteCount) {
        // Made on the target that draws now: after a lost device the old ones belong to a target that is gone.
        if (!brushes_[item->id]) CreatePaletteBrush(item->id, t);
        // Without a gradient the button still gets its plain fill and its name.
        if (ID2D1LinearGradientBrush* gradient = brushes_[item->id].get()) {
            // Gradient points are in the target's coordinates and not relative to the shape, so
            // they are set from the button's rectangle at each draw.
            gradient->SetStartPoint(D2D1::Point2F(inner.left, inner.top));
            gradient->SetEndPoint(D2D1::Point2F(inner.right, inner.bottom));
            t->FillRectangle(ToD2DRect(inner), gradient);
        }
    }
    brush->SetColor(ToD2DColor(CLR(34, 32, 47)));
    brush->SetOpacity(0.5f);
    // The strip darkens the lowest 35 units so that white text stays readable on a bright palette.
    // With a lower edge at 200 it starts at 165 and the caption at 170.
    t->FillRectangle(D2D1::RectF(inner.left, inner.bottom - 35, inner.right, inner.bottom), brush);
    brush->SetOpacity(1.0f);
    brush->SetColor(D2D1::ColorF(1.0f, 1.0f, 1.0f, 1.0f));
    DrawCaption(t, brush, item->text, item->fontFace, item->fontSize, item->bold, item->textAlign, 4,
                RectF(inner.left, inner.bottom - 30, inner.right - 10, inner.bottom));
}

// The close button ends the dialog without applying anything. Without an open source and a ready
// frame a palette click is ignored and the dialog stays open.
void SelectPaletteDlg::OnPaletteSelected(int id) {
    if (id == kCloseButtonId) {
        EndDialog(IDOK);
        return;
    }
    if (id < 0 || id >= kPaletteCount) return;
    DebugTrace(L"pal_idx : %d", id);
    if (!camera_ || !camera_->SourceOpen() || !camera_->Frame().Ready()) return;
    // The current reverse setting is passed back, so choosing a palette does not flip its
    // direction.
    camera_->ApplyPalette(id, camera_->ImageCopy().palette.reverse, 0);
    // With a file open the choice is applied but not stored, which leaves the live camera's saved
    // palette as it was.
    if (!camera_->FileMode())
        WriteCameraSection([id](Json::Value& camera) { settings_writers::WriteGeneralValue(camera, GeneralKey::Palette, id); });
    EndDialog(IDOK);
}
