#pragma once
// The process-wide drawing resources every window shares: the Direct2D,
// DirectWrite and WIC factories, the dashed stroke style, the private fonts
// of the "Fonts" folder with five numbered slots, and the text-format cache.
#include "app/foundation/lock.h"
#include "app/foundation/value_types.h"
#include "common/com_ptr.h"
#include "mfc/cstring.h"

#include <d2d1.h>
#include <dwrite.h>
#include <wincodec.h>

#include <functional>
#include <map>
#include <memory>
#include <vector>

using halvex::ComPtr;

// An HRESULT with the system's text for it, made on first request.
class HResultText {
public:
    explicit HResultText(HRESULT hr) : hr_(hr) {}
    ~HResultText();
    HResultText(const HResultText&) = delete;
    HResultText& operator=(const HResultText&) = delete;
    const wchar_t* Text();

private:
    HRESULT hr_;
    wchar_t* buffer_ = nullptr;
    bool made_ = false;
};

// The one error line of every failed Direct2D, DirectWrite or WIC step.
void LogD2DFailure(const wchar_t* step, HRESULT hr);

struct FontNameEntry {
    CString localeName;
    CString familyName;
    CString fullName;
};

// One loaded private font file with its own collection.
struct FontFileRecord {
    std::vector<FontNameEntry> names;
    CString fileTitle;
    ComPtr<IDWriteFontCollection> collection;

    // The name for the system default locale, else "en-us", else "Arial".
    CString GetLocaleFamilyName() const;
    CString GetLocaleFullName() const;
    // As above with the locale given (lower case), for tests.
    CString FamilyNameFor(const CString& locale) const;
    CString FullNameFor(const CString& locale) const;
};

struct FontSlot {
    CString name;
    CString familyName = L"Arial";
    CString fullName = L"Arial";
};

struct TextSize {
    int width = 0;
    int height = 0;
};

// White text on the picture (marker and ROI labels, the cursor readout, the time stamp) sits on whatever the
// palette puts there, white included: a dark ring of this reach around every glyph keeps it readable. A thin
// outline alone leaves white text on white as a broken one-pixel edge.
constexpr float kImageLabelHalo = 2.0f;

class D2DManager {
public:
    static D2DManager& GetInstance();
    virtual ~D2DManager();
    D2DManager(const D2DManager&) = delete;
    D2DManager& operator=(const D2DManager&) = delete;

    void LoadFontFolder(const CString& folder);
    void SetFontSlot(int slot, const CString& name);
    CString GetFontSlotName(int slot) const;
    CString GetFontSlotFamily(int slot) const;
    CString GetEditFontFaceName() const;
    // The record whose file title is the name's title (folder and extension stripped).
    std::shared_ptr<FontFileRecord> FindFontFile(const CString& name) const;

    // Owned by the cache: callers never release it. Null when it cannot be made.
    IDWriteTextFormat* GetTextFormat(const CString& fontName, float size, int bold, int hAlign, int vAlign);
    ComPtr<IDWriteTextFormat> CreateTextFormat(const CString& family, IDWriteFontCollection* collection, int weight,
                                               float size);
    TextSize MeasureTextInFormat(const CString& text, IDWriteTextFormat* format);
    TextSize MeasureText(const CString& text, const CString& fontName, float size, int bold);
    HRESULT LoadBitmapFromFile(ID2D1RenderTarget* target, const CString& path, ID2D1Bitmap** bitmap);
    // Frame 0 of a decoder as a 32bppPBGRA bitmap of the target; frameStep names the first step in the log.
    HRESULT BitmapFromDecoder(IWICBitmapDecoder* decoder, ID2D1RenderTarget* target, ID2D1Bitmap** bitmap,
                              const wchar_t* frameStep);

    // Test seam: layout tests fix text sizes instead of depending on fonts.
    using MeasureOverride = std::function<TextSize(const CString& text, const CString& fontName, float size, int bold)>;
    void SetMeasureOverride(MeasureOverride measure) { measureOverride_ = std::move(measure); }

    // The key the cache files a format under, e.g. "12_NCC".
    static CString FormatKey(float size, int bold, int hAlign, int vAlign);

    ComPtr<ID2D1Factory> d2dFactory;
    ComPtr<IDWriteFactory> writeFactory;
    ComPtr<IWICImagingFactory> wicFactory;
    ComPtr<ID2D1StrokeStyle> dashStroke;

private:
    D2DManager();
    std::shared_ptr<FontFileRecord> LoadFontFile(const CString& path);

    std::map<CString, std::map<CString, ComPtr<IDWriteTextFormat>>> formats_;
    std::map<CString, std::shared_ptr<FontFileRecord>> fontFiles_;
    CString fontFolder_;
    CSection lock_;
    std::vector<FontSlot> slots_;
    MeasureOverride measureOverride_;
};
