#include "app/d2dui/d2dui_core.h"
#include "app/d2dui/d2dui_grid.h"
#include "d2dui_fixture.h"
#include "mfc/controls.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

// A bare host: a child view that paints one colour through the paint protocol.
struct Host : CStatic, D2DUICore {
    D2D1_COLOR_F fill = D2D1::ColorF(0.2f, 0.4f, 0.6f, 1.0f);
    int paints = 0;
    int devicesLost = 0;
    // The next frame's EndDraw fails with this, as after a driver reset.
    HRESULT failNext = S_OK;
    // The next frame asks for the window to be painted at once in its middle, as a paint sent to the window while
    // the frame waits for the drawing lock comes; the frames found unfinished when a frame began.
    bool paintInsideNext = false;
    int drawing = 0;
    int unfinishedAtStart = 0;
    void OnPaint() override {
        CPaintDC dc(m_hWnd);
        PaintFrame([this](ID2D1RenderTarget* t) {
            ++paints;
            unfinishedAtStart += drawing;
            ++drawing;
            if (std::exchange(paintInsideNext, false))
                ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
            --drawing;
            t->BeginDraw();
            t->Clear(fill);
            HRESULT hr = t->EndDraw();
            const HRESULT fail = std::exchange(failNext, S_OK);
            return FAILED(fail) ? fail : hr;
        });
    }
    void OnDeviceLost() override { ++devicesLost; }
    BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
    void OnSize(UINT, int cx, int cy) override { ResizeTargets(cx, cy); }
};

struct Parent : CWnd {
    BOOL Make() { return CreateEx(0, nullptr, L"host", WS_POPUP, CRect(0, 0, 400, 300), nullptr, 0); }
};

class CoreTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(parent.Make());
        // Shown without activation: a hidden window is never painted.
        parent.SetWindowPos(nullptr, 0, 0, 0, 0,
                            SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
        ASSERT_TRUE(host.Create(L"", WS_VISIBLE, CRect(0, 0, 200, 100), &parent));
        host.CreateRenderTargets(&host);
        ASSERT_TRUE(host.WindowTarget());
        ASSERT_TRUE(host.offscreenTarget);
    }
    void TearDown() override { parent.DestroyWindow(); }
    Parent parent;
    Host host;
};

TEST_F(CoreTest, PngResourcesLoadOnceAndMissingOnesStayMissing) {
    ID2D1Bitmap* probe = host.GetBitmap(900);
    ASSERT_NE(probe, nullptr);
    D2D1_SIZE_U size = probe->GetPixelSize();
    EXPECT_EQ(size.width, 2u);
    EXPECT_EQ(size.height, 3u);
    EXPECT_EQ(host.GetBitmap(900), probe);
    EXPECT_EQ(host.GetBitmap(777), nullptr);
    EXPECT_EQ(host.GetBitmap(777), nullptr);
    // Not a picture at all: logged, null, and not tried again.
    EXPECT_EQ(host.GetBitmap(901), nullptr);
    ID2D1Bitmap* again = nullptr;
    EXPECT_EQ(host.LoadPngResource(777, &again), S_FALSE);
    EXPECT_EQ(again, nullptr);
    // The toolkit's own pictures are in every program that links its resources.
    ASSERT_NE(host.GetBitmap(135), nullptr);
    EXPECT_EQ(host.GetBitmap(135)->GetPixelSize().width, 20u);
}

TEST_F(CoreTest, OffscreenTargetFollowsTheWindowAtTheNextPaint) {
    D2D1_SIZE_F start = host.offscreenTarget->GetSize();
    EXPECT_EQ(start.width, 200.0f);
    EXPECT_EQ(start.height, 100.0f);
    host.SetWindowPos(nullptr, 0, 0, 300, 150, SWP_NOZORDER | SWP_NOMOVE);
    host.Invalidate(FALSE);
    host.UpdateWindow();
    EXPECT_GE(host.paints, 1);
    D2D1_SIZE_F after = host.offscreenTarget->GetSize();
    EXPECT_EQ(after.width, 300.0f);
    EXPECT_EQ(after.height, 150.0f);
    EXPECT_EQ(host.WindowTarget()->GetSize().width, 300.0f);
}

TEST_F(CoreTest, PaintedFrameReachesTheWindow) {
    host.Invalidate(FALSE);
    host.UpdateWindow();
    HDC dc = GetDC(host.m_hWnd);
    COLORREF pixel = GetPixel(dc, 100, 50);
    ReleaseDC(host.m_hWnd, dc);
    EXPECT_EQ(pixel, RGB(51, 102, 153));
}

TEST_F(CoreTest, MissingOffscreenTargetIsMadeAgainAtPaint) {
    host.offscreenTarget.reset();
    host.Invalidate(FALSE);
    host.UpdateWindow();
    EXPECT_TRUE(host.offscreenTarget);
    EXPECT_EQ(host.paints, 1);
}

// A lost device says so; after a driver reset EndDraw may fail otherwise too. Either way the window is drawn
// again on new targets, and what a control keeps of a picture draws the new target's bitmap.
TEST_F(CoreTest, FailedEndDrawDropsTheTargetsAndTheNextPaintMakesThemAgain) {
    const struct {
        const char* name;
        HRESULT failure;
    } cases[] = {{"lost device", static_cast<HRESULT>(D2DERR_RECREATE_TARGET)}, {"other failure", E_FAIL}};
    int lost = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        D2DUIPicture picture = host.Picture(900);
        ASSERT_NE(picture.get(), nullptr);
        EXPECT_EQ(picture.get(), host.GetBitmap(900));
        host.paints = 0;
        host.failNext = c.failure;
        host.Invalidate(FALSE);
        host.UpdateWindow();
        EXPECT_EQ(host.devicesLost, ++lost);
        EXPECT_FALSE(host.WindowTarget());
        EXPECT_FALSE(host.offscreenTarget);
        // Nothing to make a bitmap on until the next paint: no picture is taken for broken meanwhile.
        EXPECT_EQ(picture.get(), nullptr);
        host.Invalidate(FALSE);
        host.UpdateWindow();
        EXPECT_TRUE(host.WindowTarget());
        EXPECT_TRUE(host.offscreenTarget);
        EXPECT_EQ(host.paints, 2);
        // PNG bitmaps are made again on the new device, and the control's picture is the new one.
        ID2D1Bitmap* after = host.GetBitmap(900);
        ASSERT_NE(after, nullptr);
        EXPECT_EQ(after->GetPixelSize().height, 3u);
        EXPECT_EQ(picture.get(), after);
        EXPECT_EQ(picture->GetPixelSize().width, 2u);
    }
}

// A window never paints inside its own paint: the paint that comes in is put off until the one under way has ended,
// and the window is painted again then.
TEST_F(CoreTest, APaintInsideThePaintIsPutOffUntilItEnds) {
    host.Invalidate(FALSE);
    host.UpdateWindow();
    host.paints = 0;
    host.paintInsideNext = true;
    host.Invalidate(FALSE);
    host.UpdateWindow();
    EXPECT_EQ(host.paints, 1) << "the paint that came in drew at once";
    EXPECT_EQ(host.unfinishedAtStart, 0);
    EXPECT_EQ(host.MostPaintsAtOnce(), 1);
    // Put off, not lost: the window is invalid again and its next paint comes from the queue.
    EXPECT_TRUE(::GetUpdateRect(host.m_hWnd, nullptr, FALSE));
    const ULONGLONG end = GetTickCount64() + 5000;
    while (host.paints < 2 && GetTickCount64() < end) AfxPumpFor(10);
    EXPECT_EQ(host.paints, 2);
    EXPECT_EQ(host.unfinishedAtStart, 0);
}

TEST(D2DManagerFiles, LoadBitmapFromFileDecodesOrReportsTheFailure) {
    WicTarget t(10, 10);
    D2DManager& m = D2DManager::GetInstance();
    ComPtr<ID2D1Bitmap> bitmap;
    ASSERT_HRESULT_SUCCEEDED(m.LoadBitmapFromFile(t.target.get(), L"probe_2x3.png", bitmap.receive()));
    EXPECT_EQ(bitmap->GetPixelSize().width, 2u);
    EXPECT_EQ(bitmap->GetPixelSize().height, 3u);
    EXPECT_TRUE(FAILED(m.LoadBitmapFromFile(t.target.get(), L"no such picture.png", bitmap.receive())));
    EXPECT_FALSE(bitmap);
}

TEST(D2DUICore, NoWindowNoTargets) {
    D2DUICore core;
    core.CreateRenderTargets(nullptr);
    EXPECT_FALSE(core.WindowTarget());
    int painted = 0;
    core.PaintFrame([&](ID2D1RenderTarget*) { return ++painted, S_OK; });
    EXPECT_EQ(painted, 0);
}

}  // namespace

namespace {

TEST_F(CoreTest, GridMovesHostedWindowsInsideTheirCell) {
    CStatic pane;
    ASSERT_TRUE(pane.Create(L"", 0, CRect(0, 0, 10, 10), &parent));
    D2DUIGrid grid;
    grid.AddPanel(1, 0, CLR(), 0, 0, 0, 0);
    grid.SetPanelRect(1, RectF(10.7f, 20.2f, 120.9f, 60.5f));
    D2DUIGridRow* row = grid.AddRow(1, -1, 0, CLR(), 0, 0, 0, 0);
    row->windowInsets = RectF(1.0f, 1.0f, 1.0f, 1.0f);
    grid.AttachToCell(1, 0, -1, nullptr, &pane);
    grid.Recalc();
    CRect r;
    pane.GetWindowRect(&r);
    parent.ScreenToClient(&r);
    EXPECT_EQ(r, CRect(11, 21, 119, 59));
    EXPECT_TRUE(pane.GetStyle() & WS_VISIBLE) << "every layout shows hosted windows";
}

TEST(D2DUIGridDraw, FillsFramesAndHidesInvisiblePanels) {
    WicTarget t(100, 100);
    D2DUIGrid grid;
    D2DUIGridPanel* panel = grid.AddPanel(1, 1, CLR(54, 52, 77), 0, 0, 0, 0);
    panel->frameVisible = 1;
    panel->frameColor = CLR(255, 0, 0);
    panel->frameWidth = 3.0f;
    grid.SetPanelRect(1, RectF(10.0f, 10.0f, 90.0f, 90.0f));
    grid.AddRow(1, 20, 1, CLR(39, 37, 52), 0, 0, 0, 0);
    D2DUIGridPanel* hidden = grid.AddPanel(2, 1, CLR(0, 255, 0), 0, 0, 0, 0);
    hidden->visible = 0;
    grid.SetPanelRect(2, RectF(0.0f, 0.0f, 100.0f, 100.0f));
    grid.Recalc();
    t.target->BeginDraw();
    t.target->Clear(D2D1::ColorF(0, 0, 0, 1));
    grid.Draw(t.target.get(), t.brush.get());
    ASSERT_HRESULT_SUCCEEDED(t.target->EndDraw());
    EXPECT_EQ(t.Pixel(50, 60), Rgb(54, 52, 77));
    EXPECT_EQ(t.Pixel(50, 20), Rgb(39, 37, 52));
    EXPECT_EQ(t.Pixel(9, 60), Rgb(255, 0, 0));
    EXPECT_EQ(t.Pixel(5, 5), Rgb(0, 0, 0));
}

}  // namespace
