#pragma once
// The process-wide helper object: the language module and the list of monitors it owns, the Windows service
// check, the current time as text, and the text and geometry helpers the whole program calls through it
// (language_module.h, text_parsing.h, animation_geometry.h hold them).
#include "app/foundation/animation_geometry.h"
#include "app/foundation/counted_ptr.h"
#include "app/foundation/language_module.h"
#include "app/foundation/string_list_ex.h"
#include "app/foundation/text_parsing.h"
#include "app/foundation/value_types.h"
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
    bool LoadLanguageResource() { return language_.Load(LanguageModule::ConfiguredPath()); }
    bool LoadLanguageModule(const CString& path) { return language_.Load(path); }
    void FreeLanguageResource() { language_.Free(); }
    HINSTANCE GetLanguageModule() const { return language_.Handle(); }
    // The whole string of that id in the language module; "" without one.
    CString GetResString(UINT id) const { return language_.Text(id); }

    // 0 running, -10 the service manager did not open, -11 no such service
    // (or no right to query it), -12 not running.
    static int CheckServiceStatus(const CString& serviceName);

    static void Split(const CString& text, const CString& delimiter, CStringList& list) {
        text_parsing::Split(text, delimiter, list);
    }
    static CString GetSecondToken(const CString& text, const CString& delimiter) {
        return text_parsing::SecondToken(text, delimiter);
    }
    static bool IsValidIPAddress(const CString& text) { return text_parsing::IsValidIPAddress(text); }
    static CString FormatNow(const wchar_t* pattern);

    static RectF FitRectInside(const RectF& rect, const RectF& bounds) {
        return animation_geometry::FitRectInside(rect, bounds);
    }
    static PointF ClampPointInRect(const PointF& point, const RectF& rect) {
        return animation_geometry::ClampPointInRect(point, rect);
    }
    static RectF LerpRect(const RectF& from, const RectF& to, int a, int b) {
        return animation_geometry::LerpRect(from, to, a, b);
    }
    static int LerpColor(int from, int to, int step) { return animation_geometry::LerpColor(from, to, step); }

    // Filled once at construction, never refreshed.
    std::list<CountedPtr<MonitorInfo>> m_monitors;

private:
    LanguageModule language_;
};
