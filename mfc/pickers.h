#pragma once
// The system's file, folder and colour pickers behind one small interface, so
// that a test can answer them with a path or a colour instead of a dialog.
#include "mfc/cstring.h"
#include "mfc/wnd.h"

#include <commdlg.h>

#include <string>
#include <vector>

struct FilePickRequest {
    bool open = true;
    CString defaultExt;
    CString initialDir;
    // COMDLG pairs, each part ended by a zero, the whole by two.
    std::wstring filter;
    DWORD flags = 0;
    HWND owner = nullptr;
};

class IPickerService {
public:
    virtual ~IPickerService() = default;
    // path holds the initial file name on entry; false on cancel.
    virtual bool PickFile(const FilePickRequest& request, CString& path) = 0;
    virtual bool PickFolder(const CString& initialFolder, HWND owner, CString& path) = 0;
    virtual bool PickColor(COLORREF initial, HWND owner, COLORREF& chosen) = 0;
};

// Installs a picker (null: the system's again); returns the previous one.
IPickerService* AfxSetPickerService(IPickerService* service);
IPickerService* AfxGetPickerService();

// "Text files|*.txt|All|*.*||" -> the COMDLG form "Text files\0*.txt\0All\0*.*\0\0".
std::wstring AfxConvertFilter(const wchar_t* filter);

class CFileDialog {
public:
    // The buffer for the chosen path, in characters.
    static constexpr DWORD kPathBufferSize = 26101;

    explicit CFileDialog(BOOL openFileDialog, const wchar_t* defaultExt = nullptr, const wchar_t* fileName = nullptr,
                         DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, const wchar_t* filter = nullptr,
                         CWnd* parent = nullptr, DWORD size = 0, BOOL vistaStyle = TRUE);
    virtual ~CFileDialog() = default;
    virtual INT_PTR DoModal();

    CString GetPathName() const { return path_; }
    // The name with its extension, without the folder.
    CString GetFileName() const;
    CString GetFileExt() const;
    CString GetFileTitle() const;
    CString GetFolderPath() const;

    OPENFILENAMEW m_ofn{};

private:
    BOOL open_;
    CString defaultExt_;
    std::wstring filter_;
    std::vector<wchar_t> buffer_;
    CString path_;
};

// A folder chooser (the system's open dialog in folder mode).
class CFolderPickerDialog {
public:
    explicit CFolderPickerDialog(const wchar_t* folder = nullptr, DWORD flags = 0, CWnd* parent = nullptr,
                                 DWORD size = 0);
    virtual ~CFolderPickerDialog() = default;
    virtual INT_PTR DoModal();
    CString GetPathName() const { return path_; }
    CString GetFolderPath() const { return path_; }

private:
    CString initial_;
    HWND owner_;
    CString path_;
};

// The colour chooser over ChooseColorW.
class CColorDialog {
public:
    explicit CColorDialog(COLORREF initial = 0, DWORD flags = 0, CWnd* parent = nullptr)
        : color_(initial), owner_(parent ? parent->m_hWnd : nullptr) {}
    virtual ~CColorDialog() = default;
    virtual INT_PTR DoModal();
    COLORREF GetColor() const { return color_; }

private:
    COLORREF color_;
    HWND owner_;
};

using CMFCColorDialog = CColorDialog;
