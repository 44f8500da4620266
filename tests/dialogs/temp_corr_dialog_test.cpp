#include "dialog_driver.h"

#include "app/dialogs/temp_corr_dlg.h"
#include "testkit/camera_access.h"

#include <gtest/gtest.h>

namespace {

using Dlg = TempCorrDlg;

class TempCorrDialogTest : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        ConnectAndBind();
        ThermalCameraTestAccess::ROI(cam, 0).correction = {0.95f, 20.0f, 1.0f, 0.0f};
        ThermalCameraTestAccess::ROI(cam, 0).ownCorrection = 0;
    }
};

TEST_F(TempCorrDialogTest, OpensDisabledWithoutUserCorrectionAndTypedValuesAreClamped) {
    EnvironmentMan::GetInstance().TEMP_FORMAT = 1;
    Dlg dlg(&cam, nullptr);
    INT_PTR result = RunDialog(dlg, [&] {
        EXPECT_EQ(CheckedOf(dlg, Dlg::kUserCorrection), 0);
        EXPECT_FALSE(EnabledOf(dlg, Dlg::kEmissivity));
        EXPECT_FALSE(EnabledOf(dlg, 1008));
        EXPECT_EQ(TextOf(dlg, Dlg::kAtmosphere), L"68.0");
        Click(dlg, Dlg::kUserCorrection);
        EXPECT_TRUE(EnabledOf(dlg, Dlg::kEmissivity));
        Click(dlg, Dlg::kEmissivity);
        TypeInEditor(dlg.Editor().edit, L"1.5", VK_RETURN);
        EXPECT_EQ(TextOf(dlg, Dlg::kEmissivity), L"1.00");
        Click(dlg, Dlg::kZeroOffset);
        TypeInEditor(dlg.Editor().edit, L"50", VK_RETURN);
        EXPECT_FLOAT_EQ(dlg.Copy().values.zeroOffset, 20.0f);
        EXPECT_EQ(TextOf(dlg, Dlg::kZeroOffset), L"36.0");
        Click(dlg, Dlg::kAtmosphere);
        TypeInEditor(dlg.Editor().edit, L"50", VK_RETURN);
        EXPECT_NEAR(dlg.Copy().values.atmosphereTemp, 10.0f, 1e-4);
        EXPECT_EQ(ThermalCameraTestAccess::ROI(cam, 0).ownCorrection, 0) << "the camera changed before OK";
        Click(dlg, Dlg::kOK);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(ThermalCameraTestAccess::ROI(cam, 0).ownCorrection, 1);
    EXPECT_FLOAT_EQ(ThermalCameraTestAccess::ROI(cam, 0).correction.emissivity, 1.0f);
    Json::Value corr = CameraSection()["TEMP_CORRECTION"];
    EXPECT_EQ(corr["USER_CORR"].asString(), "1");
    EXPECT_EQ(corr["EMISSIVITY"].asString(), "1.00");
    EXPECT_EQ(corr["ATM_TEMP"].asString(), "10.0");
    EXPECT_EQ(corr["ZERO_OFFSET"].asString(), "20.0");
}

TEST_F(TempCorrDialogTest, DefaultsThenCancelLeaveTheCameraAlone) {
    ThermalCameraTestAccess::ROI(cam, 0).correction = {0.8f, 30.0f, 0.9f, 2.0f};
    ThermalCameraTestAccess::ROI(cam, 0).ownCorrection = 1;
    Dlg dlg(&cam, nullptr);
    INT_PTR result = RunDialog(dlg, [&] {
        Click(dlg, Dlg::kDefaults);
        EXPECT_EQ(CheckedOf(dlg, Dlg::kUserCorrection), 0);
        EXPECT_EQ(TextOf(dlg, Dlg::kEmissivity), L"0.95");
        EXPECT_FALSE(EnabledOf(dlg, Dlg::kTransmission));
        Click(dlg, kCloseButtonId);
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(ThermalCameraTestAccess::ROI(cam, 0).ownCorrection, 1);
    EXPECT_FLOAT_EQ(ThermalCameraTestAccess::ROI(cam, 0).correction.emissivity, 0.8f);
}

TEST_F(TempCorrDialogTest, SwitchingOffRemovesTheSectionAndApplyStays) {
    ThermalCameraTestAccess::ROI(cam, 0).ownCorrection = 1;
    Dlg on(&cam, nullptr);
    RunDialog(on, [&] { Click(on, Dlg::kOK); });
    ASSERT_TRUE(CameraSection().isMember("TEMP_CORRECTION"));
    EXPECT_EQ(CameraSection()["TEMP_CORRECTION"]["EMISSIVITY"].asString(), "0.95");

    Dlg off(&cam, nullptr);
    RunDialog(off, [&] {
        Click(off, Dlg::kUserCorrection);
        Click(off, Dlg::kApply);
        EXPECT_TRUE(off.IsWindow());
        EXPECT_FALSE(CameraSection().isMember("TEMP_CORRECTION"));
        Click(off, Dlg::kCancel);
    });
    EXPECT_EQ(ThermalCameraTestAccess::ROI(cam, 0).ownCorrection, 0);
}

TEST_F(TempCorrDialogTest, FileModeChangesTheCameraButStoresNothing) {
    const Json::Value before = CameraSection();
    ThermalCameraTestAccess::FileMode(cam) = 1;
    Dlg dlg(&cam, nullptr);
    RunDialog(dlg, [&] {
        Click(dlg, Dlg::kUserCorrection);
        Click(dlg, Dlg::kTransmission);
        TypeInEditor(dlg.Editor().edit, L"0.5", VK_RETURN);
        Click(dlg, Dlg::kOK);
    });
    ThermalCameraTestAccess::FileMode(cam) = 0;
    EXPECT_FLOAT_EQ(ThermalCameraTestAccess::ROI(cam, 0).correction.transmission, 0.5f);
    EXPECT_EQ(CameraSection(), before);
}

}  // namespace
