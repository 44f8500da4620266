/*
 * Turns an output type's number into its fixed name by table position, so the table's order has to
 * follow the enum's values.
 */
#include "app/camera/output_types.h"

const wchar_t* OutputTypeName(int type) {
    static const wchar_t* const kNames[] = {L"IMAGE",   L"CSV",          L"STAT_CSV",   L"ISO_CSV",
                                            L"ROI_CSV", L"RECORDING",    L"AVI",        L"ALM_IMAGE",
                                            L"ALM_CSV", L"ALM_STAT_CSV", L"ALM_ROI_CSV"};
    return type >= 0 && type < int(sizeof(kNames) / sizeof(kNames[0])) ? kNames[type] : L"";
}
