/*
 * Drives the palette dialog and the temperature filter dialog through real clicks and checks what
 * reaches the camera and the stored settings. A test connects the fixture's camera, builds a
 * dialog on it and hands RunDialog a script that runs while the dialog is open. Once RunDialog has
 * returned, the result code, the camera's fields and the settings section are compared. File mode
 * changes the camera but must leave the settings alone, so those tests compare the section with a
 * copy taken beforehand.
 */
#include "dialog_driver.h"

#include "app/dialogs/select_palette_dlg.h"
#include "app/dialogs/temp_filter_dlg.h"
#include "testkit/camera_access.h"

#include <gtest/gtest.h>

namespace {

using PaletteDialogTest = DialogTest;
using FilterDialogTest = DialogTest;

TEST_F(PaletteDialogTest, ClickAppliesStoresAndCloses) {
    ConnectAndBind();
    SelectPaletteDlg dlg(&cam, nullptr);
    INT_PTR result = RunDialog(dlg, [&] {
        // Control ids 0 to 12 are also the palette numbers: a click on control 12 must give
        // palette 12.
        for (int i = 0; i < 13; ++i) ASSERT_NE(dlg.FindControl(i), nullptr) << i;
        EXPECT_EQ(TextOf(dlg, 12), L"Yellow");
        PostClick(dlg, 12);
    });
    // The script never clicks the close button, so the palette click itself must have ended the
    // dialog.
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(ThermalCameraTestAccess::Image(cam).palette.palette, 12);
    EXPECT_EQ(CameraSection()["GENERAL"]["PALETTE"].asString(), "12");
}

TEST_F(PaletteDialogTest, LastRowHoldsOneButtonInACellOfTheSameSize) {
    ConnectAndBind();
    SelectPaletteDlg dlg(&cam, nullptr);
    RunDialog(dlg, [&] {
        RectF first = AsControlBase(dlg.FindControl(0))->rect;
        RectF last = AsControlBase(dlg.FindControl(12))->rect;
        // Button 12 stands alone in its row. It must keep the width of button 0 instead of
        // stretching over the free space.
        EXPECT_NEAR(last.right - last.left, first.right - first.left, 1.0f);
        EXPECT_NEAR(last.left, first.left, 1.0f);
        EXPECT_GT(last.top, AsControlBase(dlg.FindControl(8))->rect.bottom);
        Click(dlg, kCloseButtonId);
    });
}

TEST_F(PaletteDialogTest, OpensCentredOnItsOwner) {
    ConnectAndBind();
    CWnd owner;
    // The owner spans 300 to 1300 and 200 to 900, so its centre is (800, 550). One pixel of
    // tolerance allows for halving an odd size.
    ASSERT_TRUE(owner.CreateEx(0, nullptr, L"owner", WS_POPUP | WS_VISIBLE, CRect(300, 200, 1300, 900), nullptr, 0));
    SelectPaletteDlg dlg(&cam, &owner);
    RunDialog(dlg, [&] {
        CRect r;
        dlg.GetWindowRect(&r);
        EXPECT_NEAR(r.CenterPoint().x, 800, 1);
        EXPECT_NEAR(r.CenterPoint().y, 550, 1);
        Click(dlg, kCloseButtonId);
    });
    owner.DestroyWindow();
}

TEST_F(PaletteDialogTest, BeforeTheFirstFrameClicksAreIgnored) {
    ASSERT_EQ(Connect() & 0xFFFF, 1);
    // Connecting without binding leaves no published frame, which is the state this test needs.
    ASSERT_EQ(ThermalCameraTestAccess::Published(cam).load(), nullptr);
    const int before = ThermalCameraTestAccess::Image(cam).palette.palette;
    SelectPaletteDlg dlg(&cam, nullptr);
    INT_PTR result = RunDialog(dlg, [&] {
        Click(dlg, 4);
        Pump(50);
        // The window must survive a palette click here, whereas with a frame the same click closes
        // it.
        EXPECT_TRUE(dlg.IsWindow());
        Click(dlg, kCloseButtonId);
    });
    // The close button also gives IDOK, so only the unchanged palette number shows that the click
    // was ignored.
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(ThermalCameraTestAccess::Image(cam).palette.palette, before);
}

TEST_F(PaletteDialogTest, FileModeAppliesWithoutStoringAndAMissingGeneralIsNotMade) {
    ConnectAndBind();
    {
        // The block releases the document lock before the dialog runs.
        ScopedLock guard(CameraEnv::Store().GetDocumentLock());
        CameraEnv::Store().GetDocument()["THERMAL_CAMERA"][settings_json::ToAnsi(kKey)].removeMember("GENERAL");
    }
    SelectPaletteDlg live(&cam, nullptr);
    RunDialog(live, [&] { Click(live, 3); });
    EXPECT_EQ(ThermalCameraTestAccess::Image(cam).palette.palette, 3);
    EXPECT_FALSE(CameraSection().isMember("GENERAL"));

    // Taken after the live dialog, so the last comparison covers the file mode dialog alone.
    const Json::Value before = CameraSection();
    ThermalCameraTestAccess::FileMode(cam) = 1;
    SelectPaletteDlg file(&cam, nullptr);
    RunDialog(file, [&] { Click(file, 9); });
    ThermalCameraTestAccess::FileMode(cam) = 0;
    EXPECT_EQ(ThermalCameraTestAccess::Image(cam).palette.palette, 9);
    EXPECT_EQ(CameraSection(), before);
}

TEST_F(FilterDialogTest, OkSetsTheCameraAndStoresGeneral) {
    ConnectAndBind();
    // Set before the dialog is built, because the slider must open on the camera's value.
    ThermalCameraTestAccess::Image(cam).boxBlur = 4;
    TempFilterDlg dlg(&cam, nullptr);
    INT_PTR result = RunDialog(dlg, [&] {
        auto* slider = dynamic_cast<D2DUISlider*>(dlg.FindControl(TempFilterDlg::kBoxBlur));
        ASSERT_NE(slider, nullptr);
        EXPECT_EQ(slider->value, 4);
        EXPECT_EQ(slider->text, L"4");
        EXPECT_EQ(slider->maxValue, 15);
        Click(dlg, TempFilterDlg::kFilter3x3);
        Click(dlg, TempFilterDlg::kSharpening);
        slider->SetPos(7, 1);
        // Moving the slider must also renew its text, not just its value.
        EXPECT_EQ(slider->text, L"7");
        Click(dlg, TempFilterDlg::kOK);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(ThermalCameraTestAccess::CameraData(cam).frameFilter, 1);
    EXPECT_EQ(ThermalCameraTestAccess::Image(cam).boxBlur, 7);
    EXPECT_EQ(ThermalCameraTestAccess::Image(cam).sharpening, 1);
    Json::Value general = CameraSection()["GENERAL"];
    EXPECT_EQ(general["3X3FILTER"].asString(), "1");
    EXPECT_EQ(general["BOX_BLUR"].asString(), "7");
    EXPECT_EQ(general["SHARPENING_FILTER"].asString(), "1");
}

TEST_F(FilterDialogTest, ApplyInFileModeStoresNothingAndCancelKeepsIt) {
    ConnectAndBind();
    const Json::Value before = CameraSection();
    ThermalCameraTestAccess::FileMode(cam) = 1;
    TempFilterDlg dlg(&cam, nullptr);
    INT_PTR result = RunDialog(dlg, [&] {
        dynamic_cast<D2DUISlider*>(dlg.FindControl(TempFilterDlg::kBoxBlur))->SetPos(15, 1);
        PostClick(dlg, TempFilterDlg::kApply);
        EXPECT_TRUE(dlg.IsWindow());
        PostClick(dlg, TempFilterDlg::kCancel);
    });
    ThermalCameraTestAccess::FileMode(cam) = 0;
    EXPECT_EQ(result, IDCANCEL);
    // Cancel after Apply does not take the applied strength back.
    EXPECT_EQ(ThermalCameraTestAccess::Image(cam).boxBlur, 15);
    EXPECT_EQ(CameraSection(), before);
}

TEST_F(FilterDialogTest, StoredValuesOutsideTheOfferedOnesAreKeptSafe) {
    ConnectAndBind();
    // A median filter the dialog does not offer stays as it is through an unchanged OK; a strength beyond the
    // slider's range is brought back into it.
    ThermalCameraTestAccess::CameraData(cam).frameFilter = 3;
    ThermalCameraTestAccess::Image(cam).boxBlur = 1000;
    TempFilterDlg dlg(&cam, nullptr);
    RunDialog(dlg, [&] {
        // Filter 3 shows as a plain checked box. OK must therefore keep the 3 and not write the
        // box's 1 over it.
        EXPECT_EQ(CheckedOf(dlg, TempFilterDlg::kFilter3x3), 1);
        EXPECT_EQ(dynamic_cast<D2DUISlider*>(dlg.FindControl(TempFilterDlg::kBoxBlur))->value, 15);
        Click(dlg, TempFilterDlg::kOK);
    });
    EXPECT_EQ(ThermalCameraTestAccess::CameraData(cam).frameFilter, 3);
    EXPECT_EQ(ThermalCameraTestAccess::Image(cam).boxBlur, 15);
    EXPECT_EQ(CameraSection()["GENERAL"]["3X3FILTER"].asString(), "3");
}

}  // namespace
