#pragma once
// What start-up makes of the check of the DNS-SD system service.

// The log line (empty: none) and whether the operator is told (text 30000).
struct ServiceCheckReport {
    const wchar_t* logLine;
    bool showMessage;
};

// result: MyHelper::CheckServiceStatus's answer.
ServiceCheckReport DescribeServiceCheck(int result);
