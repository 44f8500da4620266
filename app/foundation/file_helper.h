#pragma once
#include "app/foundation/string_list_ex.h"
#include "mfc/cstring.h"

class FileHelper {
public:
    static FileHelper& GetInstance();

    // Drive and folder of the executable, ending with '\'. Paths longer than
    // MAX_PATH are not supported.
    static CString GetModuleFolder();
    static CString GetModuleFolderPath(const CString& name) { return JoinPath(GetModuleFolder(), name); }
    // "" for an empty folder; one '\' is added only when neither side has one.
    static CString JoinPath(const CString& folder, const CString& name);
    // True when the path exists as a folder at the end (created or not).
    static bool CreateFolderPath(const CString& path);
    // Appends the names of the files (not folders) in the folder.
    static void ListFiles(CStringList& list, const CString& folder);
    static CString GetFileTitleNoExt(const CString& path);
    static bool IsFolder(const CString& path);
    static bool IsFile(const CString& path);
};
