/*
 * Drives the isotherm dialog for the camera's first isotherm and checks when its edits reach the
 * camera. The dialog edits a copy of the record, read here through Copy(), and only OK or Apply
 * writes it back, so most tests compare that copy, the control texts and the camera's own record
 * at chosen moments. The fixture connects a camera, processes one frame and gives the isotherm a
 * known band tracked by level. Tests that need temperatures switch the track mode in the dialog or
 * change the record before opening it.
 */
#include "dialog_driver.h"

#include "app/dialogs/iso_properties_dlg.h"
#include "testkit/camera_access.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Dlg = ISOPropertiesDlg;

class IsoDialogTest : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        ConnectAndBind();
        IsothermRecord& iso = ThermalCameraTestAccess::Image(cam).isotherms[0];
        // The reset comes first because it would overwrite the values set below; fields not named
        // here keep what it gives them.
        ResetIsotherm(iso, 0);
        iso.config.enabled = 1;
        iso.config.trackByColor = 1;
        iso.config.levelMin = 100;
        iso.config.levelMax = 200;
        // 0.53f lies slightly below 0.53, so a slider position cut off without care would read 52
        // where the first test expects 53.
        iso.config.alpha = 0.53f;
    }
};

TEST_F(IsoDialogTest, OpensFromTheRecordAndEditsOnlyTheCopy) {
    Dlg dlg(&cam, 0, nullptr);
    INT_PTR result = RunDialog(dlg, [&] {
        EXPECT_EQ(CheckedOf(dlg, Dlg::kEnabled), 1);
        EXPECT_EQ(TextOf(dlg, 1001), L"ISOTherm 0");
        EXPECT_EQ(TextOf(dlg, Dlg::kUpper), L"200");
        EXPECT_EQ(TextOf(dlg, Dlg::kLower), L"100");
        auto* slider = dynamic_cast<D2DUISlider*>(dlg.FindControl(Dlg::kAlpha));
        // A failed ASSERT leaves only the script; the driver's timer then ends the dialog.
        ASSERT_NE(slider, nullptr);
        EXPECT_EQ(slider->value, 53);
        // Palette mode: the colour swatch goes off, the palette combo on.
        dlg.onRadioBtnSel(Dlg::kColourOrPalette, 1);
        EXPECT_FALSE(EnabledOf(dlg, Dlg::kColour));
        EXPECT_TRUE(EnabledOf(dlg, Dlg::kPalette));
        // Switching the isotherm off disables the whole page.
        Click(dlg, Dlg::kEnabled);
        EXPECT_FALSE(EnabledOf(dlg, Dlg::kPalette));
        EXPECT_FALSE(EnabledOf(dlg, Dlg::kUpper));
        // The dialog shows the isotherm as off by now, yet the camera's record must still say on.
        EXPECT_EQ(ThermalCameraTestAccess::Image(cam).isotherms[0].config.enabled, 1u) << "the camera changed before OK";
        Click(dlg, Dlg::kCancel);
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(ThermalCameraTestAccess::Image(cam).isotherms[0].config.usePalette, 0u);
    EXPECT_EQ(ThermalCameraTestAccess::Image(cam).isotherms[0].config.enabled, 1u);
}

TEST_F(IsoDialogTest, EndCaptionsNameTheUnitOfTheTrackMode) {
    // The caption words come from this language module, so it is declared before the dialog and
    // outlives it.
    EnglishTexts english;
    ASSERT_TRUE(english.loaded);
    Dlg dlg(&cam, 0, nullptr);
    RunDialog(dlg, [&] {
        // The fixture tracks by level, so the captions carry no unit until the track mode is
        // switched to temperatures below.
        EXPECT_EQ(TextOf(dlg, Dlg::kUpperLabel), L"Max");
        EXPECT_EQ(TextOf(dlg, Dlg::kLowerLabel), L"Min");
        dlg.onComboSel(Dlg::kTrackMode, 0);
        const CString unit = EnvironmentMan::GetInstance().GetTempUnit();
        EXPECT_EQ(TextOf(dlg, Dlg::kUpperLabel), L"Max (" + unit + L")");
        EXPECT_EQ(TextOf(dlg, Dlg::kLowerLabel), L"Min (" + unit + L")");
        Click(dlg, Dlg::kCancel);
    });
}

TEST_F(IsoDialogTest, TypedLevelsAreClampedAndAnEmptyRangeIsRefused) {
    Dlg dlg(&cam, 0, nullptr);
    DriveLog log;
    RunDialog(
        dlg,
        [&] {
            Click(dlg, Dlg::kUpper);
            // 1 stands for the upper end being edited and 0 for none.
            EXPECT_EQ(dlg.EditTarget(), 1);
            TypeInEditor(dlg.Editor().edit, L"999", VK_RETURN);
            EXPECT_EQ(dlg.EditTarget(), 0);
            EXPECT_EQ(dlg.Copy().config.levelMax, 255u);
            EXPECT_EQ(TextOf(dlg, Dlg::kUpper), L"255");
            // Escape leaves the value alone.
            Click(dlg, Dlg::kUpper);
            TypeInEditor(dlg.Editor().edit, L"7", VK_ESCAPE);
            EXPECT_EQ(dlg.Copy().config.levelMax, 255u);
            EXPECT_FALSE(dlg.Editor().Visible());
            // Equal ends are refused with the range message, and nothing reaches the camera.
            Click(dlg, Dlg::kUpper);
            // The lower end is still the fixture's 100, so this makes both ends equal, and the
            // order check is strict.
            TypeInEditor(dlg.Editor().edit, L"100", VK_RETURN);
            Click(dlg, Dlg::kOK);
            // Gives the message box time to open and be closed by the driver's hook, which puts
            // its text into log.boxes.
            Pump(100);
            EXPECT_EQ(log.boxes.size(), 1u);
            EXPECT_TRUE(dlg.IsWindow()) << "OK closed a refused dialog";
            EXPECT_EQ(ThermalCameraTestAccess::Image(cam).isotherms[0].config.levelMax, 200u);
            Click(dlg, Dlg::kCancel);
        },
        &log);
    EXPECT_EQ(ThermalCameraTestAccess::Image(cam).isotherms[0].config.levelMax, 200u);
}

TEST_F(IsoDialogTest, OpenEndsExcludeEachOtherAndPinTheScale) {
    Dlg dlg(&cam, 0, nullptr);
    RunDialog(dlg, [&] {
        // Type 2 is open downwards: the lower end goes to 0, the bottom of the level scale, and
        // can no longer be edited. Opening upwards instead clears this check, pins the upper end
        // to 255 and frees the lower one.
        Click(dlg, Dlg::kOpenDown);
        EXPECT_EQ(dlg.Copy().config.isoType, 2u);
        EXPECT_EQ(TextOf(dlg, Dlg::kLower), L"0");
        EXPECT_FALSE(EnabledOf(dlg, Dlg::kLower));
        Click(dlg, Dlg::kOpenUp);
        EXPECT_EQ(CheckedOf(dlg, Dlg::kOpenDown), 0);
        EXPECT_EQ(dlg.Copy().config.isoType, 1u);
        EXPECT_EQ(TextOf(dlg, Dlg::kUpper), L"255");
        EXPECT_TRUE(EnabledOf(dlg, Dlg::kLower));
        EXPECT_FALSE(EnabledOf(dlg, Dlg::kUpper));
        // A second click on the same check switches it off, which returns to a closed band, type
        // 0.
        Click(dlg, Dlg::kOpenUp);
        EXPECT_EQ(dlg.Copy().config.isoType, 0u);
        // Temperatures: the upper end takes the camera's highest temperature.
        dlg.onComboSel(Dlg::kTrackMode, 0);
        EXPECT_EQ(dlg.Copy().config.trackByColor, 0u);
        Click(dlg, Dlg::kOpenUp);
        // In temperatures the open end takes the top of the camera's range, where tracking by
        // level would take 255.
        EXPECT_FLOAT_EQ(dlg.Copy().config.tempMax, ThermalCameraTestAccess::Image(cam).range.max);
        Click(dlg, Dlg::kCancel);
    });
}

TEST_F(IsoDialogTest, ApplyStoresAndCancelAfterApplyKeepsIt) {
    Dlg dlg(&cam, 0, nullptr);
    INT_PTR result = RunDialog(dlg, [&] {
        Click(dlg, Dlg::kLower);
        TypeInEditor(dlg.Editor().edit, L"20", VK_RETURN);
        dlg.onSliderPos(Dlg::kAlpha, 59);
        Click(dlg, Dlg::kApply);
        EXPECT_TRUE(dlg.IsWindow());
        EXPECT_EQ(ThermalCameraTestAccess::Image(cam).isotherms[0].config.levelMin, 20u);
        EXPECT_FLOAT_EQ(ThermalCameraTestAccess::Image(cam).isotherms[0].config.alpha, 0.59f);
        // The settings key counts from 1, so isotherm 0 is stored as ISO_THERM_1.
        Json::Value iso = CameraSection()["ISO_THERM_1"];
        EXPECT_TRUE(iso.isObject()) << CameraSection().toStyledString();
        EXPECT_EQ(iso["MIN_VALUE"].asString(), "20") << iso.toStyledString();
        // An edit made after Apply: Cancel must drop this 30 while the applied 20 stays.
        Click(dlg, Dlg::kLower);
        TypeInEditor(dlg.Editor().edit, L"30", VK_RETURN);
        Click(dlg, Dlg::kCancel);
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(ThermalCameraTestAccess::Image(cam).isotherms[0].config.levelMin, 20u);
}

TEST_F(IsoDialogTest, TemperaturesInFahrenheitAreClampedToTheCameraRange) {
    EnvironmentMan::GetInstance().TEMP_FORMAT = 1;
    // A reference to the live record, so the last check of the test sees what OK wrote there.
    IsothermRecord& iso = ThermalCameraTestAccess::Image(cam).isotherms[0];
    iso.config.trackByColor = 0;
    // The record holds Celsius whatever the display format: 30 shows as 30 * 9 / 5 + 32 = 86.0,
    // and a typed 212 is stored as 100. The typed -1000 falls below the camera's range and becomes
    // its minimum.
    iso.config.tempMin = 20.0f;
    iso.config.tempMax = 30.0f;
    Dlg dlg(&cam, 0, nullptr);
    INT_PTR result = RunDialog(dlg, [&] {
        EXPECT_EQ(TextOf(dlg, Dlg::kUpper), L"86.0");
        Click(dlg, Dlg::kUpper);
        TypeInEditor(dlg.Editor().edit, L"212", VK_RETURN);
        EXPECT_NEAR(dlg.Copy().config.tempMax, 100.0f, 1e-3);
        EXPECT_EQ(TextOf(dlg, Dlg::kUpper), L"212.0");
        Click(dlg, Dlg::kLower);
        TypeInEditor(dlg.Editor().edit, L"-1000", VK_RETURN);
        EXPECT_NEAR(dlg.Copy().config.tempMin, ThermalCameraTestAccess::Image(cam).range.min, 1e-3);
        Click(dlg, Dlg::kOK);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_NEAR(iso.config.tempMax, 100.0f, 1e-3);
}

// An isotherm applied (tracked by colour, open upwards, from level 100), then every field changed, the track mode too,
// and the dialog left without OK or Apply, each way it can be left: the camera's record and the settings keep what
// was applied.
TEST_F(IsoDialogTest, EveryFieldChangedThenLeftWithoutApplyLeavesTheIsothermAsApplied) {
    // Clicking the colour swatch opens a colour picker; this answers it at once, for every pass of
    // the loop.
    const ColourAnswer picker(RGB(10, 200, 30));
    // Takes the whole config as bytes, so a change in any field shows up, also in one that no
    // check names.
    auto record = [&] {
        const IsothermRecord now = cam.IsothermCopy(0);
        const auto* b = reinterpret_cast<const uint8_t*>(&now.config);
        return std::vector<uint8_t>(b, b + sizeof(now.config));
    };
    auto stored = [&] { return CameraSection()["ISO_THERM_1"].toStyledString(); };
    for (const LeaveBy leave : kEveryLeave) {
        SCOPED_TRACE(int(leave));
        std::vector<uint8_t> applied;
        std::string appliedStored;
        Dlg dlg(&cam, 0, nullptr);
        const INT_PTR result = RunDialog(dlg, [&] {
            // The click toggles, and from the second pass on the record is already open upwards
            // from the pass before, so an unconditional click would switch it off.
            if (CheckedOf(dlg, Dlg::kOpenUp) == 0) Click(dlg, Dlg::kOpenUp);
            Click(dlg, Dlg::kLower);
            TypeInEditor(dlg.Editor().edit, L"100", VK_RETURN);
            Click(dlg, Dlg::kApply);
            applied = record();
            appliedStored = stored();
            ASSERT_EQ(cam.IsothermCopy(0).config.isoType, 1u);
            // This is the text jsoncpp gives for a null value, which is what CameraSection yields
            // for a key that is not there.
            ASSERT_NE(appliedStored, "null\n") << "Apply stored nothing";

            // The helper opens the isotherm downwards before it types an upper end, since that
            // field is disabled while it is open upwards.
            ChangeEveryIsothermRow(dlg, Dlg::kColour);
            // Shows that the edits did arrive in the dialog's copy; without that, an unchanged
            // camera record would prove nothing.
            ASSERT_EQ(dlg.Copy().config.trackByColor, 0u);
            // Comes last because switching the isotherm off disables the other controls of the
            // page.
            Click(dlg, Dlg::kEnabled);
            EXPECT_EQ(record(), applied) << "a change reached the camera before OK or Apply";
            EXPECT_EQ(stored(), appliedStored);
            Leave(dlg, leave, Dlg::kCancel);
        });
        // Each way of leaving has to end the dialog as a cancel, the caption's close button
        // included.
        EXPECT_EQ(result, IDCANCEL);
        EXPECT_TRUE(record() == applied) << "the camera's record changed";
        EXPECT_EQ(stored(), appliedStored);
    }
}

}  // namespace
