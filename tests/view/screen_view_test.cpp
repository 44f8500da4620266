// The image view on a connected camera (scripted SDK, real engine), driven by posted mouse and key messages:
// ROIs of every kind drawn, moved, resized and deleted, checked in the camera's slots and the settings; the
// wheel, key and cancel rules of the view; the outline and handles as drawn.
#include "camera_env.h"
#include "d2dui_fixture.h"

#include "app/d2dui/d2dui_popup_menu.h"
#include "app/foundation/environment.h"
#include "app/foundation/my_helper.h"
#include "app/view/colorbar.h"
#include "app/camera/published_frame.h"
#include "app/figures/compose_layout.h"
#include "app/figures/marker_figure.h"
#include "app/figures/roi_figure.h"
#include "app/view/overlay_rules.h"
#include "app/view/roi/roi_man.h"
#include "app/view/minimap_view.h"
#include "app/view/screen_view.h"
#include "common/le_bytes.h"
#include "testkit/camera_access.h"

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

namespace {

const char kKey[] = "00:1B:5A:10:20:30";

// Plays the main window: carries out WM_ROI_COMMAND the way the main window does, through the manager's
// Begin/End/Commit operations, and records each code.
class TestMain : public CWnd {
public:
    ROIMan* roiMan = nullptr;
    ThermalCamera* camera = nullptr;
    std::vector<int> codes;

protected:
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override {
        if (message != WM_ROI_COMMAND) return CWnd::OnMessage(message, wParam, lParam, result);
        const int code = int(wParam);
        codes.push_back(code);
        auto* record = reinterpret_cast<ROIRecord*>(lParam);
        switch (code) {
            case kROICmdStartDrawing: roiMan->BeginDrawing(int(lParam)); break;
            case kROICmdCopy: roiMan->BeginCopy(*record); break;
            case kROICmdEndDrawing: roiMan->EndDrawing(); break;
            case kROICmdDrawn: roiMan->CommitDrawn(*record); break;
            case kROICmdDelete:
                record->config.enabled = 0;
                ::PostMessageW(m_hWnd, WM_ROI_COMMAND, kROICmdFinishDelete, lParam);
                break;
            case kROICmdFinishDelete: roiMan->FinishDelete(*record); break;
            case kROICmdAdded:
            case kROICmdAddedStored: camera->ApplyROI(int(lParam), code == kROICmdAddedStored); break;
            default: break;
        }
        result = 0;
        return true;
    }
};

class ScreenViewTest : public CameraTest {
protected:
    void SetUp() override {
        CameraTest::SetUp();
        ASSERT_EQ(Connect(), 1);
        DataLoader& store = CameraEnv::Store();
        store.m_saveSuspend = 1;
        ASSERT_TRUE(store.BindCamera(&cam, L"00:1B:5A:10:20:30", L"simulated"));
        for (int n = 1; n < kROISlotCount; ++n) ThermalCameraTestAccess::ROI(cam, n).Reset(n);
        for (int n = 0; n < kROISlotCount; ++n) Camera().removeMember("ROI_" + std::to_string(n));
        W = int(cam.Width());
        H = int(cam.Height());
        PutRawFrame(6000, 1);
        cam.ProcessFrame();
        ASSERT_NE(ThermalCameraTestAccess::Published(cam).load(), nullptr);

        ASSERT_TRUE(main.CreateEx(0, nullptr, L"main", WS_POPUP | WS_VISIBLE, CRect(0, 0, 2 * W, 2 * H), nullptr, 0));
        ASSERT_TRUE(view.Create(L"", WS_VISIBLE | SS_NOTIFY, CRect(0, 0, 2 * W, 2 * H), &main, 1000));
        view.logoPath = L"";
        roiMan.Init(&cam, &view, main.m_hWnd);
        view.Init(&cam, &roiMan, &main);
        view.SetImageSize(W, H, 4);
        cam.SetLinks(&roiMan, &view, nullptr, nullptr);
        main.roiMan = &roiMan;
        main.camera = &cam;
        Pump();
    }
    void TearDown() override {
        cam.SetLinks(nullptr, nullptr, nullptr, nullptr);
        roiMan.Reset();
        view.DestroyWindow();
        main.DestroyWindow();
        CameraEnv::Store().m_saveSuspend = 0;
        CameraTest::TearDown();
    }

    Json::Value& Camera() { return CameraEnv::Store().GetDocument()["THERMAL_CAMERA"][kKey]; }
    std::string Stored(int slot, const char* key) { return Camera()["ROI_" + std::to_string(slot)][key].asString(); }
    bool IsStored(int slot) { return Camera().isMember("ROI_" + std::to_string(slot)); }

    void Pump() {
        MSG msg;
        for (int round = 0; round < 3; ++round) {
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
                if (AfxPreTranslateMessage(&msg)) continue;
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
            }
            Sleep(1);
        }
    }
    // The client point at the centre of image pixel (x, y): two client pixels per image pixel.
    static POINT Px(int x, int y) { return {2 * x + 1, 2 * y + 1}; }
    void Send(UINT message, WPARAM flags, POINT p) {
        PostMessageW(view.m_hWnd, message, flags, MAKELPARAM(p.x, p.y));
        Pump();
    }
    void Hover(POINT p) { Send(WM_MOUSEMOVE, 0, p); }
    void Click(POINT p) {
        Hover(p);
        Send(WM_LBUTTONDOWN, MK_LBUTTON, p);
        Send(WM_LBUTTONUP, 0, p);
    }
    void Drag(POINT from, POINT to) {
        Hover(from);
        Send(WM_LBUTTONDOWN, MK_LBUTTON, from);
        Send(WM_MOUSEMOVE, MK_LBUTTON, {(from.x + to.x) / 2, (from.y + to.y) / 2});
        Send(WM_MOUSEMOVE, MK_LBUTTON, to);
        Send(WM_LBUTTONUP, 0, to);
    }
    void StartTool(int kind) {
        PostMessageW(main.m_hWnd, WM_ROI_COMMAND, kROICmdStartDrawing, kind);
        Pump();
        ASSERT_TRUE(roiMan.IsDrawing());
    }
    void PressKey(UINT key) {
        PostMessageW(view.m_hWnd, WM_KEYDOWN, key, 0);
        Pump();
    }
    EngineROIConfig& Config(int slot) { return ThermalCameraTestAccess::ROI(cam, slot).record.config; }

    int W = 0, H = 0;
    TestMain main;
    ScreenView view;
    ROIMan roiMan;
};

TEST_F(ScreenViewTest, RectangleIsDrawnMovedResizedAndDeleted) {
    StartTool(kROIRect);
    Drag(Px(30, 20), Px(10, 10));
    ASSERT_TRUE(ThermalCameraTestAccess::ROI(cam, 1).Enabled()) << "drawn into the first free slot";
    EXPECT_FALSE(roiMan.IsDrawing());
    EXPECT_EQ(Config(1).type, 2u);
    EXPECT_EQ(Config(1).x, 10);
    EXPECT_EQ(Config(1).y, 10);
    EXPECT_EQ(Config(1).width, 21);
    EXPECT_EQ(Config(1).height, 11);
    EXPECT_EQ(ThermalCameraTestAccess::ROI(cam, 1).record.name, CString(L"Rect 1"));
    EXPECT_EQ(ThermalCameraTestAccess::ROI(cam, 1).record.color, 255);
    ASSERT_TRUE(IsStored(1));
    EXPECT_EQ(Stored(1, "NAME"), "Rect 1");
    EXPECT_EQ(Stored(1, "WIDTH"), "21");
    EXPECT_EQ(Stored(1, "ROI_RECT"), "10,10,30,20");
    EXPECT_NE(roiMan.Object(1), nullptr);
    EXPECT_EQ(roiMan.Object(0), nullptr);

    Drag(Px(20, 15), Px(25, 18));
    EXPECT_EQ(roiMan.GetSelectedROI(), 1);
    EXPECT_EQ(Config(1).x, 15);
    EXPECT_EQ(Config(1).y, 13);
    EXPECT_EQ(Config(1).width, 21) << "a move keeps the size";
    EXPECT_EQ(Stored(1, "X"), "15");

    // The bottom-right handle sits on the corner after the last pixel: (36, 24) in image pixels.
    Drag({72, 48}, Px(40, 30));
    EXPECT_EQ(ThermalCameraTestAccess::ROI(cam, 1).record.rect.right, 40);
    EXPECT_EQ(ThermalCameraTestAccess::ROI(cam, 1).record.rect.bottom, 30);
    EXPECT_EQ(Stored(1, "WIDTH"), "26");
    EXPECT_EQ(Stored(1, "HEIGHT"), "18");

    PressKey(VK_DELETE);
    EXPECT_FALSE(ThermalCameraTestAccess::ROI(cam, 1).Enabled());
    EXPECT_FALSE(IsStored(1));
    EXPECT_EQ(roiMan.Object(1), nullptr);
    EXPECT_EQ(roiMan.GetSelectedROI(), -1);
    EXPECT_EQ(ThermalCameraTestAccess::ROI(cam, 1).record.index, 1) << "the slot keeps its index";
    EXPECT_EQ(WaitForSingleObject(ThermalCameraTestAccess::ROI(cam, 1).record.event.get(), 0), WAIT_OBJECT_0) << "change event signalled";
    EXPECT_FALSE(roiMan.Names().IsUsed(kROIRect, L"Rect 1"));

    StartTool(kROIRect);
    Drag(Px(50, 50), Px(60, 60));
    EXPECT_EQ(ThermalCameraTestAccess::ROI(cam, 1).record.name, CString(L"Rect 1")) << "the freed name comes back";
}

TEST_F(ScreenViewTest, EveryKindIsDrawnMovedAndDeleted) {
    struct Case {
        const char* name;
        int kind;
        std::vector<POINT> clicks;  // one drag from the first to the second, or clicks (polygon)
        const char* stored;         // "X" or "POINTS" member checked after the move
        std::string before, after;
    } cases[] = {
        {"spot", kROISpot, {Px(40, 40)}, "X", "40", "45"},
        {"3x3 spot", kROISpot3x3, {Px(0, 0)}, "X", "1", "6"},
        {"line", kROILine, {Px(10, 60), Px(30, 60)}, "POINTS", "10,60", "15,65"},
        {"ellipse", kROIEllipse, {Px(60, 20), Px(80, 40)}, "X", "60", "65"},
        {"polygon", kROIPolygon, {Px(100, 100), Px(130, 100), Px(115, 130)}, "POINTS", "100,100", "105,105"},
    };
    int slot = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ++slot;
        StartTool(c.kind);
        if (c.kind == kROIPolygon) {
            for (POINT p : c.clicks) Click(p);
            Send(WM_RBUTTONDOWN, MK_RBUTTON, c.clicks.back());
            Send(WM_RBUTTONUP, 0, c.clicks.back());
        } else if (c.clicks.size() == 2) {
            Drag(c.clicks[0], c.clicks[1]);
        } else {
            Click(c.clicks[0]);
        }
        ASSERT_TRUE(ThermalCameraTestAccess::ROI(cam, slot).Enabled());
        EXPECT_EQ(int(Config(slot).type), c.kind);
        ASSERT_TRUE(IsStored(slot));
        EXPECT_EQ(Stored(slot, "TYPE"), std::to_string(c.kind));
        auto member = [&] {
            Json::Value& v = Camera()["ROI_" + std::to_string(slot)][c.stored];
            return v.isArray() ? v[0].asString() : v.asString();
        };
        EXPECT_EQ(member(), c.before);
        EXPECT_EQ(ThermalCameraTestAccess::ROI(cam, slot).record.color, ROIStandardColorValue(slot)) << "colours go by slot";

        // Grab the ROI away from its handles and move it five pixels right and down.
        POINT grab = c.kind == kROILine      ? Px(20, 60)
                     : c.kind == kROIPolygon ? Px(115, 110)
                     : c.kind == kROIEllipse ? Px(70, 30)
                                             : c.clicks[0];
        if (c.kind == kROISpot3x3) grab = Px(1, 1);
        Drag(grab, {grab.x + 10, grab.y + 10});
        EXPECT_EQ(roiMan.GetSelectedROI(), slot);
        EXPECT_EQ(member(), c.after);
    }
    EXPECT_EQ(Config(5).pointCount, 3) << "three clicks and a right click: a triangle";

    for (int s = 1; s <= slot; ++s) {
        SCOPED_TRACE(s);
        Hover({0, 0});
        roiMan.OnMouseMove(0, {0, 0});
        // Select through a press on the ROI, then the Delete key.
        POINT p = s == 3 ? Px(25, 65) : s == 5 ? Px(120, 115) : s == 4 ? Px(75, 35) : s == 2 ? Px(6, 6) : Px(45, 45);
        Hover(p);
        Send(WM_LBUTTONDOWN, MK_LBUTTON, p);
        Send(WM_LBUTTONUP, 0, p);
        ASSERT_EQ(roiMan.GetSelectedROI(), s);
        PressKey(VK_DELETE);
        EXPECT_FALSE(ThermalCameraTestAccess::ROI(cam, s).Enabled());
        EXPECT_FALSE(IsStored(s));
    }
    EXPECT_EQ(roiMan.CountActiveROIs(), 0);
}

TEST_F(ScreenViewTest, LineEndAndPolygonVertexFollowTheirHandles) {
    StartTool(kROILine);
    Drag(Px(10, 10), Px(40, 10));
    StartTool(kROIPolygon);
    for (POINT p : {Px(60, 60), Px(90, 60), Px(75, 90)}) Click(p);
    Send(WM_RBUTTONDOWN, MK_RBUTTON, Px(75, 90));
    Send(WM_RBUTTONUP, 0, Px(75, 90));
    ASSERT_TRUE(ThermalCameraTestAccess::ROI(cam, 1).Enabled());
    ASSERT_TRUE(ThermalCameraTestAccess::ROI(cam, 2).Enabled());

    // Select the line, then drag its end handle alone.
    Click(Px(25, 10));
    Drag(Px(40, 10), Px(40, 30));
    EXPECT_EQ(Config(1).points[0].x, 10);
    EXPECT_EQ(Config(1).points[0].y, 10);
    EXPECT_EQ(Config(1).points[1].x, 40);
    EXPECT_EQ(Config(1).points[1].y, 30);
    EXPECT_EQ(Camera()["ROI_1"]["POINTS"][1].asString(), "40,30");

    Click(Px(75, 70));
    ASSERT_EQ(roiMan.GetSelectedROI(), 2);
    Drag(Px(75, 90), Px(75, 100));
    EXPECT_EQ(Config(2).points[2].y, 100);
    EXPECT_EQ(Config(2).points[0].y, 60) << "only the grabbed vertex moves";
    EXPECT_EQ(Camera()["ROI_2"]["ROI_RECT"].asString(), "60,60,90,100");
}

TEST_F(ScreenViewTest, CancelsReturnTheNameAndCopiesPlaceAFreshROI) {
    StartTool(kROIRect);
    Hover(Px(10, 10));
    Send(WM_LBUTTONDOWN, MK_LBUTTON, Px(10, 10));
    Send(WM_MOUSEMOVE, MK_LBUTTON, Px(20, 20));
    Send(WM_RBUTTONDOWN, MK_RBUTTON | MK_LBUTTON, Px(20, 20));
    Send(WM_RBUTTONUP, MK_LBUTTON, Px(20, 20));
    EXPECT_FALSE(roiMan.IsDrawing()) << "a right release cancels";
    EXPECT_EQ(main.codes.back(), kROICmdEndDrawing);
    EXPECT_FALSE(roiMan.Names().IsUsed(kROIRect, L"Rect 1"));
    Send(WM_LBUTTONUP, 0, Px(20, 20));
    EXPECT_FALSE(ThermalCameraTestAccess::ROI(cam, 1).Enabled());

    // A new tool while another drawing is on gives the first name back.
    StartTool(kROISpot);
    StartTool(kROISpot);
    EXPECT_EQ(roiMan.WorkingRecord().name, CString(L"Spot 1"));

    // A release dragged in from outside the view does not end the drawing.
    Send(WM_LBUTTONUP, 0, Px(30, 30));
    EXPECT_TRUE(roiMan.IsDrawing());
    Click(Px(30, 30));
    ASSERT_TRUE(ThermalCameraTestAccess::ROI(cam, 1).Enabled());

    // Copy from the menu: the copy follows the cursor and lands where the button goes up.
    Click(Px(30, 30));
    ASSERT_EQ(roiMan.GetSelectedROI(), 1);
    roiMan.onBtnClk(kROIMenuCopy);
    Pump();
    ASSERT_TRUE(roiMan.IsPlacing());
    Hover(Px(50, 40));
    Send(WM_LBUTTONDOWN, MK_LBUTTON, Px(50, 40));
    Send(WM_LBUTTONUP, 0, Px(50, 40));
    ASSERT_TRUE(ThermalCameraTestAccess::ROI(cam, 2).Enabled());
    EXPECT_EQ(Config(2).x, 50);
    EXPECT_EQ(Config(2).y, 40);
    EXPECT_EQ(ThermalCameraTestAccess::ROI(cam, 2).record.name, CString(L"Spot 2"));
    EXPECT_EQ(ThermalCameraTestAccess::ROI(cam, 2).record.color, ROIStandardColorValue(2));

    // A right release while placing a copy ends the placement at once.
    Click(Px(50, 40));
    roiMan.onBtnClk(kROIMenuCopy);
    Pump();
    ASSERT_TRUE(roiMan.IsPlacing());
    Send(WM_RBUTTONUP, 0, Px(70, 70));
    EXPECT_FALSE(roiMan.IsPlacing());
    EXPECT_FALSE(ThermalCameraTestAccess::ROI(cam, 3).Enabled());

    // Escape during a drag (the main window ends the drawing): the release frees the mouse for the rest of
    // the program.
    StartTool(kROIRect);
    Hover(Px(60, 60));
    Send(WM_LBUTTONDOWN, MK_LBUTTON, Px(60, 60));
    Send(WM_MOUSEMOVE, MK_LBUTTON, Px(70, 70));
    ASSERT_EQ(GetCapture(), view.m_hWnd);
    PostMessageW(main.m_hWnd, WM_ROI_COMMAND, kROICmdEndDrawing, 0);
    Pump();
    Send(WM_LBUTTONUP, 0, Px(70, 70));
    EXPECT_NE(GetCapture(), view.m_hWnd);
    EXPECT_FALSE(ThermalCameraTestAccess::ROI(cam, 3).Enabled());
}

TEST_F(ScreenViewTest, MenuCommandsWithoutASelectionDoNothing) {
    StartTool(kROISpot);
    Click(Px(40, 40));
    roiMan.Reset();  // a disconnect while the menu is open
    ThermalCameraTestAccess::ROI(cam, 1).Reset(1);
    main.codes.clear();
    for (int id = kROIMenuInsertVertex; id <= kROIMenuStatCsvStop; ++id) roiMan.onBtnClk(id);
    Pump();
    EXPECT_TRUE(main.codes.empty());
}

TEST_F(ScreenViewTest, WheelKeysAndPanFollowTheirRules) {
    POINT centre{W, H};
    POINT screen = centre;
    ClientToScreen(view.m_hWnd, &screen);
    PostMessageW(view.m_hWnd, WM_MOUSEWHEEL, MAKEWPARAM(MK_CONTROL, 120), MAKELPARAM(screen.x, screen.y));
    Pump();
    EXPECT_EQ(view.Geometry().level, 1) << "a key with the wheel: ignored";
    PostMessageW(view.m_hWnd, WM_MOUSEWHEEL, MAKEWPARAM(0, 120), MAKELPARAM(screen.x, screen.y));
    Pump();
    EXPECT_EQ(view.Geometry().level, 2);
    EXPECT_EQ(view.Geometry().zoomed, 1);

    Send(WM_MBUTTONDOWN, MK_MBUTTON, centre);
    EXPECT_EQ(view.Geometry().panning, 1);
    EXPECT_EQ(GetCapture(), view.m_hWnd);
    // The source closes during the drag: the release still ends the pan and frees the mouse.
    ThermalCameraTestAccess::SourceOpen(cam) = 0;
    Send(WM_MBUTTONUP, 0, centre);
    EXPECT_EQ(view.Geometry().panning, 0);
    EXPECT_NE(GetCapture(), view.m_hWnd);
    ThermalCameraTestAccess::SourceOpen(cam) = 1;

    for (UINT key : {UINT(VK_RETURN), UINT(VK_ESCAPE)}) {
        MSG msg{view.m_hWnd, WM_KEYDOWN, key, 0};
        EXPECT_TRUE(AfxPreTranslateMessage(&msg)) << "Enter and Escape never reach the dialog";
    }
    main.codes.clear();
    PressKey(VK_DELETE);
    EXPECT_TRUE(main.codes.empty()) << "Delete without a selection does nothing";

    view.Reset();
    EXPECT_EQ(view.Geometry().level, 1);
    EXPECT_EQ(view.Geometry().zoomed, 0);
}

// A notch changes what the view and the minimap show, and nothing else: the main window and its other panes
// (here one plain sibling) keep their pixels and are not painted again.
TEST_F(ScreenViewTest, AWheelNotchRepaintsTheViewAndTheMinimapOnly) {
    MinimapView minimap;
    ASSERT_TRUE(minimap.Create(L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 160, 120), &main, 1002));
    minimap.Init(&cam, &view, &main);
    minimap.SetImageSize(W, H, 4);
    CWnd sibling;
    ASSERT_TRUE(sibling.CreateEx(0, nullptr, L"", WS_CHILD | WS_VISIBLE, CRect(200, 0, 300, 100), &main, 1003));
    auto pending = [](CWnd& w) { return ::GetUpdateRect(w.m_hWnd, nullptr, FALSE) != FALSE; };
    POINT screen{W, H};
    ClientToScreen(view.m_hWnd, &screen);
    for (int notch = 0; notch < 2; ++notch) {
        SCOPED_TRACE(notch ? "zooming further" : "first notch");
        ::RedrawWindow(main.m_hWnd, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
        ASSERT_FALSE(pending(view) || pending(minimap) || pending(sibling) || pending(main));
        SendMessageW(view.m_hWnd, WM_MOUSEWHEEL, MAKEWPARAM(0, 120), MAKELPARAM(screen.x, screen.y));
        EXPECT_EQ(view.Geometry().level, notch + 2);
        EXPECT_TRUE(pending(view));
        EXPECT_TRUE(pending(minimap)) << "the minimap outlines the new zoom";
        EXPECT_FALSE(pending(sibling));
        EXPECT_FALSE(pending(main));
    }
    minimap.DestroyWindow();
    sibling.DestroyWindow();
}

TEST_F(ScreenViewTest, SelectedRectangleIsDrawnWithItsOutlineAndHandles) {
    StartTool(kROIRect);
    Drag(Px(10, 10), Px(30, 20));
    Click(Px(20, 15));
    ASSERT_EQ(roiMan.GetSelectedROI(), 1);
    WicTarget wic(UINT(2 * W), UINT(2 * H));
    wic.target->BeginDraw();
    wic.target->Clear(D2D1::ColorF(0, 0, 0, 1));
    roiMan.DrawROIs(wic.target.get(), wic.brush.get());
    ASSERT_HRESULT_SUCCEEDED(wic.target->EndDraw());
    // Screen rectangle (20, 20)-(62, 42), drawn aliased: its left edge on column 19, inside the hollow of the
    // left handles and below the label's dark ring (the label is pushed down into the image over the rows above).
    EXPECT_EQ(wic.Pixel(19, 36), Rgb(255, 0, 0));
    EXPECT_EQ(wic.Pixel(40, 38), Rgb(0, 0, 0)) << "the inside is not filled";
    // Handle 3 (right-centre), outlined with width 3 at (54..70, 23..39): its inside is not filled. The label's
    // second line lies over it, so the faint rim of a glyph's coloured outline may tint the sample.
    EXPECT_EQ(wic.Pixel(70, 36), Rgb(255, 0, 0));
    EXPECT_LT(wic.Pixel(66, 31)[0], 96);

    // The label's white glyphs above the rectangle, the same from the second paint on (drawn from its bitmap).
    auto whiteCount = [&] {
        int n = 0;
        for (UINT y = 0; y < 20; ++y)
            for (UINT x = 0; x < 200; ++x)
                if (wic.Pixel(x, y) == Rgb(255, 255, 255)) ++n;
        return n;
    };
    const int first = whiteCount();
    EXPECT_GT(first, 20);
    wic.target->BeginDraw();
    wic.target->Clear(D2D1::ColorF(0, 0, 0, 1));
    roiMan.DrawROIs(wic.target.get(), wic.brush.get());
    ASSERT_HRESULT_SUCCEEDED(wic.target->EndDraw());
    EXPECT_EQ(whiteCount(), first);
}

TEST_F(ScreenViewTest, ExportedFigureOfTheDrawnROILandsOnTheImagePixels) {
    StartTool(kROIRect);
    Drag(Px(10, 10), Px(30, 20));
    ASSERT_TRUE(ThermalCameraTestAccess::ROI(cam, 1).Enabled());
    // An exported picture draws the record the view made, without the view: at scale 1 the outline lands on the
    // image pixels themselves, the left edge on column 9 or 10.
    WicTarget wic(static_cast<UINT>(W), static_cast<UINT>(H));
    wic.target->BeginDraw();
    wic.target->Clear(D2D1::ColorF(0, 0, 0, 1));
    ROIExportView view;
    view.bounds = RectF(0.0f, 0.0f, float(W), float(H));
    DrawExportedROI(ThermalCameraTestAccess::ROI(cam, 1).record, ROILabelValues{}, nullptr, L"", view, wic.target.get(), wic.brush.get());
    ASSERT_HRESULT_SUCCEEDED(wic.target->EndDraw());
    EXPECT_TRUE(wic.Pixel(9, 16) == Rgb(255, 0, 0) || wic.Pixel(10, 16) == Rgb(255, 0, 0));
    EXPECT_EQ(wic.Pixel(20, 16), Rgb(0, 0, 0));
}

TEST_F(ScreenViewTest, PolygonClosesAtTwentyAndEditsVerticesFromItsMenu) {
    StartTool(kROIPolygon);
    for (int i = 0; i < 20; ++i) Click(Px(10 + 5 * i, i % 2 ? 40 : 20));
    ASSERT_TRUE(ThermalCameraTestAccess::ROI(cam, 1).Enabled()) << "the twentieth click closes it";
    EXPECT_FALSE(roiMan.IsDrawing());
    EXPECT_EQ(Config(1).pointCount, 20);
    EXPECT_EQ(Stored(1, "POINTS_CNT"), "20");

    StartTool(kROIPolygon);
    for (POINT p : {Px(60, 60), Px(90, 60), Px(75, 90)}) Click(p);
    Send(WM_RBUTTONDOWN, MK_RBUTTON, Px(75, 90));
    Send(WM_RBUTTONUP, 0, Px(75, 90));
    ASSERT_TRUE(ThermalCameraTestAccess::ROI(cam, 2).Enabled());
    Click(Px(75, 70));
    ASSERT_EQ(roiMan.GetSelectedROI(), 2);

    // Right press one pixel below the top edge: insert offered there, delete not (no vertex hovered).
    Hover(Px(70, 61));
    Send(WM_RBUTTONDOWN, MK_RBUTTON, Px(70, 61));
    Send(WM_RBUTTONUP, 0, Px(70, 61));
    ASSERT_EQ(roiMan.LastMenu().size(), 13u);
    EXPECT_EQ(roiMan.LastMenu()[0].enabled, 1);
    EXPECT_EQ(roiMan.LastMenu()[1].enabled, 0) << "a triangle loses no vertex";
    roiMan.onBtnClk(kROIMenuInsertVertex);
    ASSERT_EQ(Config(2).pointCount, 4);
    EXPECT_EQ(Config(2).points[1].x, 70);
    EXPECT_EQ(Config(2).points[1].y, 60);
    EXPECT_EQ(Stored(2, "POINTS_CNT"), "4");

    // Right press on the new vertex's handle: delete offered and done.
    Hover(Px(70, 60));
    Send(WM_RBUTTONDOWN, MK_RBUTTON, Px(70, 60));
    Send(WM_RBUTTONUP, 0, Px(70, 60));
    EXPECT_EQ(roiMan.LastMenu()[1].enabled, 1);
    roiMan.onBtnClk(kROIMenuDeleteVertex);
    EXPECT_EQ(Config(2).pointCount, 3);
    EXPECT_EQ(Config(2).points[1].x, 90);
    EXPECT_EQ(Stored(2, "POINTS_CNT"), "3");
}

TEST_F(ScreenViewTest, AlarmHighlightBlinksOnScreenAndShowsInExportsOnRequest) {
    StartTool(kROIRect);
    Drag(Px(10, 10), Px(30, 20));
    Hover(Px(150, 120));
    ASSERT_EQ(roiMan.GetHoveredROI(), -1);
    AlarmSlot& alarm = ThermalCameraTestAccess::Alarms(cam)[0];
    alarm.enabled = 1;
    alarm.effect = AlarmEffect{0, 1.0f, 6, 0x00FF00};
    ThermalCameraTestAccess::ROI(cam, 1).record.alarmMask = 1;
    auto draw = [&](WicTarget& wic, bool exportMode, int alarmInExport) {
        wic.target->BeginDraw();
        wic.target->Clear(D2D1::ColorF(0, 0, 0, 1));
        if (exportMode) {
            // A video frame shows the first alarm raised, a picture none.
            ROIAlarmStyle style{alarm.effect.color, alarm.effect.fill, alarm.effect.alpha,
                                float(alarm.effect.thickness)};
            ROIExportView view;
            view.bounds = RectF(0.0f, 0.0f, float(W), float(H));
            DrawExportedROI(ThermalCameraTestAccess::ROI(cam, 1).record, ROILabelValues{}, alarmInExport ? &style : nullptr, L"", view,
                            wic.target.get(), wic.brush.get());
        } else {
            roiMan.DrawROIs(wic.target.get(), wic.brush.get());
        }
        EXPECT_HRESULT_SUCCEEDED(wic.target->EndDraw());
    };
    const auto green = Rgb(0, 255, 0);
    WicTarget out(static_cast<UINT>(W), static_cast<UINT>(H));
    draw(out, true, 0);
    EXPECT_EQ(out.Pixel(8, 16), Rgb(0, 0, 0)) << "exports show alarms only when asked";
    draw(out, true, 1);
    EXPECT_EQ(out.Pixel(8, 16), green) << "6 pixels wide around the outline";

    // On screen the highlight appears once more than 500 ms have passed since the object was made.
    Sleep(600);
    WicTarget screen(static_cast<UINT>(2 * W), static_cast<UINT>(2 * H));
    draw(screen, false, 0);
    EXPECT_EQ(screen.Pixel(17, 31), green);
    alarm.effect.fill = 1;
    // The highlight blinks: a draw that a loaded machine delays past the lit half second lands in the dark phase,
    // and the first draw after that phase lights it again. Drawn until lit, so that only a fill that never
    // covers the inside fails.
    const ULONGLONG giveUp = GetTickCount64() + 10000;
    do draw(screen, false, 0);
    while (screen.Pixel(40, 38) != green && GetTickCount64() < giveUp);
    EXPECT_EQ(screen.Pixel(40, 38), green) << "a filled highlight covers the inside";
    alarm.enabled = 0;
    draw(screen, false, 0);
    EXPECT_EQ(screen.Pixel(40, 38), Rgb(0, 0, 0)) << "no active alarm: no highlight";

    // Two active alarms with a half-transparent fill: the highlight is laid on once for each, so a quarter of
    // the black shows through rather than a half.
    AlarmSlot& second = ThermalCameraTestAccess::Alarms(cam)[1];
    alarm.enabled = second.enabled = 1;
    alarm.effect = second.effect = AlarmEffect{1, 0.5f, 6, 0x00FF00};
    ThermalCameraTestAccess::ROI(cam, 1).record.alarmMask = 3;
    Sleep(600);  // past the dark phase that began when the alarm went off
    draw(screen, false, 0);
    const auto laid = screen.Pixel(40, 38);
    EXPECT_EQ(laid[0], 0);
    EXPECT_NEAR(laid[1], 191, 2) << "two layers of one half";
    EXPECT_EQ(laid[2], 0);
    second.enabled = 0;
    ThermalCameraTestAccess::ROI(cam, 1).record.alarmMask = 0;
}

TEST_F(ScreenViewTest, LogoFadesInOnlyFromARealFile) {
    cv::imwrite("logo_probe.png", cv::Mat(8, 16, CV_8UC3, cv::Scalar(255, 255, 255)));
    CreateDirectoryW(L"logo_folder.png", nullptr);
    struct Case {
        const wchar_t* path;
        bool logo;
    } cases[] = {{L"logo_probe.png", true}, {L"logo_folder.png", false}, {L"missing.png", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.logo);
        ScreenView idle;
        ASSERT_TRUE(idle.Create(L"", WS_VISIBLE, CRect(0, 0, 200, 100), &main, 1001));
        idle.logoPath = c.path;
        idle.Init(nullptr, nullptr, &main);
        EXPECT_EQ(idle.HasLogo(), c.logo);
        EffectItem* fade = idle.Effects().Find(kLogoEffectId);
        EXPECT_EQ(fade != nullptr, c.logo) << "the fade exists only with a logo";
        if (fade) {
            EXPECT_EQ(fade->endValue, 500);
            EXPECT_EQ(fade->duration, 1000u);
            // The fade counts 500 steps of 2 ms, each a wait that a loaded machine stretches: the limits only
            // bound a fade that never ends.
            DWORD start = GetTickCount();
            while (fade->value.load() < 500 && GetTickCount() - start < 60000) Pump();
            EXPECT_EQ(fade->value.load(), 500) << "faded in";
            idle.Reset();
            start = GetTickCount();
            while (fade->value.load() >= 500 && GetTickCount() - start < 30000) Pump();
            EXPECT_LT(fade->value.load(), 500) << "a reset fades it in anew";
        }
        idle.DestroyWindow();
    }
    RemoveDirectoryW(L"logo_folder.png");
}

TEST_F(ScreenViewTest, RightPressOnAROIOpensItsMenu) {
    roiMan.Init(&cam, &view, main.m_hWnd, &main);
    D2DUIPopupMenu* menu = roiMan.Menu();
    ASSERT_NE(menu, nullptr);
    EXPECT_FALSE(menu->IsWindowVisible());
    StartTool(kROIRect);
    Drag(Px(10, 10), Px(30, 20));
    Hover(Px(20, 15));
    Send(WM_RBUTTONDOWN, MK_RBUTTON, Px(20, 15));
    EXPECT_EQ(roiMan.GetSelectedROI(), 1) << "a right press selects";
    EXPECT_TRUE(menu->IsWindowVisible());
    EXPECT_EQ(menu->rowCount, 10) << "eight commands and two separators";
    EXPECT_EQ(menu->separatorCount, 2);
    menu->ShowWindow(SW_HIDE);
    int shown = -1;
    roiMan.showPropertiesHandler = [&](int slot) { shown = slot; };
    roiMan.onBtnClk(kROIMenuProperties);
    EXPECT_EQ(shown, 1);
    roiMan.onBtnClk(kROIMenuDelete);
    Pump();
    EXPECT_FALSE(ThermalCameraTestAccess::ROI(cam, 1).Enabled());
    EXPECT_FALSE(IsStored(1));
}

TEST_F(ScreenViewTest, SpotsDraggedPastTheEdgeStayOnTheBorder) {
    StartTool(kROISpot);
    Click(Px(3, 3));
    StartTool(kROISpot3x3);
    Click(Px(20, 20));
    Drag(Px(3, 3), {-40, -40});
    EXPECT_EQ(Config(1).x, 0);
    EXPECT_EQ(Config(1).y, 0);
    Drag(Px(20, 20), {4 * W, 4 * H});
    EXPECT_EQ(Config(2).x, W - 2) << "a 3x3 block keeps its centre one pixel inside";
    EXPECT_EQ(Config(2).y, H - 2);
    EXPECT_EQ(Stored(2, "X"), std::to_string(W - 2));
}

TEST_F(ScreenViewTest, AClickThatOnlySelectsWritesNoSettings) {
    StartTool(kROILine);
    Drag(Px(10, 60), Px(60, 60));
    StartTool(kROIRect);
    Drag(Px(100, 20), Px(130, 40));
    for (int slot : {1, 2}) {
        SCOPED_TRACE(slot);
        ASSERT_TRUE(IsStored(slot));
        Camera().removeMember("ROI_" + std::to_string(slot));
        const POINT body = slot == 1 ? Px(30, 60) : Px(115, 30);
        Click(body);  // selects
        ASSERT_EQ(roiMan.GetSelectedROI(), slot);
        Click(body);  // pressed and released on the selected ROI without a move
        EXPECT_FALSE(IsStored(slot)) << "nothing changed, nothing written";
        Drag(body, {body.x + 10, body.y + 10});
        EXPECT_TRUE(IsStored(slot)) << "a move is written";
    }
    EXPECT_EQ(Stored(1, "ROI_RECT"), "15,65,65,65");
    EXPECT_EQ(Stored(2, "X"), "105");
}

// Two client pixels per image pixel (the fit zoom of this view): a horizontal line is grabbed 3 client pixels
// above and below it, a vertical one beside it.
TEST_F(ScreenViewTest, StraightLinesAreGrabbedBesideTheirPixels) {
    StartTool(kROILine);
    Drag(Px(10, 60), Px(60, 60));
    StartTool(kROILine);
    Drag(Px(100, 20), Px(100, 80));
    ASSERT_TRUE(ThermalCameraTestAccess::ROI(cam, 2).Enabled());
    const POINT horizontal = Px(35, 60), vertical = Px(100, 50);
    const struct {
        POINT at;
        int roi;
    } cases[] = {{{horizontal.x, horizontal.y - 3}, 1},  {{horizontal.x, horizontal.y + 3}, 1},
                 {{vertical.x - 3, vertical.y}, 2},      {{vertical.x + 3, vertical.y}, 2},
                 {{horizontal.x, horizontal.y - 7}, -1}, {{vertical.x + 7, vertical.y}, -1}};
    for (const auto& c : cases) {
        Hover(c.at);
        EXPECT_EQ(roiMan.GetHoveredROI(), c.roi) << c.at.x << "," << c.at.y;
    }
}

TEST_F(ScreenViewTest, NoNewROIOnceAllNineteenSlotsAreInUse) {
    for (int n = 1; n < kROISlotCount; ++n) Config(n).enabled = 1;
    PostMessageW(main.m_hWnd, WM_ROI_COMMAND, kROICmdStartDrawing, kROIRect);
    Pump();
    EXPECT_FALSE(roiMan.IsDrawing()) << "no free slot";
    Config(19).enabled = 0;
    StartTool(kROIRect);
    Drag(Px(10, 10), Px(20, 20));
    EXPECT_TRUE(ThermalCameraTestAccess::ROI(cam, 19).Enabled()) << "the one free slot";
    for (int n = 1; n < kROISlotCount; ++n) Config(n).enabled = 0;
}

TEST_F(ScreenViewTest, ACopyKeepsItsMinMaxMarkerSwitch) {
    StartTool(kROIRect);
    Drag(Px(10, 10), Px(30, 20));
    ASSERT_TRUE(ThermalCameraTestAccess::ROI(cam, 1).Enabled());
    ThermalCameraTestAccess::ROI(cam, 1).record.flag = 0;  // the properties dialog switched the markers off
    Click(Px(20, 15));
    ASSERT_EQ(roiMan.GetSelectedROI(), 1);
    roiMan.onBtnClk(kROIMenuCopy);
    Pump();
    ASSERT_TRUE(roiMan.IsPlacing());
    Hover(Px(80, 80));
    Send(WM_LBUTTONDOWN, MK_LBUTTON, Px(80, 80));
    Send(WM_LBUTTONUP, 0, Px(80, 80));
    ASSERT_TRUE(ThermalCameraTestAccess::ROI(cam, 2).Enabled());
    EXPECT_EQ(ThermalCameraTestAccess::ROI(cam, 2).record.flag, 0);
    EXPECT_EQ(Stored(2, "INDICATOR"), "0");
}

TEST_F(ScreenViewTest, HandlesFollowAZoom) {
    StartTool(kROIRect);
    Drag(Px(100, 80), Px(140, 110));
    ASSERT_TRUE(ThermalCameraTestAccess::ROI(cam, 1).Enabled());
    POINT screen{W, H};
    ClientToScreen(view.m_hWnd, &screen);
    for (int i = 0; i < 5; ++i) {
        PostMessageW(view.m_hWnd, WM_MOUSEWHEEL, MAKEWPARAM(0, 120), MAKELPARAM(screen.x, screen.y));
        Pump();
    }
    ASSERT_EQ(view.Geometry().level, 6);
    // The bottom-right handle sits on the corner after the last pixel, wherever the zoom put it.
    PointF corner = view.ImageToScreen({141.0f, 111.0f});
    // Select it on its zoomed body: then only its own handles count.
    PointF body = view.ImageToScreen({120.5f, 95.5f});
    Click({int(body.x), int(body.y)});
    ASSERT_EQ(roiMan.GetSelectedROI(), 1);
    Drag({int(corner.x), int(corner.y)}, {int(corner.x) + 40, int(corner.y) + 40});
    EXPECT_GT(ThermalCameraTestAccess::ROI(cam, 1).record.rect.right, 141) << "the handle was found at its zoomed place";
    EXPECT_EQ(ThermalCameraTestAccess::ROI(cam, 1).record.rect.left, 100) << "a resize, not a move";
}

// The stream thread holds the configuration lock around a frame in the engine. A drag step asked for meanwhile
// waits for that frame: the frame sees the ROI as it was before the step, whole, and the step lands after it.
TEST_F(ScreenViewTest, ADragStepWaitsForAFrameInTheEngineAndLandsWhole) {
    StartTool(kROIRect);
    Drag(Px(10, 10), Px(30, 20));
    ASSERT_TRUE(ThermalCameraTestAccess::ROI(cam, 1).Enabled());
    Hover(Px(20, 15));
    Send(WM_LBUTTONDOWN, MK_LBUTTON, Px(20, 15));
    ASSERT_EQ(roiMan.GetSelectedROI(), 1);

    halvex::HandleOwner held(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    ROIRect seen{};
    EngineROIConfig seenConfig{};
    std::thread frame([&] {
        ScopedLock guard(ThermalCameraTestAccess::ConfigLock(cam));
        SetEvent(held.get());
        // Time for the posted step to run into the lock; a step slower than this only leaves the check unproven.
        Sleep(300);
        const CameraROISlot& slot = ThermalCameraTestAccess::ROI(cam, 1);
        seen = slot.record.rect;
        seenConfig = slot.record.config;
    });
    const bool frameStarted = WaitForSingleObject(held.get(), 10000) == WAIT_OBJECT_0;
    if (frameStarted) Send(WM_MOUSEMOVE, MK_LBUTTON, Px(25, 18));
    frame.join();
    ASSERT_TRUE(frameStarted);
    EXPECT_EQ(seen.left, 10) << "the step moved the ROI under a frame in the engine";
    EXPECT_EQ(seen.right, 30);
    EXPECT_EQ(seenConfig.x, 10);
    EXPECT_EQ(seenConfig.width, 21);
    // After the frame, the step is there whole: the rectangle and the engine's configuration agree.
    EXPECT_EQ(ThermalCameraTestAccess::ROI(cam, 1).record.rect.left, 15);
    EXPECT_EQ(ThermalCameraTestAccess::ROI(cam, 1).record.rect.right, 35);
    EXPECT_EQ(Config(1).x, 15);
    EXPECT_EQ(Config(1).y, 13);
    EXPECT_EQ(Config(1).width, 21);
    Send(WM_LBUTTONUP, 0, Px(25, 18));
    EXPECT_EQ(Stored(1, "X"), "15");
}

// A band dragged on the colour bar follows the pointer on the picture at once, but the settings file is
// written once, when the button is released: not at every step of the drag.
TEST_F(ScreenViewTest, IsothermBandsDraggedOnTheColourBarAreStoredOnRelease) {
    Colorbar bar{&main};
    ASSERT_TRUE(bar.Create(L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 80, 330), &main));
    bar.Init(&cam, &main);
    EngineIsothermConfigV2& iso = ThermalCameraTestAccess::Image(cam).isotherms[1].config;
    iso.enabled = 1;
    iso.trackByColor = 1;
    iso.levelMin = 100;
    iso.levelMax = 200;
    Camera().removeMember("ISO_THERM_2");
    RectF band;
    ASSERT_TRUE(BandRect(iso, bar.CurrentScale(), band));
    ASSERT_GT(band.bottom - band.top, 20.0f);
    const int x = int(band.left + band.right) / 2, y = int(band.top + band.bottom) / 2;
    auto send = [&](UINT message, WPARAM flags, int py) { SendMessageW(bar.m_hWnd, message, flags, MAKELPARAM(x, py)); };
    send(WM_MOUSEMOVE, 0, y);
    ASSERT_EQ(bar.hover.body, 1);
    send(WM_LBUTTONDOWN, MK_LBUTTON, y);
    for (int step = 1; step <= 3; ++step) {
        send(WM_MOUSEMOVE, MK_LBUTTON, y - 5 * step);
        EXPECT_FALSE(Camera().isMember("ISO_THERM_2")) << "written during the drag, step " << step;
    }
    EXPECT_GT(iso.levelMin, 100u) << "the band follows the pointer during the drag";
    send(WM_LBUTTONUP, 0, y - 20);
    EXPECT_TRUE(Camera().isMember("ISO_THERM_2")) << "written at the release";
    EXPECT_GT(iso.levelMin, 100u);
    bar.DestroyWindow();
}

}  // namespace

// ---- The picture composed on the CPU: the frame scaled, the figures' kept layer, the label sprites, the markers.

namespace {

// A frame with a gradient, one hot pixel and one cold pixel near the bottom-right corner, through the engine.
void PutGradientFrame(ThermalCamera& cam, IPoint hot) {
    uint16_t* raw = ThermalCameraTestAccess::RawBuffer(cam, 0);
    const int w = int(cam.Width()), h = int(cam.Height());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) raw[size_t(y) * size_t(w) + size_t(x)] = uint16_t(5000 + 4 * x + 2 * y);
    raw[size_t(hot.y) * size_t(w) + size_t(hot.x)] = 16000;
    raw[size_t(h - 20) * size_t(w) + size_t(w - 20)] = 1000;
    ThermalCameraTestAccess::RawSequence(cam, 0) += 2;
    ThermalCameraTestAccess::LatestRaw(cam).store(raw);
    cam.ProcessFrame();
}

// (r, g, b) of the view's last picture.
std::array<int, 3> PicturePixel(const ScreenView& view, int x, int y) {
    const uint8_t* p = view.Picture().data() + (size_t(y) * size_t(view.PictureWidth()) + size_t(x)) * 4;
    return {p[2], p[1], p[0]};
}

bool Near(std::array<int, 3> a, std::array<int, 3> b, int tolerance) {
    for (int i = 0; i < 3; ++i)
        if (std::abs(a[i] - b[i]) > tolerance) return false;
    return true;
}

bool IsRed(std::array<int, 3> c) { return c[0] > 200 && c[1] < 60 && c[2] < 60; }

// The view's picture of the camera's newest frame, composed as a paint composes it.
void ComposeNewest(ScreenView& view, ThermalCamera& cam) {
    const FramePin frame = cam.Frame().Pin();
    view.ComposePicture(frame.get(), frame->display.get());
}

// Red along a rectangle's left edge (client x = 2 * image x) at client row y.
bool RedEdgeAt(const ScreenView& view, int imageX, int y) {
    for (int x = 2 * imageX - 2; x <= 2 * imageX + 1; ++x)
        if (IsRed(PicturePixel(view, x, y))) return true;
    return false;
}

// The markers and labels take the values of the paint's frame, not the ones read up to an interval before.
class ValuesAtEveryPaint {
public:
    ValuesAtEveryPaint() : interval_(EnvironmentMan::GetInstance().REFRESH_INTERVAL.load()) {
        EnvironmentMan::GetInstance().REFRESH_INTERVAL = 0;
    }
    ~ValuesAtEveryPaint() { EnvironmentMan::GetInstance().REFRESH_INTERVAL = interval_; }
    ValuesAtEveryPaint(const ValuesAtEveryPaint&) = delete;
    ValuesAtEveryPaint& operator=(const ValuesAtEveryPaint&) = delete;

private:
    const int interval_;
};

}  // namespace

bool IsBlue(std::array<int, 3> c) { return c[2] > 200 && c[0] < 60 && c[1] < 60; }

// The composed picture against a reference drawn apart from the view's own drawing code: the display image and the
// hot marker's figure drawn by Direct2D itself, and the places of the ROI's outline, its extremes' markers and its
// label fixed by where the ROI was drawn.
TEST_F(ScreenViewTest, ComposedPictureShowsWhatDirect2DDrewAtTheImageOutlineLabelAndMarker) {
    const ValuesAtEveryPaint everyPaint;
    StartTool(kROIRect);
    Drag(Px(10, 10), Px(30, 20));
    Hover(Px(150, 100));
    ASSERT_EQ(roiMan.GetHoveredROI(), -1);
    ASSERT_EQ(ThermalCameraTestAccess::ROI(cam, 1).record.color, 255) << "a new ROI is red";
    PutGradientFrame(cam, {120, 80});
    // The pointer off the view: no readout over the figures compared.
    SetCursorPos(2 * W + 100, 2 * H + 100);
    const FramePin frame = cam.Frame().Pin();
    ASSERT_TRUE(frame);
    view.ComposePicture(frame.get(), frame->display.get());
    ASSERT_EQ(view.PictureWidth(), 2 * W);

    // The reference: the display image drawn linearly over the client, and the hot marker's figure filled red and
    // outlined black, turned about its pixel.
    WicTarget ref(UINT(2 * W), UINT(2 * H));
    ComPtr<ID2D1Bitmap> image;
    ASSERT_HRESULT_SUCCEEDED(ref.target->CreateBitmap(
        D2D1::SizeU(UINT(W), UINT(H)), frame->display.get(), UINT(W) * 4,
        D2D1::BitmapProperties(D2D1::PixelFormat(DXGI_FORMAT_B8G8R8A8_UNORM, D2D1_ALPHA_MODE_IGNORE)),
        image.receive()));
    const RectF client = view.ClientRectF();
    const EngineROIStatistics& whole = frame->rois[0].stats;
    ASSERT_EQ(whole.maxX, 120);
    const PointF hot = MarkerPoint(view.Geometry(), whole.maxX, whole.maxY, client);
    const LabelPlacement place =
        PlaceLabelBox({hot.x, hot.y}, 1, LayoutRect{client.left, client.top, client.right, client.bottom});
    ComPtr<ID2D1PathGeometry> figure;
    D2DManager::GetInstance().d2dFactory->CreatePathGeometry(figure.receive());
    const auto corners = MarkerFigure({hot.x, hot.y});
    {
        ComPtr<ID2D1GeometrySink> sink;
        figure->Open(sink.receive());
        sink->BeginFigure(D2D1::Point2F(corners[0].x, corners[0].y), D2D1_FIGURE_BEGIN_FILLED);
        for (size_t i = 1; i < corners.size(); ++i) sink->AddLine(D2D1::Point2F(corners[i].x, corners[i].y));
        sink->EndFigure(D2D1_FIGURE_END_CLOSED);
        sink->Close();
    }
    const D2D1_MATRIX_3X2_F turn = D2D1::Matrix3x2F::Rotation(place.angle, D2D1::Point2F(hot.x, hot.y));
    ref.target->BeginDraw();
    ref.target->DrawBitmap(image.get(), D2D1::RectF(0.0f, 0.0f, float(2 * W), float(2 * H)), 1.0f,
                           D2D1_BITMAP_INTERPOLATION_MODE_LINEAR, nullptr);
    ref.target->SetTransform(turn);
    ref.brush->SetColor(D2D1::ColorF(1, 0, 0, 1));
    ref.target->FillGeometry(figure.get(), ref.brush.get());
    ref.brush->SetColor(D2D1::ColorF(0, 0, 0, 1));
    ref.target->DrawGeometry(figure.get(), ref.brush.get(), 1.0f);
    ref.target->SetTransform(D2D1::Matrix3x2F::Identity());
    ASSERT_HRESULT_SUCCEEDED(ref.target->EndDraw());

    // The image, away from every figure and label.
    for (const POINT p : {POINT{150, 200}, POINT{300, 30}, POINT{5, 230}}) {
        SCOPED_TRACE(::testing::Message() << "image at " << p.x << "," << p.y);
        EXPECT_TRUE(Near(PicturePixel(view, p.x, p.y), ref.Pixel(UINT(p.x), UINT(p.y)), 4));
    }
    // The rectangle spans image pixels 10 to 30 across and 10 to 20 down: client 20 to 62 and 20 to 42, two client
    // pixels an image pixel. Its outline runs red along those edges, and inside it the image shows untouched but
    // for the markers of its extremes.
    auto redNear = [&](int x0, int x1, int y0, int y1) {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                if (IsRed(PicturePixel(view, x, y))) return true;
        return false;
    };
    for (int y : {28, 36}) {
        SCOPED_TRACE(::testing::Message() << "row " << y);
        EXPECT_TRUE(redNear(19, 22, y, y)) << "the left edge";
        EXPECT_TRUE(redNear(59, 62, y, y)) << "the right edge";
    }
    EXPECT_TRUE(redNear(36, 36, 39, 42)) << "the bottom edge";
    int inside = 0, differing = 0;
    for (int y = 25; y < 37; ++y)
        for (int x = 25; x < 57; ++x) {
            const int dx0 = x - 21, dy0 = y - 21, dx1 = x - 61, dy1 = y - 41;
            if (dx0 * dx0 + dy0 * dy0 <= 36 || dx1 * dx1 + dy1 * dy1 <= 36) continue;  // the extremes' discs
            ++inside;
            differing += !Near(PicturePixel(view, x, y), ref.Pixel(UINT(x), UINT(y)), 4);
        }
    EXPECT_GT(inside, 250);
    EXPECT_EQ(differing, 0) << "the inside is not filled";
    // The extremes' discs: the coldest pixel at its top-left in blue, the hottest at its bottom-right in red.
    EXPECT_TRUE(IsBlue(PicturePixel(view, 21, 21))) << "coldest";
    EXPECT_TRUE(IsRed(PicturePixel(view, 61, 41))) << "hottest";

    // The label above the rectangle: white glyphs ringed dark, whose edge takes the ROI's colour, as every label
    // of a ROI does. The ring stays dark; the glyphs' rims blend into red.
    int glyphs = 0, redRims = 0, otherRims = 0;
    for (int y = 1; y < 19; ++y)
        for (int x = 15; x < 2 * W - 1; ++x) {
            const auto c = PicturePixel(view, x, y);
            if (c[0] < 240 || c[1] < 240 || c[2] < 240 || Near(c, ref.Pixel(UINT(x), UINT(y)), 30)) continue;
            ++glyphs;
            for (const POINT d : {POINT{-1, 0}, POINT{1, 0}, POINT{0, -1}, POINT{0, 1}}) {
                const auto n = PicturePixel(view, x + d.x, y + d.y);
                if (Near(n, ref.Pixel(UINT(x + d.x), UINT(y + d.y)), 30)) continue;
                if (n[0] - std::max(n[1], n[2]) > 60) ++redRims;
                if (n[1] - std::max(n[0], n[2]) > 60 || n[2] - std::max(n[0], n[1]) > 60) ++otherRims;
            }
        }
    EXPECT_GT(glyphs, 20) << "the label's glyphs above the rectangle";
    EXPECT_GT(redRims, glyphs / 8) << "glyph rims in the ROI's red, of " << glyphs << " glyph pixels";
    EXPECT_EQ(otherRims, 0);

    // The hot marker: red inside its figure, at the middle of its corners turned about the pixel, as Direct2D drew it.
    float mx = 0.0f, my = 0.0f;
    for (const auto& c : corners) {
        mx += c.x * turn._11 + c.y * turn._21 + turn._31;
        my += c.y * turn._22 + c.x * turn._12 + turn._32;
    }
    mx /= float(corners.size());
    my /= float(corners.size());
    ASSERT_TRUE(IsRed(ref.Pixel(UINT(mx), UINT(my))));
    EXPECT_TRUE(IsRed(PicturePixel(view, int(mx), int(my)))) << "marker at " << mx << "," << my;
    // Where Direct2D's figure is: every red pixel of the picture's marker lies on or beside a red pixel of Direct2D's,
    // and every pixel inside Direct2D's red (its neighbours red too) is red in the picture: the same figure, give or
    // take a rim pixel that the two draw differently (Wine's aliased edge against the coverage of Windows).
    auto refRed = [&](int x, int y) { return IsRed(ref.Pixel(UINT(x), UINT(y))); };
    int strays = 0, holes = 0, interior = 0;
    for (int y = int(my) - 10; y <= int(my) + 10; ++y)
        for (int x = int(mx) - 10; x <= int(mx) + 10; ++x) {
            bool besideRef = false, allRef = true;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    besideRef = besideRef || refRed(x + dx, y + dy);
                    allRef = allRef && refRed(x + dx, y + dy);
                }
            strays += IsRed(PicturePixel(view, x, y)) && !besideRef;
            interior += allRef;
            holes += allRef && !IsRed(PicturePixel(view, x, y));
        }
    EXPECT_GT(interior, 5);
    EXPECT_EQ(strays, 0) << "red pixels of the marker beyond Direct2D's figure";
    EXPECT_EQ(holes, 0) << "pixels inside Direct2D's figure that the marker leaves";
}

// With no ROI to outline the view keeps no figures' layer: an empty one the pane's size still cost a Direct2D
// drawing at every new size of the pane, and a blend at every frame.
TEST_F(ScreenViewTest, NothingToOutlineKeepsNoFiguresLayer) {
    const ValuesAtEveryPaint everyPaint;
    PutGradientFrame(cam, {120, 80});
    auto compose = [&] { ComposeNewest(view, cam); };
    auto edgeAt = [&](int imageX, int y) { return RedEdgeAt(view, imageX, y); };
    compose();
    EXPECT_EQ(view.Figures().Redraws(), 0) << "a layer was drawn with nothing on it";
    StartTool(kROIRect);
    Drag(Px(10, 10), Px(30, 20));
    Hover(Px(150, 100));
    compose();
    ASSERT_TRUE(edgeAt(10, 36));
    const int draws = view.Figures().Redraws();
    EXPECT_GT(draws, 0);
    cam.EditROI(1, [](CameraROISlot& slot) { slot.record.config.enabled = 0; });
    compose();
    EXPECT_FALSE(edgeAt(10, 36)) << "the outline of a ROI turned off stayed";
    EXPECT_EQ(view.Figures().Redraws(), draws);
}

// The figures' layer is kept from paint to paint: it must be drawn again for every change of what it shows, and
// only then.
TEST_F(ScreenViewTest, KeptFiguresFollowEveryChangeAndOnlyThen) {
    const ValuesAtEveryPaint everyPaint;
    StartTool(kROIRect);
    Drag(Px(10, 10), Px(30, 20));
    Hover(Px(150, 100));
    PutGradientFrame(cam, {120, 80});
    auto compose = [&] { ComposeNewest(view, cam); };
    auto edgeAt = [&](int imageX, int y) { return RedEdgeAt(view, imageX, y); };
    compose();
    ASSERT_TRUE(edgeAt(10, 36));
    int draws = view.Figures().Redraws();
    auto drawn = [&] {
        const int now = view.Figures().Redraws();
        const bool again = now != draws;
        draws = now;
        return again;
    };

    PutGradientFrame(cam, {40, 90});
    compose();
    EXPECT_FALSE(drawn()) << "a new frame alone keeps the figures";

    // Moved through the camera's door, as a dialog or a loaded ROI set does: no mouse in the view.
    cam.EditROI(1, [](CameraROISlot& slot) { slot.record.config.x = 50; });
    compose();
    EXPECT_TRUE(drawn()) << "moved";
    EXPECT_TRUE(edgeAt(50, 36));
    EXPECT_FALSE(edgeAt(10, 36)) << "no outline left at the old place";

    cam.EditROI(1, [](CameraROISlot& slot) { slot.record.color = 0x00FF00; });
    compose();
    EXPECT_TRUE(drawn()) << "recoloured";
    EXPECT_FALSE(edgeAt(50, 36));

    // Hovered: its handles appear.
    Hover(Px(60, 15));
    ASSERT_EQ(roiMan.GetHoveredROI(), 1);
    compose();
    EXPECT_TRUE(drawn()) << "hovered";

    // An alarm raised on it: the highlight shows once the blink's first dark phase is over.
    AlarmSlot& alarm = ThermalCameraTestAccess::Alarms(cam)[0];
    alarm.enabled = 1;
    alarm.effect = AlarmEffect{0, 1.0f, 6, 0x0000FF};
    cam.EditROI(1, [](CameraROISlot& slot) { slot.record.alarmMask = 1; });
    Sleep(600);
    compose();
    EXPECT_TRUE(drawn()) << "alarm raised";
    alarm.enabled = 0;
    cam.EditROI(1, [](CameraROISlot& slot) { slot.record.alarmMask = 0; });

    compose();
    drawn();
    compose();
    EXPECT_FALSE(drawn()) << "nothing changed";

    // An alarm raised on the whole image blinks on the picture itself, twice a second also over a picture that
    // stands: the kept figures stay as they are.
    alarm.enabled = 1;
    view.Overlays().SetAlarmMaskSource([] { return 1u; });
    view.Overlays().Reset();
    for (bool outlined : {true, false, true}) {
        SCOPED_TRACE(outlined);
        Sleep(600);
        compose();
        EXPECT_EQ(IsRed(PicturePixel(view, 1, 40)), outlined) << "the alarm's outline along the left edge";
        EXPECT_FALSE(drawn()) << "the alarm's blink drew the kept figures again";
    }
    view.Overlays().SetAlarmMaskSource(nullptr);
    alarm.enabled = 0;
}

// The banner of a drawing under way names the way out (Esc): a ROI's label under it must not hide it.
TEST_F(ScreenViewTest, DrawingBannerLiesOverTheROILabels) {
    const ValuesAtEveryPaint everyPaint;
    wchar_t module[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, module, MAX_PATH);
    CString folder(module);
    folder = folder.Left(folder.ReverseFind(L'\\'));
    ASSERT_TRUE(MyHelper::GetInstance().LoadLanguageModule(folder + L"\\Language\\Resource_eng.dll"));
    // The banner's face; the view tests run without the program's fonts.
    D2DManager& d2d = D2DManager::GetInstance();
    struct Restore {
        CString slot;
        ~Restore() {
            MyHelper::GetInstance().FreeLanguageResource();
            D2DManager::GetInstance().SetFontSlot(2, slot);
        }
    } restore{d2d.GetFontSlotName(2)};
    d2d.SetFontSlot(2, L"Arial");
    // A rectangle near the top right: its label, above it, lies where the banner goes.
    StartTool(kROIRect);
    Drag(Px(W - 90, 25), Px(W - 40, 35));
    Hover(Px(10, H - 10));
    SetCursorPos(2 * W + 100, 2 * H + 100);
    PutGradientFrame(cam, {20, 200});
    auto compose = [&] {
        const FramePin frame = cam.Frame().Pin();
        view.ComposePicture(frame.get(), frame->display.get());
    };
    auto white = [](std::array<int, 3> c) { return c[0] > 235 && c[1] > 235 && c[2] > 235; };
    compose();
    // The label's glyphs in the rows above the rectangle: white, ringed dark (the image's own light pixels are not).
    auto ringed = [&](int x, int y) {
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx) {
                const auto n = PicturePixel(view, x + dx, y + dy);
                if (std::max({n[0], n[1], n[2]}) < 80) return true;
            }
        return false;
    };
    std::vector<POINT> glyphs;
    for (int y = 12; y < 48; ++y)
        for (int x = 2 * W - 200; x < 2 * W - 12; ++x)
            if (white(PicturePixel(view, x, y)) && ringed(x, y)) glyphs.push_back({x, y});
    ASSERT_GT(glyphs.size(), 20u) << "no label above the rectangle";

    view.SetDrawingMode(1);
    compose();
    int shown = 0;
    for (const POINT p : glyphs) shown += white(PicturePixel(view, p.x, p.y));
    EXPECT_EQ(shown, 0) << "label pixels over the banner, of " << glyphs.size();
    // The banner itself: its text in its own red (199, 99, 92), not the ROI's.
    int bannerText = 0;
    for (int y = 12; y < 60; ++y)
        for (int x = 2 * W - 400; x < 2 * W - 12; ++x)
            bannerText += Near(PicturePixel(view, x, y), {199, 99, 92}, 25);
    EXPECT_GT(bannerText, 50);
    view.SetDrawingMode(-1);
    compose();
    int back = 0;
    for (const POINT p : glyphs) back += white(PicturePixel(view, p.x, p.y));
    EXPECT_EQ(back, int(glyphs.size())) << "the label shows again once the drawing ends";
}

// ---- Every paint shows one frame: the picture and what is drawn on it.

namespace {

// A hot spot that jumps between eight places on a ring, three places on at every frame, so that a marker left
// from an earlier frame stands far from the spot of the picture under it; a second, cooler spot does the same
// on a ring of its own inside a ROI, where the ROI marks its hottest pixel.
struct JumpingSpots {
    static constexpr int kPlaces = 8;
    static IPoint Place(int place, IPoint centre, int radius) {
        const double angle = 2.0 * 3.14159265358979 * place / kPlaces;
        return {centre.x + int(std::lround(radius * std::cos(angle))), centre.y + int(std::lround(radius * std::sin(angle)))};
    }
    static int PlaceOf(uint32_t frame) { return int((frame * 3) % kPlaces); }
    IPoint Hot(int place) const { return Place(place, {W / 4, H / 2}, H / 5); }
    IPoint Warm(int place) const { return Place(place, {3 * W / 4, H / 2}, H / 6); }

    // Frame n into raw buffer 0 as the receive thread hands it over: a gentle gradient, a fixed cold pixel and
    // the two cones at their places.
    void Put(ThermalCamera& cam, uint32_t n) const {
        uint16_t* raw = ThermalCameraTestAccess::RawBuffer(cam, 0);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) raw[size_t(y) * size_t(W) + size_t(x)] = uint16_t(5000 + 2 * x + y);
        Cone(raw, Hot(PlaceOf(n)), 12000);
        Cone(raw, Warm(PlaceOf(n)), 9000);
        raw[size_t(H - 10) * size_t(W) + 10] = 3000;
        halvex::PutU32LE(reinterpret_cast<uint8_t*>(raw + size_t(W) * H + 146), n);
        ThermalCameraTestAccess::RawSequence(cam, 0) += 2;
        ThermalCameraTestAccess::LatestRaw(cam).store(raw);
    }
    void Cone(uint16_t* raw, IPoint c, int peak) const {
        for (int y = c.y - kRadius; y <= c.y + kRadius; ++y)
            for (int x = c.x - kRadius; x <= c.x + kRadius; ++x) {
                const double d = std::hypot(double(x - c.x), double(y - c.y)) / kRadius;
                uint16_t& v = raw[size_t(y) * size_t(W) + size_t(x)];
                if (d < 1.0) v = uint16_t(std::lround(peak + (v - peak) * d));
            }
    }
    static constexpr int kRadius = 14;
    int W = 0, H = 0;
};

}  // namespace

// The camera's frames come from another thread while the window is kept busy with pointer moves; after every round
// of messages the last picture composed is read as the operator sees it: the spot it shows is the brightest of the
// places (a grey palette), and the hot marker and the ROI's mark of its hottest pixel must stand on that spot, not
// on one of a frame before. The labels' numbers keep their refresh interval.
TEST_F(ScreenViewTest, MarkersStandOnTheSpotOfThePictureUnderThemAtEveryPaint) {
    ASSERT_EQ(EnvironmentMan::GetInstance().REFRESH_INTERVAL.load(), 200);
    cam.ApplyPalette(1, 0, 0);
    const JumpingSpots spots{W, H};
    // A ROI around the cooler ring only, its marks of the extremes on.
    StartTool(kROIRect);
    Drag(Px(W / 2 + 20, 30), Px(W - 10, H - 30));
    ASSERT_TRUE(ThermalCameraTestAccess::ROI(cam, 1).Enabled());
    ASSERT_EQ(ThermalCameraTestAccess::ROI(cam, 1).record.flag, 1);
    SetCursorPos(2 * W + 100, 2 * H + 100);
    Hover(Px(5, 5));

    constexpr uint32_t kFrames = 90;
    std::atomic<bool> done{false};
    std::thread stream([&] {
        for (uint32_t n = 2; n < 2 + kFrames; ++n) {
            spots.Put(cam, n);
            cam.ProcessFrame();
            Sleep(30);
        }
        done = true;
    });
    const RectF client = view.ClientRectF();
    // The spot's bright pixels around a place: the marker and its label cover a part of them.
    auto whites = [&](IPoint p) {
        int count = 0;
        for (int dy = -12; dy <= 12; ++dy)
            for (int dx = -12; dx <= 12; ++dx) {
                const auto c = PicturePixel(view, 2 * p.x + 1 + dx, 2 * p.y + 1 + dy);
                count += c[0] > 200 && c[1] > 200 && c[2] > 200;
            }
        return count;
    };
    // The hot marker's figure points at the spot's pixel: red at the middle of its corners turned about it.
    auto hotMarkerAt = [&](int place) {
        const IPoint hot = spots.Hot(place);
        const PointF tip = MarkerPoint(view.Geometry(), hot.x, hot.y, client);
        const LabelPlacement placed =
            PlaceLabelBox({tip.x, tip.y}, 1, LayoutRect{client.left, client.top, client.right, client.bottom});
        const D2D1_MATRIX_3X2_F turn = D2D1::Matrix3x2F::Rotation(placed.angle, D2D1::Point2F(tip.x, tip.y));
        float mx = 0.0f, my = 0.0f;
        const auto corners = MarkerFigure({tip.x, tip.y});
        for (const auto& c : corners) {
            mx += c.x * turn._11 + c.y * turn._21 + turn._31;
            my += c.y * turn._22 + c.x * turn._12 + turn._32;
        }
        return IsRed(PicturePixel(view, int(mx / float(corners.size())), int(my / float(corners.size()))));
    };
    // The ROI's mark of its hottest pixel: a red disc on the centre of the cooler spot's pixel.
    auto roiMarkAt = [&](int place) {
        const IPoint warm = spots.Warm(place);
        return IsRed(PicturePixel(view, 2 * warm.x + 1, 2 * warm.y + 1));
    };
    int checked = 0, unclear = 0, places = 0, markerOff = 0, roiMarkOff = 0, lastPlace = -1;
    const ULONGLONG end = GetTickCount64() + 60000;
    while (!done && GetTickCount64() < end) {
        Hover(Px(5 + checked % 2, 5));
        if (view.Picture().empty()) continue;
        // The spot of the picture: by far the brightest of the eight places.
        int shown = -1, best = -1, runnerUp = -1;
        for (int k = 0; k < JumpingSpots::kPlaces; ++k) {
            const int b = whites(spots.Hot(k));
            if (b > best) {
                runnerUp = best;
                best = b;
                shown = k;
            } else if (b > runnerUp) {
                runnerUp = b;
            }
        }
        // Until the first of the frames shows, the picture is the flat frame the test began with.
        if (best < 150 || runnerUp * 2 > best) {
            unclear += checked > 0;
            continue;
        }
        ++checked;
        if (shown != lastPlace) ++places;
        lastPlace = shown;
        markerOff += !hotMarkerAt(shown);
        roiMarkOff += !roiMarkAt(shown);
    }
    stream.join();
    ASSERT_TRUE(done) << "the frames did not end within 60 s";
    EXPECT_EQ(unclear, 0) << "pictures without a single spot";
    EXPECT_GT(places, 20) << "too few frames seen to tell, of " << checked << " pictures";
    EXPECT_EQ(markerOff, 0) << "pictures whose hot marker stood off their spot, of " << checked;
    EXPECT_EQ(roiMarkOff, 0) << "pictures whose ROI mark stood off their hottest pixel, of " << checked;

    // A paint holds its frame while the camera publishes the next: what it draws on the picture is still its
    // frame's.
    spots.Put(cam, 3);
    cam.ProcessFrame();
    const FramePin held = cam.Frame().Pin();
    spots.Put(cam, 4);
    cam.ProcessFrame();
    ASSERT_NE(cam.Frame().Pin().get(), held.get());
    view.ComposePicture(held.get(), held->display.get());
    const int place = JumpingSpots::PlaceOf(3);
    ASSERT_GE(whites(spots.Hot(place)), 150) << "the held frame's spot";
    EXPECT_TRUE(hotMarkerAt(place));
    EXPECT_TRUE(roiMarkAt(place));
}

// A picture computed again within the markers' refresh interval, with nothing after it (a view toggle clicked twice
// on a paused recording): the markers still come to lie where that picture has its extremes, not where the one
// before had them.
TEST_F(ScreenViewTest, MarkersCatchUpWithAPictureThatStandsAfterAQuickSecondChange) {
    EnvironmentMan& environment = EnvironmentMan::GetInstance();
    const int interval = environment.REFRESH_INTERVAL.exchange(200);
    SetCursorPos(2 * W + 100, 2 * H + 100);
    auto redNear = [&](int cx, int cy) {
        int red = 0;
        for (int y = std::max(cy - 20, 0); y <= std::min(cy + 20, 2 * H - 1); ++y)
            for (int x = std::max(cx - 20, 0); x <= std::min(cx + 20, 2 * W - 1); ++x)
                red += IsRed(PicturePixel(view, x, y));
        return red;
    };
    const IPoint hot{120, 80};
    const POINT shown{2 * hot.x, 2 * hot.y}, mirrored{2 * (W - 1 - hot.x), 2 * hot.y};
    PutGradientFrame(cam, hot);
    view.UpdateWindow();
    Sleep(250);

    cam.SetGeneral(GeneralKey::Mirror, 1);
    cam.ProcessFrame();
    view.UpdateWindow();
    ASSERT_GT(redNear(mirrored.x, mirrored.y), 20) << "the mirrored picture's hot marker";
    cam.SetGeneral(GeneralKey::Mirror, 0);
    cam.ProcessFrame();
    view.UpdateWindow();
    AfxPumpFor(800);
    EXPECT_GT(redNear(shown.x, shown.y), 20) << "no hot marker on the hottest pixel of the picture shown";
    EXPECT_EQ(redNear(mirrored.x, mirrored.y), 0) << "the hot marker of the picture before stayed";
    environment.REFRESH_INTERVAL = interval;
}
