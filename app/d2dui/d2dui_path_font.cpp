#include "app/d2dui/d2dui_path_font.h"

#include "app/d2dui/d2d_manager.h"

#include <atomic>

namespace {
// Set once at start-up from the language setting; read by every drawing thread.
std::atomic<bool> g_latinPathSeparator{false};
}  // namespace

void SetLatinPathSeparator(bool on) { g_latinPathSeparator = on; }

CString FontForText(const CString& fontName, const CString& text) {
    if (!g_latinPathSeparator || text.Find(L'\\') < 0) return fontName;
    const CString latin = D2DManager::GetInstance().GetFontSlotName(4);
    return latin.IsEmpty() ? CString(L"Arial") : latin;
}
