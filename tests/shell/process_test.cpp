// The real program, started as an operator would: its main window appears at
// its full size with its panes, and closing it ends the process cleanly, with
// the start-up and shutdown lines in its log.
#include <windows.h>

#include "program_run.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <fstream>
#include <memory>
#include <string>
#include <utility>

namespace {

TEST(HalvexProgram, StartsShowsItsWindowAndClosesCleanly) {
    std::wstring folder = MakeProgramFolder(L"program", true);
    ProgramRun run(folder);
    ASSERT_TRUE(run.Started());
    bool sawBox = false;
    HWND main = run.WaitForMainWindow(120000, &sawBox);
    ASSERT_NE(main, nullptr) << "no main window";

    RECT window;
    GetWindowRect(main, &window);
    EXPECT_GE(window.right - window.left, 1440);
    EXPECT_GE(window.bottom - window.top, 1000);
    // The nine panes are child windows of the main window, laid out inside it.
    int panes = 0;
    for (int id : {1000, 1001, 1002, 1003, 1004, 1005, 1006, 1007, 1010})
        if (HWND pane = GetDlgItem(main, id)) {
            RECT r;
            GetWindowRect(pane, &r);
            EXPECT_GE(r.left, window.left) << id;
            EXPECT_LE(r.right, window.right) << id;
            ++panes;
        }
    EXPECT_EQ(panes, 9);
    PostMessageW(main, WM_CLOSE, 0, 0);
    ASSERT_EQ(WaitForSingleObject(run.Process(), 20000), WAIT_OBJECT_0) << "still running after the close";
    EXPECT_FALSE(IsWindow(main));

    std::string log = ReadLog(folder);
    EXPECT_NE(InOrder(log, {"< Halvex > Start.", "< Halvex > window service check [ Bonjour Service ]"}),
              std::string::npos)
        << log;
    // The service line follows the check; a failed check was also shown to the operator.
    const char* serviceLine = sawBox ? ">> [E] < Halvex > " : "< Halvex > Bonjour service is running. OK.";
    EXPECT_NE(InOrder(log, {"< Halvex > window service check [ Bonjour Service ]", serviceLine}), std::string::npos)
        << log;
    EXPECT_NE(InOrder(log, {"< Halvex > Start.", "< ThermalCamera > thermal release.",
                            "< ThermalCamera > thermal release finish!."}),
              std::string::npos)
        << log;
    // The settings file is made on the first start, with the program's defaults and no camera yet.
    Json::Value settings;
    {
        std::ifstream in(std::string(folder.begin(), folder.end()) + "\\halvex_data.json");
        ASSERT_TRUE(in.good()) << "no settings file";
        Json::CharReaderBuilder builder;
        std::string errors;
        ASSERT_TRUE(Json::parseFromStream(builder, in, &settings, &errors)) << errors;
    }
    const std::pair<const char*, const char*> defaults[] = {
        {"LOG_LIMIT_DAY", "7"},      {"TEMP_FORMAT", "0"},       {"OUTPUT_INTERVAL", "1000"},
        {"REFRESH_INTERVAL", "200"}, {"TIMESTAMP_FORMAT", "0"},  {"RAW_REC_FILE_SIZE", "0"},
        {"LANGUAGE", "0"},           {"IMG_INC_TIMESTAMP", "1"}, {"IMG_TIMESTAMP_LOC", "1"},
        {"IMG_SIZE", "0"},           {"IMG_INC_COLORBAR", "0"},  {"IMG_INC_INDICATOR", "0"},
        {"IMG_INC_ROI", "0"},        {"ALM_THRESHOLD", "1000"},  {"ALM_DELAY", "1000"},
        {"ALM_INTERVAL", "1000"},
    };
    const Json::Value& environment = settings["ENVIRONMENT"];
    for (const auto& [key, value] : defaults) EXPECT_EQ(environment[key].asString(), value) << key;
    // The output folder is the default one, which the program names in full.
    EXPECT_NE(environment["OUTPUT_PATH"].asString().find("Korveth Halvex"), std::string::npos)
        << environment.toStyledString();
    EXPECT_EQ(environment.size(), 17u) << environment.toStyledString();
    EXPECT_TRUE(!settings.isMember("THERMAL_CAMERA") || settings["THERMAL_CAMERA"].empty())
        << settings.toStyledString();
}

// A settings file the operator (or a crash, or another program) left broken never keeps the program from
// starting, and the program does not save over it unasked. What cannot be read is also kept aside byte for byte
// at once, so that a later save cannot lose it (what such a save writes is the settings store's own test).
TEST(HalvexProgram, StartsWithABadSettingsFileAndKeepsTheOperatorsBytes) {
    const std::string good =
        "{ \"ENVIRONMENT\" : { \"LANGUAGE\" : \"1\", \"ALM_DELAY\" : \"2500\" },\n"
        "  \"THERMAL_CAMERA\" : { \"00:11:22:AA:BB:CC\" : { \"GENERAL\" : { \"PALETTE\" : \"4\" } } } }\n";
    const std::string huge(5 * 1024 * 1024, 'x');
    struct Case {
        const char* name;
        std::string bytes;
        bool readable;  // parses as JSON
    };
    const Case cases[] = {
        {"truncated", good.substr(0, good.size() / 2), false},
        {"not JSON", std::string("\x89PNG\r\n\x1a\n\0\0\0 not settings", 26), false},
        {"wrong types",
         "{ \"ENVIRONMENT\" : { \"LANGUAGE\" : [1], \"ALM_DELAY\" : {}, \"OUTPUT_PATH\" : 5 },\n"
         "  \"THERMAL_CAMERA\" : \"none\", \"OPERATOR_NOTE\" : \"kept\" }",
         true},
        {"5 MB string", "{ \"ENVIRONMENT\" : { \"OUTPUT_PATH\" : \"" + huge + "\" }, \"OPERATOR_NOTE\" : \"kept\" }",
         true},
        {"5 MB string cut short", "{ \"ENVIRONMENT\" : { \"OUTPUT_PATH\" : \"" + huge, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::wstring folder = MakeProgramFolder(L"bad_settings", true);
        const std::wstring path = folder + L"\\halvex_data.json";
        {
            FILE* f = _wfopen(path.c_str(), L"wb");
            ASSERT_NE(f, nullptr);
            fwrite(c.bytes.data(), 1, c.bytes.size(), f);
            fclose(f);
        }
        ProgramRun run(folder);
        ASSERT_TRUE(run.Started());
        HWND main = run.WaitForMainWindow(120000, nullptr);
        ASSERT_NE(main, nullptr) << "no main window";
        // A deadline that only catches a hang: a loaded machine may still be setting the window up.
        DWORD_PTR answer = 0;
        EXPECT_NE(SendMessageTimeoutW(main, WM_NULL, 0, 0, SMTO_NORMAL, 30000, &answer), 0)
            << "the window does not answer";
        PostMessageW(main, WM_CLOSE, 0, 0);
        ASSERT_EQ(WaitForSingleObject(run.Process(), 20000), WAIT_OBJECT_0) << "still running after the close";

        const std::string log = ReadLog(folder);
        // Nothing changed, so nothing was saved: the operator's file is as it was.
        EXPECT_TRUE(ReadFile(path) == c.bytes) << "the settings file was changed";
        if (!c.readable) {
            EXPECT_TRUE(ReadFile(path + L".bad") == c.bytes) << "the unreadable file is not kept aside as it was";
            EXPECT_NE(log.find("settings file is not valid, kept as"), std::string::npos) << log.substr(0, 4000);
        } else {
            EXPECT_EQ(GetFileAttributesW((path + L".bad").c_str()), INVALID_FILE_ATTRIBUTES) << "nothing to keep aside";
        }
        EXPECT_NE(InOrder(log, {"< Halvex > Start.", "< ThermalCamera > thermal release finish!."}), std::string::npos)
            << log.substr(0, 4000);
    }
}

TEST(HalvexProgram, StartsWithoutLanguageModules) {
    std::wstring folder = MakeProgramFolder(L"bare", false);
    ProgramRun run(folder);
    ASSERT_TRUE(run.Started());
    HWND main = run.WaitForMainWindow(120000, nullptr);
    ASSERT_NE(main, nullptr);
    PostMessageW(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(WaitForSingleObject(run.Process(), 20000), WAIT_OBJECT_0);
}

}  // namespace
