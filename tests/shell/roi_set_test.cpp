/*
 * Checks how a set of ROIs is turned into JSON text, read back, and fitted into the program's
 * numbered slots. The data follows one path: entries are exported to text, the text is parsed
 * against the image size into accepted entries, and a plan then decides which slots are emptied
 * and which are filled. Small builders make entries or raw JSON in which one detail at a time is
 * wrong, and tables of cases pair each input with its expected result. The tests share only
 * constant text, so they can run in any order.
 */
#include "app/shell/roi_set.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

RoiSetEntry Rect(int x, int y, int w, int h, const wchar_t* name = L"Rect 1") {
    RoiSetEntry e;
    e.name = name;
    e.color = 0x0000FF;
    e.type = 2;
    e.x = x;
    e.y = y;
    e.width = w;
    e.height = h;
    e.indicator = 1;
    // Right and bottom are x + w and y + h, so Rect(10, 20, 30, 40) gives 10,20,40,60, the
    // ROI_RECT text the export test expects. A rectangle that is to be read back on a 384 x 288
    // image needs x + w at most 383 and y + h at most 287, because the import skips an entry whose
    // ROI_RECT goes further.
    e.rect = RECT{x, y, x + w, y + h};
    return e;
}

// Derives position, size and bounding rectangle from the vertices: {5,5}, {50,8}, {20,40} give x
// 5, y 5, width 45, height 35 and the rectangle 5,5,50,40. Name, colour and indicator keep their
// defaults. The points are copied without a check, so the caller must not pass more than the
// record's array holds.
RoiSetEntry Polygon(std::initializer_list<POINT> points) {
    RoiSetEntry e;
    e.type = 4;
    e.pointCount = static_cast<int>(points.size());
    int j = 0;
    // Starting values for the running minimum and maximum. They give a true bounding box only for
    // a list that is not empty and has coordinates from 0 to 10000.
    LONG l = 10000, t = 10000, r = 0, b = 0;
    for (POINT p : points) {
        e.points[j++] = p;
        l = std::min(l, p.x), t = std::min(t, p.y), r = std::max(r, p.x), b = std::max(b, p.y);
    }
    e.x = l, e.y = t, e.width = r - l, e.height = b - t;
    e.rect = RECT{l, t, r, b};
    return e;
}

// Compares the whole text, so indentation, the blank after a colon and the order of members are
// all part of the format. Members are sorted by name, which puts ROI_COUNT after ROI_1, numbers
// are written as quoted strings, and an entry without vertices has no POINTS member.
TEST(RoiSetExport, OneRectangleInTheFileFormat) {
    const std::string expected =
        "{\n"
        "   \"ROI_INFORMATION\" : \n"
        "   {\n"
        "      \"CAMERA_HEIGHT\" : \"288\",\n"
        "      \"CAMERA_WIDTH\" : \"384\",\n"
        "      \"ROI_1\" : \n"
        "      {\n"
        "         \"COLOR\" : \"255\",\n"
        "         \"HEIGHT\" : \"40\",\n"
        "         \"INDICATOR\" : \"1\",\n"
        "         \"NAME\" : \"Rect 1\",\n"
        "         \"POINTS_CNT\" : \"0\",\n"
        "         \"ROI_RECT\" : \"10,20,40,60\",\n"
        "         \"TYPE\" : \"2\",\n"
        "         \"WIDTH\" : \"30\",\n"
        "         \"X\" : \"10\",\n"
        "         \"Y\" : \"20\"\n"
        "      },\n"
        "      \"ROI_COUNT\" : \"1\"\n"
        "   }\n"
        "}\n";
    EXPECT_EQ(ExportRoiSet({Rect(10, 20, 30, 40)}, 384, 288), expected);
}

TEST(RoiSetExport, NumbersEntriesInOrderAndReadsBackTheSame) {
    std::vector<RoiSetEntry> rois = {Rect(1, 2, 3, 4), Polygon({{5, 5}, {50, 8}, {20, 40}}), Rect(100, 100, 20, 20)};
    std::string text = ExportRoiSet(rois, 384, 288);
    EXPECT_NE(text.find("\"ROI_COUNT\" : \"3\""), std::string::npos);
    // Each vertex is one "x,y" string on its own line, in drawing order. The match stops before
    // the closing bracket, and the full text is printed when it fails.
    EXPECT_NE(
        text.find("\"POINTS\" : \n         [\n            \"5,5\",\n            \"50,8\",\n            \"20,40\"\n"),
        std::string::npos)
        << text;

    RoiSetImport in = ParseRoiSet(text, 384, 288, false, 0);
    ASSERT_EQ(in.status, RoiSetStatus::Loaded);
    // Fatal on a mismatch, because the loop below indexes in.entries by the positions of rois.
    ASSERT_EQ(in.entries.size(), 3u);
    for (size_t i = 0; i < rois.size(); ++i) {
        const RoiSetEntry &a = rois[i], &b = in.entries[i];
        EXPECT_EQ(b.type, a.type);
        EXPECT_EQ(b.x, a.x);
        EXPECT_EQ(b.y, a.y);
        EXPECT_EQ(b.width, a.width);
        EXPECT_EQ(b.height, a.height);
        EXPECT_EQ(b.indicator, a.indicator);
        EXPECT_EQ(b.pointCount, a.pointCount);
        for (int j = 0; j < a.pointCount; ++j) {
            EXPECT_EQ(b.points[j].x, a.points[j].x);
            EXPECT_EQ(b.points[j].y, a.points[j].y);
        }
        EXPECT_EQ(b.rect.right, a.rect.right);
        EXPECT_EQ(b.rect.bottom, a.rect.bottom);
        // Names and colours are for other readers.
        EXPECT_TRUE(b.name.IsEmpty());
    }
}

// A set from its JSON members, each entry given as the text of its object.
std::string Set(const std::string& size, const std::string& count, std::vector<std::string> entries) {
    std::string s = "{\"ROI_INFORMATION\":{" + size;
    // The count is passed apart from the entries so that a case can make the two disagree; an
    // empty string leaves ROI_COUNT out altogether.
    if (!count.empty()) s += ",\"ROI_COUNT\":\"" + count + "\"";
    for (size_t i = 0; i < entries.size(); ++i) s += ",\"ROI_" + std::to_string(i + 1) + "\":" + entries[i];
    return s + "}}";
}

const std::string kSize384 = "\"CAMERA_WIDTH\":\"384\",\"CAMERA_HEIGHT\":\"288\"";
// A known good entry for a 384 x 288 image. Cases use it where the entry itself must not be the
// reason for a refusal, and as the neighbour of a doubtful one.
const std::string kRect =
    "{\"TYPE\":\"2\",\"X\":\"10\",\"Y\":\"10\",\"WIDTH\":\"20\",\"HEIGHT\":\"20\",\"INDICATOR\":\"0\","
    "\"POINTS_CNT\":\"0\",\"ROI_RECT\":\"10,10,30,30\"}";

// With the defaults this is a valid 20 x 20 rectangle, so the argument a case changes is what
// decides its result. The extra text goes in after the last member and must bring its own leading
// comma.
std::string Entry(const std::string& type, const std::string& extra, const std::string& count = "0",
                  const std::string& rect = "10,10,30,30", const std::string& x = "10") {
    return "{\"TYPE\":\"" + type + "\",\"X\":\"" + x +
           "\",\"Y\":\"10\",\"WIDTH\":\"20\",\"HEIGHT\":\"20\",\"INDICATOR\":\"0\",\"POINTS_CNT\":\"" + count +
           "\",\"ROI_RECT\":\"" + rect + "\"" + extra + "}";
}

TEST(RoiSetImport, WholeFileChecks) {
    struct Case {
        const char* what;
        std::string text;
        int width, height;
        bool add;
        // How many ROIs there are already, which matters when a file is added: 17 + 2 = 19 still
        // fits, while 17 + 3 = 20 is refused as a whole with ExceedsLimit and returns no entries.
        int active;
        RoiSetStatus status;
        size_t entries;
    };
    const std::string size640 = "\"CAMERA_WIDTH\":\"640\",\"CAMERA_HEIGHT\":\"480\"";
    // The sensor check works one way: a 384 x 288 set loads on a 640 x 480 image, but not the
    // reverse. A missing count means zero entries when replacing and a refusal when adding. A
    // count of 2000000000 with one entry must still return that one, so the count can't be relied
    // on for the number of entries present.
    const Case cases[] = {
        {"not JSON", "ROI_INFORMATION", 384, 288, false, 0, RoiSetStatus::NotLoaded, 0},
        {"another document", "{\"THERMAL_CAMERA\":{}}", 384, 288, false, 0, RoiSetStatus::NotLoaded, 0},
        {"no size", Set("\"CAMERA_WIDTH\":\"384\"", "1", {kRect}), 384, 288, false, 0, RoiSetStatus::NotLoaded, 0},
        {"larger sensor", Set(size640, "1", {kRect}), 384, 288, false, 0, RoiSetStatus::NotLoaded, 0},
        {"smaller sensor", Set(kSize384, "1", {kRect}), 640, 480, false, 0, RoiSetStatus::Loaded, 1},
        {"replace without a count", Set(kSize384, "", {kRect}), 384, 288, false, 0, RoiSetStatus::Loaded, 0},
        {"add without a count", Set(kSize384, "", {kRect}), 384, 288, true, 0, RoiSetStatus::NotLoaded, 0},
        {"add 3 to 17", Set(kSize384, "3", {kRect, kRect, kRect}), 384, 288, true, 17, RoiSetStatus::ExceedsLimit, 0},
        {"add 2 to 17", Set(kSize384, "2", {kRect, kRect}), 384, 288, true, 17, RoiSetStatus::Loaded, 2},
        {"count beyond the entries", Set(kSize384, "2000000000", {kRect}), 384, 288, false, 0, RoiSetStatus::Loaded, 1},
    };
    for (const Case& c : cases) {
        RoiSetImport r = ParseRoiSet(c.text, c.width, c.height, c.add, c.active);
        EXPECT_EQ(r.status, c.status) << c.what;
        EXPECT_EQ(r.entries.size(), c.entries) << c.what;
    }
}

TEST(RoiSetImport, MalformedEntriesAreSkippedAndTheRestLoad) {
    struct Case {
        const char* what;
        std::string entry;
        bool accepted;
    };
    // POINTS_CNT and the POINTS list must agree: three vertices under a count of 4 lose the entry.
    // Members must be strings, so a TYPE written as the bare number 2 is refused although "2" is
    // accepted.
    const Case cases[] = {
        {"rectangle without points", Entry("2", ""), true},
        {"polygon without points", Entry("4", "", "3"), false},
        {"polygon with two vertices", Entry("4", ",\"POINTS\":[\"1,1\",\"5,5\"]", "2"), false},
        {"polygon", Entry("4", ",\"POINTS\":[\"1,1\",\"5,5\",\"1,9\"]", "3"), true},
        {"points shorter than the count", Entry("4", ",\"POINTS\":[\"1,1\",\"5,5\",\"1,9\"]", "4"), false},
        {"more vertices than a record holds",
         Entry("4",
               ",\"POINTS\":[\"1,1\",\"1,1\",\"1,1\",\"1,1\",\"1,1\",\"1,1\",\"1,1\",\"1,1\",\"1,1\",\"1,1\",\"1,1\","
               "\"1,1\",\"1,1\",\"1,1\",\"1,1\",\"1,1\",\"1,1\",\"1,1\",\"1,1\",\"1,1\",\"1,1\"]",
               "21"),
         false},
        {"vertex outside the image", Entry("4", ",\"POINTS\":[\"1,1\",\"500,5\",\"1,9\"]", "3"), false},
        {"a kind that does not exist", Entry("6", ""), false},
        {"negative kind", Entry("-1", ""), false},
        {"rectangle outside the image", Entry("2", "", "0", "10,10,400,30"), false},
        {"negative position", Entry("2", "", "0", "10,10,30,30", "-5"), false},
        {"no bounding rectangle",
         "{\"TYPE\":\"2\",\"X\":\"1\",\"Y\":\"1\",\"WIDTH\":\"2\",\"HEIGHT\":\"2\","
         "\"INDICATOR\":\"0\",\"POINTS_CNT\":\"0\"}",
         false},
        {"a number member",
         "{\"TYPE\":2,\"X\":\"1\",\"Y\":\"1\",\"WIDTH\":\"2\",\"HEIGHT\":\"2\","
         "\"INDICATOR\":\"0\",\"POINTS_CNT\":\"0\",\"ROI_RECT\":\"1,1,3,3\"}",
         false},
        {"not an object", "\"ROI\"", false},
    };
    for (const Case& c : cases) {
        // The bad entry sits between two good ones: both of those load whatever happens to it.
        RoiSetImport r = ParseRoiSet(Set(kSize384, "3", {kRect, c.entry, kRect}), 384, 288, false, 0);
        ASSERT_EQ(r.status, RoiSetStatus::Loaded) << c.what;
        // An accepted entry makes three with its two neighbours, a skipped one leaves two. The
        // status stays Loaded either way, so only the number of entries shows that something was
        // dropped.
        EXPECT_EQ(r.entries.size(), c.accepted ? 3u : 2u) << c.what;
    }
}

// An entry whose every member is given; rect is "left,top,right,bottom" with the right and bottom pixels
// included, as the program writes it.
std::string Placed(int type, int x, int y, int w, int h, const std::string& rect, const std::string& points = "") {
    int count = 0;
    // Each vertex is a quoted string and so adds two quotes; half the total is the vertex count.
    // The text "0,0","383,0","383,287" has six quotes and gives POINTS_CNT 3.
    for (char c : points) count += c == '"' ? 1 : 0;
    return "{\"TYPE\":\"" + std::to_string(type) + "\",\"X\":\"" + std::to_string(x) + "\",\"Y\":\"" +
           std::to_string(y) + "\",\"WIDTH\":\"" + std::to_string(w) + "\",\"HEIGHT\":\"" + std::to_string(h) +
           "\",\"INDICATOR\":\"0\",\"POINTS_CNT\":\"" + std::to_string(count / 2) + "\",\"ROI_RECT\":\"" + rect + "\"" +
           (points.empty() ? "" : ",\"POINTS\":[" + points + "]") + "}";
}

// On a 384 x 288 image the last pixel is 383,287: a ROI that reaches past it would be listed but never
// measured, while a rectangle's size may reach the image's edge.
TEST(RoiSetImport, EntriesStayWithinTheImagesPixels) {
    struct Case {
        const char* what;
        std::string entry;
        bool accepted;
    };
    // Most cases sit on either side of a limit. Width 384 from column 0 ends on pixel 383 and
    // passes, 385 does not. A 3x3 spot reaches one pixel around its centre, so 382,286 covers up
    // to 383,287 and passes, while a centre in column 383 would need column 384. In the last case
    // 100 + 2147483647 does not fit in an int; a wrapped, negative sum would look smaller than the
    // image.
    const Case cases[] = {
        {"vertex on the last pixel", Placed(4, 0, 0, 384, 288, "0,0,383,287", "\"0,0\",\"383,0\",\"383,287\""), true},
        {"vertex one past the last column", Placed(4, 0, 0, 384, 10, "0,0,383,9", "\"0,0\",\"384,5\",\"0,9\""), false},
        {"vertex one past the last row", Placed(1, 0, 0, 10, 288, "0,0,9,287", "\"0,0\",\"9,288\""), false},
        {"whole image rectangle", Placed(2, 0, 0, 384, 288, "0,0,383,287"), true},
        {"rectangle one wider than the image", Placed(2, 0, 0, 385, 288, "0,0,383,287"), false},
        {"rectangle one taller than the image", Placed(3, 0, 1, 384, 288, "0,1,383,287"), false},
        {"one-pixel rectangle in the last corner", Placed(2, 383, 287, 1, 1, "383,287,383,287"), true},
        {"rectangle starting one past the last column", Placed(2, 384, 0, 0, 10, "383,0,383,9"), false},
        {"rectangle without pixels", Placed(2, 10, 10, 0, 5, "10,10,10,14"), false},
        {"bounding rectangle one past the last column", Placed(2, 0, 0, 384, 288, "0,0,384,287"), false},
        {"bounding rectangle one past the last row", Placed(2, 0, 0, 384, 288, "0,0,383,288"), false},
        {"spot on the last pixel", Placed(0, 383, 287, 0, 0, "0,0,0,0"), true},
        {"spot one past the last row", Placed(0, 10, 288, 0, 0, "0,0,0,0"), false},
        {"3x3 spot one pixel inside the last corner", Placed(5, 382, 286, 0, 0, "381,285,383,287"), true},
        {"3x3 spot one pixel inside the first corner", Placed(5, 1, 1, 0, 0, "0,0,2,2"), true},
        {"3x3 spot on the last column", Placed(5, 383, 100, 0, 0, "382,99,383,101"), false},
        {"3x3 spot on the first row", Placed(5, 100, 0, 0, 0, "99,0,101,1"), false},
        {"size that would wrap", Placed(2, 100, 0, 2147483647, 10, "100,0,383,9"), false},
    };
    for (const Case& c : cases) {
        RoiSetImport r = ParseRoiSet(Set(kSize384, "3", {kRect, c.entry, kRect}), 384, 288, false, 0);
        ASSERT_EQ(r.status, RoiSetStatus::Loaded) << c.what;
        EXPECT_EQ(r.entries.size(), c.accepted ? 3u : 2u) << c.what << ": " << c.entry;
    }
}

TEST(RoiSetImport, ASkippedPolygonLeavesNoVerticesToTheNextEntry) {
    // Four vertices under a count of 3, so the entry is refused after its list has been given.
    std::string bad = Entry("4", ",\"POINTS\":[\"7,7\",\"8,8\",\"9,9\",\"6,6\"]", "3");
    RoiSetImport r = ParseRoiSet(Set(kSize384, "2", {bad, kRect}), 384, 288, false, 0);
    ASSERT_EQ(r.entries.size(), 1u);
    EXPECT_EQ(r.entries[0].pointCount, 0);
    // A 7 here would be the first vertex of the skipped polygon, carried over into the rectangle's
    // record.
    EXPECT_EQ(r.entries[0].points[0].x, 0);
}

// The file's count and its entries agree on 25, yet 19 come back. The entries are all alike, so
// this checks how many are kept, not which.
TEST(RoiSetImport, ReplaceStopsAtTheNineteenSlots) {
    std::vector<std::string> many(25, kRect);
    RoiSetImport r = ParseRoiSet(Set(kSize384, "25", many), 384, 288, false, 0);
    EXPECT_EQ(r.entries.size(), 19u);
}

TEST(RoiSetPlan, WhichSlotsGoAndWhichTheFileTakes) {
    struct Case {
        const char* what;
        bool add;
        std::vector<int> enabled, inUse;
        size_t entries;
        std::vector<int> deletes, kept, targets;
    };
    // Slots are numbered from 1 to 19 and filled from the lowest free one. With 1, 2, 3 enabled
    // and 2 in use, a replace deletes 1 and 3, keeps 2, and places three entries in 1, 3, 4.
    // Adding deletes nothing and reports nothing as kept. In the last case 17 slots are kept and
    // only 18 and 19 are free, so three entries get two targets: whoever applies a plan must not
    // assume a target for every entry.
    const Case cases[] = {
        {"replace into an empty source", false, {}, {}, 3, {}, {}, {1, 2, 3}},
        {"replace deletes every ROI not in use", false, {2, 5, 9}, {}, 3, {2, 5, 9}, {}, {1, 2, 3}},
        {"a ROI in use keeps its slot", false, {1, 2, 3}, {2}, 3, {1, 3}, {2}, {1, 3, 4}},
        {"add fills the gaps", true, {1, 3}, {3}, 3, {}, {}, {2, 4, 5}},
        {"more entries than free slots",
         false,
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18},
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17},
         3,
         {18},
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17},
         {18, 19}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RoiSetImport in;
        in.status = RoiSetStatus::Loaded;
        // Blank entries are enough, as the expected plans depend on how many there are and not on
        // what they hold.
        in.entries.resize(c.entries);
        RoiSetSlots slots;
        // The ROI number is itself the index, so element 0 is not used by these cases.
        for (int n : c.enabled) slots[static_cast<size_t>(n)].enabled = true;
        for (int n : c.inUse) slots[static_cast<size_t>(n)].inUse = true;
        const RoiSetPlan plan = PlanRoiSetImport(in, slots, c.add);
        EXPECT_EQ(plan.status, RoiSetStatus::Loaded);
        EXPECT_EQ(plan.deletes, c.deletes);
        EXPECT_EQ(plan.kept, c.kept);
        EXPECT_EQ(plan.targets, c.targets);
    }
}

TEST(RoiSetPlan, AFileThatIsNotLoadedTouchesNoSlot) {
    RoiSetImport in;
    in.status = RoiSetStatus::ExceedsLimit;
    RoiSetSlots slots;
    // An enabled slot that a successful replace would delete, so the empty deletes list below
    // proves that the failed status stopped the plan.
    slots[1].enabled = true;
    const RoiSetPlan plan = PlanRoiSetImport(in, slots, false);
    EXPECT_EQ(plan.status, RoiSetStatus::ExceedsLimit);
    EXPECT_TRUE(plan.deletes.empty() && plan.kept.empty() && plan.targets.empty());
}

TEST(RoiSetFile, ReadsAFileAndRefusesOneFarTooLarge) {
    wchar_t folder[MAX_PATH], path[MAX_PATH];
    GetTempPathW(MAX_PATH, folder);
    // With 0 as its number argument this call also creates the file, so the path is unique and has
    // to be deleted at the end.
    GetTempFileNameW(folder, L"roi", 0, path);
    const std::string set = ExportRoiSet({Rect(1, 2, 3, 4)}, 384, 288);
    // Binary mode keeps each line feed as one byte; in text mode it would be written as two and
    // the comparison with the exported text could fail.
    FILE* f = _wfopen(path, L"wb");
    ASSERT_NE(f, nullptr);
    fwrite(set.data(), 1, set.size(), f);
    fclose(f);
    EXPECT_EQ(ReadRoiSetFile(path), set);

    // A file far larger than any ROI set is not read, whatever it holds.
    f = _wfopen(path, L"wb");
    ASSERT_NE(f, nullptr);
    // Blanks up to the limit, then a valid set, make the file too long by the length of that set.
    // Leading blanks are allowed in JSON, so a reader without the limit would return loadable
    // text, and one that merely cut the file short would return blanks instead of an empty string.
    const std::string blanks(kRoiSetMaxFileBytes, ' ');
    fwrite(blanks.data(), 1, blanks.size(), f);
    fwrite(set.data(), 1, set.size(), f);
    fclose(f);
    EXPECT_TRUE(ReadRoiSetFile(path).empty());

    DeleteFileW(path);
    // A file that does not exist gives the same empty result as one that is too large.
    EXPECT_TRUE(ReadRoiSetFile(path).empty());
}

TEST(RoiSetNumber, ReadsLikeTheRunTime) {
    struct Case {
        const char* text;
        int value;
    };
    // Leading blanks and a sign are accepted, reading stops at the first character that is not a
    // digit ("12,5" gives 12), text without a leading number gives 0, and values beyond an int are
    // held at INT_MAX or INT_MIN instead of wrapping.
    const Case cases[] = {{"42", 42},
                          {"  -7", -7},
                          {"+3x", 3},
                          {"", 0},
                          {"abc", 0},
                          {"12,5", 12},
                          {"99999999999", INT_MAX},
                          {"-99999999999", INT_MIN}};
    for (const Case& c : cases) EXPECT_EQ(RoiSetNumber(c.text), c.value) << c.text;
}

}  // namespace
