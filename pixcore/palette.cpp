// Palette selection and the coloured image in 16, 24 or 32 bits per pixel.
#include <cstring>

#include "diagnostics.h"
#include "ispvar.h"

namespace pixcore {
namespace {

// out[i] = lut[grey[i]]: eight grey values per load, taken apart in a register. Kept out of line: inlined
// beside a table on the caller's stack, the eight lookups get packed into vector registers, which is
// slower than eight plain stores.
template <class T>
[[gnu::noinline]] void LookUp(T* out, const uint8_t* grey, int64_t n, const T* lut) {
    int64_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t g;
        // memcpy allows any alignment of grey. The lowest byte of g is the first pixel, so
        // shifting by 8 * k yields grey[i + k].
        std::memcpy(&g, grey + i, sizeof g);
        T* o = out + i;
        for (int k = 0; k < 8; ++k) o[k] = lut[(g >> (8 * k)) & 0xFF];
    }
    // Finishes the last n % 8 pixels singly, so no load reads past the end of grey.
    for (; i < n; ++i) out[i] = lut[grey[i]];
}

}  // namespace

int32_t ISPVAR::SetPalette(const PaletteRecord& record) {
    // The whole record is kept because GetPalettedImage later takes bitsPerPixel from it.
    paletteConfig = record;
    uint8_t* current = currentPalette;
    const bool reversed = record.reverse == 1;
    // Any number outside 0 to 12, negative ones included, selects the caller's own table.
    if (record.palette >= 0 && record.palette < kBuiltInPalettes) {
        std::memcpy(current, palettes[record.palette][reversed ? 1 : 0], kPaletteBytes);
    } else if (!reversed) {
        std::memcpy(current, record.userTable, kPaletteBytes);
    } else {
        // Reverses the order of the entries but not the three bytes within each, so colours keep
        // their channels.
        for (int k = 0; k < 256; ++k) std::memcpy(current + 3 * k, record.userTable + 3 * (255 - k), 3);
    }
    return SUCCESS;
}

// Uses the table and depth left by the last SetPalette. Rows are written without padding, so image
// needs PixelCount() * bitsPerPixel / 8 bytes.
int32_t ISPVAR::GetPalettedImage(uint8_t* image, const uint8_t* grey) {
    const uint32_t bpp = paletteConfig.bitsPerPixel;
    const int64_t n = PixelCount();
    const uint8_t* pal = currentPalette;
    switch (bpp) {
        case 16: {
            uint16_t lut16[256];
            for (int k = 0; k < 256; ++k) {
                const uint32_t b = pal[3 * k], g = pal[3 * k + 1], r = pal[3 * k + 2];
                // Packs 5, 6 and 5 bits, first palette byte on top: bytes 255, 128, 8 become 31 <<
                // 11 | 32 << 5 | 1 = 64513.
                lut16[k] = static_cast<uint16_t>((b >> 3) << 11 | (g >> 2) << 5 | (r >> 3));
            }
            LookUp(reinterpret_cast<uint16_t*>(image), grey, n, lut16);
            return SUCCESS;
        }
        case 24: {
            uint32_t bgr[256];
            for (int k = 0; k < 256; ++k) {
                // The top byte must stay zero, or the ORs that join neighbouring pixels below
                // would mix colours.
                bgr[k] = static_cast<uint32_t>(pal[3 * k]) | static_cast<uint32_t>(pal[3 * k + 1]) << 8 |
                         static_cast<uint32_t>(pal[3 * k + 2]) << 16;
            }
            // Four pixels are twelve bytes: three 32-bit words.
            int64_t i = 0;
            for (; i + 4 <= n; i += 4) {
                const uint32_t c0 = bgr[grey[i]], c1 = bgr[grey[i + 1]], c2 = bgr[grey[i + 2]], c3 = bgr[grey[i + 3]];
                // w0 holds pixel 0 and the first byte of pixel 1, w1 the other two bytes of pixel
                // 1 and two of pixel 2, w2 the last byte of pixel 2 and all of pixel 3.
                const uint32_t w0 = c0 | c1 << 24, w1 = c1 >> 8 | c2 << 16, w2 = c2 >> 16 | c3 << 8;
                uint8_t* dst = image + 3 * i;
                std::memcpy(dst, &w0, 4);
                std::memcpy(dst + 4, &w1, 4);
                std::memcpy(dst + 8, &w2, 4);
            }
            // Up to three pixels remain; copying exactly three bytes each keeps the last write
            // inside the image.
            for (; i < n; ++i) std::memcpy(image + 3 * i, pal + 3 * grey[i], 3);
            return SUCCESS;
        }
        case 32: {
            uint32_t lut32[256];
            for (int k = 0; k < 256; ++k) {
                // The fourth byte of each pixel is written as 0.
                lut32[k] = static_cast<uint32_t>(pal[3 * k]) | static_cast<uint32_t>(pal[3 * k + 1]) << 8 |
                           static_cast<uint32_t>(pal[3 * k + 2]) << 16;
            }
            uint32_t* out = reinterpret_cast<uint32_t*>(image);
            LookUp(out, grey, n, lut32);
            return SUCCESS;
        }
        default:
            // An unsupported depth is reported before anything is written, so image keeps its
            // former contents.
            LogErrorValue(L"Invalid Bits Pixel", static_cast<int>(bpp), L"ISPVAR::GetPalettedImage", 1936);
            return INVALID_BITS_PIXEL;
    }
}

}  // namespace pixcore
