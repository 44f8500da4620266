#pragma once
// What the settings dialogs share, by concern: the stores they write (dialog_stores.h), their look and frame
// (dialog_theme.h), the controls in that look (dialog_controls.h), their grid rows as tables (dialog_rows.h),
// the texts of value fields (dialog_fields.h), the one in-place number editor per dialog (in_place_editor.h),
// and the palette swatch of palette combos (palette_swatch.h).
// The camera's headers need Winsock before windows.h.
#include <winsock2.h>

#include "app/dialogs/dialog_controls.h"
#include "app/dialogs/dialog_fields.h"
#include "app/dialogs/dialog_rows.h"
#include "app/dialogs/dialog_stores.h"
#include "app/dialogs/dialog_theme.h"
#include "app/dialogs/in_place_editor.h"
#include "app/dialogs/palette_swatch.h"
