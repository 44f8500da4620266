/*
 * Loads the resource DLL for the configured language and reads its strings by number.
 */
#include "app/foundation/language_module.h"

#include "app/foundation/debug_trace.h"
#include "app/foundation/environment.h"
#include "app/foundation/file_helper.h"

CString LanguageModule::ConfiguredPath() {
    CString name =
        FormatString(L"Language\\Resource_%s.dll", EnvironmentMan::GetInstance().GetLanguageCode().GetString());
    return FileHelper::GetModuleFolderPath(name);
}

bool LanguageModule::Load(const CString& path) {
    // Freeing first means a failed load leaves no module, and Text then returns empty strings.
    Free();
    module_.reset(LoadLibraryW(path));
    return static_cast<bool>(module_);
}

CString LanguageModule::Text(UINT id) const {
    if (!module_) return CString();
    const wchar_t* text = nullptr;
    // Buffer size 0 returns a read-only pointer into the resource: no length limit.
    int length = LoadStringW(module_.get(), id, reinterpret_cast<LPWSTR>(&text), 0);
    if (length <= 0 || !text) return CString();
    // Resource strings carry no terminator, so the copy needs the explicit length.
    return CString(text, length);
}
