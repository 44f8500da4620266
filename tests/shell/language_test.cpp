// The language modules: both carry every text of the other, the texts used as
// formats hold exactly the conversion their callers pass, and tooltips have
// their title and body.
#include <windows.h>

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

std::wstring LanguagePath(const wchar_t* code) {
    wchar_t path[MAX_PATH];
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path);
    folder = folder.substr(0, folder.find_last_of(L"\\/"));
    return folder + L"\\Language\\Resource_" + code + L".dll";
}

struct Module {
    explicit Module(const wchar_t* code)
        : handle(LoadLibraryExW(LanguagePath(code).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE)) {}
    ~Module() {
        if (handle) FreeLibrary(handle);
    }
    std::wstring Text(UINT id) const {
        const wchar_t* text = nullptr;
        int n = LoadStringW(handle, id, reinterpret_cast<LPWSTR>(&text), 0);
        return n > 0 && text ? std::wstring(text, n) : std::wstring();
    }
    HMODULE handle;
};

// Every id between the first and last text the program asks for.
std::set<UINT> PresentIds(const Module& m) {
    std::set<UINT> ids;
    for (UINT id = 20000; id < 20500; ++id)
        if (!m.Text(id).empty()) ids.insert(id);
    for (UINT id = 30000; id < 30500; ++id)
        if (!m.Text(id).empty()) ids.insert(id);
    return ids;
}

// The conversions of a format text, "%%" left out.
std::wstring Conversions(const std::wstring& text) {
    std::wstring found;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != L'%') continue;
        if (i + 1 < text.size() && text[i + 1] == L'%') {
            ++i;
            continue;
        }
        found += text.substr(i, 2);
        ++i;
    }
    return found;
}

TEST(LanguageModules, BothHoldTheSameTexts) {
    Module eng(L"eng"), kor(L"kor");
    ASSERT_NE(eng.handle, nullptr);
    ASSERT_NE(kor.handle, nullptr);
    std::set<UINT> e = PresentIds(eng), k = PresentIds(kor);
    EXPECT_EQ(e, k);
    // Korean is read as Hangul, not as bytes of another code page.
    EXPECT_EQ(kor.Text(20124), L"\uAE30\uB85D");
}

// Every text some part of the program shows, as ranges of numbers; a number missing here leaves a label,
// a menu item or a history row blank.
TEST(LanguageModules, HoldEveryTextTheProgramShows) {
    struct Range {
        UINT first, last;
        const char* where;
    };
    const Range ranges[] = {
        {20002, 20061, "statistics, ROI and isotherm menus and dialogs, common buttons, profile chart"},
        {20063, 20071, "time plot, correction dialog"},
        {20074, 20075, "ROI statistics recording"},
        {20077, 20179, "filter and environment dialogs, source list, history, toolbars, level bar, alarm card"},
        {20181, 20254, "alarm dialog, pickers, history"},
        {20257, 20257, "refused ROI deletion"},
        {30000, 30001, "message boxes"},
        // Tooltip numbers 0..19, 21..50 and 55..153 (20258 + n, then 30361 + n - 103).
        {20258, 20277, "caption, main toolbar, source bar"},
        {20279, 20308, "source bar, level bar, quick toolbar, correction dialog"},
        {20313, 20360, "alarm dialog, isotherm dialog"},
        {30361, 30411, "ROI properties, filter and environment dialogs, playback bar"},
    };
    for (const wchar_t* code : {L"eng", L"kor"}) {
        Module m(code);
        ASSERT_NE(m.handle, nullptr);
        for (const Range& r : ranges)
            for (UINT id = r.first; id <= r.last; ++id)
                EXPECT_FALSE(m.Text(id).empty()) << id << " (" << r.where << ")";
    }
}

// The source list keys each row by its title, so two equal titles would drop a row.
TEST(LanguageModules, SourceRowTitlesDiffer) {
    const UINT titles[] = {20109, 20110, 20113, 20114, 20115, 20117, 20118, 20119, 20120, 20122, 20123};
    for (const wchar_t* code : {L"eng", L"kor"}) {
        Module m(code);
        std::set<std::wstring> seen;
        for (UINT id : titles) EXPECT_TRUE(seen.insert(m.Text(id)).second) << id;
    }
}

TEST(LanguageModules, FormatsHoldExactlyTheirConversion) {
    struct Case {
        UINT id;
        const wchar_t* conversions;
    };
    const Case cases[] = {{20004, L"%s"}, {20005, L"%s"}, {20006, L"%s"}, {20008, L"%s"},
                          {20010, L"%s"}, {20012, L"%s"}, {20126, L"%s"}, {20237, L"%d"},
                          {20251, L"%d"}, {20252, L"%d"}, {20257, L"%s"}};
    for (const wchar_t* code : {L"eng", L"kor"}) {
        Module m(code);
        std::set<UINT> formats;
        for (const Case& c : cases) {
            formats.insert(c.id);
            EXPECT_EQ(Conversions(m.Text(c.id)), c.conversions) << c.id;
        }
        // Any other text is shown as it is: a stray conversion there would be a mistake.
        for (UINT id : PresentIds(m)) {
            if (formats.count(id)) continue;
            EXPECT_EQ(Conversions(m.Text(id)), L"") << id;
        }
    }
}

TEST(LanguageModules, TooltipsHaveATitleAndABody) {
    for (const wchar_t* code : {L"eng", L"kor"}) {
        Module m(code);
        for (UINT id : PresentIds(m)) {
            if (id < 20258 || (id > 20360 && id < 30361)) continue;
            std::wstring t = m.Text(id);
            size_t at = t.find(L"@#");
            ASSERT_NE(at, std::wstring::npos) << id;
            EXPECT_GT(at, 0u) << id;
            EXPECT_LT(at + 2, t.size()) << id;
            // A second separator makes the tooltip show nothing at all.
            EXPECT_EQ(t.find(L"@#", at + 2), std::wstring::npos) << id;
        }
    }
}

}  // namespace
