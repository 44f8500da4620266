// Lines sent to the debugger, seen by running logtrace_probe.exe under a debugger loop.
#include "common/owned.h"
#include "debugger_harness.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>

using namespace lttest;

namespace {

// A fresh folder under the test's working folder; with `logBlocker` a plain file named LOG
// keeps the library from making its log folder there.
std::wstring ScenarioFolder(const std::wstring& name, bool logBlocker) {
    const std::wstring folder = CurrentDirectory() + L"\\" + name;
    ::CreateDirectoryW(folder.c_str(), nullptr);
    if (logBlocker) {
        // The handle is closed at once, but the file remains, and a directory cannot be created
        // under a name that a file already has.
        halvex::HandleOwner(::CreateFileW((folder + L"\\LOG").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                          FILE_ATTRIBUTE_NORMAL, nullptr))
            .reset();
    }
    return folder;
}

// The probe is expected beside the test program. The scenario is its command line, and the folder
// becomes its current directory, which is where the library looks for LOG.
DebuggedRun RunProbe(const std::wstring& scenario, const std::wstring& folder) {
    return RunUnderDebugger(ExeDirectory() + L"\\logtrace_probe.exe", scenario, folder);
}

// The library's own lines and the probe's reports, in order, as narrow text.
std::vector<std::string> Interesting(const DebuggedRun& run) {
    std::vector<std::string> lines;
    for (const auto& l : run.lines) {
        const std::string s = Narrow(l);
        // With position 0, rfind tests only for a prefix. Lines merely containing "line" and CR LF
        // are kept too, because the probe's own output may start with an object name. Everything
        // else, such as strings from system DLLs, is dropped.
        if (s.rfind("[LGS]", 0) == 0 || s.rfind("probe", 0) == 0 || s.find("line\r\n") != std::string::npos)
            lines.push_back(s);
    }
    return lines;
}

// Puts a bar after each line, so that a failed check can show the whole run as one string.
std::string Joined(const std::vector<std::string>& lines) {
    std::string all;
    for (const auto& l : lines) all += l + "|";
    return all;
}

TEST(LogtraceDebuggerLines, LoadAndUnloadAreAnnounced) {
    const std::wstring folder = ScenarioFolder(L"dbg_idle", false);
    const DebuggedRun run = RunProbe(L"idle", folder);
    ASSERT_TRUE(run.started);
    ASSERT_TRUE(run.finished);
    const std::vector<std::string> lines = Interesting(run);
    // An idle run must produce exactly two lines, so any extra message from the library fails
    // here.
    ASSERT_EQ(lines.size(), 2u) << Joined(lines);
    std::smatch attach, detach;
    ASSERT_TRUE(
        std::regex_match(lines[0], attach, std::regex(R"(\[LGS\] DLL_PROCESS_ATTACH \(( *[0-9A-F]+)\) \((.*)\)\r\n)")))
        << lines[0];
    // The captured value includes its leading spaces: padding and hex digits together are 16
    // characters wide. The unload line must repeat the same text.
    EXPECT_EQ(attach[1].length(), 16);
    EXPECT_EQ(attach[2].str(), Narrow(folder));
    ASSERT_TRUE(std::regex_match(lines[1], detach, std::regex(R"(\[LGS\] DLL_PROCESS_DETACH \(( *[0-9A-F]+)\)\r\n)")))
        << lines[1];
    EXPECT_EQ(detach[1].str(), attach[1].str());
    EXPECT_NE(::GetFileAttributesW((folder + L"\\LOG").c_str()) & FILE_ATTRIBUTE_DIRECTORY, 0u);
}

TEST(LogtraceDebuggerLines, DebuggerModeWritesAndLeftoversAreReported) {
    const DebuggedRun run = RunProbe(L"leak", ScenarioFolder(L"dbg_leak", false));
    ASSERT_TRUE(run.finished);
    const std::vector<std::string> lines = Interesting(run);
    // The first write has no name in front and the second carries the object's name. Each is
    // followed by the probe's report of the call's result, so both the text and the return value
    // are checked.
    const std::vector<std::string> expected = {"probe line\r\n", "probe: write=1", "<probe_obj> named line\r\n",
                                               "probe: write=1", "[LGS] Detect Memory Leak...\r\n"};
    // The two extra lines are the load line before the expected ones and the unload line after
    // them, so at least 7 are needed. Further lines may stand between the leak heading and the
    // unload line, which is why this is not an equality.
    ASSERT_GE(lines.size(), expected.size() + 2) << Joined(lines);
    // Comparison starts at index 1 to step over the load line.
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), lines.begin() + 1)) << Joined(lines);
    EXPECT_EQ(lines.back().rfind("[LGS] DLL_PROCESS_DETACH", 0), 0u);
}

TEST(LogtraceDebuggerLines, MissingLogFolderDisablesFileMode) {
    const DebuggedRun run = RunProbe(L"nolog", ScenarioFolder(L"dbg_nolog", true));
    ASSERT_TRUE(run.finished);
    const std::vector<std::string> lines = Interesting(run);
    // The missing folder is announced straight after the load line. Creating an object in file
    // mode and switching one to it must then both fail, and the mode reported afterwards is 0.
    const std::vector<std::string> expected = {"[LGS] Error Create Log Directory.\r\n", "probe: create_file=0",
                                               "probe: set_file=0", "probe: mode_after=0"};
    ASSERT_GE(lines.size(), expected.size() + 2) << Joined(lines);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), lines.begin() + 1)) << Joined(lines);
    // No leftover objects: the library's own object was never made.
    EXPECT_EQ(Joined(lines).find("Memory Leak"), std::string::npos);
}

// Another process holding today's library log (as a second instance of a program would) keeps
// the library from making its own object; everything else still works.
TEST(LogtraceDebuggerLines, OwnLogHeldElsewhereIsReported) {
    // LOG is made here ahead of the library, because CreateFileW does not create missing parent
    // directories and the file must be held before the probe starts.
    const std::wstring folder = ScenarioFolder(L"dbg_busy", false);
    ::CreateDirectoryW((folder + L"\\LOG").c_str(), nullptr);
    // TodayLogPath gives a relative path, so it can be placed under the probe's folder instead of
    // this process's current one.
    const std::wstring ownLog = folder + L"\\" + TodayLogPath(L"qv_debug_sdk");
    // A share mode of 0 makes any other attempt to open the file fail for as long as this handle
    // is open.
    halvex::HandleOwner held(::CreateFileW(ownLog.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                                           FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(held);
    const DebuggedRun run = RunProbe(L"leak", folder);
    // RunProbe returns only when the probe has ended or been terminated, so the file stayed held
    // for the whole run.
    held.reset();
    ASSERT_TRUE(run.finished);
    const std::vector<std::string> lines = Interesting(run);
    // Three lines are enough: the load line, the failure to make the library's own object, and the
    // first probe write, which shows that debugger output still works.
    ASSERT_GE(lines.size(), 3u) << Joined(lines);
    EXPECT_EQ(lines[1], "[LGS] Error Create Object.\r\n");
    EXPECT_EQ(lines[2], "probe line\r\n");
}

}  // namespace
