/*
 * Turns a check result into its report: 0 only logs, -12 to -10 log an error and tell the
 * operator, other values do neither.
 */
#include "app/shell/service_check.h"

ServiceCheckReport DescribeServiceCheck(int result) {
    switch (result) {
        case 0: return {L"< Halvex > Bonjour service is running. OK.", false};
        case -12: return {L">> [E] < Halvex > Bonjour service is not running.", true};
        case -11: return {L">> [E] < Halvex > Bonjour service is not found.", true};
        case -10: return {L">> [E] < Halvex > Service open file. require Administrator permission.", true};
        default: return {L"", false};
    }
}
