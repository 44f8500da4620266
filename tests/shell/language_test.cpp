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
    for (UINT id : {20127u, 20166u, 20174u, 20247u, 30000u}) EXPECT_TRUE(e.count(id)) << id;
    // Korean is read as Hangul, not as bytes of another code page.
    EXPECT_EQ(kor.Text(20124), L"\uAE30\uB85D");
}

TEST(LanguageModules, FormatsHoldExactlyTheirConversion) {
    struct Case {
        UINT id;
        const wchar_t* conversions;
    };
    const Case cases[] = {{20004, L"%s"}, {20005, L"%s"}, {20006, L"%s"}, {20008, L"%s"}, {20010, L"%s"},
                          {20012, L"%s"}, {20126, L"%s"}, {20251, L"%d"}, {20252, L"%d"}, {20257, L"%s"}};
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
        }
    }
}

}  // namespace
