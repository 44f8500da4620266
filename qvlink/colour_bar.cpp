// The GDI colour bar and the hot and cold markers of the older interface.
#include <winsock2.h>
#include <windows.h>

#include <string>

#include "colour_bar.h"
#include "common/owned.h"
#include "qvlink/qvlink.h"

using namespace qvlink;

namespace {

// Null is the empty state because the GDI creation calls report failure with null.
struct GdiObjectTraits {
    using Value = HGDIOBJ;
    static Value Empty() { return nullptr; }
    static bool IsEmpty(Value v) { return v == nullptr; }
    static void Close(Value v) { ::DeleteObject(v); }
};
using GdiObject = halvex::Owned<GdiObjectTraits>;

// Separate from GdiObject because a DC made by CreateCompatibleDC is released with DeleteDC, not
// DeleteObject.
struct MemoryDcTraits {
    using Value = HDC;
    static Value Empty() { return nullptr; }
    static bool IsEmpty(Value v) { return v == nullptr; }
    static void Close(Value v) { ::DeleteDC(v); }
};
using MemoryDc = halvex::Owned<MemoryDcTraits>;

// Selects an object into a DC and selects the previous one back, so that an owner can delete it.
class Selection {
public:
    // A null object, or a selection that fails, leaves previous_ null and the destructor then does
    // nothing. Declare it after the object's owner: locals are destroyed in reverse order, so the
    // object is out of the DC before it is deleted.
    Selection(HDC dc, HGDIOBJ object) : dc_(dc), previous_(object ? ::SelectObject(dc, object) : nullptr) {}
    ~Selection() {
        if (previous_) ::SelectObject(dc_, previous_);
    }
    Selection(const Selection&) = delete;
    Selection& operator=(const Selection&) = delete;

private:
    HDC dc_;
    HGDIOBJ previous_;
};

constexpr COLORREF kBand = RGB(0x88, 0xAB, 0xDA);
constexpr int kBitmapWidth = 80;

HFONT Arial(int height, int weight) {
    return ::CreateFontA(height, 0, 0, 0, weight, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                         CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, "Arial");
}

// FillRect leaves out the right and bottom edges, so a height of 1 fills exactly one row. The DC
// brush is a stock object, so changing its colour creates nothing that has to be deleted.
void FillWith(HDC dc, int left, int top, int right, int bottom, COLORREF colour) {
    ::SetDCBrushColor(dc, colour);
    const RECT r{left, top, right, bottom};
    ::FillRect(dc, &r, static_cast<HBRUSH>(::GetStockObject(DC_BRUSH)));
}

// The UTF-8 label in the system code page, for TextOutA.
std::string ToSystemCodePage(const std::string& utf8) {
    // Room for 63 characters and the terminator. A longer label makes the conversion fail, and the
    // UTF-8 text is then returned unchanged.
    wchar_t wide[64];
    const int n = ::MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, wide, 64);
    if (n <= 0) return utf8;
    char text[64];
    const int m = ::WideCharToMultiByte(CP_ACP, 0, wide, -1, text, sizeof text, nullptr, nullptr);
    return m > 0 ? std::string(text) : utf8;
}

void Text(HDC dc, int x, int y, const std::string& text) { ::TextOutA(dc, x, y, text.c_str(), int(text.size())); }

// The palette rows and the band into an 80 x H bitmap, then onto the window.
void DrawBar(HDC dc, int W, int H, int h, const uint8_t* palette, bool scaleOnly) {
    MemoryDc mem(::CreateCompatibleDC(dc));
    // Made from the window's DC, because a new memory DC holds a monochrome bitmap and would give
    // a monochrome copy. The height is at least 1, so a client area without height still yields a
    // bitmap.
    GdiObject bitmap(::CreateCompatibleBitmap(dc, kBitmapWidth, H > 0 ? H : 1));
    if (!mem || !bitmap) return;
    Selection selected(mem.get(), bitmap.get());
    ::PatBlt(mem.get(), 0, 0, kBitmapWidth, H, WHITENESS);
    if (!scaleOnly) {
        for (int i = 0; palette && i < h; ++i) {
            // The top row takes the last palette entry: with h = 100, row 0 reads entry 255 and
            // row 50 reads 255 - 127 = 128, at byte 384. The loop does not run for h of 0 or less,
            // which keeps the division valid.
            const uint8_t* e = palette + 3 * (255 - i * 255 / h);
            FillWith(mem.get(), 0, kBarMargin + i, 40, kBarMargin + i + 1, RGB(e[0], e[1], e[2]));
        }
        Selection pen(mem.get(), ::GetStockObject(BLACK_PEN));
        ::MoveToEx(mem.get(), 0, 0, nullptr);
        ::LineTo(mem.get(), 0, H);
    }
    // Both layouts put the band at the same window position: W - 90 + 3 and W - 130 + 43 are both
    // W - 87, where DrawColorBar draws its scale line.
    const int band = scaleOnly ? 3 : 43;
    FillWith(mem.get(), band, 0, band + 9, H, kBand);
    if (scaleOnly)
        ::BitBlt(dc, W - 90, 0, 40, H, mem.get(), 0, 0, SRCCOPY);
    else
        ::BitBlt(dc, W - 130, 0, kBitmapWidth, H, mem.get(), 0, 0, SRCCOPY);
}

}  // namespace

extern "C" {

// Paints from back to front: the bar's bitmap, the end bands, the labels, then the scale. DrawBar
// has to come first, since its copy covers the full height and would wipe out what was drawn
// before it.
BOOL DrawColorBar(HWND window, HDC dc, const uint8_t* palette, float level, float span, int unit, bool scaleOnly) {
    RECT client{};
    if (!dc || !::GetClientRect(window, &client)) return FALSE;
    const int W = client.right - client.left, H = client.bottom - client.top;
    const int x0 = W - 130, h = H - 36;
    float top, bottom;
    ColorBarValues(level, span, unit, top, bottom);

    DrawBar(dc, W, H, h, palette, scaleOnly);
    FillWith(dc, x0, 0, x0 + kBitmapWidth, kBarMargin, kBand);
    FillWith(dc, x0, H - kBarMargin, x0 + kBitmapWidth, H, kBand);

    const int oldMode = ::SetBkMode(dc, TRANSPARENT);
    {
        // The inner block ends the selection before the font is deleted. An empty label for the
        // top value suppresses the bottom one as well.
        GdiObject labelFont(Arial(17, FW_BOLD));
        Selection font(dc, labelFont.get());
        const std::string topText = ColorBarLabel(top, unit);
        if (!topText.empty()) {
            Text(dc, x0, 0, ToSystemCodePage(topText));
            Text(dc, x0, H - kBarMargin, ToSystemCodePage(ColorBarLabel(bottom, unit)));
        }
    }
    const int xs = x0 + 43;
    // Declared outside the block, so that the font is already deselected when it is deleted in the
    // return statement.
    GdiObject scaleFont(Arial(16, FW_NORMAL));
    {
        Selection pen(dc, ::GetStockObject(BLACK_PEN));
        Selection font(dc, scaleFont.get());
        ::MoveToEx(dc, xs, kBarMargin, nullptr);
        ::LineTo(dc, xs, h + kBarMargin);
        for (const ColorBarTick& t : ComputeColorBarScale(top, bottom, h).ticks) {
            ::MoveToEx(dc, xs, t.y, nullptr);
            ::LineTo(dc, xs + t.length, t.y);
            // Half of the font height of 16 is taken off, which centres the number on its tick.
            if (t.labelled) Text(dc, xs + 10, t.y - 8, std::to_string(t.label));
        }
    }
    ::SetBkMode(dc, oldMode);
    // release gives up ownership first, so the handle is deleted once and the result of that
    // deletion becomes the return value.
    return ::DeleteObject(scaleFont.release());
}

BOOL DrawMinMaxPos(HDC dc, POINT cold, POINT hot, int size) {
    if (!dc) return FALSE;
    // One set of vertex indices serves both triangles. Cold is drawn second and lies on top where
    // the markers overlap; the return value reports the cold one alone.
    MarkerTriangles m = MakeMarkers(cold, hot, size);
    GRADIENT_TRIANGLE triangle{0, 1, 2};
    ::GradientFill(dc, m.hot, 3, &triangle, 1, GRADIENT_FILL_TRIANGLE);
    return ::GradientFill(dc, m.cold, 3, &triangle, 1, GRADIENT_FILL_TRIANGLE);
}

}  // extern "C"
