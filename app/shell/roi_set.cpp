/*
 * Turns sets of ROIs into JSON text and back, and decides which slots a loaded set goes into. On
 * import, the text from ReadRoiSetFile goes through ParseRoiSet, which keeps the entries that pass
 * all the checks against the current image, and PlanRoiSetImport then matches them to slots
 * without changing any ROI itself. Export and import share one convention: numbers are stored as
 * JSON strings and ROIs are keyed ROI_1, ROI_2 and so on. Nothing is kept between calls, so a
 * result depends only on the arguments and, for names, on the thread's code page.
 */
#include "app/shell/roi_set.h"

#include "app/foundation/debug_trace.h"
#include "common/owned.h"
#include "mfc/conversion.h"

#include <json/json.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <memory>

namespace {

std::string Number(int value) { return std::to_string(value); }

std::string Ansi(const CString& text) { return WideToMultiByte(text, CP_THREAD_ACP); }

// Splits at every comma; a missing part reads as 0.
void SplitNumbers(const std::string& text, int* out, int count) {
    size_t start = 0;
    for (int i = 0; i < count; ++i) {
        // Start passes the end of the text only after the last part was taken. "12,7" read for
        // four numbers gives 12, 7, 0, 0, and parts beyond count are ignored.
        if (start > text.size()) {
            out[i] = 0;
            continue;
        }
        size_t comma = text.find(',', start);
        out[i] = RoiSetNumber(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        start = comma == std::string::npos ? text.size() + 1 : comma + 1;
    }
}

// Leaves out untouched on failure, so a caller's preset value survives. A value stored as a JSON
// number is refused; only strings are accepted.
bool ReadMember(const Json::Value& entry, const char* key, int& out) {
    const Json::Value* v = entry.find(key, key + strlen(key));
    if (!v || !v->isString()) return false;
    out = RoiSetNumber(v->asString());
    return true;
}

// The engine's bounds, so that every ROI the set places is also measured: a pixel position lies within
// 0..limit-1, while a position plus a size (one past the last pixel covered) may reach the limit.
bool Inside(int64_t value, int64_t limit) { return value >= 0 && value < limit; }
// The 64-bit parameters keep start + size from overflowing for any pair of ints. With a limit of
// 640, start 600 takes a size of 40 but not 41.
bool EndInside(int64_t start, int64_t size, int64_t limit) { return size >= 0 && start + size <= limit; }

// Each entry is read into a fresh record, so a skipped one leaves nothing behind for the next.
bool ReadEntry(const Json::Value& entry, int width, int height, RoiSetEntry& r) {
    r = RoiSetEntry();
    if (!entry.isObject()) return false;
    if (!ReadMember(entry, "TYPE", r.type) || !ReadMember(entry, "X", r.x) || !ReadMember(entry, "Y", r.y) ||
        !ReadMember(entry, "WIDTH", r.width) || !ReadMember(entry, "HEIGHT", r.height) ||
        !ReadMember(entry, "INDICATOR", r.indicator) || !ReadMember(entry, "POINTS_CNT", r.pointCount))
        return false;
    if (r.type < 0 || r.type > 5) return false;
    // The record holds 20 vertices; a polygon needs three.
    if (r.pointCount < 0 || r.pointCount > kRoiSetMaxPoints) return false;
    if (r.type == 4 && r.pointCount < 3) return false;

    const Json::Value* points = entry.find("POINTS", "POINTS" + 6);
    if (points) {
        // The array must hold exactly POINTS_CNT points, and that count was bounded above, so the
        // loop cannot run past the record's vertices.
        if (!points->isArray() || static_cast<int>(points->size()) != r.pointCount) return false;
        for (int j = 0; j < r.pointCount; ++j) {
            const Json::Value& p = (*points)[j];
            if (!p.isString()) return false;
            int xy[2];
            SplitNumbers(p.asString(), xy, 2);
            if (!Inside(xy[0], width) || !Inside(xy[1], height)) return false;
            r.points[j] = POINT{xy[0], xy[1]};
        }
    } else if (r.pointCount > 0) {
        // Vertices announced but not given (a polygon always has some): nothing sound to draw.
        return false;
    }

    const Json::Value* rect = entry.find("ROI_RECT", "ROI_RECT" + 8);
    if (!rect || !rect->isString()) return false;
    int ltrb[4];
    // Missing parts become 0, so "10,20" gives a right edge of 0, left of 10, and the order check
    // below rejects the entry.
    SplitNumbers(rect->asString(), ltrb, 4);
    r.rect = RECT{ltrb[0], ltrb[1], ltrb[2], ltrb[3]};

    if (!Inside(r.x, width) || !Inside(r.y, height) || !EndInside(r.x, r.width, width) ||
        !EndInside(r.y, r.height, height))
        return false;
    // A rectangle or an ellipse covers at least one pixel; a 3x3 spot's block lies wholly inside.
    if ((r.type == 2 || r.type == 3) && (r.width < 1 || r.height < 1)) return false;
    // In an image 640 wide, x may be 1 to 638, since the block covers x - 1 to x + 1.
    if (r.type == 5 && (r.x < 1 || r.x > width - 2 || r.y < 1 || r.y > height - 2)) return false;
    // Right and bottom are tested as pixel positions here, so they must stay below the image size,
    // unlike x + width, which may equal it.
    if (r.rect.left > r.rect.right || r.rect.top > r.rect.bottom || !Inside(r.rect.left, width) ||
        !Inside(r.rect.right, width) || !Inside(r.rect.top, height) || !Inside(r.rect.bottom, height))
        return false;
    return true;
}

}  // namespace

// Reads a leading decimal number and never fails: blanks and one sign are skipped, reading stops
// at the first non-digit, and text without digits gives 0. So "12px" gives 12 and "+-5" gives 0.
int RoiSetNumber(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        // Capping at every digit keeps a long run of digits from overflowing. The cap is one above
        // INT_MAX so that "-2147483648" still comes out exactly, while the positive value is
        // lowered to INT_MAX below.
        if (value > static_cast<long long>(INT_MAX) + 1) value = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative) value = -value;
    if (value > INT_MAX) value = INT_MAX;
    if (value < INT_MIN) value = INT_MIN;
    return static_cast<int>(value);
}

// A file that cannot be opened, fails while being read or is too large gives empty text, which
// ParseRoiSet then handles as an empty document.
std::string ReadRoiSetFile(const CString& path) {
    std::string text;
    halvex::CrtFileOwner f(_wfopen(path.GetString(), L"rb"));
    if (!f) return text;
    char buffer[4096];
    size_t n;
    // Stops once the limit is passed, so an oversized file costs at most one buffer more than the
    // limit.
    while (text.size() <= kRoiSetMaxFileBytes && (n = fread(buffer, 1, sizeof buffer, f.get())) > 0)
        text.append(buffer, n);
    if (ferror(f.get()) || text.size() > kRoiSetMaxFileBytes) text.clear();
    return text;
}

std::string ExportRoiSet(const std::vector<RoiSetEntry>& rois, int imageWidth, int imageHeight) {
    Json::Value info(Json::objectValue);
    info["CAMERA_WIDTH"] = Number(imageWidth);
    info["CAMERA_HEIGHT"] = Number(imageHeight);
    int n = 0;
    for (const RoiSetEntry& r : rois) {
        Json::Value e(Json::objectValue);
        e["NAME"] = Ansi(r.name);
        e["COLOR"] = Number(r.color);
        e["TYPE"] = Number(r.type);
        e["X"] = Number(r.x);
        e["Y"] = Number(r.y);
        e["WIDTH"] = Number(r.width);
        e["HEIGHT"] = Number(r.height);
        e["INDICATOR"] = Number(r.indicator);
        // The same clamped count drives POINTS_CNT and the array, because ReadEntry refuses an
        // entry in which they differ.
        int count = r.pointCount < 0 ? 0 : (r.pointCount > kRoiSetMaxPoints ? kRoiSetMaxPoints : r.pointCount);
        e["POINTS_CNT"] = Number(count);
        if (count > 0) {
            Json::Value points(Json::arrayValue);
            for (int j = 0; j < count; ++j) points.append(Number(r.points[j].x) + "," + Number(r.points[j].y));
            e["POINTS"] = points;
        }
        e["ROI_RECT"] =
            Number(r.rect.left) + "," + Number(r.rect.top) + "," + Number(r.rect.right) + "," + Number(r.rect.bottom);
        // Numbered by position in the list, not by slot, which gives the gapless keys that
        // ParseRoiSet counts on.
        info["ROI_" + Number(++n)] = e;
    }
    info["ROI_COUNT"] = Number(n);
    Json::Value document(Json::objectValue);
    document["ROI_INFORMATION"] = info;

    Json::StreamWriterBuilder builder;
    builder["indentation"] = "   ";
    // Names are ANSI bytes already; they must not be read as UTF-8.
    builder["emitUTF8"] = true;
    return Json::writeString(builder, document) + "\n";
}

RoiSetImport ParseRoiSet(const std::string& text, int imageWidth, int imageHeight, bool add, int activeCount) {
    RoiSetImport result;
    Json::Value document;
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    bool parsed = false;
    try {
        parsed = reader->parse(text.data(), text.data() + text.size(), &document, &errors);
    } catch (const std::exception&) {
        parsed = false;
    }
    // A file that is not JSON counts as an empty document.
    if (!parsed) document = Json::Value();
    // Set before the first early return, so a refused set carries its text too.
    result.styled = document.toStyledString();
    if (!document.isObject()) return result;
    const Json::Value* info = document.find("ROI_INFORMATION", "ROI_INFORMATION" + 15);
    if (!info || !info->isObject()) return result;

    int w = 0, h = 0;
    ReadMember(*info, "CAMERA_WIDTH", w);
    ReadMember(*info, "CAMERA_HEIGHT", h);
    // A set made for a smaller sensor fits a larger one; the ROIs keep their pixel coordinates.
    if (w <= 0 || h <= 0 || imageWidth < w || imageHeight < h) return result;

    int count = 0;
    bool hasCount = ReadMember(*info, "ROI_COUNT", count);
    if (add) {
        if (!hasCount) return result;
        // Judged by the count the file claims, before any entry is checked: with two slots left, a
        // ROI_COUNT of 3 is refused even if one of its entries would be skipped. The sum is 64-bit
        // because the claimed count may be as large as INT_MAX.
        if (static_cast<long long>(activeCount) + count + 1 > kRoiSetUserSlots + 1) {
            result.status = RoiSetStatus::ExceedsLimit;
            return result;
        }
    }
    result.status = RoiSetStatus::Loaded;
    // Entries are numbered from 1 without gaps, so none lies beyond the object's member count, whatever
    // ROI_COUNT claims.
    const int last = std::min(count, static_cast<int>(info->size()));
    for (int i = 1; i <= last && static_cast<int>(result.entries.size()) < kRoiSetUserSlots; ++i) {
        std::string key = "ROI_" + Number(i);
        const Json::Value* entry = info->find(key.data(), key.data() + key.size());
        if (!entry) continue;
        RoiSetEntry r;
        // Entries are checked against the current image, not the size named in the file. A bad one
        // is skipped and the rest still load.
        if (ReadEntry(*entry, imageWidth, imageHeight, r)) result.entries.push_back(r);
    }
    return result;
}

// With slot 1 empty, 2 in use and 3 enabled but not in use, replacing gives deletes {3}, kept {2}
// and targets starting 1, 3. Adding would leave 2 and 3 alone and list neither.
RoiSetPlan PlanRoiSetImport(const RoiSetImport& import, const RoiSetSlots& slots, bool add) {
    RoiSetPlan plan;
    plan.status = import.status;
    if (import.status != RoiSetStatus::Loaded) return plan;
    std::vector<int> free;
    for (int n = 1; n <= kRoiSetUserSlots; ++n) {
        const RoiSetSlot& s = slots[static_cast<size_t>(n)];
        if (!s.enabled) {
            free.push_back(n);
        } else if (!add && !s.inUse) {
            plan.deletes.push_back(n);
            // The slot is in both lists, so its deletion has to come before a new ROI is placed
            // there.
            free.push_back(n);
        } else if (!add) {
            plan.kept.push_back(n);
        }
    }
    // Targets pair with entries by position, lowest slot first; entries beyond the free slots get
    // no target.
    const size_t loaded = std::min(free.size(), import.entries.size());
    plan.targets.assign(free.begin(), free.begin() + static_cast<std::ptrdiff_t>(loaded));
    return plan;
}
