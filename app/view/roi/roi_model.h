#pragma once
// The ROI set's plain data: the name pools and the standard colour of each slot. No window, no
// camera: the manager and the tests use the same tables.
#include "app/foundation/value_types.h"
#include "app/records/camera_records.h"
#include "mfc/cstring.h"

#include <cstdint>

constexpr int kROINamesPerKind = 20;
// Slots 1..19 of the camera hold the user's ROIs; slot 0 is the whole image.
constexpr int kFirstUserROI = 1;
constexpr int kLastUserROI = 19;
constexpr int kMaxUserROIs = 19;

inline bool IsUserROIIndex(int index) { return index >= kFirstUserROI && index <= kLastUserROI; }
inline bool IsROIKind(int kind) { return kind >= 0 && kind < kROIKindCount; }

// Pools are kept in the order spot, 3x3 spot, line, rectangle, ellipse, polygon; -1 for a kind without one.
int ROIKindPool(int kind);
// "Spot %d", "3x3Spot %d", "Line %d", "Rect %d", "Ellipse %d", "Polygon %d" by pool.
const wchar_t* ROIPoolFormat(int pool);

// The standard colour of slot 0..19 (slot 0 black), and the record value R | G << 8 | B << 16.
CLR ROIStandardColor(int slot);
int ROIStandardColorValue(int slot);

// The names of one kind: "Rect 1" .. "Rect 20", each taken at most once.
class ROINamePools {
public:
    ROINamePools();

    // The first free name of the kind, now used; empty when all are used or the kind has none.
    CString Take(int kind);
    // Marks the entry of the kind's pool with this name used; a name outside the pool marks nothing.
    void MarkUsed(int kind, const CString& name);
    // The first used entry (of any pool of that kind) with this name becomes free.
    void GiveBack(int kind, const CString& name);
    void FreeAll();
    bool IsUsed(int kind, const CString& name) const;

private:
    struct Entry {
        int32_t number = -1;
        int32_t used = 0;
        CString name;
    };
    Entry pools_[kROIKindCount][kROINamesPerKind];
};
