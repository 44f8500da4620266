// The real program, started as an operator would: its main window appears at
// its full size with its panes, and closing it ends the process cleanly, with
// the start-up and shutdown lines in its log.
#include <windows.h>

#include "program_run.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <fstream>
#include <utility>

namespace {

TEST(HalvexProgram, StartsShowsItsWindowAndClosesCleanly) {
    std::wstring folder = MakeProgramFolder(L"program", true);
    ProgramRun run(folder);
    ASSERT_TRUE(run.Started());
    bool sawBox = false;
    HWND main = run.WaitForMainWindow(60000, &sawBox);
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

TEST(HalvexProgram, StartsWithoutLanguageModules) {
    std::wstring folder = MakeProgramFolder(L"bare", false);
    ProgramRun run(folder);
    ASSERT_TRUE(run.Started());
    HWND main = run.WaitForMainWindow(60000, nullptr);
    ASSERT_NE(main, nullptr);
    PostMessageW(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(WaitForSingleObject(run.Process(), 20000), WAIT_OBJECT_0);
}

}  // namespace
