/*
 * Loads real language modules from the Language folder beside the test program and checks the
 * texts read from them. The LANGUAGE setting of the shared EnvironmentMan selects the module,
 * LoadLanguageResource loads it and GetResString then reads from it by id. Because that setting is
 * shared, the fixture puts it back after each test.
 */
#include "app/foundation/environment.h"
#include "app/foundation/file_helper.h"
#include "app/foundation/my_helper.h"
#include "long_text.h"
#include "test_files.h"

#include <gtest/gtest.h>

namespace {

// This program lives in its working folder, with the test modules in
// Language\ beside it, so the real modules of the application never mix in.
class LanguageTest : public testing::Test {
protected:
    // Runs once before the first test of the suite, so the override is in place before a test here
    // asks for the shared instance.
    static void SetUpTestSuite() { EnvironmentMan::SetBasePathOverride(WorkFolder() + L"\\base"); }
    void TearDown() override { EnvironmentMan::GetInstance().LANGUAGE = 0; }
};

TEST_F(LanguageTest, LanguageSettingChoosesTheModule) {
    EnvironmentMan& environment = EnvironmentMan::GetInstance();
    MyHelper helper;
    struct Case {
        int language;
        bool loaded;
        const wchar_t* label;
    };
    // The order matters, because one helper goes through all the cases. The second load must
    // replace the English texts, and the failed load for code 5 must leave no Korean text behind.
    const Case cases[] = {
        {1, true, L"eng label 20000"},
        {0, true, L"kor label 20000"},
        {5, false, L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        environment.LANGUAGE = c.language;
        EXPECT_EQ(helper.LoadLanguageResource(), c.loaded);
        EXPECT_EQ(helper.GetResString(20000), CString(c.label));
        EXPECT_EQ(helper.GetResString(30001), CString(c.loaded ? kLongText : L""));
        EXPECT_EQ(helper.GetResString(12345), CString());
    }
}

TEST_F(LanguageTest, TextsAreWholeAndMissingIdsEmpty) {
    EnvironmentMan::GetInstance().LANGUAGE = 1;
    MyHelper& helper = MyHelper::GetInstance();
    ASSERT_TRUE(helper.LoadLanguageResource());
    CString text = helper.GetResString(30001);
    // A text longer than 256 characters shows that it is not cut to a buffer of that size.
    EXPECT_GT(text.GetLength(), 256);
    EXPECT_EQ(text, CString(kLongText));
    EXPECT_EQ(helper.GetResString(20001), CString(L"Title@#Body of a tooltip"));
    EXPECT_EQ(helper.GetResString(30000), CString(L"Bonjour service is not running."));
    EXPECT_EQ(helper.GetResString(29999), CString());
    // After the module is freed, an id that was found a moment ago must give empty text and not
    // fail.
    helper.FreeLanguageResource();
    EXPECT_EQ(helper.GetLanguageModule(), nullptr);
    EXPECT_EQ(helper.GetResString(30000), CString());
}

TEST_F(LanguageTest, ModulePathIsBesideTheExecutable) {
    EXPECT_TRUE(FileHelper::IsFile(FileHelper::GetModuleFolderPath(L"Language\\Resource_eng.dll")));
    EXPECT_TRUE(FileHelper::IsFile(FileHelper::GetModuleFolderPath(L"Language\\Resource_kor.dll")));
}

}  // namespace
