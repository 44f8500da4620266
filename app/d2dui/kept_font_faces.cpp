#include "app/d2dui/kept_font_faces.h"

#include "common/com_ptr.h"

#include <windows.h>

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

}  // namespace

void KeepFontFaceOf(IDWriteFactory* factory, IDWriteTextFormat* format) {
    if (!factory || !format) return;
    ComPtr<IDWriteFontCollection> collection;
    format->GetFontCollection(collection.receive());
    if (!collection && FAILED(factory->GetSystemFontCollection(collection.receive(), FALSE))) return;
    if (!collection) return;
    const UINT32 length = format->GetFontFamilyNameLength();
    std::vector<wchar_t> family(length + 1, L'\0');
    if (FAILED(format->GetFontFamilyName(family.data(), length + 1))) return;
    UINT32 index = 0;
    BOOL exists = FALSE;
    if (FAILED(collection->FindFamilyName(family.data(), &index, &exists)) || !exists) return;
    ComPtr<IDWriteFontFamily> fontFamily;
    if (FAILED(collection->GetFontFamily(index, fontFamily.receive()))) return;
    ComPtr<IDWriteFont> font;
    if (FAILED(fontFamily->GetFirstMatchingFont(format->GetFontWeight(), format->GetFontStretch(),
                                                format->GetFontStyle(), font.receive())))
        return;
    ComPtr<IDWriteFontFace> face;
    if (FAILED(font->CreateFontFace(face.receive()))) return;
    KeptFaces& kept = Kept();
    AcquireSRWLockExclusive(&kept.lock);
    const bool known = std::any_of(kept.faces.begin(), kept.faces.end(),
                                   [&](const ComPtr<IDWriteFontFace>& held) { return held.get() == face.get(); });
    if (!known) kept.faces.push_back(face);
    ReleaseSRWLockExclusive(&kept.lock);
}

size_t KeptFontFaceCount() {
    KeptFaces& kept = Kept();
    AcquireSRWLockShared(&kept.lock);
    const size_t count = kept.faces.size();
    ReleaseSRWLockShared(&kept.lock);
    return count;
}
