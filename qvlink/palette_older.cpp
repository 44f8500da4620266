// The older palette functions: palettes and temperature-map tables read from files beside the
// executable, and grey images turned into 16, 24 or 32-bit palette images.
#include <winsock2.h>
#include <windows.h>

#include <cstdio>
#include <string>

#include "common/owned.h"
#include "qvlink/qvlink.h"

namespace {

constexpr long kPaletteBytes = 768;
constexpr size_t kTableEntries = 65536;

// A file in the folder of the process's executable (not of this library).
std::string BesideExecutable(const char* name) {
    char path[MAX_PATH] = {};
    const DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder(path, n);
    const size_t slash = folder.find_last_of("\\/");
    folder.resize(slash == std::string::npos ? 0 : slash + 1);
    return folder + name;
}

// -2 when the file cannot be opened; -1000 when it holds fewer bytes than asked for.
IRF_STATUS ReadBeside(const char* name, int64_t offset, void* dest, size_t bytes) {
    halvex::CrtFileOwner f(std::fopen(BesideExecutable(name).c_str(), "rb"));
    if (!f) return IRF_FILE_OPEN_ERROR;
    if (offset < 0 || _fseeki64(f.get(), offset, SEEK_SET) != 0) return IRF_BUFFER_ERROR;
    return std::fread(dest, 1, bytes, f.get()) == bytes ? IRF_NO_ERROR : IRF_BUFFER_ERROR;
}

}  // namespace

extern "C" {

IRF_STATUS GetImageLUT(uint8_t* palette, int index, int reversed) {
    if (!palette) return IRF_BUFFER_ERROR;
    const int64_t offset = int64_t(index) * 2 * kPaletteBytes + (reversed ? kPaletteBytes : 0);
    return ReadBeside("colormap.bin", offset, palette, kPaletteBytes);
}

IRF_STATUS QVAPI_GetImageLUT(IRF_PALETTE_TYPE_T index, int reversed, uint8_t* palette) {
    return GetImageLUT(palette, int(index), reversed != 0);
}

IRF_STATUS GetTempMapTable(float* table, int type) {
    if (type != 0 && type != 1) return IRF_FILE_OPEN_ERROR;
    if (!table) return IRF_BUFFER_ERROR;
    return ReadBeside(type == 0 ? "TempMapTable_L.bin" : "TempMapTable_M.bin", 0, table, kTableEntries * sizeof(float));
}

IRF_STATUS GetGrayToPaletteImage(const uint8_t* grey, void* image, uint16_t width, uint16_t height,
                                 const uint8_t* palette, int bitsPerPixel, int mirror, int flip) {
    if (!grey || !image) return IRF_BUFFER_ERROR;
    if (bitsPerPixel != 16 && bitsPerPixel != 24 && bitsPerPixel != 32) return IRF_NO_ERROR;
    if (!palette) return IRF_BUFFER_ERROR;
    auto* out8 = static_cast<uint8_t*>(image);
    auto* out16 = static_cast<uint16_t*>(image);
    auto* out32 = static_cast<uint32_t*>(image);
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = grey + size_t(flip ? height - 1 - y : y) * width;
        for (int x = 0; x < width; ++x) {
            const uint8_t g = row[mirror ? width - 1 - x : x];
            const size_t at = size_t(y) * width + size_t(x);
            if (bitsPerPixel == 24) {
                // The 24-bit form takes the palette from its far end.
                const uint8_t* e = palette + 3 * (255 - g);
                out8[3 * at] = e[0];
                out8[3 * at + 1] = e[1];
                out8[3 * at + 2] = e[2];
                continue;
            }
            const uint8_t* e = palette + 3 * g;
            if (bitsPerPixel == 32)
                out32[at] = uint32_t(e[0]) << 16 | uint32_t(e[1]) << 8 | e[2];
            else
                out16[at] = uint16_t((e[0] & 0xF8) << 8 | (e[1] & 0xFC) << 3 | e[2] >> 3);
        }
    }
    return IRF_NO_ERROR;
}

}  // extern "C"
