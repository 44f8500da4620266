#include "app/view/composed_bar.h"

void ComposedBar::OnPaint() {
    if (composeFailed_) {
        // The background, the controls, then the bar's OnDraw.
        D2DUIStaticView::OnPaint();
        return;
    }
    CPaintDC dc(m_hWnd);
    PaintFrame([this](ID2D1RenderTarget* t) {
        CRect client;
        GetClientRect(&client);
        // The bar repaints with the live frames: composed on the CPU, it costs no Direct2D pass.
        if (ComposePicture(client.Width(), client.Height())) {
            PresentComposed(picture_.Pixels().data(), picture_.Width(), picture_.Height(),
                            size_t(picture_.Width()) * 4);
            return S_OK;
        }
        composeFailed_ = true;
        return DrawFrame(t);
    });
}

void ComposedBar::OnDeviceLost() {
    D2DUIStaticView::OnDeviceLost();
    composeFailed_ = false;
}
