/*
 * Collects the DirectWrite font faces that a text format can draw from and keeps a reference to
 * each in one process-wide list. KeepFontFaceOf resolves the format's own family first, then
 * HoldFallbackFaces feeds sample texts to the system fallback; both pass the fonts they find to
 * Hold, which adds the new faces. The list is guarded by a slim reader/writer lock, taken
 * exclusively to add and shared to count or look up. Nothing here takes a face out again.
 */
#include "app/d2dui/kept_font_faces.h"

#include "common/com_ptr.h"

#include <windows.h>

#include <dwrite_2.h>

#include <algorithm>
#include <vector>

using halvex::ComPtr;

namespace {

struct KeptFaces {
    SRWLOCK lock = SRWLOCK_INIT;
    std::vector<ComPtr<IDWriteFontFace>> faces;
};

// Never destroyed: a face released at exit while another thread still draws would bring the race back.
KeptFaces& Kept() {
    static KeptFaces* kept = new KeptFaces;
    return *kept;
}

// Creates the font's face and adds it unless the same pointer is already there. A null font or a
// failed creation leaves the list as it was.
void Hold(IDWriteFont* font) {
    ComPtr<IDWriteFontFace> face;
    if (!font || FAILED(font->CreateFontFace(face.receive()))) return;
    KeptFaces& kept = Kept();
    // The search and the insertion share one exclusive lock, so two threads bringing the same face
    // cannot both add it.
    AcquireSRWLockExclusive(&kept.lock);
    const bool known = std::any_of(kept.faces.begin(), kept.faces.end(),
                                   [&](const ComPtr<IDWriteFontFace>& held) { return held.get() == face.get(); });
    if (!known) kept.faces.push_back(face);
    ReleaseSRWLockExclusive(&kept.lock);
}

// The text of one script, as a layout hands it to the system's font fallback.
class SampleText final : public IDWriteTextAnalysisSource {
public:
    // Keeps the pointer, not a copy, so the text must outlive this object, as the string literals
    // used below do.
    explicit SampleText(const wchar_t* text) : text_(text), length_(static_cast<UINT32>(wcslen(text))) {}
    UINT32 Length() const { return length_; }

    // Hands out this object without AddRef, since no count is kept and its scope alone decides its
    // lifetime.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (iid == __uuidof(IUnknown) || iid == __uuidof(IDWriteTextAnalysisSource)) {
            *out = this;
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    // On the caller's stack: never freed through its count.
    ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    // Gives the run from position to the end: of 4 characters, position 1 yields the last 3, and
    // position 4 or beyond yields null and 0.
    HRESULT STDMETHODCALLTYPE GetTextAtPosition(UINT32 position, const WCHAR** text, UINT32* length) override {
        *text = position < length_ ? text_ + position : nullptr;
        *length = position < length_ ? length_ - position : 0;
        return S_OK;
    }
    // The preceding run starts at the beginning of the text: position 3 yields the first 3
    // characters, position 0 yields null and 0.
    HRESULT STDMETHODCALLTYPE GetTextBeforePosition(UINT32 position, const WCHAR** text, UINT32* length) override {
        *text = position > 0 && position <= length_ ? text_ : nullptr;
        *length = position > 0 && position <= length_ ? position : 0;
        return S_OK;
    }
    DWRITE_READING_DIRECTION STDMETHODCALLTYPE GetParagraphReadingDirection() override {
        return DWRITE_READING_DIRECTION_LEFT_TO_RIGHT;
    }
    HRESULT STDMETHODCALLTYPE GetLocaleName(UINT32 position, UINT32* length, const WCHAR** locale) override {
        *locale = L"";
        *length = position < length_ ? length_ - position : 0;
        return S_OK;
    }
    // No number substitution applies, and that answer holds for the whole rest of the text.
    HRESULT STDMETHODCALLTYPE GetNumberSubstitution(UINT32 position, UINT32* length,
                                                    IDWriteNumberSubstitution** substitution) override {
        *substitution = nullptr;
        *length = position < length_ ? length_ - position : 0;
        return S_OK;
    }

private:
    const wchar_t* text_;
    UINT32 length_;
};

// A layout draws what the format's family lacks (all of it when its collection has no such family) from the faces
// the system's fallback maps it to, which it takes from the same cache and lets go as well. The program's texts
// are Latin or Korean: a sample of each is mapped as a layout maps it.
void HoldFallbackFaces(IDWriteFactory* factory, IDWriteTextFormat* format, IDWriteFontCollection* collection,
                       const wchar_t* family) {
    ComPtr<IDWriteFactory2> factory2;
    // The system fallback is reached through IDWriteFactory2. On a factory without it, only the
    // face of the format's own family is held.
    if (FAILED(factory->QueryInterface(__uuidof(IDWriteFactory2), reinterpret_cast<void**>(factory2.receive()))))
        return;
    ComPtr<IDWriteFontFallback> fallback;
    if (FAILED(factory2->GetSystemFontFallback(fallback.receive())) || !fallback) return;
    for (const wchar_t* text : {L"Halvex 36.5\u00B0C", L"\uC628\uB3C4\uAC00\uD55C"}) {
        SampleText sample(text);
        // One call may map only the start of the run, so the loop goes on from there: if 2 of 4
        // characters are mapped, the next call starts at 2 and may bring a different font.
        for (UINT32 position = 0; position < sample.Length();) {
            UINT32 mapped = 0;
            float scale = 1.0f;
            ComPtr<IDWriteFont> font;
            // A mapped length of 0 has to end the loop, as position would otherwise never move.
            if (FAILED(fallback->MapCharacters(&sample, position, sample.Length() - position, collection, family,
                                               format->GetFontWeight(), format->GetFontStyle(),
                                               format->GetFontStretch(), &mapped, font.receive(), &scale)) ||
                mapped == 0)
                break;
            Hold(font.get());
            position += mapped;
        }
    }
}

}  // namespace

void KeepFontFaceOf(IDWriteFactory* factory, IDWriteTextFormat* format) {
    if (!factory || !format) return;
    ComPtr<IDWriteFontCollection> collection;
    format->GetFontCollection(collection.receive());
    if (!collection && FAILED(factory->GetSystemFontCollection(collection.receive(), FALSE))) return;
    if (!collection) return;
    const UINT32 length = format->GetFontFamilyNameLength();
    // The reported length leaves out the terminating null, which GetFontFamilyName needs room for.
    std::vector<wchar_t> family(length + 1, L'\0');
    if (FAILED(format->GetFontFamilyName(family.data(), length + 1))) return;
    UINT32 index = 0;
    BOOL exists = FALSE;
    ComPtr<IDWriteFontFamily> fontFamily;
    ComPtr<IDWriteFont> font;
    // FindFamilyName can succeed and still report that the family does not exist, so exists is
    // checked before index is used.
    if (SUCCEEDED(collection->FindFamilyName(family.data(), &index, &exists)) && exists &&
        SUCCEEDED(collection->GetFontFamily(index, fontFamily.receive())) &&
        SUCCEEDED(fontFamily->GetFirstMatchingFont(format->GetFontWeight(), format->GetFontStretch(),
                                                   format->GetFontStyle(), font.receive())))
        Hold(font.get());
    // Runs even when the family was found, since it may lack characters of either script.
    HoldFallbackFaces(factory, format, collection.get(), family.data());
}

size_t KeptFontFaceCount() {
    KeptFaces& kept = Kept();
    AcquireSRWLockShared(&kept.lock);
    const size_t count = kept.faces.size();
    ReleaseSRWLockShared(&kept.lock);
    return count;
}

// Compares pointers, so a different face object of the same font counts as not held.
bool FontFaceKept(IDWriteFontFace* face) {
    KeptFaces& kept = Kept();
    AcquireSRWLockShared(&kept.lock);
    const bool known = std::any_of(kept.faces.begin(), kept.faces.end(),
                                   [&](const ComPtr<IDWriteFontFace>& held) { return held.get() == face; });
    ReleaseSRWLockShared(&kept.lock);
    return known;
}
