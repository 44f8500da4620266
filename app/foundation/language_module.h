#pragma once
// The language module: the resource DLL that holds every visible text of the user interface, looked up by
// number.
#include "common/owned.h"
#include "mfc/cstring.h"

class LanguageModule {
public:
    // "Language\Resource_<code>.dll" beside the executable, the code from the LANGUAGE setting.
    static CString ConfiguredPath();

    // An earlier module is freed first.
    bool Load(const CString& path);
    void Free() { module_.reset(); }
    HINSTANCE Handle() const { return module_.get(); }
    // The whole string of that id; "" without a module or without the id.
    CString Text(UINT id) const;

private:
    halvex::ModuleOwner module_;
};
