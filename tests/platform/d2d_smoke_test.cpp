// Proves the Wine test loop end to end: a display for Direct2D, WIC bitmaps that
// can be read back, and DirectWrite drawing with a font loaded from a file.
#include <windows.h>
#include <d2d1.h>
#include <dwrite.h>
#include <wincodec.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// Owns one COM reference: the creation call writes it through Put and the destructor gives it
// back. Copying is deleted because two holders of the same pointer would each call Release for a
// single reference.
template <class T>
class ComPtr {
public:
    ComPtr() = default;
    ComPtr(const ComPtr&) = delete;
    ComPtr& operator=(const ComPtr&) = delete;
    ~ComPtr() { Reset(); }
    T* Get() const { return p_; }
    T* operator->() const { return p_; }
    // Gives a creation call the place for its result. Reset runs first so that a pointer already
    // held is released instead of being overwritten; the new reference is then taken over without
    // another AddRef.
    T** Put() {
        Reset();
        return &p_;
    }
    void Reset() {
        if (p_) {
            p_->Release();
            p_ = nullptr;
        }
    }
    explicit operator bool() const { return p_ != nullptr; }

private:
    T* p_ = nullptr;
};

// Declared first in each test and therefore destroyed last, so the ComPtr objects declared after
// it release their interfaces before CoUninitialize runs.
class ComApartment {
public:
    ComApartment() : hr_(CoInitializeEx(nullptr, COINIT_MULTITHREADED)) {}
    ~ComApartment() {
        // Each successful CoInitializeEx needs one CoUninitialize. S_FALSE, for a thread that was
        // already initialised, counts as success too; a failed call must not be balanced.
        if (SUCCEEDED(hr_)) CoUninitialize();
    }

private:
    HRESULT hr_;
};

constexpr UINT kWidth = 64;
constexpr UINT kHeight = 48;

// Off-screen Direct2D target over a 32-bit premultiplied WIC bitmap.
class OffscreenTarget {
public:
    // Returns void because the ASSERT macros leave a function with a plain return. That ends only
    // Create, so callers wrap it in ASSERT_NO_FATAL_FAILURE; otherwise a test would go on with
    // null pointers.
    void Create() {
        ASSERT_HRESULT_SUCCEEDED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                                  IID_IWICImagingFactory, reinterpret_cast<void**>(wic.Put())));
        ASSERT_HRESULT_SUCCEEDED(
            wic->CreateBitmap(kWidth, kHeight, GUID_WICPixelFormat32bppPBGRA, WICBitmapCacheOnLoad, bitmap.Put()));
        ASSERT_HRESULT_SUCCEEDED(D2D1CreateFactory(D2D1_FACTORY_TYPE_SINGLE_THREADED, IID_ID2D1Factory, nullptr,
                                                   reinterpret_cast<void**>(d2d.Put())));
        // Zero in dpiX and dpiY asks for the default DPI. The pixel checks count on one drawing
        // unit being one bitmap pixel.
        D2D1_RENDER_TARGET_PROPERTIES props = {};
        props.type = D2D1_RENDER_TARGET_TYPE_DEFAULT;
        // Has to describe the same layout as the 32bppPBGRA bitmap above, since the target draws
        // straight into that bitmap.
        props.pixelFormat = {DXGI_FORMAT_B8G8R8A8_UNORM, D2D1_ALPHA_MODE_PREMULTIPLIED};
        ASSERT_HRESULT_SUCCEEDED(d2d->CreateWicBitmapRenderTarget(bitmap.Get(), &props, target.Put()));
    }

    // Call it after EndDraw: Direct2D batches drawing, so earlier the bitmap may not hold the
    // result yet.
    std::vector<uint32_t> ReadPixels() {
        std::vector<uint32_t> pixels(kWidth * kHeight);
        WICRect all = {0, 0, static_cast<INT>(kWidth), static_cast<INT>(kHeight)};
        // The stride is 64 * 4 = 256 bytes and the buffer 256 * 48 = 12288 bytes. Rows follow each
        // other without padding, which PixelAt relies on.
        HRESULT hr = bitmap->CopyPixels(&all, kWidth * 4, static_cast<UINT>(pixels.size() * 4),
                                        reinterpret_cast<BYTE*>(pixels.data()));
        // ASSERT cannot be used in a function that returns a value. After a failed copy the test
        // is marked as failed and the caller still gets a vector of full size.
        EXPECT_HRESULT_SUCCEEDED(hr);
        return pixels;
    }

    // Members are destroyed in reverse order, so the render target goes before the bitmap it draws
    // into and before both factories.
    ComPtr<IWICImagingFactory> wic;
    ComPtr<IWICBitmap> bitmap;
    ComPtr<ID2D1Factory> d2d;
    ComPtr<ID2D1RenderTarget> target;
};

// Row by row from the top: (10, 8) is element 8 * 64 + 10 = 522. There is no range check, so x
// must stay below kWidth and y below kHeight.
uint32_t PixelAt(const std::vector<uint32_t>& pixels, UINT x, UINT y) { return pixels[y * kWidth + x]; }

TEST(Direct2DOffscreen, FilledRectangleIsReadBackFromWicBitmap) {
    ComApartment com;
    OffscreenTarget t;
    ASSERT_NO_FATAL_FAILURE(t.Create());

    ComPtr<ID2D1SolidColorBrush> red;
    t.target->BeginDraw();
    t.target->Clear(D2D1_COLOR_F{0.f, 0.f, 1.f, 1.f});
    ASSERT_HRESULT_SUCCEEDED(t.target->CreateSolidColorBrush(D2D1_COLOR_F{1.f, 0.f, 0.f, 1.f}, red.Put()));
    // Right and bottom are exclusive, so this fills columns 10 to 29 and rows 8 to 19.
    // Whole-number edges leave no half-covered pixels, which lets the probes compare exact
    // colours.
    t.target->FillRectangle(D2D1_RECT_F{10.f, 8.f, 30.f, 20.f}, red.Get());
    // Clear and FillRectangle return nothing; an error in them is reported here.
    ASSERT_HRESULT_SUCCEEDED(t.target->EndDraw());

    const auto pixels = t.ReadPixels();
    struct Probe {
        const char* where;
        UINT x, y;
        // Bytes B, G, R, A read as a little-endian number give 0xAARRGGBB, so opaque red is
        // 0xFFFF0000 and opaque blue 0xFF0000FF.
        uint32_t bgra;
    };
    // The first two probes are the outermost filled pixels; the next two lie one pixel beyond the
    // left and bottom edges, so a shift by one is noticed.
    const Probe probes[] = {
        {"inside, top-left corner", 10, 8, 0xFFFF0000u},      {"inside, bottom-right corner", 29, 19, 0xFFFF0000u},
        {"left of the rectangle", 9, 10, 0xFF0000FFu},        {"below the rectangle", 15, 20, 0xFF0000FFu},
        {"far corner", kWidth - 1, kHeight - 1, 0xFF0000FFu},
    };
    for (const Probe& p : probes) {
        SCOPED_TRACE(p.where);
        EXPECT_EQ(PixelAt(pixels, p.x, p.y), p.bgra) << "at (" << p.x << "," << p.y << ")";
    }
}

// --- DirectWrite with a custom font collection -------------------------------------------

// Enumerates exactly one font file, given by path.
class SingleFileEnumerator : public IDWriteFontFileEnumerator {
public:
    SingleFileEnumerator(IDWriteFactory* factory, std::wstring path) : factory_(factory), path_(std::move(path)) {}
    virtual ~SingleFileEnumerator() {
        if (current_) current_->Release();
    }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (iid == __uuidof(IUnknown) || iid == __uuidof(IDWriteFontFileEnumerator)) {
            *out = this;
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return InterlockedIncrement(&refs_); }
    ULONG STDMETHODCALLTYPE Release() override {
        // Kept in a local because the member is gone once the object has deleted itself.
        ULONG left = InterlockedDecrement(&refs_);
        if (left == 0) delete this;
        return left;
    }
    // The enumerator starts before the first file. The first call creates the reference and
    // reports TRUE; the second returns S_OK with FALSE, which ends the enumeration.
    HRESULT STDMETHODCALLTYPE MoveNext(BOOL* hasCurrent) override {
        *hasCurrent = FALSE;
        if (done_) return S_OK;
        // Set before the attempt, so a failed creation is not repeated by a later call.
        done_ = true;
        HRESULT hr = factory_->CreateFontFileReference(path_.c_str(), nullptr, &current_);
        if (SUCCEEDED(hr)) *hasCurrent = TRUE;
        return hr;
    }
    HRESULT STDMETHODCALLTYPE GetCurrentFontFile(IDWriteFontFile** file) override {
        *file = current_;
        if (!current_) return E_FAIL;
        // The caller gets a reference of its own to release; the enumerator keeps its reference
        // until the destructor.
        current_->AddRef();
        return S_OK;
    }

private:
    // Starts at one for the reference that CreateEnumeratorFromKey hands out, so no AddRef is
    // needed there.
    LONG refs_ = 1;
    IDWriteFactory* factory_;
    std::wstring path_;
    IDWriteFontFile* current_ = nullptr;
    bool done_ = false;
};

// The collection key is the font file's path as wide characters.
class FileCollectionLoader : public IDWriteFontCollectionLoader {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (iid == __uuidof(IUnknown) || iid == __uuidof(IDWriteFontCollectionLoader)) {
            *out = this;
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }  // static lifetime
    // Never reports zero and never deletes, since the one loader is a static object and not on the
    // heap.
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE CreateEnumeratorFromKey(IDWriteFactory* factory, const void* key, UINT32 keySize,
                                                      IDWriteFontFileEnumerator** out) override {
        // The key size is in bytes and the key has no terminator, so the length must come from the
        // size: 60 bytes are 30 characters.
        std::wstring path(static_cast<const wchar_t*>(key), keySize / sizeof(wchar_t));
        *out = new SingleFileEnumerator(factory, path);
        return S_OK;
    }
};

// Resolves the name against the current directory, so the test has to run in the folder that holds
// the font.
std::wstring FullPath(const wchar_t* relative) {
    wchar_t buffer[MAX_PATH];
    DWORD n = GetFullPathNameW(relative, MAX_PATH, buffer, nullptr);
    return std::wstring(buffer, n);
}

TEST(DirectWriteText, FontFromFileCollectionDrawsGlyphs) {
    ComApartment com;
    OffscreenTarget t;
    ASSERT_NO_FATAL_FAILURE(t.Create());

    const std::wstring fontPath = FullPath(L"LiberationSans-Regular.ttf");
    ASSERT_NE(GetFileAttributesW(fontPath.c_str()), INVALID_FILE_ATTRIBUTES) << "test font missing";

    ComPtr<IDWriteFactory> dwrite;
    ASSERT_HRESULT_SUCCEEDED(DWriteCreateFactory(DWRITE_FACTORY_TYPE_SHARED, __uuidof(IDWriteFactory),
                                                 reinterpret_cast<IUnknown**>(dwrite.Put())));
    // Static because the shared factory can outlive this test and the loader's reference count
    // does not keep it alive.
    static FileCollectionLoader loader;
    // Must come before CreateCustomFontCollection, which accepts only a registered loader.
    ASSERT_HRESULT_SUCCEEDED(dwrite->RegisterFontCollectionLoader(&loader));

    ComPtr<IDWriteFontCollection> collection;
    ASSERT_HRESULT_SUCCEEDED(dwrite->CreateCustomFontCollection(
        &loader, fontPath.c_str(), static_cast<UINT32>(fontPath.size() * sizeof(wchar_t)), collection.Put()));

    UINT32 index = 0;
    BOOL exists = FALSE;
    // A family that is absent is not an error for this call, so the result code alone proves
    // nothing and exists is checked as well.
    ASSERT_HRESULT_SUCCEEDED(collection->FindFamilyName(L"Liberation Sans", &index, &exists));
    ASSERT_TRUE(exists) << "family not found in the custom collection";

    ComPtr<IDWriteTextFormat> format;
    // The collection is passed explicitly; with null the system fonts would be used and the test
    // would depend on what is installed.
    ASSERT_HRESULT_SUCCEEDED(dwrite->CreateTextFormat(L"Liberation Sans", collection.Get(), DWRITE_FONT_WEIGHT_NORMAL,
                                                      DWRITE_FONT_STYLE_NORMAL, DWRITE_FONT_STRETCH_NORMAL, 32.f,
                                                      L"en-us", format.Put()));

    ComPtr<ID2D1SolidColorBrush> black;
    t.target->BeginDraw();
    t.target->Clear(D2D1_COLOR_F{1.f, 1.f, 1.f, 1.f});
    ASSERT_HRESULT_SUCCEEDED(t.target->CreateSolidColorBrush(D2D1_COLOR_F{0.f, 0.f, 0.f, 1.f}, black.Put()));
    const wchar_t text[] = L"HW";
    t.target->DrawText(text, 2, format.Get(), D2D1_RECT_F{0.f, 0.f, float(kWidth), float(kHeight)}, black.Get());
    ASSERT_HRESULT_SUCCEEDED(t.target->EndDraw());

    const auto pixels = t.ReadPixels();
    int dark = 0;
    for (uint32_t p : pixels) {
        // The low byte is blue: 0xFF on the white ground and 0 in full black. Edge pixels count
        // only when they are at least about half covered.
        if ((p & 0xFFu) < 0x80u) ++dark;
    }
    // Two 32-px capitals cover a few hundred pixels; none means nothing was drawn.
    EXPECT_GT(dark, 100) << "text left the bitmap white";
    // Half of 64 * 48 is 1536, so the accepted range is 101 to 1535 dark pixels.
    EXPECT_LT(dark, int(kWidth * kHeight) / 2) << "text filled most of the bitmap";

    dwrite->UnregisterFontCollectionLoader(&loader);
}

}  // namespace
