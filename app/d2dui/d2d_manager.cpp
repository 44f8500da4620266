/*
 * Owns the process's Direct2D, DirectWrite and WIC factories and builds fonts, text formats, text
 * sizes and bitmaps from them. A private font file goes in as a path in a shared list; DirectWrite
 * gets only the path's index as a key and calls back through the collection loader and its
 * enumerator to turn it into a file. The loader therefore has to be registered before a font is
 * loaded, and fonts loaded before a slot is set, since a slot resolves its names at that moment.
 * Text formats are made on first request and kept in a cache under font name and style key.
 */
#include "app/d2dui/d2d_manager.h"

#include "app/d2dui/d2dui_path_font.h"
#include "app/d2dui/kept_font_faces.h"

#include "app/foundation/file_helper.h"
#include "app/foundation/logger.h"
#include "mfc/string_list.h"

#include <atomic>
#include <cmath>
#include <mutex>

namespace {

// Paths of the private font files; a collection key is an index into it.
// Keys and paths are only appended.
struct FontPaths {
    SRWLOCK lock = SRWLOCK_INIT;
    std::vector<CString> paths;

    // Takes the lock exclusively because push_back may move the whole array while a DirectWrite
    // callback is in Get. The same path added twice gets two keys.
    uint32_t Add(const CString& path) {
        AcquireSRWLockExclusive(&lock);
        paths.push_back(path);
        auto key = static_cast<uint32_t>(paths.size() - 1);
        ReleaseSRWLockExclusive(&lock);
        return key;
    }
    // Returns a copy, since a reference into the vector could dangle once the lock is released. A
    // key past the end gives an empty path.
    CString Get(uint32_t key) {
        AcquireSRWLockShared(&lock);
        CString path = key < paths.size() ? paths[key] : CString();
        ReleaseSRWLockShared(&lock);
        return path;
    }
};

FontPaths& Paths() {
    static FontPaths paths;
    return paths;
}

// IUnknown for a class that implements one interface, with an interlocked count.
template <class Interface>
class ComObject : public Interface {
public:
    // Release deletes through this base, so the destructor must be virtual for the derived class
    // to drop what it holds.
    virtual ~ComObject() = default;
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (iid == __uuidof(IUnknown) || iid == __uuidof(Interface)) {
            *out = static_cast<Interface*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++count_; }
    ULONG STDMETHODCALLTYPE Release() override {
        // The result of the decrement is kept in a local: only the thread that reaches 0 deletes,
        // and no member is read after the delete.
        ULONG left = --count_;
        if (left == 0) delete this;
        return left;
    }

private:
    // Starts at 1: that first reference belongs to whoever created the object, which is why
    // CreateEnumeratorFromKey hands its enumerator out without an AddRef.
    std::atomic<ULONG> count_{1};
};

// Enumerates exactly one font file. It holds a reference on the factory for its whole life and one
// on the current file between two MoveNext calls.
class D2DFontFileEnumerator : public ComObject<IDWriteFontFileEnumerator> {
public:
    D2DFontFileEnumerator(IDWriteFactory* factory, CString path) : factory_(factory), path_(std::move(path)) {
        factory_->AddRef();
    }
    virtual ~D2DFontFileEnumerator() {
        if (current_) current_->Release();
        factory_->Release();
    }

    HRESULT STDMETHODCALLTYPE MoveNext(BOOL* hasCurrent) override {
        *hasCurrent = FALSE;
        if (current_) {
            current_->Release();
            current_ = nullptr;
        }
        // The first call makes the file and raises next_ to 1; the second ends here with
        // hasCurrent FALSE and S_OK, which tells DirectWrite the list is finished. After a failure
        // next_ stays 0.
        if (next_ >= 1) return S_OK;
        HRESULT hr = factory_->CreateFontFileReference(path_.GetString(), nullptr, &current_);
        if (SUCCEEDED(hr)) {
            *hasCurrent = TRUE;
            ++next_;
        }
        return hr;
    }
    HRESULT STDMETHODCALLTYPE GetCurrentFontFile(IDWriteFontFile** file) override {
        *file = current_;
        // There is no current file before the first MoveNext or after the last one.
        if (!current_) return E_FAIL;
        // The caller gets a reference of its own; current_ keeps the enumerator's.
        current_->AddRef();
        return S_OK;
    }

private:
    IDWriteFactory* factory_;
    IDWriteFontFile* current_ = nullptr;
    uint32_t next_ = 0;
    CString path_;
};

// Registered once with the factory and kept for the life of the process:
// DirectWrite may call it for as long as a collection it made exists.
class D2DFontCollectionLoader : public ComObject<IDWriteFontCollectionLoader> {
public:
    HRESULT STDMETHODCALLTYPE CreateEnumeratorFromKey(IDWriteFactory* factory, const void* key, UINT32 keySize,
                                                      IDWriteFontFileEnumerator** out) override {
        *out = nullptr;
        if (keySize % 4 != 0 || (keySize > 0 && !key)) return E_INVALIDARG;
        // Only the first four bytes count. An empty key becomes UINT32_MAX, which lies past the
        // end of the path list and so yields an empty path.
        uint32_t index = keySize >= 4 ? *static_cast<const uint32_t*>(key) : UINT32_MAX;
        auto* enumerator = new (std::nothrow) D2DFontFileEnumerator(factory, Paths().Get(index));
        if (!enumerator) return E_OUTOFMEMORY;
        *out = enumerator;
        return S_OK;
    }
};

// Stays null until the constructor has got through all its factories; LoadFontFile refuses to work
// before that. The reference from new is never given up.
IDWriteFontCollectionLoader* g_loader = nullptr;

// Reads either the locale name or the string itself at the index. One that does not fit in 1024
// characters with its terminator makes the call fail and comes back empty.
CString ReadString(IDWriteLocalizedStrings* strings, UINT32 index, bool locale) {
    wchar_t buffer[1024] = {};
    HRESULT hr = locale ? strings->GetLocaleName(index, buffer, 1024) : strings->GetString(index, buffer, 1024);
    return SUCCEEDED(hr) ? CString(buffer) : CString();
}

CString SystemLocale() {
    wchar_t name[32] = {};
    GetLocaleInfoW(LOCALE_SYSTEM_DEFAULT, LOCALE_SNAME, name, 32);
    CString locale(name);
    // NameFor compares locale names exactly, and its own fallback is written in lower case.
    locale.MakeLower();
    return locale;
}

// The outer loop runs over the wanted locales, so an en-us entry is used only when no entry at all
// has the asked locale, whatever their order. For "de-de" with entries ja-jp and en-us, the en-us
// name is returned.
CString NameFor(const std::vector<FontNameEntry>& names, const CString& locale, CString FontNameEntry::*field) {
    for (const CString& wanted : {locale, CString(L"en-us")})
        for (const FontNameEntry& e : names)
            if (e.localeName == wanted) return e.*field;
    return L"Arial";
}

}  // namespace

HResultText::~HResultText() {
    // FORMAT_MESSAGE_ALLOCATE_BUFFER allocates with LocalAlloc, so the text must go back through
    // LocalFree.
    if (buffer_) LocalFree(buffer_);
}

const wchar_t* HResultText::Text() {
    if (!made_) {
        // Set before the lookup, so that a code without a message is not looked up again at each
        // call.
        made_ = true;
        FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_ALLOCATE_BUFFER,
                       nullptr, static_cast<DWORD>(hr_), 1033, reinterpret_cast<wchar_t*>(&buffer_), 0, nullptr);
        if (buffer_) {
            size_t n = wcslen(buffer_);
            // System messages end in CR LF. Removing the line feed also shortens n, so the next
            // test sees the carriage return.
            if (n && buffer_[n - 1] == L'\n') buffer_[--n] = 0;
            if (n && buffer_[n - 1] == L'\r') buffer_[--n] = 0;
        }
    }
    // Never null, so it can go straight into a format string. The text belongs to this object and
    // ends with it.
    return buffer_ ? buffer_ : L"";
}

void LogD2DFailure(const wchar_t* step, HRESULT hr) {
    HResultText text(hr);
    Logger::GetInstance().WriteFormat(L">> [ E ] %s Fail. [ 0x%08X : %s ]", step, static_cast<unsigned>(hr),
                                      text.Text());
}

CString FontFileRecord::FamilyNameFor(const CString& locale) const {
    return NameFor(names, locale, &FontNameEntry::familyName);
}
CString FontFileRecord::FullNameFor(const CString& locale) const {
    return NameFor(names, locale, &FontNameEntry::fullName);
}
CString FontFileRecord::GetLocaleFamilyName() const { return FamilyNameFor(SystemLocale()); }
CString FontFileRecord::GetLocaleFullName() const { return FullNameFor(SystemLocale()); }

D2DManager& D2DManager::GetInstance() {
    static D2DManager manager;
    return manager;
}

// Each failed factory ends the constructor, leaving the later members null and the font loader
// unregistered; the methods test for this before use. CoCreateInstance needs COM to be initialised
// on the thread that first calls GetInstance.
D2DManager::D2DManager() : slots_(5) {
    HRESULT hr =
        D2D1CreateFactory(D2D1_FACTORY_TYPE_MULTI_THREADED, __uuidof(ID2D1Factory), nullptr, d2dFactory.receive_void());
    if (FAILED(hr)) {
        LogD2DFailure(L"D2D1CreateFactory", hr);
        return;
    }
    const float dashes[] = {3.0f, 3.0f};
    d2dFactory->CreateStrokeStyle(
        D2D1::StrokeStyleProperties(D2D1_CAP_STYLE_FLAT, D2D1_CAP_STYLE_FLAT, D2D1_CAP_STYLE_ROUND,
                                    D2D1_LINE_JOIN_BEVEL, 10.0f, D2D1_DASH_STYLE_CUSTOM, 0.0f),
        dashes, 2, dashStroke.receive());
    hr = DWriteCreateFactory(DWRITE_FACTORY_TYPE_SHARED, __uuidof(IDWriteFactory),
                             reinterpret_cast<IUnknown**>(writeFactory.receive()));
    if (FAILED(hr)) {
        LogD2DFailure(L"DwriteCreateFactory", hr);
        return;
    }
    hr = CoCreateInstance(CLSID_WICImagingFactory2, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                          wicFactory.receive_void());
    if (FAILED(hr)) {
        LogD2DFailure(L"CoCreateInstance", hr);
        return;
    }
    static std::once_flag once;
    std::call_once(once, [this] {
        g_loader = new D2DFontCollectionLoader;
        // DirectWrite accepts a loader in CreateCustomFontCollection only after it has been
        // registered with the factory.
        writeFactory->RegisterFontCollectionLoader(g_loader);
    });
}

D2DManager::~D2DManager() = default;

void D2DManager::LoadFontFolder(const CString& folder) {
    fontFolder_ = folder;
    CStringList names;
    FileHelper::ListFiles(names, folder);
    for (POSITION pos = names.GetHeadPosition(); pos;) {
        // GetNext also advances pos, which is why the loop has no step of its own.
        CString path = FileHelper::JoinPath(folder, names.GetNext(pos));
        // A file that cannot be loaded is skipped; a later file with the same title replaces the
        // earlier record.
        if (auto record = LoadFontFile(path)) fontFiles_[record->fileTitle] = record;
    }
}

std::shared_ptr<FontFileRecord> D2DManager::LoadFontFile(const CString& path) {
    DWORD attributes = GetFileAttributesW(path);
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return nullptr;
    if (!writeFactory || !g_loader) return nullptr;
    auto record = std::make_shared<FontFileRecord>();
    // The path must be in the list before the collection is created, because DirectWrite passes
    // these four bytes to CreateEnumeratorFromKey, which looks the path up. A load that fails
    // afterwards leaves its entry behind, so the indexes of the others do not shift.
    uint32_t key = Paths().Add(path);
    if (FAILED(writeFactory->CreateCustomFontCollection(g_loader, &key, sizeof(key), record->collection.receive())))
        return nullptr;
    ComPtr<IDWriteFontFamily> family;
    // Only the first family of the file is used.
    if (record->collection->GetFontFamilyCount() == 0 || FAILED(record->collection->GetFontFamily(0, family.receive())))
        return nullptr;
    ComPtr<IDWriteLocalizedStrings> familyNames;
    if (FAILED(family->GetFamilyNames(familyNames.receive()))) return nullptr;
    ComPtr<IDWriteFont> font;
    ComPtr<IDWriteLocalizedStrings> win32Names;
    BOOL hasWin32 = FALSE;
    if (SUCCEEDED(family->GetFont(0, font.receive())))
        font->GetInformationalStrings(DWRITE_INFORMATIONAL_STRING_WIN32_FAMILY_NAMES, win32Names.receive(), &hasWin32);
    record->fileTitle = FileHelper::GetFileTitleNoExt(path);
    for (UINT32 i = 0; i < familyNames->GetCount(); ++i) {
        FontNameEntry entry;
        entry.localeName = ReadString(familyNames.get(), i, true);
        entry.familyName = ReadString(familyNames.get(), i, false);
        // Despite its name, fullName holds the Win32 family name. It stays empty when the font
        // offers none at this index.
        if (hasWin32 && win32Names && i < win32Names->GetCount())
            entry.fullName = ReadString(win32Names.get(), i, false);
        record->names.push_back(entry);
        Logger::GetInstance().WriteFormat(L"[FONT] fontfile[%s] fontname[%s] fontfullname[%s] fontLocaleName[%s]",
                                          record->fileTitle.GetString(), entry.familyName.GetString(),
                                          entry.fullName.GetString(), entry.localeName.GetString());
    }
    return record;
}

std::shared_ptr<FontFileRecord> D2DManager::FindFontFile(const CString& name) const {
    // Must derive the title just as LoadFontFile does for the map's key, or nothing would be
    // found.
    auto it = fontFiles_.find(FileHelper::GetFileTitleNoExt(name));
    return it == fontFiles_.end() ? nullptr : it->second;
}

// Names are resolved here, once. A name without a loaded font file fills all three fields as it
// stands, and loading that file later does not change the slot. A slot outside 0..4 is ignored.
void D2DManager::SetFontSlot(int slot, const CString& name) {
    if (slot < 0 || slot >= static_cast<int>(slots_.size())) return;
    if (auto record = FindFontFile(name))
        slots_[slot] = {FileHelper::GetFileTitleNoExt(name), record->GetLocaleFamilyName(),
                        record->GetLocaleFullName()};
    else
        slots_[slot] = {name, name, name};
}

CString D2DManager::GetFontSlotName(int slot) const {
    return slot >= 0 && slot < static_cast<int>(slots_.size()) ? slots_[slot].name : CString();
}

CString D2DManager::GetFontSlotFamily(int slot) const {
    return slot >= 0 && slot < static_cast<int>(slots_.size()) ? slots_[slot].familyName : CString();
}

CString D2DManager::GetEditFontFaceName() const { return slots_.size() >= 4 ? slots_[3].fullName : CString(); }

// Size 14, bold, hAlign 1, vAlign 4 gives "14_BCC". The size is rounded to a whole number, and an
// alignment value not listed adds no letter.
CString D2DManager::FormatKey(float size, int bold, int hAlign, int vAlign) {
    CString key;
    key.Format(L"%.0f_", size);
    key += bold ? L"B" : L"N";
    if (hAlign == 0)
        key += L"L";
    else if (hAlign == 1)
        key += L"C";
    else if (hAlign == 2)
        key += L"R";
    if (vAlign == 0)
        key += L"T";
    else if (vAlign == 4)
        key += L"C";
    else if (vAlign == 8)
        key += L"B";
    return key;
}

// A null collection makes DirectWrite search the system's fonts. On failure the returned pointer
// is null and the error is already logged.
ComPtr<IDWriteTextFormat> D2DManager::CreateTextFormat(const CString& family, IDWriteFontCollection* collection,
                                                       int weight, float size) {
    ComPtr<IDWriteTextFormat> format;
    if (!writeFactory) return format;
    HRESULT hr = writeFactory->CreateTextFormat(family, collection, static_cast<DWRITE_FONT_WEIGHT>(weight),
                                                DWRITE_FONT_STYLE_NORMAL, DWRITE_FONT_STRETCH_NORMAL, size, L"",
                                                format.receive());
    if (FAILED(hr)) {
        LogD2DFailure(L"CreateTextFormat", hr);
        return format;
    }
    // Under Wine a face let go on one thread can be freed under a layout of another: see kept_font_faces.h.
    KeepFontFaceOf(writeFactory.get(), format.get());
    return format;
}

// The returned format belongs to the cache, so the caller must not release it. Everyone asking for
// the same key shares it, so changing its alignment or trimming would change it for all of them.
IDWriteTextFormat* D2DManager::GetTextFormat(const CString& fontName, float size, int bold, int hAlign, int vAlign) {
    ScopedLock hold(lock_);
    CString keyName = fontName;
    std::shared_ptr<FontFileRecord> file = FindFontFile(fontName);
    // The private collection is used only when the name is exactly the file's title; any other
    // name is taken as a system family.
    if (file && fontName == file->fileTitle) {
        if (file->GetLocaleFamilyName().IsEmpty()) {
            keyName = L"Arial";
            file.reset();
        }
    } else {
        file.reset();
    }
    CString key = FormatKey(size, bold, hAlign, vAlign);
    // Indexing creates an empty entry when there is none. If creation fails below, the entry stays
    // null and the next request tries again.
    ComPtr<IDWriteTextFormat>& slot = formats_[keyName][key];
    if (slot) return slot.get();
    ComPtr<IDWriteTextFormat> format =
        file ? CreateTextFormat(file->GetLocaleFamilyName(), file->collection.get(), bold ? 950 : 400, size)
             : CreateTextFormat(keyName, nullptr, bold ? 950 : 400, size);
    if (!format) return nullptr;
    if (hAlign == 0)
        format->SetTextAlignment(DWRITE_TEXT_ALIGNMENT_LEADING);
    else if (hAlign == 1)
        format->SetTextAlignment(DWRITE_TEXT_ALIGNMENT_CENTER);
    else if (hAlign == 2)
        format->SetTextAlignment(DWRITE_TEXT_ALIGNMENT_TRAILING);
    if (vAlign == 0)
        format->SetParagraphAlignment(DWRITE_PARAGRAPH_ALIGNMENT_NEAR);
    else if (vAlign == 4)
        format->SetParagraphAlignment(DWRITE_PARAGRAPH_ALIGNMENT_CENTER);
    else if (vAlign == 8)
        format->SetParagraphAlignment(DWRITE_PARAGRAPH_ALIGNMENT_FAR);
    format->SetWordWrapping(DWRITE_WORD_WRAPPING_NO_WRAP);
    // Text too long for its box is cut by characters, but the part from the second backslash from
    // the end is preserved: of "C:\data\run\a.bin" that is "\run\a.bin".
    DWRITE_TRIMMING trimming{DWRITE_TRIMMING_GRANULARITY_CHARACTER, L'\\', 2};
    ComPtr<IDWriteInlineObject> ellipsis;
    writeFactory->CreateEllipsisTrimmingSign(format.get(), ellipsis.receive());
    format->SetTrimming(&trimming, ellipsis.get());
    // Stored only once fully set up, so the cache never hands out a half-configured format.
    slot = format;
    return slot.get();
}

TextSize D2DManager::MeasureTextInFormat(const CString& text, IDWriteTextFormat* format) {
    if (!format || !writeFactory) return {};
    ComPtr<IDWriteTextLayout> layout;
    if (FAILED(writeFactory->CreateTextLayout(text, static_cast<UINT32>(text.GetLength()), format, 1920.0f, 1080.0f,
                                              layout.receive())))
        return {};
    DWRITE_TEXT_METRICS m{};
    if (FAILED(layout->GetMetrics(&m))) return {};
    // Drops the fraction and adds a tenth, itself cut to whole pixels, as slack: 104.7 becomes 104
    // + 10 = 114, while 9.9 stays 9.
    auto grow = [](float v) { return static_cast<int>(v) + static_cast<int>(v / 10.0f); };
    return {grow(m.width), grow(m.height)};
}

TextSize D2DManager::MeasureText(const CString& text, const CString& fontName, float size, int bold) {
    // An override replaces the measurement entirely; neither a format nor DirectWrite is touched
    // then.
    if (measureOverride_) return measureOverride_(text, fontName, size, bold);
    return MeasureTextInFormat(text, GetTextFormat(FontForText(fontName, text), size, bold, 1, 4));
}

// Takes frame 0 only. frameStep names the first step in the log, so that callers can be told apart
// there. Expects wicFactory to exist, which LoadBitmapFromFile checks beforehand.
HRESULT D2DManager::BitmapFromDecoder(IWICBitmapDecoder* decoder, ID2D1RenderTarget* target, ID2D1Bitmap** bitmap,
                                      const wchar_t* frameStep) {
    ComPtr<IWICBitmapFrameDecode> frame;
    HRESULT hr = decoder->GetFrame(0, frame.receive());
    if (FAILED(hr)) return LogD2DFailure(frameStep, hr), hr;
    ComPtr<IWICFormatConverter> converter;
    hr = wicFactory->CreateFormatConverter(converter.receive());
    if (FAILED(hr)) return LogD2DFailure(L"CreateFormatConverter", hr), hr;
    // Direct2D takes WIC pixels in premultiplied 32-bit BGRA, whereas a decoded frame may have
    // another layout.
    hr = converter->Initialize(frame.get(), GUID_WICPixelFormat32bppPBGRA, WICBitmapDitherTypeNone, nullptr, 0.0,
                               WICBitmapPaletteTypeCustom);
    if (FAILED(hr)) return LogD2DFailure(L"IWICFormatConverter Initialize", hr), hr;
    hr = target->CreateBitmapFromWicBitmap(converter.get(), nullptr, bitmap);
    if (FAILED(hr)) LogD2DFailure(L"CreateBitmapFromWicBitmap", hr);
    return hr;
}

// On success the caller owns the bitmap, which can be drawn only on this target or one sharing its
// resources. It is set to null first, so a failure before creation leaves no stale pointer.
HRESULT D2DManager::LoadBitmapFromFile(ID2D1RenderTarget* target, const CString& path, ID2D1Bitmap** bitmap) {
    *bitmap = nullptr;
    if (!wicFactory || !target) return E_POINTER;
    ComPtr<IWICBitmapDecoder> decoder;
    HRESULT hr = wicFactory->CreateDecoderFromFilename(path, nullptr, GENERIC_READ, WICDecodeMetadataCacheOnDemand,
                                                       decoder.receive());
    if (FAILED(hr)) return LogD2DFailure(L"CreateDecoderFromFilename", hr), hr;
    return BitmapFromDecoder(decoder.get(), target, bitmap, L"GetFrame");
}
