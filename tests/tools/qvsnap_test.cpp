// The SDK sample as a user runs it: qvsnap.exe against the simulated camera, in a process of its own.
#include <gtest/gtest.h>

#include <windows.h>

#include <fstream>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <sstream>
#include <string>

#include "camsim.h"
#include "protocol.h"

namespace camsim {
namespace {

using namespace std::chrono_literals;

// Starts the sample program as a child process against a simulator running in the test process,
// and judges it by its exit code, its printed text and the picture it writes. RunQvsnap does the
// process work and returns a SnapRun; the tests then compare that with what the simulator counted
// on its side. The output file and the picture have fixed names in the current directory, so the
// runs have to follow one another and cannot share that directory in parallel.
std::string WindowsPath(std::string path) {
    if (!path.empty() && path[0] == '/') path = "Z:" + path;  // a Unix build path, seen through Wine's Z: drive
    // Changes the characters in place. A path /b/q.exe ends up as Z:\b\q.exe, one that already has
    // a drive letter only gets its slashes turned, and an empty one stays empty.
    for (char& c : path) {
        if (c == '/') c = '\\';
    }
    return path;
}

struct SnapRun {
    // Keeps this value if the output file or the process could not be created, so such a run
    // matches none of the exit codes the tests expect.
    DWORD exitCode = 0xFFFFFFFF;
    // Set when the process had to be ended at the time limit. Its exit code then says nothing
    // about the sample, so the tests check this first where a hang is possible.
    bool timedOut = false;
    // Standard output and standard error together, or the reason why the process could not be
    // created.
    std::string output;
};

// Runs qvsnap with the given arguments, its output going to a file; never waits longer than the limit.
SnapRun RunQvsnap(const std::string& arguments, DWORD limitMs = 60000) {
    SnapRun run;
    const std::string outputFile = "qvsnap_output.txt";
    // The TRUE makes the file handle inheritable. Together with handle inheritance in the
    // CreateProcess call it lets the child write to the file; without either the output would be
    // lost.
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE out = ::CreateFileA(outputFile.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
    if (out == INVALID_HANDLE_VALUE) return run;
    STARTUPINFOA si{};
    si.cb = sizeof si;
    // Without this flag the three handles below are ignored.
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdOutput = out;
    // Both streams use one handle and so one file position, which keeps error text from
    // overwriting normal output.
    si.hStdError = out;
    si.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
    PROCESS_INFORMATION pi{};
    // The quotes keep a program path with spaces in one piece, as no separate application name is
    // passed and Windows takes it from this line.
    std::string command = "\"" + WindowsPath(QVSNAP_EXE) + "\" " + arguments;
    const BOOL started =
        ::CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi);
    ::CloseHandle(out);
    if (!started) {
        run.output = "CreateProcess failed: " + std::to_string(::GetLastError());
        return run;
    }
    // The output is read only after this wait, when the child has finished writing.
    if (::WaitForSingleObject(pi.hProcess, limitMs) == WAIT_TIMEOUT) {
        run.timedOut = true;
        ::TerminateProcess(pi.hProcess, 99);
        ::WaitForSingleObject(pi.hProcess, 5000);
    }
    ::GetExitCodeProcess(pi.hProcess, &run.exitCode);
    ::CloseHandle(pi.hThread);
    ::CloseHandle(pi.hProcess);
    std::ifstream in(outputFile, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    run.output = text.str();
    return run;
}

TEST(Qvsnap, SnapsAFrameOfTheSimulatedCamera) {
    struct Case {
        Model model;
        Scene scene;
        // Text that must occur somewhere in the output. The ramp case leaves out the mean, so that
        // value is not checked.
        const char* stats;
    };
    // Range 0 maps raw 2000 to 14000 onto -20 to 120 degrees. For raw 5000 that is -20 + 3000 /
    // 12000 * 140 = 15.
    const Case cases[] = {
        // Raw 5000 is 15.0 degrees in the camera's range 0.
        {kAlder, Scene::Flat, "qvsnap: min 15.00 C, max 15.00 C, mean 15.00 C"},
        // The ramp spans the whole raw range: the range limits -20 and 120 degrees.
        {kCedar, Scene::Ramp, "qvsnap: min -20.00 C, max 120.00 C"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model.name);
        CameraSimulator camera(Settings{.model = c.model, .scene = c.scene});
        ASSERT_TRUE(camera.Start()) << camera.Error();
        ::DeleteFileA("snap.png");
        const SnapRun run = RunQvsnap("127.0.0.1:" + std::to_string(camera.Port()) + " --frames 3 --out snap.png");
        ASSERT_FALSE(run.timedOut) << run.output;
        EXPECT_EQ(run.exitCode, 0u) << run.output;
        EXPECT_NE(run.output.find(c.stats), std::string::npos) << run.output;
        EXPECT_NE(run.output.find("snap.png"), std::string::npos) << run.output;

        // The old picture is deleted before each run, so this one cannot be left over from the
        // previous case. Loading it unchanged keeps the file's own channel count, which the check
        // for three channels relies on.
        const cv::Mat png = cv::imread("snap.png", cv::IMREAD_UNCHANGED);
        ASSERT_FALSE(png.empty()) << "no PNG written";
        EXPECT_EQ(png.cols, c.model.width);
        EXPECT_EQ(png.rows, c.model.height);
        EXPECT_EQ(png.channels(), 3);

        // It streamed, stopped the stream and closed the connection.
        EXPECT_TRUE(camera.WaitForConnections(1, 1, 5s));
        // Counted after the wait for the closed connection, because the process can exit before
        // the simulator has read its last packets.
        EXPECT_EQ(camera.Count(id::kStreamStart), 1u);
        EXPECT_EQ(camera.Count(id::kStreamStop), 1u);
        // A lower bound, as the camera may send more frames before the stop reaches it.
        EXPECT_GE(camera.FramesSent(), 3u);
    }
}

TEST(Qvsnap, FailsCleanlyWithoutACameraOrWithASilentOne) {
    {
        CameraSimulator camera;
        ASSERT_TRUE(camera.Start());
        // Starting and stopping a simulator yields a port number that was just in use and has no
        // listener any more, so the connection attempt fails.
        const uint16_t port = camera.Port();
        camera.Stop();
        const SnapRun run = RunQvsnap("127.0.0.1:" + std::to_string(port));
        ASSERT_FALSE(run.timedOut);
        EXPECT_EQ(run.exitCode, 1u) << run.output;
        EXPECT_NE(run.output.find("QVAPI_Connect2 failed with status -1"), std::string::npos) << run.output;
    }
    {
        // Connects, then no frame ever comes: the sample gives up instead of hanging.
        CameraSimulator camera(Settings{.baseFps = 0.05});
        ASSERT_TRUE(camera.Start());
        // Set before the sample connects, so it applies from the first frame on. The rate of 0.05
        // fps alone would only space frames 20 s apart.
        camera.Update([](Settings& s) { s.frameFault = Fault::NeverAnswer; });
        const SnapRun run = RunQvsnap("127.0.0.1:" + std::to_string(camera.Port()) + " --frames 1");
        ASSERT_FALSE(run.timedOut);
        EXPECT_EQ(run.exitCode, 1u) << run.output;
        EXPECT_NE(run.output.find("no frame within"), std::string::npos) << run.output;
    }
    {
        // The option lacks its value and no camera is named. That is a usage error with exit code
        // 2, distinct from the 1 of a failed connection or a missing frame, and it needs no
        // simulator.
        const SnapRun run = RunQvsnap("--frames");
        EXPECT_EQ(run.exitCode, 2u) << run.output;
        EXPECT_NE(run.output.find("usage"), std::string::npos);
    }
}

}  // namespace
}  // namespace camsim
