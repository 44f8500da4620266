// The panels' pure rules: the display unit, statistics rows, source rows, the toolbar's
// table and the shell command of a history row.
#include "app/panels/history_rules.h"
#include "app/panels/quick_toolbar_items.h"
#include "app/panels/source_info_rows.h"
#include "app/panels/statistic_rows.h"
#include "app/panels/temperature_display.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <map>

namespace {

// Characters from 128 up come out as '?', so cell texts can be compared with plain string literals
// and printed by gtest whatever the code page.
std::string Narrow(const CString& s) {
    std::string out;
    for (int i = 0; i < s.GetLength(); ++i) out += s[i] < 128 ? static_cast<char>(s[i]) : '?';
    return out;
}

// The lambda holds its own copy of the map, so the lookup stays valid after the argument is gone.
// An id that is not in the map gives an empty string.
TextLookup Table(std::map<UINT, CString> texts) {
    return [texts](UINT id) {
        auto it = texts.find(id);
        return it == texts.end() ? CString() : it->second;
    };
}

// A reading and a difference convert differently: Fahrenheit adds 32 to a reading but not to a
// difference, so 20.0 becomes 68.0 as a reading and 20 * 1.8 = 36.0 as a delta.
TEST(TemperatureDisplay, UnitSettingChoosesTheConversion) {
    struct Case {
        int format;
        float celsius, shown, delta;
    };
    // Formats other than 0 and 1, here 2 and -1, give 0.0 for both conversions instead of falling
    // back to Celsius.
    const Case cases[] = {{0, 20.0f, 20.0f, 20.0f}, {1, 20.0f, 68.0f, 36.0f}, {1, -20.0f, -4.0f, -36.0f},
                          {1, 1.0f, 33.8f, 1.8f},   {2, 20.0f, 0.0f, 0.0f},   {-1, 20.0f, 0.0f, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        EXPECT_NEAR(panels::DisplayTemperature(c.celsius, c.format), c.shown, 1e-4);
        EXPECT_NEAR(panels::DisplayTemperatureDelta(c.celsius, c.format), c.delta, 1e-4);
    }
}

// The expected cells show the order of the stats: minimum with its x and y, maximum with its x and
// y, mean, spread, pixel count. Correction fields keep their defaults, so a test that needs them
// sets them itself.
StatisticRowInput Row(int index, int kind) {
    StatisticRowInput r;
    r.index = index;
    r.kind = kind;
    r.name = L"Kiln";
    r.stats = {10.0f, 3, 4, 120.0f, 30, 40, 55.5f, 2.0f, 1200};
    return r;
}

TEST(StatisticRows, CellsOfARow) {
    auto cells = StatisticRowTexts(Row(2, 2), 0);
    // The last four columns hold the correction values. A row other than the image that has no
    // correction of its own shows a dash in them.
    const char* expect[10] = {"Kiln", "(3, 4) 10.0", "(30, 40) 120.0", "55.5", "1200", "2.0", "-", "-", "-", "-"};
    for (int i = 0; i < 10; ++i) EXPECT_EQ(Narrow(cells[i]), expect[i]) << "column " << i;
}

TEST(StatisticRows, SpotImageAndCorrections) {
    // A spot has no spread; the whole image without its own correction shows the calibration conditions.
    auto spot = StatisticRowTexts(Row(4, 0), 0);
    // The input carries a spread of 2.0, so the 0.0 comes from kind 0 and not from the data.
    EXPECT_EQ(Narrow(spot[5]), "0.0");
    auto image = StatisticRowTexts(Row(0, 2), 0);
    // Index 0 is the whole image: its name cell reads "Image" although the input is named "Kiln".
    EXPECT_EQ(Narrow(image[0]), "Image");
    EXPECT_EQ(Narrow(image[6]) + " " + Narrow(image[7]) + " " + Narrow(image[8]) + " " + Narrow(image[9]),
              "0.95 20.0 1.00 0.0");
    // In Fahrenheit the columns split into readings and differences. The minimum 10.0 becomes 50.0
    // and the correction's 20.0 becomes 68.0, while the spread 2.0 becomes 3.6 and the last
    // column's 0.0 stays 0.0, where a reading would show 32.0.
    auto imageF = StatisticRowTexts(Row(0, 2), 1);
    EXPECT_EQ(Narrow(imageF[7]), "68.0");
    EXPECT_EQ(Narrow(imageF[9]), "0.0");
    EXPECT_EQ(Narrow(imageF[1]), "(3, 4) 50.0");
    EXPECT_EQ(Narrow(imageF[5]), "3.6");

    // With its own correction an ordinary row shows the four values. The first and third are plain
    // factors that no unit changes; 20.0 converts as a reading to 68.0 and 1.0 as a difference to
    // 1.8.
    StatisticRowInput own = Row(3, 2);
    own.ownCorrection = true;
    own.correction = {0.9f, 20.0f, 0.8f, 1.0f};
    auto ownF = StatisticRowTexts(own, 1);
    EXPECT_EQ(Narrow(ownF[6]) + " " + Narrow(ownF[7]) + " " + Narrow(ownF[8]) + " " + Narrow(ownF[9]),
              "0.90 68.0 0.80 1.8");
    auto other = StatisticRowTexts(Row(3, 2), 2);
    EXPECT_EQ(Narrow(other[3]), "0.0") << "an unknown unit shows 0.0";
}

TEST(StatisticRows, HeadersAndKeys) {
    // The ids follow the columns: column 0 reads text 20003, column 1 reads 20004, column 4 reads
    // 20007 and column 9 reads 20012.
    TextLookup texts = Table({{20003, L"ROI"}, {20004, L"Min (%s)"}, {20007, L"Pixels %s"}, {20012, L"Zero %d (%s)"}});
    EXPECT_EQ(Narrow(StatisticHeaderText(0, texts, L"C")), "ROI");
    EXPECT_EQ(Narrow(StatisticHeaderText(1, texts, L"C")), "Min (C)");
    EXPECT_EQ(Narrow(StatisticHeaderText(4, texts, L"C")), "Pixels %s") << "a column without unit formats nothing";
    // The unit replaces %s alone. Any other percent sequence in a translated text stays as
    // written, so it cannot consume an argument that was never passed.
    EXPECT_EQ(Narrow(StatisticHeaderText(9, texts, L"C")), "Zero %d (C)");
    // There are ten columns, so index 10 is past the end and gives an empty header, as it gives a
    // width of 0 below.
    EXPECT_EQ(Narrow(StatisticHeaderText(10, texts, L"C")), "");
    int sum = 0;
    for (const auto& c : kStatisticColumnTable) sum += c.width;
    EXPECT_EQ(sum, 1080);
    // A header that needs more than its column's width (with room on both sides) widens it; no column narrows.
    EXPECT_EQ(StatisticColumnWidth(8, 40), 80);
    // The room is 20 in total: a text of 60 just fits column 8's width of 80, and one of 90 widens
    // it to 110.
    EXPECT_EQ(StatisticColumnWidth(8, 60), 80);
    EXPECT_EQ(StatisticColumnWidth(8, 90), 110);
    EXPECT_EQ(StatisticColumnWidth(9, 95), 115);
    EXPECT_EQ(StatisticColumnWidth(10, 95), 0);

    struct Case {
        const wchar_t* key;
        bool ok;
        int index;
    };
    // A key is the slot number in plain decimal, 0 to 19. Signs, leading zeros, trailing letters
    // and the empty string are refused, so one slot cannot appear under two spellings.
    const Case keys[] = {{L"0", true, 0},   {L"19", true, 19}, {L"20", false, 0}, {L"-1", false, 0},
                         {L"01", false, 0}, {L"", false, 0},   {L"3x", false, 0}, {L"123", false, 0}};
    for (const Case& c : keys) {
        SCOPED_TRACE(Narrow(c.key));
        // The start value is no valid slot, so a parser that returns true without writing the
        // index fails the check below.
        int index = -7;
        EXPECT_EQ(ParseROIKey(c.key, index), c.ok);
        if (c.ok) EXPECT_EQ(index, c.index);
    }
}

TEST(SourceInfoRows, ValueRules) {
    TextLookup texts = Table({{20116, L"none"}});
    struct SizeCase {
        uint64_t bytes;
        const char* expect;
    };
    // A size moves to the next unit only while it is above 1024, and each division drops the
    // remainder. 1048577 bytes become 1024 KB, which is not above 1024, so the text stops there;
    // 1025 KB goes on to 1 MB. GB is the last unit, hence 5000 GB.
    const SizeCase sizes[] = {{0, "0 byte"},        {1024, "1024 byte"},  {1025, "1 KB"},
                              {1048576, "1024 KB"}, {1048577, "1024 KB"}, {1025ull << 10, "1 MB"},
                              {3ull << 30, "3 GB"}, {4ull << 30, "4 GB"}, {5000ull << 30, "5000 GB"}};
    for (const SizeCase& c : sizes) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(Narrow(FileSizeText(c.bytes)), c.expect);
    }
    EXPECT_EQ(Narrow(SensorText(0, texts)), "384*288");
    EXPECT_EQ(Narrow(SensorText(1, texts)), "640*480");
    EXPECT_EQ(Narrow(SensorText(2, texts)), "1024*768");
    // Codes outside 0 to 2 take text 20116 from the lookup, on both sides of the range.
    EXPECT_EQ(Narrow(SensorText(3, texts)), "none");
    EXPECT_EQ(Narrow(SensorText(-1, texts)), "none");
    // The model byte maps to the sensor codes used above; an unknown model gives -1, which
    // SensorText then shows as "none".
    EXPECT_EQ(SensorCodeOfModel(0x22), 2);
    EXPECT_EQ(SensorCodeOfModel(0x23), -1);
    EXPECT_EQ(Narrow(RangeText(-20.0f, 120.0f, 1, L"F")), "-4.0F ~ 248.0F");
    EXPECT_EQ(Narrow(RangeText(-20.0f, 120.0f, 0, L"C")), "-20.0C ~ 120.0C");
    // An unknown unit format turns both ends into 0.0, as DisplayTemperature does.
    EXPECT_EQ(Narrow(RangeText(-20.0f, 120.0f, 5, L"")), "0.0 ~ 0.0");
    EXPECT_EQ(Narrow(FrameRateText(29.97f, 30.0f)), "N: 29.97,   D: 30.00");
    // The parts run year, month, day, hour, minute, second. Day 7 and month 3 differ so that a
    // swapped order shows.
    const int t[6] = {2026, 3, 7, 9, 5, 1};
    EXPECT_EQ(Narrow(RecordingDateText(0, t)), "2026/03/07 09:05:01");
    EXPECT_EQ(Narrow(RecordingDateText(1, t)), "07/03/2026 09:05:01");
    EXPECT_EQ(Narrow(RecordingDateText(2, t)), "03/07/2026 09:05:01");
    // An unknown date order gives an empty text rather than a default order.
    EXPECT_EQ(Narrow(RecordingDateText(3, t)), "");
}

TEST(SourceInfoRows, CameraAndRecordingRowsInOrder) {
    TextLookup texts = Table({{20111, L"normal"}, {20112, L"secure"}, {20116, L"none"}, {20121, L"file"}});
    // The empty second field must show as "none" in row 2, while its neighbours keep their texts.
    CameraInfoTexts info{L"00:11:22:33:44:55", L"", L"10.0.0.9"};
    CameraFacts camera;
    camera.info = &info;
    camera.sensorCode = 1;
    camera.rangeLow = -10.0f;
    camera.rangeHigh = 150.0f;
    camera.receivedRate = 30.0f;
    camera.processedRate = 29.5f;
    auto rows = CameraInfoRows(camera, 0, L"C", texts);
    // The rows have a fixed order that does not follow the title numbers: 20110 comes before
    // 20109.
    const UINT titles[7] = {20110, 20109, 20113, 20114, 20115, 20117, 20118};
    const char* contents[7] = {"normal",          "00:11:22:33:44:55",   "none", "10.0.0.9", "640*480",
                               "-10.0C ~ 150.0C", "N: 30.00,   D: 29.50"};
    // The loop indexes seven rows, so a wrong count has to end the test here.
    ASSERT_EQ(rows.size(), 7u);
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(rows[i].titleId, titles[i]) << i;
        EXPECT_EQ(Narrow(rows[i].content), contents[i]) << i;
    }
    // Without the info texts the rows still exist: the three that come from it fall back to
    // "none".
    camera.info = nullptr;
    camera.securityMode = 1;
    rows = CameraInfoRows(camera, 0, L"C", texts);
    EXPECT_EQ(Narrow(rows[0].content), "secure");
    EXPECT_EQ(Narrow(rows[1].content) + Narrow(rows[2].content) + Narrow(rows[3].content), "nonenonenone");

    RecordingFacts rec;
    const int when[6] = {2025, 12, 31, 23, 59, 58};
    std::copy(when, when + 6, rec.dateTime);
    rec.fileSize = 1025;
    rec.frameCount = 300;
    rec.width = 640;
    rec.height = 480;
    rec.rangeLow = 0.0f;
    rec.rangeHigh = 100.0f;
    // The number after the temperature unit is the date order: 1 puts the day first, so the last
    // day of 2025 reads 31/12/2025.
    rows = RecordingInfoRows(rec, 0, 1, L"C", texts);
    const UINT recTitles[7] = {20119, 20110, 20120, 20123, 20122, 20115, 20117};
    const char* recContents[7] = {"file", "normal", "31/12/2025 23:59:58", "1 KB", "300", "640*480", "0.0C ~ 100.0C"};
    ASSERT_EQ(rows.size(), 7u);
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(rows[i].titleId, recTitles[i]) << i;
        EXPECT_EQ(Narrow(rows[i].content), recContents[i]) << i;
    }
}

TEST(QuickToolbarItems, TableIdsAndFrameRates) {
    // The table order is the order on the bar, and 20025 stands second. Tooltip numbers follow the
    // position, not the id, so 20025 has tooltip 33.
    const int order[12] = {20020, 20025, 20021, 20022, 20023, 20024, 20026, 20027, 20028, 20029, 20030, 20031};
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(kQuickToolbarItems[i].id, order[i]) << i;
        EXPECT_EQ(kQuickToolbarItems[i].tooltip, 32 + i) << i;
        EXPECT_EQ(kQuickToolbarItems[i].combo, order[i] == 20030) << i;
    }
    // Kinds 0 to 5 map to ids 20020 to 20025 and back; a value outside the range gives -1 in both
    // directions.
    for (int kind = 0; kind < 6; ++kind) {
        EXPECT_EQ(ToolIdOfKind(kind), 20020 + kind);
        EXPECT_EQ(KindOfToolId(20020 + kind), kind);
    }
    EXPECT_EQ(ToolIdOfKind(6), -1);
    EXPECT_EQ(ToolIdOfKind(-1), -1);
    EXPECT_EQ(KindOfToolId(20026), -1);
    // Neither the drawing tools nor the combo 20030 count as toggles.
    for (int id : {20026, 20027, 20028, 20029, 20031}) EXPECT_TRUE(IsToggleId(id)) << id;
    for (int id : {20020, 20025, 20030, 20032}) EXPECT_FALSE(IsToggleId(id)) << id;
    EXPECT_EQ(TooltipTextId(32), 20290u);

    struct Case {
        int index, command, choice;
    };
    // Entry 0 sends command 4. Entries 1 to 9 use command 0 with their own index as the choice,
    // and an index outside the list falls back to command 0, choice 0.
    const Case cases[] = {{0, 4, 0}, {1, 0, 1}, {4, 0, 4}, {5, 0, 5}, {9, 0, 9}, {10, 0, 0}, {-1, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        FrameRateAction a = FrameRateActionOf(c.index);
        EXPECT_EQ(a.command, c.command);
        EXPECT_EQ(a.choice, c.choice);
    }
}

TEST(HistoryRules, ExplorerShowsTheFileOrItsFolder) {
    wchar_t folder[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, folder);
    // The comma and the space are deliberate: Explorer separates its parameters by commas, so the
    // path must arrive in quotes.
    const CString dir = CString(folder) + L"\\hist, dir";
    CreateDirectoryW(dir.GetString(), nullptr);
    const CString file = dir + L"\\shot, 1.png";
    // The file must really exist, because the parameters depend on what is found on disk at the
    // time of the call.
    FILE* f = _wfopen(file.GetString(), L"wb");
    ASSERT_NE(f, nullptr);
    fputs("x", f);
    fclose(f);

    EXPECT_EQ(ExplorerParameters(file), L"/select, \"" + file + L"\"");
    EXPECT_EQ(ExplorerParameters(dir), L"/open, \"" + CString(folder) + L"\"") << "a folder opens its parent";
    DeleteFileW(file.GetString());
    EXPECT_EQ(ExplorerParameters(file), L"/open, \"" + dir + L"\"") << "a deleted file opens its folder";
    EXPECT_EQ(ExplorerParameters(L""), CString());
    // A folder can be removed only when it is empty, so this comes after the file's deletion.
    RemoveDirectoryW(dir.GetString());
}

}  // namespace
