/*
 * Gives an engine object its memory and tables, and fills its built-in palettes from a resource of
 * the module. Initialise obtains the buffers first and derives tables only once all of them exist,
 * so the builders never meet a missing one. LoadPalettes touches only the palette arrays inside
 * the object and reports failure through its return value, leaving status alone.
 */
#include "ispvar.h"

#include <windows.h>

#include <cstring>

#include "diagnostics.h"

namespace pixcore {
namespace {

constexpr int kPaletteResourceId = 102;
constexpr DWORD kPaletteResourceBytes = 26 * kPaletteBytes;

}  // namespace

ISPVAR::~ISPVAR() {
    // Release leaves a null pointer behind, so the member's own destructor frees nothing a second
    // time.
    combinedMask.Release();
    LogMessage(L"Memory Release Finish", L"ISPVAR::~ISPVAR", 135);
    // The remaining buffers are released by their own destructors.
}

int32_t ISPVAR::Initialise(const InitialConfig& cfg) {
    config = cfg;
    width = cfg.width;
    height = cfg.height;

    bool ok = scratchU16.Allocate(width, height) && scratchU8.Allocate(width, height) &&
              scratchF32.Allocate(width, height) && combinedMask.Allocate(width, height) &&
              blurSat.Allocate(width, height) && blurWeights.Allocate(width, height) &&
              radiance.Allocate(kRadianceEntries, 1) && inverse.Allocate(kInverseEntries, 1) &&
              memoTags.Allocate(kCorrectionMemoSlots, 1) && memoValues.Allocate(kCorrectionMemoSlots, 1) &&
              memoByRaw.Allocate(65536, 1);
    // A failed allocation ends both loops; buffers already obtained stay with the object until it
    // is destroyed, and ready stays 0.
    for (int i = 0; ok && i < kRoiCount; ++i) ok = roiMasks[i].Allocate(width, height);
    rangeMask = cfg.rangeMask;
    for (int i = 0; ok && i < kRangeCount; ++i) {
        if (RangePresent(i)) ok = ranges[i].table.Allocate(65536, 1);
    }
    if (!ok) {
        status = ISP_ERROR;
        return status;
    }

    BuildRangeTables();
    BuildCorrectionTables();
    // Zeroed bounds would mean the single pixel (0, 0), because right and bottom are inclusive; -1
    // makes each ROI empty.
    for (RoiBounds& b : roiBounds) b = RoiBounds{0, 0, -1, -1};
    ready = 1;
    status = SUCCESS;
    return status;
}

int32_t ISPVAR::LoadPalettes(void* module) {
    const HMODULE hModule = static_cast<HMODULE>(module);
    for (int p = 0; p < kBuiltInPalettes; ++p) {
        for (int reversed = 0; reversed < 2; ++reversed) {
            const HRSRC info = FindResourceW(hModule, MAKEINTRESOURCEW(kPaletteResourceId), L"BINARY");
            if (!info || SizeofResource(hModule, info) < kPaletteResourceBytes) return READ_PALETTE_FILE_FAILURE;
            const HGLOBAL loaded = LoadResource(hModule, info);
            const auto* table = loaded ? static_cast<const uint8_t*>(LockResource(loaded)) : nullptr;
            if (!table) return READ_PALETTE_FILE_FAILURE;
            // Palettes lie last first, each forward then reversed: p = 12 starts at byte 0, while
            // p = 0 reversed starts at 25 * 768 = 19200 and ends at 19968, exactly the size
            // checked above.
            const uint8_t* src = table + (2 * (12 - p) + reversed) * kPaletteBytes;
            uint8_t* dst = palettes[p][reversed];
            for (int k = 0; k < 256; ++k) {
                // Swaps the outer bytes of each entry, since palettes are held in memory with blue
                // first.
                dst[3 * k + 0] = src[3 * k + 2];
                dst[3 * k + 1] = src[3 * k + 1];
                dst[3 * k + 2] = src[3 * k + 0];
            }
        }
    }
    return SUCCESS;
}

}  // namespace pixcore
