/*
 * Hands out default ROI names and colours from fixed tables. A kind first goes through
 * ROIKindPool, whose result indexes both the name formats and the pools. The used flags are the
 * only state that changes after construction: Take and MarkUsed set them, GiveBack and FreeAll
 * clear them. A pool name that a ROI already carries must be marked before the next Take, or Take
 * can hand it out again.
 */
#include "app/view/roi/roi_model.h"

#include "app/foundation/debug_trace.h"

namespace {

// Indexed by pool number, so the order must match the cases of ROIKindPool.
const wchar_t* const kPoolFormats[kROIKindCount] = {L"Spot %d", L"3x3Spot %d", L"Line %d",
                                                    L"Rect %d", L"Ellipse %d", L"Polygon %d"};

const uint8_t kStandardColors[20][3] = {
    {0, 0, 0},     {255, 0, 0},     {0, 128, 0},     {0, 0, 255},    {255, 255, 0},   {255, 0, 255},   {0, 255, 255},
    {0, 128, 128}, {255, 165, 0},   {165, 42, 42},   {138, 43, 226}, {100, 149, 237}, {255, 228, 196}, {154, 205, 50},
    {255, 99, 71}, {250, 128, 114}, {175, 238, 238}, {107, 142, 35}, {128, 0, 128},   {127, 255, 212},
};

}  // namespace

int ROIKindPool(int kind) {
    switch (kind) {
        case kROISpot: return 0;
        case kROISpot3x3: return 1;
        case kROILine: return 2;
        case kROIRect: return 3;
        case kROIEllipse: return 4;
        case kROIPolygon: return 5;
        default: return -1;
    }
}

const wchar_t* ROIPoolFormat(int pool) { return pool >= 0 && pool < kROIKindCount ? kPoolFormats[pool] : L""; }

CLR ROIStandardColor(int slot) {
    if (slot < 0 || slot >= 20) return CLR();
    return CLR(kStandardColors[slot][0], kStandardColors[slot][1], kStandardColors[slot][2]);
}

int ROIStandardColorValue(int slot) { return ROIStandardColor(slot).ToInt(); }

ROINamePools::ROINamePools() {
    for (int p = 0; p < kROIKindCount; ++p)
        for (int i = 0; i < kROINamesPerKind; ++i) {
            pools_[p][i].number = i;
            // Names count from 1 while entries count from 0: entry 0 of pool 3 is "Rect 1" and
            // entry 19 is "Rect 20".
            pools_[p][i].name = FormatString(kPoolFormats[p], i + 1);
        }
}

CString ROINamePools::Take(int kind) {
    int p = ROIKindPool(kind);
    if (p < 0) return CString();
    // The lowest free number wins, so gaps are refilled: with "Rect 1" and "Rect 3" used, the next
    // name is "Rect 2".
    for (Entry& e : pools_[p])
        if (!e.used) {
            e.used = 1;
            return e.name;
        }
    return CString();
}

void ROINamePools::MarkUsed(int kind, const CString& name) {
    int p = ROIKindPool(kind);
    if (p < 0 || name.IsEmpty()) return;
    for (Entry& e : pools_[p])
        if (e.name == name) e.used = 1;
}

void ROINamePools::GiveBack(int kind, const CString& name) {
    int p = ROIKindPool(kind);
    if (p < 0 || name.IsEmpty()) return;
    // A name that is not in the kind's pool matches no entry and frees nothing.
    for (Entry& e : pools_[p])
        if (e.name == name) {
            e.used = 0;
            return;
        }
}

void ROINamePools::FreeAll() {
    for (auto& pool : pools_)
        for (Entry& e : pool) e.used = 0;
}

bool ROINamePools::IsUsed(int kind, const CString& name) const {
    int p = ROIKindPool(kind);
    if (p < 0) return false;
    for (const Entry& e : pools_[p])
        if (e.name == name) return e.used != 0;
    return false;
}
