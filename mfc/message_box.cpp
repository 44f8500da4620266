/*
 * Shows a message box without an owner, titled with the application's name or blank.
 */
#include "mfc/message_box.h"

#include "mfc/win_app.h"

int AfxMessageBox(const wchar_t* text, UINT type) {
    const CWinApp* app = AfxGetApp();
    const wchar_t* caption = app && app->m_pszAppName ? app->m_pszAppName : L"";
    return MessageBoxW(nullptr, text ? text : L"", caption, type);
}
