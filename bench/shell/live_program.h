#pragma once
// The shipped program live against the camera simulator, as the benchmarks of the live program start it: a copy
// of the program folder beside the build's bin folder, the simulator at the model and rate asked for, and one
// connect through the camera list as an operator makes it, then the box ROIs asked for, drawn with the mouse. Closed
// when it goes out of scope.
#include <windows.h>

#include "operator_input.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

namespace {

class LiveProgram {
public:
    // work: the folder of the run, beside the build's bin folder; captureDebug: the program runs under a
    // debugger of the benchmark, which keeps its trace lines; boxes: the box ROIs drawn once connected (up to 4);
    // scene: the simulator's scene, empty for its default; settings: what the program starts from (its settings
    // file), empty for its defaults.
    LiveProgram(const wchar_t* work, const std::wstring& model, const std::wstring& fps, bool captureDebug,
                int boxes = 0, const std::wstring& scene = L"", const std::string& settings = "") {
        // Everything of the run goes there, whatever folder the benchmark is started from.
        const std::wstring workFolder = Folder(OwnFolder()) + L"\\" + work;
        CreateDirectoryW(workFolder.c_str(), nullptr);
        SetCurrentDirectoryW(workFolder.c_str());
        folder_ = CopyShippedFolder(L"Halvex");
        if (!settings.empty()) {
            FILE* f = _wfopen((folder_ + L"\\halvex_data.json").c_str(), L"wb");
            if (f) {
                fputs(settings.c_str(), f);
                fclose(f);
            }
        }
        simulator_ = std::make_unique<Simulator>(CurrentFolder() + L"\\camsim-" + work + L".scenario",
                                                 L"--model " + model + L" --fps " + fps +
                                                     (scene.empty() ? L"" : L" --scene " + scene));
        const int port = simulator_->WaitForPort(60000);
        if (port <= 0) {
            failure_ = "the simulator did not start";
            return;
        }
        run_ = std::make_unique<ProgramRun>(folder_, captureDebug);
        main_ = run_->Started() ? run_->WaitForMainWindow(60000, nullptr) : nullptr;
        if (!main_) {
            failure_ = "no main window";
            return;
        }
        SetForegroundWindow(main_);
        Sleep(3000);
        // A loaded machine may still be setting the window up when the first click comes: the operator tries
        // again.
        bool connected = false;
        for (int attempt = 0; attempt < 3 && !connected; ++attempt) {
            ConnectTo(main_, L"127.0.0.1:" + std::to_wstring(port));
            connected = WaitForLog(folder_, "< ThermalCamera > camera connect success.", 30000);
        }
        if (!connected) {
            failure_ = "no connect:\n" + ReadLog(folder_);
            return;
        }
        if (boxes > 0 && !DrawBoxes(boxes)) return;
        // Out of the way of the image pane, so that no hover changes what is drawn.
        SetCursorPos(0, GetSystemMetrics(SM_CYSCREEN) - 1);
    }
    ~LiveProgram() {
        if (!main_ || WaitForSingleObject(run_->Process(), 0) == WAIT_OBJECT_0) return;
        PostMessageW(main_, WM_CLOSE, 0, 0);
        if (WaitForSingleObject(run_->Process(), 30000) != WAIT_OBJECT_0) std::printf("the program did not end\n");
    }
    LiveProgram(const LiveProgram&) = delete;
    LiveProgram& operator=(const LiveProgram&) = delete;

    // Empty once the program is live; what went wrong otherwise.
    const std::string& Failure() const { return failure_; }
    HWND Main() const { return main_; }
    const ProgramRun& Run() const { return *run_; }
    HANDLE Process() const { return run_->Process(); }
    // The program folder of the run.
    const std::wstring& ProgramFolder() const { return folder_; }

private:
    // Side by side in the image pane with the rectangle tool, as an operator draws them; false (and the failure
    // said) when the program did not store them all.
    bool DrawBoxes(int boxes) {
        HWND image = GetDlgItem(main_, 1000);
        if (!image || !WaitUntil([&] { return ScreenSpread(image) > 20.0; }, 20000)) {
            failure_ = "no picture in the image pane";
            return false;
        }
        boxes = std::min(boxes, 4);
        for (int i = 0; i < boxes; ++i) {
            Click(main_, kRectangleTool);
            Sleep(500);
            Drag(main_, InPane(main_, image, -380 + 190 * i, -80), InPane(main_, image, -260 + 190 * i, 40));
            Sleep(300);
        }
        // Each box is stored as it is drawn, under ROI_1 and up.
        const bool stored = WaitUntil(
            [&] {
                const std::string settings = ReadFile(folder_ + L"\\halvex_data.json");
                int found = 0;
                for (int n = 1; n <= boxes; ++n) found += settings.find("\"ROI_" + std::to_string(n) + "\"") != std::string::npos;
                return found == boxes;
            },
            15000);
        if (!stored) failure_ = "the program did not store the " + std::to_string(boxes) + " box ROIs drawn";
        return stored;
    }

    std::wstring folder_;
    std::string failure_;
    std::unique_ptr<Simulator> simulator_;
    std::unique_ptr<ProgramRun> run_;
    HWND main_ = nullptr;
};

}  // namespace
