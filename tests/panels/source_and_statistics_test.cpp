// The source information list and the statistics table over a camera that is not connected: its fields are
// set by the test the way a connection or the frame pipeline sets them.
#include <winsock2.h>

#include "app/camera/thermal_camera.h"
#include "app/d2dui/d2d_manager.h"
#include "app/foundation/environment.h"
#include "app/panels/source_info_list.h"
#include "app/panels/statistic_view.h"
#include "panels_fixture.h"
#include "testkit/camera_access.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

// Text 20119 becomes "t20119", which tells a test which number a cell or header asked for.
CString Numbered(UINT id) {
    CString text;
    text.Format(L"t%u", id);
    return text;
}

// The degree sign is not ASCII and comes out as '?', which is why the expected ranges below read
// "-4.0?F".
std::string Narrow(const CString& s) {
    std::string out;
    for (int i = 0; i < s.GetLength(); ++i) out += s[i] < 128 ? static_cast<char>(s[i]) : '?';
    return out;
}

// The unit settings are process-wide: each test puts back what it found.
class UnitSettings {
public:
    // As a fixture member this runs before SetUp changes the unit, so it holds the values from
    // before the test; the destructor writes them back even when an assertion ended the test
    // early.
    UnitSettings() : temp_(env().TEMP_FORMAT.load()), stamp_(env().TIMESTAMP_FORMAT.load()) {}
    ~UnitSettings() {
        env().TEMP_FORMAT = temp_;
        env().TIMESTAMP_FORMAT = stamp_;
    }
    static EnvironmentMan& env() { return EnvironmentMan::GetInstance(); }

private:
    int temp_, stamp_;
};

// One camera serves a whole suite, and SetUp puts the fields that tests change back to a closed
// source with no enabled ROI and no published frame. StatisticsTest inherits the suite functions
// and makes its own camera in the same static pointer.
class PanelsOverCamera : public testing::Test {
protected:
    static void SetUpTestSuite() {
        CameraServices services;
        services.threadAnswerMs = 500;
        camera = new ThermalCamera(std::move(services));
    }
    static void TearDownTestSuite() {
        // Release comes before delete. The pointer is cleared so that the next suite starts from
        // null.
        camera->Release();
        delete camera;
        camera = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(parent.Make(1200, 500));
        // Tests start in Celsius whatever the process had set; saved restores the earlier value
        // afterwards.
        UnitSettings::env().TEMP_FORMAT = 0;
        // A slot left enabled by an earlier test would otherwise still count as an ROI of this
        // one.
        for (int i = 0; i < kROISlotCount; ++i) ThermalCameraTestAccess::ROI(*camera, i).record.config.enabled = 0;
        ThermalCameraTestAccess::SourceOpen(*camera) = 0;
        ThermalCameraTestAccess::Streaming(*camera) = 0;
        ThermalCameraTestAccess::Published(*camera) = nullptr;
    }
    void TearDown() override { parent.DestroyWindow(); }

    static ThermalCamera* camera;
    UnitSettings saved;
    PanelParent parent;
};
// The static member needs this one definition; SetUpTestSuite gives it its object.
ThermalCamera* PanelsOverCamera::camera = nullptr;

TEST_F(PanelsOverCamera, SourceRowsAreKeyedByTitleNumberAndShownOnce) {
    SourceInfoList list;
    ASSERT_TRUE(list.Create(L"", WS_VISIBLE, CRect(0, 0, 400, 400), &parent));
    list.texts = [](UINT) { return CString(); };  // no language module: every title is empty
    list.AttachCamera(camera);
    list.Init();
    ThermalCameraTestAccess::SecurityMode(*camera) = 0;
    // 0x22 is the model that maps to sensor code 2, so the sensor row must read 1024*768.
    ThermalCameraTestAccess::CameraData(*camera).dataBlock[5] = 0x22;
    ThermalCameraTestAccess::Image(*camera).range.min = -20.0f;
    ThermalCameraTestAccess::Image(*camera).range.max = 120.0f;
    CameraInfoTexts info{L"AA:BB:CC:DD:EE:FF", L"1.2.3-4-5", L"192.168.0.10"};
    list.ShowCameraInfo(&info);
    // The rows are indexed below, so a wrong count has to end the test here.
    ASSERT_EQ(list.itemCount, 7) << "empty titles must not collapse the rows into one";
    EXPECT_EQ(list.items[1]->cells[1]->text, CString(L"AA:BB:CC:DD:EE:FF"));
    EXPECT_EQ(list.items[4]->cells[1]->text, CString(L"1024*768"));
    list.ShowCameraInfo(&info);
    EXPECT_EQ(list.itemCount, 7) << "titles already shown are not added again";

    UnitSettings::env().TEMP_FORMAT = 1;
    list.UpdateLiveRows();
    // The range is a pair of readings: -20 becomes -20 * 1.8 + 32 = -4.0 and 120 becomes 248.0.
    EXPECT_EQ(Narrow(list.items[5]->cells[1]->text), "-4.0?F ~ 248.0?F");
    // No frame has come from this camera, so both rates stay at zero.
    EXPECT_EQ(Narrow(list.items[6]->cells[1]->text), "N: 0.00,   D: 0.00");
    // Called with every frame notice: only a changed text repaints the list.
    auto invalid = [&] { return GetUpdateRect(list.m_hWnd, nullptr, FALSE) != FALSE; };
    // Shown without activation: a hidden window keeps no invalid area.
    parent.SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    // Showing the window made it invalid. That is cleared here, so an area found afterwards comes
    // from UpdateLiveRows.
    ValidateRect(list.m_hWnd, nullptr);
    list.UpdateLiveRows();
    EXPECT_FALSE(invalid()) << "the same texts again";
    // The camera's range is the same as before; the new unit alone must change the text and cause
    // the repaint.
    UnitSettings::env().TEMP_FORMAT = 0;
    list.UpdateLiveRows();
    EXPECT_TRUE(invalid()) << "the range in another unit";
    UnitSettings::env().TEMP_FORMAT = 1;
    list.UpdateLiveRows();

    // The camera's rows go first, because the recording uses some of the same title numbers and a
    // title already shown is not added again.
    list.DeleteAllItems();
    list.texts = Numbered;
    RecordingFacts rec;
    const int when[6] = {2026, 1, 2, 3, 4, 5};
    std::copy(when, when + 6, rec.dateTime);
    rec.fileSize = 3ull << 30;
    UnitSettings::env().TIMESTAMP_FORMAT = 0;
    // Row 0 names the kind of source, row 2 holds the date and row 3 the size.
    list.ShowFileInfo(rec);
    ASSERT_EQ(list.itemCount, 7);
    EXPECT_EQ(list.items[0]->cells[0]->text, CString(L"t20119"));
    EXPECT_EQ(list.items[0]->cells[1]->text, CString(L"t20121"));
    EXPECT_EQ(list.items[3]->cells[1]->text, CString(L"3 GB"));
    // The list gets no new facts here. UpdateLiveRows must build the date again from what
    // ShowFileInfo was given, now with the month first.
    UnitSettings::env().TIMESTAMP_FORMAT = 2;
    list.UpdateLiveRows();
    EXPECT_EQ(list.items[2]->cells[1]->text, CString(L"01/02/2026 03:04:05")) << "a changed date order shows";
}

// The table is attached to the shared camera, and its rows come from the camera's ROI slots, which
// Enable fills directly. The base SetUp has to run first, as it makes the parent window and clears
// the slots.
class StatisticsTest : public PanelsOverCamera {
protected:
    void SetUp() override {
        PanelsOverCamera::SetUp();
        ASSERT_TRUE(table.Create(L"", WS_VISIBLE, CRect(0, 0, 1100, 400), &parent));
        // The odd %n in the header of column 1 shows whether a percent sequence other than the
        // unit's %s is left alone.
        table.texts = [](UINT id) { return id == 20004 ? CString(L"Min (%s) %n") : Numbered(id); };
        table.Attach(camera, &parent);
        table.CreateColumns(L"C");
        table.SendMessage(WM_SIZE, 0, MAKELPARAM(1100, 400));
    }
    // The correction values are filled in but ownCorrection stays 0, so an ordinary row shows
    // dashes in the correction columns. Kind 0 is a spot.
    void Enable(int n, int kind, const wchar_t* name, int colour) {
        CameraROISlot& s = ThermalCameraTestAccess::ROI(*camera, n);
        s.record.config.enabled = 1;
        s.record.config.type = kind;
        s.record.name = name;
        s.record.color = colour;
        s.ownCorrection = 0;
        s.correction = {0.95f, 20.0f, 1.0f, 0.0f};
    }
    // The keys are the slot numbers as text, in row order, so one comparison checks which rows
    // exist and how they are sorted.
    std::vector<CString> Keys() {
        std::vector<CString> keys;
        for (auto& item : table.items) keys.push_back(item->key);
        return keys;
    }
    StatisticView table;
};

TEST_F(StatisticsTest, HeadersFormatOnlyTheUnit) {
    ASSERT_EQ(table.columnCount, 10);
    EXPECT_EQ(table.columns[1]->text, CString(L"Min (C) %n"));
    // Column 4 has no unit, so its text is taken as it stands.
    EXPECT_EQ(table.columns[4]->text, CString(L"t20007"));
}

// The operator reads every header whole: a header longer than its column's width in the table widens the column,
// and the others keep theirs.
TEST_F(StatisticsTest, AHeaderLongerThanItsColumnWidensIt) {
    StatisticView wide;
    ASSERT_TRUE(wide.Create(L"", WS_VISIBLE, CRect(0, 0, 1100, 400), &parent));
    // Text 20011 belongs to column 8, which is the one expected to grow.
    wide.texts = [](UINT id) { return id == 20011 ? CString(L"Transmission of the atmosphere") : Numbered(id); };
    wide.Attach(camera, &parent);
    wide.CreateColumns(L"C");
    wide.SendMessage(WM_SIZE, 0, MAKELPARAM(1100, 400));
    auto width = [](const StatisticView& v, int c) { return v.columns[size_t(c)]->rect.right - v.columns[size_t(c)]->rect.left; };
    // The text is measured with the view's own header font and size, so the check holds whatever
    // font the machine has.
    const int text = D2DManager::GetInstance()
                         .MeasureText(wide.columns[8]->text, wide.headerFont, wide.headerFontSize, 0)
                         .width;
    // 20 is the room on both sides together, as in StatisticColumnWidth, where a text of 90 gives
    // 110.
    EXPECT_GE(width(wide, 8), float(text + 20)) << "the header is cut short";
    EXPECT_GT(width(wide, 8), width(table, 8));
    // The fixture's table has short headers and serves as the measure: the neighbours of the
    // widened column and the first column must match it.
    for (int c : {0, 7, 9}) EXPECT_EQ(width(wide, c), width(table, c)) << c;
}

TEST_F(StatisticsTest, RowsComeFromTheQueueOncePerEnabledROI) {
    Enable(0, 2, L"", 0);
    Enable(3, 2, L"Kiln", 0x0000FF);
    // PushROI only queues a request; the rows appear while messages are pumped. Slot 3 is asked
    // for twice and must still give one row.
    table.PushROI(0);
    table.PushROI(3);
    table.PushROI(3);
    table.PushROI(5);   // not enabled: no row
    table.PushROI(25);  // no such slot
    ASSERT_TRUE(PumpUntil([&] { return table.itemCount == 2; }));
    // The wait above ends as soon as two rows exist. Pumping on gives a wrong third row time to
    // show up before the keys are compared.
    AfxPumpFor(50);
    EXPECT_EQ(Keys(), (std::vector<CString>{L"0", L"3"}));
    for (auto& item : table.items) {
        EXPECT_EQ(item->reserved, 1) << "ready";
        EXPECT_EQ(item->cells.size(), 10u);
    }

    // Slot 7 has no row, and removing it must leave the others alone.
    table.RemoveRow(7);
    EXPECT_EQ(table.itemCount, 2);
    table.RemoveRow(3);
    EXPECT_EQ(Keys(), (std::vector<CString>{L"0"}));

    // A request that is still on its way when the source closes makes no row afterwards.
    Enable(4, 2, L"Belt", 0);
    table.PushROI(4);
    // The slot is enabled and its request is queued, so a row would appear during the pumping
    // unless clearing the table also drops waiting requests.
    table.DeleteAllItems();
    AfxPumpFor(100);
    EXPECT_EQ(table.itemCount, 0);
}

TEST_F(StatisticsTest, ValuesFollowThePublishedFrameWhileStreaming) {
    // Slot 0 is the whole image and shows as "Image" despite its empty name; slot 2 becomes the
    // second row.
    Enable(0, 2, L"", 0);
    Enable(2, 0, L"Spot", 0x00FF00);
    table.PushROI(0);
    table.PushROI(2);
    ASSERT_TRUE(PumpUntil([&] { return table.itemCount == 2; }));

    // The frame is one of the camera's own slots. Its ROI results are indexed by slot number, so
    // row 1 reads rois[2].
    FrameSlot& frame = ThermalCameraTestAccess::Slot(*camera, 0);
    frame.rois[0].stats = {20.0f, 1, 2, 80.0f, 3, 4, 50.0f, 5.0f, 640 * 480};
    frame.rois[2].stats = {33.0f, 9, 9, 33.0f, 9, 9, 33.0f, 0.7f, 1};
    // Publishing makes the frame the one UpdateValues reads, but the source is not yet open or
    // streaming.
    ThermalCameraTestAccess::Published(*camera) = &frame;

    table.UpdateValues();
    EXPECT_EQ(table.items[0]->cells[1]->text, CString()) << "not streaming: texts stay";

    // The values are written once the source is open and streaming; up to here the cells were
    // empty.
    ThermalCameraTestAccess::SourceOpen(*camera) = 1;
    ThermalCameraTestAccess::Streaming(*camera) = 1;
    UnitSettings::env().TEMP_FORMAT = 1;
    table.UpdateValues();
    // Minimum, maximum and mean convert as readings: 80.0 becomes 176.0 and 50.0 becomes 122.0.
    // The spread converts as a difference, so 5.0 becomes 9.0, and 640 * 480 gives 307200 pixels.
    const char* image[10] = {"Image", "(1, 2) 68.0", "(3, 4) 176.0", "122.0", "307200",
                             "9.0",   "0.95",        "68.0",         "1.00",  "0.0"};
    for (int c = 0; c < 10; ++c) EXPECT_EQ(Narrow(table.items[0]->cells[c]->text), image[c]) << "column " << c;
    EXPECT_EQ(Narrow(table.items[1]->cells[0]->text), "Spot");
    EXPECT_EQ(Narrow(table.items[1]->cells[5]->text), "0.0") << "a spot has no spread";
    EXPECT_EQ(Narrow(table.items[1]->cells[6]->text), "-");

    // The frame still carries a new mean for the ROI. If the row were updated it would show 210.2;
    // it keeps 33.0 degrees, which is 91.4 in Fahrenheit.
    ThermalCameraTestAccess::ROI(*camera, 2).record.config.enabled = 0;
    frame.rois[2].stats.mean = 99.0f;
    table.UpdateValues();
    EXPECT_EQ(Narrow(table.items[1]->cells[3]->text), "91.4") << "a disabled ROI's row is left alone";

    WicCanvas canvas(200, 30);
    canvas.Begin();
    // The cell is drawn straight onto the test's canvas, so the colour square can be checked
    // without a visible window.
    table.DrawItem(1, 0, table.items[1]->cells[0].get(), RectF(0.0f, 0.0f, 200.0f, 30.0f), canvas.brush.get(),
                   canvas.target.get());
    canvas.End();
    EXPECT_EQ(canvas.Pixel(15, 15), Rgb(0, 255, 0)) << "the ROI's colour beside its name";
    // The aliased 1-pixel outline lies on the square's edge at x = 10.
    const bool outlined = canvas.Pixel(9, 15) == Rgb(64, 62, 77) || canvas.Pixel(10, 15) == Rgb(64, 62, 77);
    EXPECT_TRUE(outlined);
    // Left of the square the black background must remain, so the square does not start at the
    // cell's edge.
    EXPECT_EQ(canvas.Pixel(5, 15), Rgb(0, 0, 0));
    // The camera outlives this test, so the frame is withdrawn from it again.
    ThermalCameraTestAccess::Published(*camera) = nullptr;
}

TEST_F(PanelsOverCamera, SourceTitleCellsAreFilledPanels) {
    SourceInfoList list;
    ASSERT_TRUE(list.Create(L"", WS_VISIBLE, CRect(0, 0, 400, 400), &parent));
    list.texts = Numbered;
    list.Init();
    // Default facts are enough, since the test looks only at how a title cell is painted.
    list.ShowFileInfo(RecordingFacts());
    WicCanvas canvas(110, 30);
    canvas.Begin();
    list.DrawItem(0, 0, list.items[0]->cells[0].get(), RectF(0.0f, 0.0f, 110.0f, 30.0f), canvas.brush.get(),
                  canvas.target.get());
    canvas.End();
    // Two points far apart, near the left edge and near the lower right, show that the fill covers
    // the cell and not just the area behind the text.
    EXPECT_EQ(canvas.Pixel(8, 15), Rgb(54, 52, 77));
    EXPECT_EQ(canvas.Pixel(100, 26), Rgb(54, 52, 77));
    EXPECT_EQ(canvas.Pixel(0, 0), Rgb(0, 0, 0)) << "rounded corners";
    // The threshold keeps the fill out of the count: its channels add up to 54 + 52 + 77 = 183,
    // below 400, while white reaches 765.
    EXPECT_GT(canvas.LitPixels(0, 0, 110, 30, 400), 20) << "the title text, in white";
}

// The pixel rows [top, bottom) of two pictures of width w that differ by more than 3 in a channel.
int DifferingIn(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int w, int top, int bottom) {
    int count = 0;
    // Pixels take four bytes, so with w = 300 row 2 starts at byte 2400. The extra size checks end
    // the loop at the shorter picture, so pictures of different length give no read past the end.
    for (size_t i = size_t(top) * w * 4; i + 3 < size_t(bottom) * w * 4 && i + 3 < a.size() && i + 3 < b.size(); i += 4)
        for (size_t c = 0; c < 3; ++c)
            if (std::abs(int(a[i + c]) - int(b[i + c])) > 3) {
                // A pixel counts once however many of its channels differ; the fourth byte is not
                // compared.
                ++count;
                break;
            }
    return count;
}

TEST_F(PanelsOverCamera, ARowIsComposedAgainOnlyWhenItsTextChanges) {
    constexpr int kW = 300, kH = 330;
    CameraInfoTexts info{L"AA:BB:CC:DD:EE:FF", L"1.2.3-4-5", L"192.168.0.10"};
    // An ASSERT inside the lambda leaves only the lambda, so the calls are wrapped in
    // ASSERT_NO_FATAL_FAILURE to end the test as well.
    auto show = [&](SourceInfoList& list) {
        ASSERT_TRUE(list.Create(L"", WS_VISIBLE, CRect(0, 0, kW, kH), &parent));
        list.texts = Numbered;
        list.AttachCamera(camera);
        list.Init();
        list.SendMessage(WM_SIZE, 0, MAKELPARAM(kW, kH));
        list.ShowCameraInfo(&info);
        ASSERT_TRUE(list.ComposePicture(kW, kH));
    };
    ThermalCameraTestAccess::Image(*camera).range.min = -20.0f;
    ThermalCameraTestAccess::Image(*camera).range.max = 120.0f;
    SourceInfoList list;
    ASSERT_NO_FATAL_FAILURE(show(list));
    // This is a copy, because the list composes into its picture again below and the first state
    // is needed for comparison.
    const std::vector<uint8_t> before = list.ComposedPicture();
    const int composed = list.RowsComposed();
    EXPECT_EQ(composed, 7) << "a first picture composes every row";

    // The range row's band, and what lies above and below it.
    int top = kH, bottom = 0;
    // The band is the union of the range row's cells. It starts out empty, with top at kH and
    // bottom at 0, so a row that is not shown fails the assertion after the loop.
    for (const auto& shown : list.ShownCells())
        if (shown.row == kCameraRangeRow) top = std::min(top, int(shown.rect.top)), bottom = std::max(bottom, int(shown.rect.bottom));
    ASSERT_LT(top, bottom);

    // Nothing changed on the camera, so both the counter and the pixels must stay as they were.
    list.UpdateLiveRows();
    ASSERT_TRUE(list.ComposePicture(kW, kH));
    EXPECT_EQ(list.RowsComposed(), composed) << "the same texts: no row composed again";
    EXPECT_EQ(list.ComposedPicture(), before);

    // One end of the range changes, which alters the text of a single row.
    ThermalCameraTestAccess::Image(*camera).range.max = 150.0f;
    list.UpdateLiveRows();
    ASSERT_TRUE(list.ComposePicture(kW, kH));
    EXPECT_EQ(list.RowsComposed(), composed + 1) << "the range row alone";
    const std::vector<uint8_t>& after = list.ComposedPicture();
    // A few pixels could differ by chance of rounding; more than ten inside the band mean that the
    // text was really redrawn.
    EXPECT_GT(DifferingIn(before, after, kW, top, bottom), 10) << "the new range shows";
    // Everything above and below the band must match the first picture within the tolerance.
    EXPECT_EQ(DifferingIn(before, after, kW, 0, top) + DifferingIn(before, after, kW, bottom, kH), 0)
        << "no other row changed";

    // The same list drawn anew shows the same pixels as the row composed again over the kept ones.
    SourceInfoList fresh;
    // The second list reads the same camera with the range already at 150, so it composes in one
    // go what the first list reached by updating a single row.
    ASSERT_NO_FATAL_FAILURE(show(fresh));
    EXPECT_EQ(fresh.ComposedPicture(), after);

    // Laid out as Direct2D draws the whole list: the texts' sprites land where its glyphs do.
    WicCanvas canvas(kW, kH);
    // Its gradient made on the canvas: a brush serves only the target it was made on.
    list.gradientBrush.reset();
    list.DrawContent(canvas.target.get());
    canvas.End();
    std::vector<uint8_t> drawn(size_t(kW) * kH * 4);
    // The whole bitmap is copied without padding between rows, in the layout DifferingIn expects.
    ASSERT_HRESULT_SUCCEEDED(canvas.bitmap->CopyPixels(nullptr, kW * 4, UINT(drawn.size()), drawn.data()));
    for (size_t i = 3; i < drawn.size(); i += 4) drawn[i] = 255;
    const int differing = DifferingIn(drawn, after, kW, 0, kH);
    // The two ways of drawing may differ slightly at glyph edges, so one pixel in a hundred is
    // allowed: fewer than 990 of the 99000.
    EXPECT_LT(differing, kW * kH / 100) << differing << " pixels differ from the Direct2D drawing";
}

}  // namespace
