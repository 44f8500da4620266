#pragma once
#include "app/foundation/counted_ptr.h"
#include "app/foundation/string_list_ex.h"
#include "app/foundation/value_types.h"
#include "common/owned.h"
#include "mfc/cstring.h"

#include <list>

struct MonitorInfo {
    HMONITOR handle = nullptr;
    int primary = 0;
    CString name;
    RECT monitor{};
    RECT work{};
};

class MyHelper {
public:
    static MyHelper& GetInstance();
    MyHelper();
    virtual ~MyHelper();
    MyHelper(const MyHelper&) = delete;
    MyHelper& operator=(const MyHelper&) = delete;

    // "Language\Resource_<code>.dll" beside the executable, the code from the
    // LANGUAGE setting. An earlier module is freed first.
    bool LoadLanguageResource();
    bool LoadLanguageModule(const CString& path);
    void FreeLanguageResource();
    HINSTANCE GetLanguageModule() const { return language_.get(); }
    // The whole string of that id in the language module; "" without one.
    CString GetResString(UINT id) const;

    // 0 running, -10 the service manager did not open, -11 no such service
    // (or no right to query it), -12 not running.
    static int CheckServiceStatus(const CString& serviceName);

    // Appends the parts of text between delimiters; a trailing delimiter adds
    // no empty part; an empty delimiter gives the whole text as one part.
    static void Split(const CString& text, const CString& delimiter, CStringList& list);
    static CString GetSecondToken(const CString& text, const CString& delimiter);
    // Four dot-separated parts of 1 to 3 decimal digits, each at most 255.
    static bool IsValidIPAddress(const CString& text);
    static CString FormatNow(const wchar_t* pattern);

    static RectF FitRectInside(const RectF& rect, const RectF& bounds);
    static PointF ClampPointInRect(const PointF& point, const RectF& rect);
    // Each side from + (to - from) * a / b; b = 0 gives to.
    static RectF LerpRect(const RectF& from, const RectF& to, int a, int b);
    static int LerpColor(int from, int to, int step);

    // Filled once at construction, never refreshed.
    std::list<CountedPtr<MonitorInfo>> m_monitors;

private:
    halvex::ModuleOwner language_;
};
