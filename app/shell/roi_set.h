#pragma once
// ROI-set files: the enabled ROIs of a source saved as JSON ("ROI_INFORMATION"),
// and read back for the same or another source. Every value in the file is a
// string; names and colours are written for other readers but never read.
#include "mfc/cstring.h"

#include <windows.h>

#include <array>
#include <string>
#include <vector>

constexpr int kRoiSetMaxPoints = 20;
// Slot 0 is the whole image and is never saved; slots 1..19 are the operator's.
constexpr int kRoiSetUserSlots = 19;

struct RoiSetEntry {
    CString name;
    int color = 0;
    int type = 0;
    int x = 0, y = 0, width = 0, height = 0;
    int indicator = 0;
    int pointCount = 0;
    std::array<POINT, kRoiSetMaxPoints> points{};
    RECT rect{0, 0, 0, 0};
};

// The styled JSON text (three-space indent, members sorted by name) of the
// given ROIs, numbered ROI_1.. in the order given, names in the thread's ANSI
// code page.
std::string ExportRoiSet(const std::vector<RoiSetEntry>& rois, int imageWidth, int imageHeight);

enum class RoiSetStatus {
    Loaded,
    // Not JSON, not a ROI set, or made for a larger image.
    NotLoaded,
    // An add would pass the 19 ROIs of a source.
    ExceedsLimit,
};

struct RoiSetImport {
    RoiSetStatus status = RoiSetStatus::NotLoaded;
    // The valid entries in file order; malformed ones are left out.
    std::vector<RoiSetEntry> entries;
    // The document as styled text, for the debugger ("null" when the text was not JSON).
    std::string styled;
};

// A ROI set of 19 entries of 20 vertices is a few kilobytes; a file far larger is no ROI set.
constexpr size_t kRoiSetMaxFileBytes = 1 << 20;
// The bytes of a ROI-set file; empty (no JSON, so no ROI set) when it cannot be read or is larger than that.
std::string ReadRoiSetFile(const CString& path);

// add: the file's ROIs join the activeCount ROIs the source has; otherwise
// they replace them. Entries are checked against the current image: kind
// 0..5, 0..20 vertices (at least 3 for a polygon), geometry inside the image.
RoiSetImport ParseRoiSet(const std::string& text, int imageWidth, int imageHeight, bool add, int activeCount);

// A user slot as an import finds it; in use: an alarm condition or a running ROI CSV output needs it.
struct RoiSetSlot {
    bool enabled = false;
    bool inUse = false;
};
// Indexed by slot number; entry 0 (the whole image) is not a user slot and is ignored.
using RoiSetSlots = std::array<RoiSetSlot, kRoiSetUserSlots + 1>;

struct RoiSetPlan {
    RoiSetStatus status = RoiSetStatus::NotLoaded;
    // Replace: the enabled ROIs that go, and those that stay because they are in use; ascending.
    std::vector<int> deletes;
    std::vector<int> kept;
    // The slot of each loaded entry in file order, free slots ascending once the deletions are done; entries
    // beyond the last free slot are not loaded. An enabled slot that stays is never a target.
    std::vector<int> targets;
};

// What an import does to the slots. Nothing when the import was not loaded.
RoiSetPlan PlanRoiSetImport(const RoiSetImport& import, const RoiSetSlots& slots, bool add);

// The C run time's decimal reading: leading blanks and a sign, up to the first
// non-digit, 0 without digits; values beyond int are clamped.
int RoiSetNumber(const std::string& text);
