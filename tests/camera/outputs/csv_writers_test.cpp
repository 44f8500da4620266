// The four CSV writers on known frames: each kind's lines read back byte for byte, units, names and rows.
#include "outputs_env.h"

#include "app/camera/outputs/csv_format.h"
#include "app/camera/outputs/output_csv.h"
#include "app/camera/outputs/output_naming.h"
#include "testkit/camera_access.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace {

// Drives the CSV writers over a frame whose temperatures, masks and statistics are set by hand,
// then reads the files back as raw text. The fixture connects a 384 x 288 camera, fills frame slot
// 0 and publishes it; a test then changes what it needs and takes a writer through SetJob, Open,
// Write and Finish. The history rows are checked beside the files, because a job reports its
// start, its saved file or its failure there. The later tests make the file impossible to create
// or to write, and expect the job to end with a failure row. Number and line formatting is also
// tested without a camera.
std::string ReadFile(const CString& path) {
    // Binary, because text mode would turn CR LF into LF and hide the line ends that Lines checks.
    // A file that can't be opened reads as an empty string.
    std::ifstream in(path.GetString(), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(text.substr(start, end - start));
    // Text after the last CR LF is not returned as a line but fails here. An empty text passes and
    // gives no lines.
    EXPECT_EQ(start, text.size()) << "every line, the last included, ends with CR LF";
    return lines;
}

std::vector<std::string> Cells(const std::string& line) {
    std::vector<std::string> cells;
    size_t start = 0;
    for (;;) {
        const size_t comma = line.find(',', start);
        // For the last cell comma is npos; the count is then huge and substr stops at the end of
        // the line. Empty cells are kept, so ",25.0," gives three.
        cells.push_back(line.substr(start, comma - start));
        if (comma == std::string::npos) return cells;
        start = comma + 1;
    }
}

TEST(CsvFormat, CellsArePrintfsOneDecimal) {
    // Values near a rounding step, negatives that round to zero and a tiny one: AppendCell must
    // agree with printf on them, down to the sign in "-0.0".
    const float values[] = {25.04f, 0.25f, 0.35f, -0.04f, -0.05f, 99.95f, 1234.5f, -40.0f, 0.0f, 1e-8f, 660.049f};
    for (float v : values) {
        char expected[64];
        snprintf(expected, sizeof(expected), "%.1f", double(v));
        std::string cell;
        AppendCell(cell, v);
        EXPECT_EQ(cell, expected) << v;
    }
    std::string nan;
    AppendCell(nan, std::nanf(""));
    EXPECT_EQ(nan, "nan");
    EXPECT_EQ(FixedText(0.955, 2), "0.95") << "the binary value of 0.955 lies below it";
    // Compared for equality, not nearness: a difference in the last bit could tip a cell to
    // another decimal.
    EXPECT_EQ(CelsiusToFahrenheit(25.04f), ConvertCelsToFah(25.04f));
    EXPECT_EQ(CelsiusToFahrenheit(-17.3f), ConvertCelsToFah(-17.3f));
}

TEST(CsvFormat, IsothermBandByGreyLevels) {
    EngineIsothermConfigV2 iso{};
    float low = 0, high = 0;
    iso.trackByColor = 1;
    iso.levelMin = 51;
    iso.levelMax = 204;
    IsothermCsvBand(iso, 20.0f, 45.5f, low, high);
    // 255 levels span 25.5 degrees, 0.1 a level: 20 + 51 * 0.1 = 25.1 and 20 + 204 * 0.1 = 40.4.
    EXPECT_FLOAT_EQ(low, 25.1f);
    EXPECT_FLOAT_EQ(high, 40.4f);
    iso.trackByColor = 0;
    iso.tempMin = 30.0f;
    iso.tempMax = 31.0f;
    IsothermCsvBand(iso, 20.0f, 45.5f, low, high);
    EXPECT_EQ(low, 30.0f);
    EXPECT_EQ(high, 31.0f);
}

class CsvTest : public OutputsTest {
protected:
    void SetUp() override {
        OutputsTest::SetUp();
        ASSERT_EQ(Connect(), 1);  // 384 x 288
        // The history must be linked before a writer runs, or the tests would find no rows in it.
        cam.SetLinks(nullptr, nullptr, nullptr, &history);
        Fill(25.04f);
        // Tests go on changing slot 0 after this and expect the writers to see it: the published
        // frame is the slot itself, not a copy.
        Publish(11);
    }
    void TearDown() override {
        // The settings are a singleton that outlives the fixture, so a unit left here would change
        // the cells of the tests that follow.
        EnvironmentMan::GetInstance().TEMP_FORMAT = 0;
        EnvironmentMan::GetInstance().TIMESTAMP_FORMAT = 0;
        for (int i = 1; i < kROISlotCount; ++i) ThermalCameraTestAccess::ROI(cam, i).Reset(i);
        cam.ResetThermalData();
        OutputsTest::TearDown();
    }
    void Fill(float v) {
        // ROI slot 0 stands for the whole picture; its temperatures are what the matrix is written
        // from.
        float* t = ThermalCameraTestAccess::Slot(cam, 0).rois[0].temperatures.get();
        std::fill(t, t + 384 * 288, v);
    }
    // Open, one Write (or n), Finish, as the job worker would: the last path.
    CString Run(OutputBase& writer, OutputType type, int roi = -1, int alarm = -1, int periodic = 0, int writes = 1) {
        // The job comes before Open because its type, alarm and ROI decide the file's name and the
        // history rows. -1 means no alarm or no ROI.
        writer.SetJob(OutputJobInfo{type, alarm, roi});
        EXPECT_EQ(writer.Open(periodic, cam.GetOutputPath(), L""), 1);
        for (int i = 0; i < writes; ++i) EXPECT_EQ(writer.Write(), 1);
        writer.Finish(nullptr);
        return writer.GetFilePath();
    }
};

TEST_F(CsvTest, MatrixHasOneLinePerRowAndOneCellPerColumn) {
    OutputCSV csv(&cam);
    // Drops earlier log lines, so that the sequence number found below comes from this write; 11
    // is the number given to Publish in SetUp.
    LogCapture::Clear();
    const CString path = Run(csv, OutputType::CSV);
    EXPECT_TRUE(std::regex_search(path.str(), std::wregex(LR"(\\\d{8}\\CSV\\127\.0\.0\.1_CSV_\d{6}\.csv$)")))
        << path.GetString();
    const std::string text = ReadFile(path);
    ASSERT_FALSE(text.empty());
    EXPECT_NE(text.substr(0, 3), "\xEF\xBB\xBF") << "no byte-order mark";
    const auto lines = Lines(text);
    ASSERT_EQ(lines.size(), 288u);
    for (const std::string& line : lines) {
        const auto cells = Cells(line);
        ASSERT_EQ(cells.size(), 384u);
        // ASSERT rather than EXPECT: a wrong format would otherwise report up to 288 * 384 =
        // 110592 cells.
        for (const std::string& c : cells) ASSERT_EQ(c, "25.0");
    }
    EXPECT_TRUE(LogCapture::Has(L" write seq : 11"));
    const auto rows = history.Rows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].textId, 20140);
    EXPECT_EQ(rows[0].path, path.str());
}

TEST_F(CsvTest, MatrixUnits) {
    struct Case {
        int format;
        const char* cell;
    };
    // 25.04 * 1.8 + 32 = 77.072, written 77.1. Rounding to 25.0 first would give 77.0, so the
    // conversion has to come before the rounding. Unit 2 falls back to Celsius here, unlike in the
    // statistics line, where it gives 0.0.
    for (const Case& c : {Case{1, "77.1"}, Case{0, "25.0"}, Case{2, "25.0"}}) {
        SCOPED_TRACE(c.format);
        EnvironmentMan::GetInstance().TEMP_FORMAT = c.format;
        OutputCSV csv(&cam);
        const auto lines = Lines(ReadFile(Run(csv, OutputType::ALM_CSV, -1, 1)));
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(Cells(lines[0])[0], c.cell);
    }
    EXPECT_TRUE(history.Rows().empty()) << "an alarm's CSV adds no row";
}

TEST_F(CsvTest, AlarmMatrixName) {
    OutputCSV csv(&cam);
    // Alarms count from 0 in the job and from 1 in the name: 3 becomes ALARM4. The isotherm and
    // its file name share one index.
    const CString path = Run(csv, OutputType::ALM_CSV, -1, 3);
    EXPECT_TRUE(std::regex_search(path.str(), std::wregex(LR"(\\CSV\\127\.0\.0\.1_ALARM4_\d{6}\.csv$)")))
        << path.GetString();
}

TEST_F(CsvTest, IsothermBandIsInclusive) {
    Fill(20.0f);
    float* t = ThermalCameraTestAccess::Slot(cam, 0).rois[0].temperatures.get();
    t[0] = 29.9f, t[1] = 30.0f, t[2] = 31.0f, t[3] = 31.1f;
    EngineIsothermConfigV2& iso = ThermalCameraTestAccess::Image(cam).isotherms[2].config;
    // The export doesn't depend on the isotherm being switched on.
    iso.enabled = 0;
    iso.trackByColor = 0;
    iso.tempMin = 30.0f;
    iso.tempMax = 31.0f;
    OutputISOCSV csv(&cam, 2);
    const CString path = Run(csv, OutputType::ISO_CSV, 2);
    EXPECT_TRUE(std::regex_search(path.str(), std::wregex(LR"(\\CSV\\127\.0\.0\.1_iso2_\d{6}\.csv$)")));
    const auto lines = Lines(ReadFile(path));
    ASSERT_EQ(lines.size(), 288u);
    // Three commas here and 380 after them make 383, which is 384 cells: pixels outside the band
    // leave an empty cell, so columns keep their place.
    EXPECT_EQ(lines[0], ",30.0,31.0," + std::string(380, ','));
    EXPECT_EQ(lines[1], std::string(383, ','));
    ASSERT_EQ(history.Rows().size(), 1u);
    EXPECT_EQ(history.Rows()[0].textId, 20141);
}

TEST_F(CsvTest, RoiRectangleAndMask) {
    CameraROISlot& roi = ThermalCameraTestAccess::ROI(cam, 4);
    roi.record.config.enabled = 1;
    roi.record.name = L"Oven/1";
    // Both corners belong to the rectangle: columns 10 to 12 of row 5, three cells on one line.
    // The mask holds column 11 alone, so its neighbours stay empty.
    roi.record.rect = ROIRect{10, 5, 12, 5};
    uint8_t* mask = ThermalCameraTestAccess::Slot(cam, 0).rois[4].mask.get();
    mask[5 * 384 + 11] = 1;
    OutputROICSV csv(&cam, 4);
    const CString path = Run(csv, OutputType::ROI_CSV, 4, -1, 1);
    EXPECT_TRUE(std::regex_search(path.str(), std::wregex(LR"(\\CSV\\127\.0\.0\.1_ROI\(Oven_1\)_\d{6}\.csv$)")))
        << path.GetString();
    EXPECT_EQ(ReadFile(path), ",25.0,\r\n");
    const auto rows = history.Rows();
    // A periodic job has two rows: the start, white and without a path, and the finish.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].textId, 20142);
    EXPECT_EQ(rows[0].color, 0xFFFFFF);
    EXPECT_TRUE(rows[0].path.empty());
    EXPECT_EQ(rows[1].textId, 20145);
    EXPECT_EQ(csv.GetROIIndex(), 4);
    mask[5 * 384 + 11] = 0;
}

TEST_F(CsvTest, RoiWithItsOwnCorrectionUsesItsOwnTemperatures) {
    CameraROISlot& roi = ThermalCameraTestAccess::ROI(cam, 6);
    roi.record.config.enabled = 1;
    roi.record.rect = ROIRect{0, 0, 1, 0};
    roi.ownCorrection = 1;
    roi.correction.emissivity = 0.5f;
    float* own = ThermalCameraTestAccess::Slot(cam, 0).rois[6].temperatures.get();
    own[0] = 40.0f, own[1] = 41.0f;
    uint8_t* mask = ThermalCameraTestAccess::Slot(cam, 0).rois[6].mask.get();
    mask[0] = mask[1] = 1;
    OutputROICSV csv(&cam, 6);
    // The whole picture still holds 25.04, so 40.0 and 41.0 can only come from the ROI's own
    // buffer.
    EXPECT_EQ(ReadFile(Run(csv, OutputType::ALM_ROI_CSV, 6, 0)), "40.0,41.0\r\n");
    EXPECT_TRUE(history.Rows().empty());
    // ownCorrection stays 1: the flag alone is not enough, the values must also differ from the
    // calibration's.
    roi.correction.emissivity = 0.95f;  // the calibration values: not its own
    OutputROICSV plain(&cam, 6);
    EXPECT_EQ(ReadFile(Run(plain, OutputType::ROI_CSV, 6)), "25.0,25.0\r\n");
    mask[0] = mask[1] = 0;
}

TEST_F(CsvTest, RoiRectangleIsClampedToTheSensor) {
    struct Case {
        const char* name;
        ROIRect rect;
        std::string text;
    };
    // The last pixel is (383, 287). The first case shrinks to columns 0 and 1 of row 0, the second
    // to columns 382 and 383 of row 287. With nothing left, the write still succeeds and the text
    // is empty.
    const Case cases[] = {
        {"negative corner", {-5, -3, 1, 0}, "25.0,25.0\r\n"},
        {"past the edge", {382, 287, 400, 300}, "25.0,25.0\r\n"},
        {"outside", {500, 400, 600, 500}, ""},
    };
    uint8_t* mask = ThermalCameraTestAccess::Slot(cam, 0).rois[7].mask.get();
    // A full mask, so that the clamped rectangle alone decides the cells.
    std::fill(mask, mask + 384 * 288, uint8_t(1));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ThermalCameraTestAccess::ROI(cam, 7).record.config.enabled = 1;
        ThermalCameraTestAccess::ROI(cam, 7).record.rect = c.rect;
        OutputROICSV csv(&cam, 7);
        EXPECT_EQ(ReadFile(Run(csv, OutputType::ROI_CSV, 7)), c.text);
    }
    std::fill(mask, mask + 384 * 288, uint8_t(0));
}

TEST_F(CsvTest, StatisticsLogHeaderOnceThenALinePerWrite) {
    EngineROIStatistics& s = ThermalCameraTestAccess::Slot(cam, 0).rois[2].stats;
    s = EngineROIStatistics{};
    // 30.96 rounds up to 31.0, while 1.25 is an exact tie and goes to the even digit, 1.2.
    s.min = 20.04f, s.max = 30.96f, s.mean = 25.5f, s.stdDev = 1.25f, s.count = 400;
    ThermalCameraTestAccess::ROI(cam, 2).record.name = L"Tank";
    ThermalCameraTestAccess::ROI(cam, 2).correction = EngineThermalCorrection{0.9f, 22.5f, 0.98f, -1.5f};
    OutputROIStatisticCSV csv(&cam, 2);
    // Two writes in one job: one header and two lines, but a single start row and a single finish
    // row.
    const CString path = Run(csv, OutputType::STAT_CSV, 2, -1, 1, 2);
    EXPECT_TRUE(std::regex_search(path.str(), std::wregex(LR"(\\CSV\\127\.0\.0\.1_StatROICSV\(Tank\)_\d{6}\.csv$)")))
        << path.GetString();
    auto lines = Lines(ReadFile(path));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], OutputROIStatisticCSV::Header());
    const std::regex row(
        R"(^\d{4}/\d\d/\d\d,\d\d:\d\d:\d\d \d{3},20\.0,31\.0,25\.5,400,1\.2,0\.90,22\.5,0\.98,-1\.5$)");
    EXPECT_TRUE(std::regex_match(lines[1], row)) << lines[1];
    EXPECT_TRUE(std::regex_match(lines[2], row)) << lines[2];
    const auto rows = history.Rows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].textId, 20143);
    EXPECT_EQ(rows[1].textId, 20144);
    EXPECT_EQ(rows[1].path, path.str());

    // Deleted during the job: the next write starts again with the header.
    OutputROIStatisticCSV again(&cam, 2);
    again.SetJob(OutputJobInfo{OutputType::STAT_CSV, -1, 2});
    again.Open(1, cam.GetOutputPath(), L"");
    again.Write();
    // The delete has to succeed in the middle of the job, so the writer must not keep the file
    // locked between writes.
    ASSERT_TRUE(DeleteFileW(again.GetFilePath()));
    again.Write();
    lines = Lines(ReadFile(again.GetFilePath()));
    // The header and the second write's line. The writer has to look at the file on each write;
    // remembering that the header was once written would leave it out here.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], OutputROIStatisticCSV::Header());
}

TEST(CsvStatistics, LineByUnitAndDateFormat) {
    SYSTEMTIME t{};
    t.wYear = 2024, t.wMonth = 2, t.wDay = 9, t.wHour = 7, t.wMinute = 8, t.wSecond = 9, t.wMilliseconds = 42;
    EngineROIStatistics s{};
    s.min = 10.0f, s.max = 20.0f, s.mean = 15.0f, s.stdDev = 2.0f, s.count = 9;
    const EngineThermalCorrection c{0.95f, 20.0f, 1.0f, 0.0f};
    struct Case {
        int date, unit;
        const char* line;
    };
    // In Fahrenheit the deviation is scaled without the offset, 2.0 * 1.8 = 3.6, as it is a
    // difference and not a temperature. The correction's 20.0 is not converted. An unknown date
    // format leaves the cell empty but keeps its comma, so the columns don't shift.
    const Case cases[] = {
        {0, 0, "2024/02/09,07:08:09 042,10.0,20.0,15.0,9,2.0,0.95,20.0,1.00,0.0"},
        {1, 1, "09/02/2024,07:08:09 042,50.0,68.0,59.0,9,3.6,0.95,20.0,1.00,0.0"},
        {2, 2, "02/09/2024,07:08:09 042,0.0,0.0,0.0,9,0.0,0.95,20.0,1.00,0.0"},
        {3, 0, ",07:08:09 042,10.0,20.0,15.0,9,2.0,0.95,20.0,1.00,0.0"},
    };
    for (const Case& k : cases) EXPECT_EQ(OutputROIStatisticCSV::Line(t, k.date, k.unit, s, c), k.line);
    // With no pixels the mean and deviation are written as nan, not as a zero that would look
    // measured.
    s.count = 0;
    s.mean = std::nanf("");
    s.stdDev = std::nanf("");
    EXPECT_EQ(OutputROIStatisticCSV::Line(t, 0, 0, s, c),
              "2024/02/09,07:08:09 042,10.0,20.0,nan,0,nan,0.95,20.0,1.00,0.0");
}

TEST_F(CsvTest, AFileThatCannotBeMadeEndsTheJobWithAFailureRowAndNoSavedRow) {
    // A base path under a file: no folder can be made there, so no file can be opened.
    const CString blocker = cam.GetOutputPath() + L"\\blocker";
    FILE* f = _wfopen(blocker, L"wb");
    ASSERT_NE(f, nullptr);
    fclose(f);
    ThermalCameraTestAccess::ROI(cam, 2).Reset(2);
    struct Case {
        const char* name;
        // Makes a new writer for the case; the caller owns it.
        std::function<OutputBase*()> make;
        OutputType type;
        int roi;
        int startRow;  // 0: none
        int savedRow;
    };
    const Case cases[] = {
        {"table", [&] { return new OutputCSV(&cam); }, OutputType::CSV, -1, 0, 20140},
        {"isotherm", [&] { return new OutputISOCSV(&cam, 1); }, OutputType::ISO_CSV, 1, 0, 20141},
        {"ROI", [&] { return new OutputROICSV(&cam, 2); }, OutputType::ROI_CSV, 2, 20142, 20145},
        {"ROI statistics", [&] { return new OutputROIStatisticCSV(&cam, 2); }, OutputType::STAT_CSV, 2, 20143, 20144},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Rows of the previous case would otherwise be counted with this one's.
        history.Clear();
        std::unique_ptr<OutputBase> writer(c.make());
        writer->SetJob(OutputJobInfo{c.type, -1, c.roi});
        // Open succeeds even under an impossible base, since the file is first needed by Write.
        // The job's start row is therefore already there when the failure comes.
        ASSERT_EQ(writer->Open(1, blocker, L""), 1);
        EXPECT_EQ(writer->Write(), 0) << "the job ends";
        writer->Finish(nullptr);
        std::vector<int> ids;
        for (const auto& row : history.Rows()) {
            ids.push_back(row.textId);
            EXPECT_NE(row.textId, c.savedRow) << "no row says a file was saved";
            EXPECT_TRUE(row.path.empty()) << "no row names a file";
        }
        std::vector<int> expected;
        if (c.startRow) expected.push_back(c.startRow);
        expected.push_back(20388);
        EXPECT_EQ(ids, expected);
        EXPECT_EQ(history.Rows().back().color, 199 | (99 << 8) | (92 << 16));
        EXPECT_EQ(writer->Failure(), 20388);
    }
    DeleteFileW(blocker);
}

// Today's folder of outputs under base, for as long as it lives: the build's "full_day" folder, whose
// "CSV\full table.csv" links to /dev/full, a file that opens but whose writes fail, as on a full disk.
class FullDay {
public:
    explicit FullDay(const CString& base) : day_(KindFolder(base, LocalNameTime(), L"")) {
        // With an empty kind the folder ends in a backslash, which is cut off to get the day's
        // folder itself.
        day_ = day_.Left(day_.GetLength() - 1);
        MakeFolder(base);
        // A rename needs the parent to exist, hence MakeFolder first, and fails if the day's
        // folder is already there or "full_day" is missing.
        placed_ = MoveFileW(L"full_day", day_) != 0;
    }
    ~FullDay() {
        // Moved back for the next test that needs it. The stored path is used, so midnight passing
        // in between does no harm.
        if (placed_) MoveFileW(day_, L"full_day");
    }
    bool Placed() const { return placed_; }

private:
    CString day_;
    bool placed_ = false;
};

TEST_F(CsvTest, AStatisticsLineThatCannotBeWrittenEndsTheJobWithAFailureRow) {
    const CString base = OutputFolder() + L"\\full";
    // Declared before the writer, so it is destroyed after it and the folder moves back once the
    // writer is gone.
    FullDay day(base);
    if (!day.Placed()) GTEST_SKIP() << "no full_day folder beside the test";
    OutputROIStatisticCSV csv(&cam, 2);
    csv.SetJob(OutputJobInfo{OutputType::STAT_CSV, -1, 2});
    // The given name leads the writer to "full table.csv", the link whose writes fail.
    ASSERT_EQ(csv.Open(1, base, L"full table"), 1);
    EXPECT_EQ(csv.Write(), 0) << "the job ends";
    csv.Finish(nullptr);
    const auto rows = history.Rows();
    // The start row and the failure row.
    ASSERT_EQ(rows.size(), 2u) << "no finish row names a file that holds no line of the job";
    EXPECT_EQ(rows[1].textId, 20388);
    EXPECT_EQ(rows[1].color, 199 | (99 << 8) | (92 << 16));
}

TEST_F(CsvTest, ATableThatCannotBeWrittenEndsTheJobWithAFailureRow) {
    const CString base = OutputFolder() + L"\\full";
    FullDay day(base);
    if (!day.Placed()) GTEST_SKIP() << "no full_day folder beside the test";
    OutputCSV csv(&cam);
    csv.SetJob(OutputJobInfo{OutputType::CSV, -1, -1});
    ASSERT_EQ(csv.Open(0, base, L"full table"), 1);
    EXPECT_EQ(csv.Write(), 0) << "the job ends";
    csv.Finish(nullptr);
    // The path is cleared after the failure, so a caller can't take it for a saved file.
    EXPECT_TRUE(csv.GetFilePath().IsEmpty()) << "no finish row names it";
    const auto rows = history.Rows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].textId, 20388);
}

TEST_F(CsvTest, InFileModeNamesCarryTheRecordingsName) {
    // A camera was connected before: its address must not name the files of a recording.
    cam.Close();
    ASSERT_EQ(OpenFile(), 1);
    cam.SetLinks(nullptr, nullptr, nullptr, &history);
    // Publishes slot 0 by hand, as the reopened camera has no frame from SetUp to rely on.
    ThermalCameraTestAccess::Published(cam).store(&ThermalCameraTestAccess::Slot(cam, 0));
    Fill(25.0f);
    OutputCSV csv(&cam);
    SYSTEMTIME before, after;
    // The clock is read on both sides of the run, because the second may change before the file is
    // named.
    GetLocalTime(&before);
    const CString path = Run(csv, OutputType::CSV);
    GetLocalTime(&after);
    std::wsmatch match;
    const std::wstring p = path.str();
    ASSERT_TRUE(std::regex_search(p, match, std::wregex(LR"(\\CSV\\a_CSV_(\d{6})\.csv$)"))) << path.GetString();
    EXPECT_TRUE(ClockBetween(match[1].str(), before, after)) << path.GetString();
}

}  // namespace
