/*
 * Fetches each text when asked, so nothing is cached here.
 */
#include "app/panels/panel_texts.h"

#include "app/foundation/my_helper.h"

TextLookup LanguageTexts() {
    return [](UINT id) { return MyHelper::GetInstance().GetResString(id); };
}
