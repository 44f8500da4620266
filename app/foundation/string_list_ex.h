#pragma once
#include "mfc/string_list.h"

class CStringListEx : public CStringList {
public:
    CStringListEx() : CStringList(10) {}
    ~CStringListEx() override = default;

    // A copy of the n-th string, or "" when n is out of range.
    static CString GetAtIndex(const CStringList& list, int n) {
        POSITION pos = list.FindIndex(n);
        return pos ? list.GetAt(pos) : CString();
    }
    CString GetAtIndex(int n) const { return GetAtIndex(*this, n); }
};
