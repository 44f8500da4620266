/*
 * Drives the ROI properties dialog on slot 1 of the fixture's camera and checks its rows, its
 * limits and what it writes. The dialog edits copies, seen through RecordCopy and Correction, and
 * the slot and the stored settings change on Apply or OK. Each test therefore sets up the slot
 * first, builds the dialog, plays a script inside RunDialog and then looks at the slot and the
 * ROI_1 section. Values are checked in up to four places: the text shown, the dialog's copy, the
 * camera's slot and the stored strings.
 */
#include "dialog_driver.h"

#include "app/d2dui/d2d_manager.h"
#include "app/dialogs/roi_properties_dlg.h"
#include "testkit/camera_access.h"
#include "testkit/control_table.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using Dlg = ROIPropertiesDlg;

// Gives each test a connected camera whose slot 1 holds a known ROI of kind 2. A test that needs
// something else calls MakeROI again or changes the slot through roi before it builds its dialog.
class ROIDialogTest : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        ConnectAndBind();
        MakeROI(2);
    }
    // Resets the slot before filling it, so nothing from an earlier dialog in the same test stays
    // behind. The isotherm is given levels 100 to 200 but is not switched on here.
    void MakeROI(uint32_t kind) {
        CameraROISlot& roi = ThermalCameraTestAccess::ROI(cam, 1);
        roi.Reset(1);
        roi.record.index = 1;
        roi.record.name = L"Furnace";
        roi.record.color = 0x00FF00;
        roi.record.flag = 1;
        EngineROIConfig& c = roi.record.config;
        c.enabled = 1;
        c.type = kind;
        c.x = 10;
        c.y = 10;
        c.width = 50;
        c.height = 40;
        // Kind 1 also gets two points, the opposite corners of the same box: 10 + 50 = 60 and 10 +
        // 40 = 50.
        if (kind == 1) {
            c.pointCount = 2;
            c.points[0] = {10, 10};
            c.points[1] = {60, 50};
        }
        c.iso.trackByColor = 1;
        c.iso.levelMin = 100;
        c.iso.levelMax = 200;
    }
    // Bound when the fixture is constructed, before SetUp runs. MakeROI refills the slot in place,
    // so the reference shows the current contents throughout a test.
    CameraROISlot& roi = ThermalCameraTestAccess::ROI(cam, 1);
};

// Every control's place, text and look, and every panel's rows and cells, as in the table in layouts/.
TEST_F(ROIDialogTest, KeepsItsControlsPlacesAndLooks) {
    Dlg dlg(&cam, 1, nullptr);
    std::string table;
    RunDialog(dlg, [&] {
        // The table has to be taken while the dialog is open; the comparison can wait until it has
        // closed.
        table = control_table::Table(dlg.Panels(), dlg.Controls());
        Click(dlg, Dlg::kCancel);
    });
    EXPECT_EQ(control_table::Compare(table, "roi_dialog.txt"), "");
}

TEST_F(ROIDialogTest, KindDecidesWhichRowsCanBeEdited) {
    struct Case {
        uint32_t kind;
        bool indicator, isotherm;
    };
    // Kinds 0 and 5 allow neither row, kind 1 the indicator only, kinds 2 and 3 both.
    const Case cases[] = {{0, false, false}, {5, false, false}, {1, true, false}, {2, true, true}, {3, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind);
        MakeROI(c.kind);
        Dlg dlg(&cam, 1, nullptr);
        RunDialog(dlg, [&] {
            EXPECT_EQ(TextOf(dlg, 1), L"Furnace");
            EXPECT_EQ(EnabledOf(dlg, Dlg::kIndicator), c.indicator);
            EXPECT_EQ(EnabledOf(dlg, 1002), c.indicator);
            EXPECT_EQ(EnabledOf(dlg, Dlg::kIsoUse), c.isotherm);
            // The box shows the record's flag, 1, in all five cases, even where the row is
            // disabled.
            EXPECT_EQ(CheckedOf(dlg, Dlg::kIndicator), 1);
            Click(dlg, Dlg::kCancel);
        });
    }
}

TEST_F(ROIDialogTest, IsothermBoundsAreCheckedOnlyWhileTheIsothermIsUsed) {
    // Equal to levelMin, so the range is empty: acceptable while the isotherm is off, refused once
    // it is on.
    roi.record.config.iso.levelMax = 100;
    DriveLog log;
    Dlg dlg(&cam, 1, nullptr);
    RunDialog(
        dlg,
        [&] {
            EXPECT_FALSE(EnabledOf(dlg, Dlg::kTrackMode));
            Click(dlg, Dlg::kUpper);
            EXPECT_EQ(dlg.EditTarget(), 0) << "a disabled field opened the editor";
            // Off: levels 100/100 pass.
            Click(dlg, Dlg::kApply);
            EXPECT_TRUE(log.boxes.empty());
            Click(dlg, Dlg::kIsoUse);
            EXPECT_TRUE(EnabledOf(dlg, Dlg::kTrackMode));
            EXPECT_TRUE(EnabledOf(dlg, Dlg::kIsoColour));
            // The isotherm starts in a mode that uses its own colour, so the palette row stays
            // disabled even after the isotherm is switched on.
            EXPECT_FALSE(EnabledOf(dlg, Dlg::kPalette));
            Click(dlg, Dlg::kApply);
            Pump(100);
            // Exactly one message box: the Apply with the isotherm off brought none, this one is
            // refused.
            EXPECT_EQ(log.boxes.size(), 1u);
            EXPECT_EQ(roi.record.config.iso.enabled, 0u) << "a refused isotherm reached the slot";
            Click(dlg, Dlg::kUpper);
            TypeInEditor(dlg.Editor().edit, L"300", VK_RETURN);
            // 300 is brought back to 255, the top grey level. With 100 below it the range is
            // valid, and OK goes through.
            EXPECT_EQ(TextOf(dlg, Dlg::kUpper), L"255");
            Click(dlg, Dlg::kOK);
        },
        &log);
    // Still one box, so OK raised no further complaint.
    EXPECT_EQ(log.boxes.size(), 1u);
    EXPECT_EQ(roi.record.config.iso.enabled, 1u);
    EXPECT_EQ(roi.record.config.iso.levelMax, 255u);
    Json::Value stored = CameraSection()["ROI_1"];
    ASSERT_TRUE(stored.isObject()) << CameraSection().toStyledString();
    EXPECT_EQ(stored["ROI_ISOTHERM"]["ISO_MAX_VALUE"].asString(), "255") << stored.toStyledString();
}

TEST_F(ROIDialogTest, OpenUpwardsPinsTheUpperBoundBeforeItIsShown) {
    roi.record.config.iso.enabled = 1;
    roi.record.config.iso.trackByColor = 0;
    roi.record.config.iso.tempMin = 10.0f;
    roi.record.config.iso.tempMax = 20.0f;
    // With this type the upper end is not the operator's to set: the 20.0 above must give way to
    // the top of the camera's range as soon as the dialog opens.
    roi.record.config.iso.isoType = 1;
    Dlg dlg(&cam, 1, nullptr);
    RunDialog(dlg, [&] {
        EXPECT_FLOAT_EQ(dlg.RecordCopy().config.iso.tempMax, ThermalCameraTestAccess::Image(cam).range.max);
        CString shown;
        // The expected text is built from the camera's own range, so the test does not depend on
        // one particular range.
        shown.Format(L"%.1f", ThermalCameraTestAccess::Image(cam).range.max);
        EXPECT_EQ(TextOf(dlg, Dlg::kUpper), shown);
        EXPECT_FALSE(EnabledOf(dlg, Dlg::kUpper));
        // Typed temperatures are clamped to the camera's range.
        Click(dlg, Dlg::kLower);
        TypeInEditor(dlg.Editor().edit, L"-300", VK_RETURN);
        EXPECT_FLOAT_EQ(dlg.RecordCopy().config.iso.tempMin, ThermalCameraTestAccess::Image(cam).range.min);
        // To grey levels and back does not give the same temperatures (whole levels), and never divides by an
        // empty span: a uniform frame falls back on the camera's range.
        dlg.onComboSel(Dlg::kTrackMode, 1);
        EXPECT_EQ(dlg.RecordCopy().config.iso.levelMax, 255u);
        // MakeROI left levelMin at 100, so the 0 can only come from converting the lower
        // temperature, which was just clamped to the bottom of the range.
        EXPECT_EQ(dlg.RecordCopy().config.iso.levelMin, 0u);
        Click(dlg, Dlg::kCancel);
    });
    EXPECT_EQ(roi.record.config.iso.isoType, 1u);
    // The pinned bound lived in the dialog's copy alone; the slot still has the 20.0 it was given.
    EXPECT_FLOAT_EQ(roi.record.config.iso.tempMax, 20.0f) << "Cancel wrote the slot";
}

// Grey-level ends are steps of the level window: their captions must not name the temperature unit.
TEST_F(ROIDialogTest, EndCaptionsNameTheUnitOfTheTrackMode) {
    // The captions below are compared with English words, so the texts must be loaded before the
    // dialog is built.
    EnglishTexts english;
    ASSERT_TRUE(english.loaded);
    roi.record.config.iso.enabled = 1;
    Dlg dlg(&cam, 1, nullptr);
    RunDialog(dlg, [&] {
        EXPECT_EQ(TextOf(dlg, 1017), L"Max");
        EXPECT_EQ(TextOf(dlg, 1018), L"Min");
        // Goes from grey levels to temperature and back, since the unit must both appear and
        // disappear again with the mode.
        dlg.onComboSel(Dlg::kTrackMode, 0);
        const CString unit = EnvironmentMan::GetInstance().GetTempUnit();
        EXPECT_EQ(TextOf(dlg, 1017), L"Max (" + unit + L")");
        EXPECT_EQ(TextOf(dlg, 1018), L"Min (" + unit + L")");
        dlg.onComboSel(Dlg::kTrackMode, 1);
        EXPECT_EQ(TextOf(dlg, 1017), L"Max");
        Click(dlg, Dlg::kCancel);
    });
}

// The correction rows' captions are read whole, in both languages: each of their lines fits its label.
TEST_F(ROIDialogTest, CorrectionCaptionsFitTheirLabels) {
    for (const wchar_t* module : {L"Resource_eng.dll", L"Resource_kor.dll"}) {
        SCOPED_TRACE(::testing::Message() << module);
        LanguageTexts texts(module);
        ASSERT_TRUE(texts.loaded);
        // Built anew for each language, after its texts are loaded, so that the labels carry that
        // language's captions.
        Dlg dlg(&cam, 1, nullptr);
        RunDialog(dlg, [&] {
            for (int id : {1022, 1024, 1026, 1028}) {
                auto* label = dynamic_cast<D2DUILabel*>(dlg.FindControl(id));
                ASSERT_NE(label, nullptr) << id;
                const float room = label->textRect.right - label->textRect.left;
                CString rest = label->labelText;
                // Cuts the caption at each line break and measures the pieces one by one. For
                // "ab\r\ncd" the break is found at 2, "ab" is measured, and the rest starts at 4,
                // past both break characters. The last piece has no break, so the rest becomes
                // empty and the loop ends.
                while (!rest.IsEmpty()) {
                    const int end = rest.Find(L"\r\n");
                    const CString line = end < 0 ? rest : rest.Left(end);
                    rest = end < 0 ? CString() : rest.Mid(end + 2);
                    const int width = D2DManager::GetInstance()
                                          .MeasureText(line, label->fontFace, label->fontSize, label->bold)
                                          .width;
                    EXPECT_LE(float(width), room) << line.GetString();
                }
            }
            Click(dlg, Dlg::kCancel);
        });
    }
}

TEST_F(ROIDialogTest, CorrectionEditsResetAndStorage) {
    EnvironmentMan::GetInstance().TEMP_FORMAT = 1;
    roi.ownCorrection = 1;
    roi.correction = {0.9f, 25.0f, 0.8f, 1.0f};
    Dlg dlg(&cam, 1, nullptr);
    RunDialog(dlg, [&] {
        EXPECT_EQ(CheckedOf(dlg, Dlg::kUserCorrection), 1);
        Click(dlg, Dlg::kZeroOffset);
        TypeInEditor(dlg.Editor().edit, L"50", VK_RETURN);
        // The offset is a temperature difference, so it is scaled by 1.8 without adding 32. The
        // typed 50 would be about 27.8 and is held at the limit of 20, which is shown as 20 x 1.8
        // = 36.0.
        EXPECT_FLOAT_EQ(dlg.Correction().values.zeroOffset, 20.0f);
        EXPECT_EQ(TextOf(dlg, Dlg::kZeroOffset), L"36.0");
        Click(dlg, Dlg::kEmissivity);
        TypeInEditor(dlg.Editor().edit, L"2", VK_RETURN);
        // Emissivity is a ratio, so 2 is brought back to 1.00.
        EXPECT_EQ(TextOf(dlg, Dlg::kEmissivity), L"1.00");
        Click(dlg, Dlg::kApply);
        // Shows that the member exists in the settings, without which the check for its absence at
        // the end would prove nothing.
        EXPECT_TRUE(CameraSection()["ROI_1"].isMember("ROI_USER_TEMP_CORR"));
        // Reset also unticks the box and locks the rows, so the OK that follows must remove the
        // member Apply has just stored.
        Click(dlg, Dlg::kResetCorrection);
        EXPECT_EQ(CheckedOf(dlg, Dlg::kUserCorrection), 0);
        EXPECT_FALSE(EnabledOf(dlg, Dlg::kEmissivity));
        Click(dlg, Dlg::kOK);
    });
    EXPECT_EQ(roi.ownCorrection, 0);
    Json::Value stored = CameraSection()["ROI_1"];
    ASSERT_TRUE(stored.isObject());
    EXPECT_FALSE(stored.isMember("ROI_USER_TEMP_CORR")) << stored.toStyledString();
}

TEST_F(ROIDialogTest, AlphaOpensAsWholePercentAndApplyThenCancelKeepsIt) {
    roi.record.config.iso.enabled = 1;
    roi.record.config.iso.alpha = 0.567f;
    Dlg dlg(&cam, 1, nullptr);
    INT_PTR result = RunDialog(dlg, [&] {
        auto* slider = dynamic_cast<D2DUISlider*>(dlg.FindControl(Dlg::kAlpha));
        ASSERT_NE(slider, nullptr);
        // 56.7 percent is cut to 56, not rounded to 57.
        EXPECT_EQ(slider->value, 56);
        EXPECT_EQ(slider->text, L"56");
        Click(dlg, Dlg::kIndicator);
        Click(dlg, Dlg::kApply);
        // The first click turned the flag from 1 to 0 and Apply wrote it. This second click sets
        // it back to 1 in the dialog only, so after Cancel the slot must still hold 0.
        Click(dlg, Dlg::kIndicator);
        Click(dlg, Dlg::kCancel);
    });
    EXPECT_EQ(result, IDCANCEL);
    // Apply writes the slider's whole percent, so the slot's 0.567 becomes 0.56 although the
    // slider was never touched.
    EXPECT_FLOAT_EQ(roi.record.config.iso.alpha, 0.56f);
    EXPECT_EQ(roi.record.flag, 0);
    EXPECT_EQ(CameraSection()["ROI_1"]["ROI_ISOTHERM"]["ISO_ALPHA"].asString(), "56");
}

// What a ROI's properties hold in the camera, byte for byte, and in the stored settings.
struct ROIState {
    std::vector<uint8_t> bytes;
    std::string stored;
    bool operator==(const ROIState&) const = default;
};

// An isotherm applied as an operator sets it (tracked by colour, open upwards, from level 100), then every field of
// the dialog changed, the track mode too, and the dialog left without OK or Apply, each way it can be left: nothing
// of it reaches the camera's record or the settings.
TEST_F(ROIDialogTest, EveryFieldChangedThenLeftWithoutApplyLeavesTheROIAsApplied) {
    // Differs from the colour MakeROI sets, so a picked colour that leaked into the record would
    // show in the bytes.
    const ColourAnswer picker(RGB(10, 200, 30));
    auto state = [&] {
        // All the fields are read from one copy of the slot, taken through the camera's own call
        // and not through the roi reference.
        const ROISlotCopy now = cam.ROICopy(1);
        ROIState s;
        auto add = [&](const void* p, size_t n) {
            const auto* b = static_cast<const uint8_t*>(p);
            s.bytes.insert(s.bytes.end(), b, b + n);
        };
        add(&now.record.config, sizeof(now.record.config));
        add(&now.record.color, sizeof(now.record.color));
        add(&now.record.flag, sizeof(now.record.flag));
        add(&now.correction, sizeof(now.correction));
        add(&now.ownCorrection, sizeof(now.ownCorrection));
        s.stored = CameraSection()["ROI_1"].toStyledString();
        return s;
    };
    for (const LeaveBy leave : kEveryLeave) {
        SCOPED_TRACE(int(leave));
        // Puts the isotherm back to off for each way of leaving. Otherwise the click on kIsoUse
        // below would switch it off in the second round.
        MakeROI(2);
        // Declared outside the script because it is compared again after the dialog has gone.
        ROIState applied;
        Dlg dlg(&cam, 1, nullptr);
        const INT_PTR result = RunDialog(dlg, [&] {
            Click(dlg, Dlg::kIsoUse);
            Click(dlg, Dlg::kOpenUp);
            Click(dlg, Dlg::kLower);
            TypeInEditor(dlg.Editor().edit, L"100", VK_RETURN);
            Click(dlg, Dlg::kApply);
            applied = state();
            // The state to be kept must really have been applied; otherwise the comparisons below
            // could pass on a slot that never changed.
            ASSERT_EQ(roi.record.config.iso.trackByColor, 1u);
            ASSERT_EQ(roi.record.config.iso.levelMin, 100u);
            ASSERT_NE(applied.stored, "null\n") << "Apply stored nothing";

            ChangeEveryIsothermRow(dlg, Dlg::kIsoColour);
            // The track mode has changed in the dialog's copy while the slot still tracks by
            // colour, which makes any early write visible.
            ASSERT_EQ(dlg.RecordCopy().config.iso.trackByColor, 0u);
            Click(dlg, Dlg::kColour);
            Click(dlg, Dlg::kIndicator);
            // Comes before the four corrections, because their rows can be edited only while this
            // box is ticked.
            Click(dlg, Dlg::kUserCorrection);
            const std::pair<int, const wchar_t*> corrections[] = {
                {Dlg::kEmissivity, L"0.5"}, {Dlg::kAtmosphere, L"30"}, {Dlg::kTransmission, L"0.7"},
                {Dlg::kZeroOffset, L"3"}};
            for (const auto& [id, text] : corrections) {
                Click(dlg, id);
                TypeInEditor(dlg.Editor().edit, text, VK_RETURN);
            }
            // Checked before leaving as well as after, so a failure tells whether the edit itself
            // or the way out wrote to the camera.
            EXPECT_EQ(state(), applied) << "a change reached the camera before OK or Apply";
            Leave(dlg, leave, Dlg::kCancel);
        });
        // Each way of leaving must report the same result as the Cancel button.
        EXPECT_EQ(result, IDCANCEL);
        const ROIState after = state();
        // Compared as a single yes or no, so a failure prints the short message and not two long
        // lists of bytes.
        EXPECT_TRUE(after.bytes == applied.bytes) << "the camera's record changed";
        EXPECT_EQ(after.stored, applied.stored);
        // Opened again, the dialog shows what was applied.
        Dlg again(&cam, 1, nullptr);
        RunDialog(again, [&] {
            EXPECT_EQ(again.RecordCopy().config.iso.trackByColor, 1u);
            EXPECT_EQ(TextOf(again, Dlg::kLower), L"100");
            Click(again, Dlg::kCancel);
        });
    }
}

}  // namespace
