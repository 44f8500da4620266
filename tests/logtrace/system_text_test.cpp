// System message texts and the page-protection probes.
#include "logtrace/logtrace.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cwchar>
#include <memory>
#include <string>

namespace {

using FormatMessageExport = int (*)(uint32_t, int, uint32_t, wchar_t*);

TEST(LogtraceSystemText, BothNamesGiveOneLineTexts) {
    // Both exports have the same signature, so one loop can put them through the same checks by
    // pointer.
    const struct {
        const char* name;
        FormatMessageExport fn;
    } exports[] = {{"general", LGAPI_GerneralFormatMessage}, {"winsock", LGAPI_WinsockFormatMessage}};
    for (const auto& e : exports) {
        SCOPED_TRACE(e.name);
        wchar_t text[256] = {};
        // The length passed is one less than the array, which leaves a spare element for the
        // terminator.
        ASSERT_EQ(e.fn(ERROR_FILE_NOT_FOUND, 0, 255, text), 1);
        const std::wstring s = text;
        EXPECT_FALSE(s.empty());
        // System messages normally end in CR LF; the library has to cut that off for the text to
        // fit in a log line.
        EXPECT_EQ(s.find_first_of(L"\r\n"), std::wstring::npos);
        wchar_t none[256] = {};
        // A code without a system text answers 0.
        EXPECT_EQ(e.fn(0x20001234, 0, 255, none), 0);
    }
}

TEST(LogtraceSystemText, BothNamesAreOneExport) {
    HMODULE module = ::GetModuleHandleW(L"logtrace.dll");
    ASSERT_NE(module, nullptr);
    // Equal addresses show that the two names lead to one function, not to two that merely behave
    // alike.
    EXPECT_EQ(reinterpret_cast<void*>(::GetProcAddress(module, "LGAPI_GerneralFormatMessage")),
              reinterpret_cast<void*>(::GetProcAddress(module, "LGAPI_WinsockFormatMessage")));
}

TEST(LogtraceSystemText, AllocatedTextIsHandedToTheCaller) {
    wchar_t* text = nullptr;
    // With 1 as second argument the library allocates the text. The last parameter is then really
    // the address of a pointer, hence the cast, and the length of 0 doesn't matter.
    ASSERT_EQ(LGAPI_GerneralFormatMessage(ERROR_ACCESS_DENIED, 1, 0, reinterpret_cast<wchar_t*>(&text)), 1);
    ASSERT_NE(text, nullptr);
    EXPECT_GT(std::wcslen(text), 0u);
    // wcscspn counts the characters before the first CR or LF; if that is the whole length, there
    // is none.
    EXPECT_EQ(std::wcscspn(text, L"\r\n"), std::wcslen(text));
    // The caller owns the text and frees it with LocalFree, which returns null on success.
    EXPECT_EQ(::LocalFree(text), nullptr);

    // Starts as a non-null value, so the null checked below can only have been stored by the
    // failing call.
    wchar_t* none = reinterpret_cast<wchar_t*>(1);
    EXPECT_EQ(LGAPI_GerneralFormatMessage(0x20001234, 1, 0, reinterpret_cast<wchar_t*>(&none)), 0);
    EXPECT_EQ(none, nullptr);
}

TEST(LogtraceSystemText, BadBuffersAreRefused) {
    // A null buffer is refused in both modes, and so is a length of 0 when the caller supplies the
    // buffer.
    EXPECT_EQ(LGAPI_GerneralFormatMessage(ERROR_FILE_NOT_FOUND, 0, 255, nullptr), 0);
    EXPECT_EQ(LGAPI_GerneralFormatMessage(ERROR_FILE_NOT_FOUND, 1, 0, nullptr), 0);
    wchar_t text[4] = {L'#', L'#', L'#', L'#'};
    EXPECT_EQ(LGAPI_GerneralFormatMessage(ERROR_FILE_NOT_FOUND, 0, 0, text), 0);
}

// Texts with %1 inserts come back with the inserts left in, never filled from absent arguments.
TEST(LogtraceSystemText, InsertsAreNotExpanded) {
    // Counts the texts that really contained a '%'. Without it the test would pass on a system
    // where every code is skipped.
    int compared = 0;
    for (DWORD code : {ERROR_WRONG_DISK, ERROR_MR_MID_NOT_FOUND, ERROR_BAD_EXE_FORMAT}) {
        SCOPED_TRACE(code);
        wchar_t probe[512] = {};
        if (!::FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 1033, probe,
                              512, nullptr))
            continue;
        std::wstring expected = probe;
        // The library returns the first line only, so the system's text is cut the same way before
        // comparing.
        expected = expected.substr(0, expected.find_first_of(L"\r\n"));
        wchar_t text[512] = {};
        ASSERT_EQ(LGAPI_GerneralFormatMessage(code, 0, 511, text), 1);
        EXPECT_EQ(std::wstring(text), expected);
        compared += expected.find(L'%') != std::wstring::npos;
    }
    EXPECT_GT(compared, 0) << "no system text with an insert to compare";
}

static const int kReadOnlyConstant = 42;
// Never called: only its address is needed, as a sample of a code page.
int CodeProbe() { return 1; }

TEST(LogtraceMemoryProbes, ProtectionTable) {
    std::unique_ptr<int> heap = std::make_unique<int>(3);
    void* noAccess = ::VirtualAlloc(nullptr, 4096, MEM_COMMIT | MEM_RESERVE, PAGE_NOACCESS);
    void* executeReadWrite = ::VirtualAlloc(nullptr, 4096, MEM_COMMIT | MEM_RESERVE, PAGE_EXECUTE_READWRITE);
    void* executeRead = ::VirtualAlloc(nullptr, 4096, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    DWORD old = 0;
    ASSERT_TRUE(::VirtualProtect(executeRead, 4096, PAGE_EXECUTE_READ, &old));
    // "Readable" means readable but not writable here: heap memory answers 0 for it and 1 for
    // writable. A caller who only wants to know whether an address can be read has to ask both.
    const struct {
        const char* name;
        const void* address;
        int readable, writable;
    } cases[] = {
        {"read-only data", &kReadOnlyConstant, 1, 0},
        {"code", reinterpret_cast<const void*>(&CodeProbe), 1, 0},
        {"execute-read page", executeRead, 1, 0},
        {"heap", heap.get(), 0, 1},
        {"no access", noAccess, 0, 0},
        {"execute-read-write", executeReadWrite, 0, 1},
        {"null", nullptr, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LGAPI_IsReadableMemory(c.address), c.readable);
        EXPECT_EQ(LGAPI_IsWritableMemory(c.address), c.writable);
    }
    ::VirtualFree(noAccess, 0, MEM_RELEASE);
    ::VirtualFree(executeReadWrite, 0, MEM_RELEASE);
    ::VirtualFree(executeRead, 0, MEM_RELEASE);
}

}  // namespace
