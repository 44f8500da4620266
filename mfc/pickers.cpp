/*
 * Lets the dialog classes ask for a file, folder or colour through one process-wide service
 * pointer, which starts at the system dialogs and can be replaced. Each DoModal packs its inputs,
 * calls the matching pick method, and stores the answer only when that returns true; false becomes
 * IDCANCEL and leaves the previous answer in place. The installed service is not owned here, so it
 * must stay alive until another one is set.
 */
#include "mfc/pickers.h"

#include <shobjidl.h>

namespace {

// The system's own dialogs.
class SystemPickers : public IPickerService {
public:
    bool PickFile(const FilePickRequest& request, CString& path) override {
        std::vector<wchar_t> buffer(CFileDialog::kPathBufferSize, L'\0');
        // Copies at most 26100 characters plus the ending zero, so a longer initial name is cut
        // rather than overrunning the buffer.
        lstrcpynW(buffer.data(), path.GetString(), static_cast<int>(buffer.size()));
        OPENFILENAMEW ofn{};
        ofn.lStructSize = sizeof(ofn);
        ofn.hwndOwner = request.owner;
        // The filter text has zeros inside it, so the raw pointer is passed; it stays valid
        // because request outlives the call.
        ofn.lpstrFilter = request.filter.empty() ? nullptr : request.filter.c_str();
        ofn.nFilterIndex = 1;
        ofn.lpstrFile = buffer.data();
        ofn.nMaxFile = static_cast<DWORD>(buffer.size());
        ofn.lpstrInitialDir = request.initialDir.IsEmpty() ? nullptr : request.initialDir.GetString();
        ofn.lpstrDefExt = request.defaultExt.IsEmpty() ? nullptr : request.defaultExt.GetString();
        ofn.Flags = request.flags | OFN_EXPLORER;
        BOOL ok = request.open ? GetOpenFileNameW(&ofn) : GetSaveFileNameW(&ofn);
        // Cancel and failure both return zero here, and path then keeps the initial name.
        if (!ok) return false;
        path = buffer.data();
        return true;
    }

    bool PickFolder(const CString& initialFolder, HWND owner, CString& path) override {
        IFileOpenDialog* dialog = nullptr;
        // Needs COM initialised on the calling thread; without it creation fails and the caller
        // sees the same false as for a cancel.
        if (FAILED(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER, IID_IFileOpenDialog,
                                    reinterpret_cast<void**>(&dialog))))
            return false;
        bool picked = false;
        FILEOPENDIALOGOPTIONS options = 0;
        dialog->GetOptions(&options);
        // Added to the dialog's own defaults. FOS_FORCEFILESYSTEM limits the choice to items with
        // a real path, which the SIGDN_FILESYSPATH request below depends on.
        dialog->SetOptions(options | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM);
        if (!initialFolder.IsEmpty()) {
            IShellItem* folder = nullptr;
            // Fails for a folder that does not exist; the dialog then simply opens at its own
            // default place.
            if (SUCCEEDED(SHCreateItemFromParsingName(initialFolder.GetString(), nullptr, IID_IShellItem,
                                                      reinterpret_cast<void**>(&folder)))) {
                dialog->SetFolder(folder);
                folder->Release();
            }
        }
        // Cancel comes back as a failure code, so picked stays false.
        if (SUCCEEDED(dialog->Show(owner))) {
            IShellItem* item = nullptr;
            if (SUCCEEDED(dialog->GetResult(&item))) {
                wchar_t* name = nullptr;
                if (SUCCEEDED(item->GetDisplayName(SIGDN_FILESYSPATH, &name))) {
                    path = name;
                    // The shell allocates the name with the COM task allocator, so it must be
                    // freed with the matching function, after path has taken it.
                    CoTaskMemFree(name);
                    picked = true;
                }
                item->Release();
            }
        }
        dialog->Release();
        return picked;
    }

    // Every colour dialog of the program opens here: one shape, and one set of custom colours the user keeps
    // adding to for as long as the program runs.
    bool PickColor(COLORREF initial, HWND owner, COLORREF& chosen) override {
        static COLORREF custom[16] = {};
        CHOOSECOLORW cc{};
        cc.lStructSize = sizeof(cc);
        cc.hwndOwner = owner;
        cc.rgbResult = initial;
        cc.lpCustColors = custom;
        // Without this flag ChooseColorW ignores rgbResult and does not start at the initial
        // colour.
        cc.Flags = CC_RGBINIT;
        if (!ChooseColorW(&cc)) return false;
        chosen = cc.rgbResult;
        return true;
    }
};

SystemPickers g_system;
IPickerService* g_service = &g_system;

}  // namespace

IPickerService* AfxSetPickerService(IPickerService* service) {
    IPickerService* previous = g_service;
    // g_service is thereby never null, and callers use it unchecked. Passing the returned pointer
    // back in restores the earlier picker.
    g_service = service ? service : &g_system;
    return previous;
}

IPickerService* AfxGetPickerService() { return g_service; }

// Turns each bar into a zero, then pads. "A|*.a" becomes five characters and gets two zeros;
// "A|*.a||" already ends in two and gets none. Null or empty input gives an empty string, which
// PickFile passes on as no filter at all.
std::wstring AfxConvertFilter(const wchar_t* filter) {
    std::wstring out;
    if (!filter || !*filter) return out;
    for (const wchar_t* p = filter; *p; ++p) out += *p == L'|' ? L'\0' : *p;
    // Always end with an empty pair, whether or not the text ended with "||".
    while (out.size() < 2 || out[out.size() - 1] != L'\0' || out[out.size() - 2] != L'\0') out += L'\0';
    return out;
}

CFileDialog::CFileDialog(BOOL openFileDialog, const wchar_t* defaultExt, const wchar_t* fileName, DWORD flags,
                         const wchar_t* filter, CWnd* parent, DWORD, BOOL)
    : open_(openFileDialog),
      defaultExt_(defaultExt),
      filter_(AfxConvertFilter(filter)),
      buffer_(kPathBufferSize, L'\0') {
    // Must precede any use of m_ofn.lpstrFile, which points into this same buffer.
    if (fileName) lstrcpynW(buffer_.data(), fileName, static_cast<int>(buffer_.size()));
    m_ofn.lStructSize = sizeof(m_ofn);
    m_ofn.hwndOwner = parent ? parent->m_hWnd : nullptr;
    m_ofn.lpstrFile = buffer_.data();
    m_ofn.nMaxFile = kPathBufferSize;
    m_ofn.Flags = flags;
}

INT_PTR CFileDialog::DoModal() {
    FilePickRequest request;
    request.open = open_ != FALSE;
    request.defaultExt = defaultExt_;
    // The initial folder, flags and owner are read from m_ofn at this moment, so a caller may
    // change them between construction and DoModal. Filter and extension come from the
    // constructor.
    request.initialDir = m_ofn.lpstrInitialDir;
    request.filter = filter_;
    request.flags = m_ofn.Flags;
    request.owner = m_ofn.hwndOwner;
    CString path(buffer_.data());
    if (!AfxGetPickerService()->PickFile(request, path)) return IDCANCEL;
    path_ = path;
    // Keeps m_ofn.lpstrFile in step with path_, and makes a second DoModal start from the last
    // choice.
    lstrcpynW(buffer_.data(), path.GetString(), static_cast<int>(buffer_.size()));
    return IDOK;
}

CString CFileDialog::GetFileName() const {
    int slash = path_.ReverseFind(L'\\');
    int other = path_.ReverseFind(L'/');
    // The later of the two separators wins: in "C:\a/b.txt" they are at 2 and 4, giving "b.txt".
    // With neither, slash is -1 and the whole path is the name.
    if (other > slash) slash = other;
    return path_.Mid(slash + 1);
}

CString CFileDialog::GetFileExt() const {
    CString name = GetFileName();
    int dot = name.ReverseFind(L'.');
    // Only the last dot counts: "a.tar.gz" gives "gz" here and "a.tar" as the title.
    return dot < 0 ? CString() : name.Mid(dot + 1);
}

CString CFileDialog::GetFileTitle() const {
    CString name = GetFileName();
    int dot = name.ReverseFind(L'.');
    return dot < 0 ? name : name.Left(dot);
}

CString CFileDialog::GetFolderPath() const {
    CString name = GetFileName();
    // Drops the name and the separator before it: "C:\dir\a.txt" has 12 characters, minus 5, minus
    // 1, leaving "C:\dir". A bare name has no separator to drop and gives an empty folder.
    return path_.Left(path_.GetLength() - name.GetLength() - (path_.GetLength() > name.GetLength() ? 1 : 0));
}

CFolderPickerDialog::CFolderPickerDialog(const wchar_t* folder, DWORD, CWnd* parent, DWORD)
    : initial_(folder), owner_(parent ? parent->m_hWnd : nullptr) {}

INT_PTR CFolderPickerDialog::DoModal() {
    CString path;
    if (!AfxGetPickerService()->PickFolder(initial_, owner_, path)) return IDCANCEL;
    path_ = path;
    return IDOK;
}

INT_PTR CColorDialog::DoModal() {
    COLORREF chosen = color_;
    if (!AfxGetPickerService()->PickColor(color_, owner_, chosen)) return IDCANCEL;
    // The choice replaces the initial colour, so opening the dialog again starts from it.
    color_ = chosen;
    return IDOK;
}
