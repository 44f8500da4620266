/*
 * Gives history reports a default path: id to text, then AddItem.
 */
#include "app/camera/camera_links.h"

#include "app/foundation/my_helper.h"

void IHistoryList::AddReport(int textId, int color, const CString& path) {
    AddItem(MyHelper::GetInstance().GetResString(UINT(textId)), color, path);
}
