/*
 * Checks what a new settings object starts with, how its code settings turn into text, and how the
 * output and base folders are chosen. The tests that need an EnvironmentMan build one each on a
 * fixed path, so no setting carries over between them. The base path is tested through the static
 * ComputeBasePath, which takes the documents lookup as a callable and the module folder as text,
 * so both outcomes of the lookup can be forced. That last test works on real folders.
 */
#include "app/foundation/environment.h"
#include "app/foundation/file_helper.h"
#include "debug_sink.h"
#include "test_files.h"

#include <gtest/gtest.h>

namespace {

TEST(EnvironmentMan, Defaults) {
    EnvironmentMan e(L"C:\\base");
    // The settings are atomics, so the table keeps a pointer to each and the loop reads it with
    // load().
    const std::pair<const std::atomic<int>*, int> cases[] = {
        {&e.LOG_LIMIT_DAY, 7},     {&e.TEMP_FORMAT, 0},       {&e.OUTPUT_INTERVAL, 1000}, {&e.REFRESH_INTERVAL, 200},
        {&e.TIMESTAMP_FORMAT, 0},  {&e.RAW_REC_FILE_SIZE, 0}, {&e.LANGUAGE, 0},           {&e.IMG_INC_TIMESTAMP, 1},
        {&e.IMG_TIMESTAMP_LOC, 1}, {&e.IMG_SIZE, 0},          {&e.IMG_INC_COLORBAR, 0},   {&e.IMG_INC_INDICATOR, 0},
        {&e.IMG_INC_ROI, 0},       {&e.ALM_THRESHOLD, 1000},  {&e.ALM_DELAY, 1000},       {&e.ALM_INTERVAL, 1000},
    };
    for (auto& [field, value] : cases) EXPECT_EQ(field->load(), value);
    EXPECT_EQ(e.GetOutputPathSetting(), CString());
}

TEST(EnvironmentMan, CodeToTextAccessors) {
    EnvironmentMan e(L"C:\\base");
    struct Case {
        int code;
        const wchar_t *unit, *language, *pattern;
    };
    // Code 2 is still a date pattern but no longer a unit or a language. Codes past the end and
    // negative ones must give empty text in all three accessors.
    const Case cases[] = {
        {0, L"\u00B0C", L"kor", L"%Y-%m-%d"},
        {1, L"\u00B0F", L"eng", L"%d-%m-%Y"},
        {2, L"", L"", L"%m-%d-%Y"},
        {5, L"", L"", L""},
        {-1, L"", L"", L""},
    };
    for (const Case& c : cases) {
        e.TEMP_FORMAT = c.code;
        e.LANGUAGE = c.code;
        e.TIMESTAMP_FORMAT = c.code;
        EXPECT_EQ(e.GetTempUnit(), CString(c.unit)) << c.code;
        EXPECT_EQ(e.GetLanguageCode(), CString(c.language)) << c.code;
        EXPECT_EQ(e.GetDatePattern(), CString(c.pattern)) << c.code;
    }
}

TEST(EnvironmentMan, OutputPathFallsBackToTheBasePath) {
    EnvironmentMan e(L"C:\\base\\Korveth Halvex");
    EXPECT_EQ(e.GetOutputPath(), CString(L"C:\\base\\Korveth Halvex"));
    e.SetOutputPath(L"D:\\out");
    EXPECT_EQ(e.GetOutputPath(), CString(L"D:\\out"));
    // An empty path counts as not set, so the base path comes back.
    e.SetOutputPath(L"");
    EXPECT_EQ(e.GetOutputPath(), CString(L"C:\\base\\Korveth Halvex"));
}

TEST(EnvironmentMan, BasePathFromDocumentsOrTheExecutableFolder) {
    DebugCapture capture;
    CString work = FreshFolder(L"basepath");
    CString moduleFolder = work + L"\\exe\\";
    CreateDirectoryW(work + L"\\exe", nullptr);
    // Clears the result of an earlier run, so that IsFolder below shows that ComputeBasePath
    // created the folder itself.
    RemoveDirectoryW(work + L"\\exe\\\\Korveth Halvex");

    CString fallback = EnvironmentMan::ComputeBasePath([](CString&) { return false; }, moduleFolder);
    EXPECT_EQ(fallback, moduleFolder + L"\\Korveth Halvex");  // two backslashes in a row
    EXPECT_TRUE(FileHelper::IsFolder(fallback));
    EXPECT_TRUE(DebugCapture::Contains(std::wstring(L"basepath : ") + fallback.GetString() + L"\r\n"));

    CString documents = work + L"\\Documents";
    // Here the lookup succeeds, so its folder wins and moduleFolder goes unused in the result.
    CString fromDocs = EnvironmentMan::ComputeBasePath(
        [&](CString& folder) {
            folder = documents;
            return true;
        },
        moduleFolder);
    EXPECT_EQ(fromDocs, documents + L"\\Korveth Halvex");
    EXPECT_TRUE(FileHelper::IsFolder(fromDocs));
}

}  // namespace
