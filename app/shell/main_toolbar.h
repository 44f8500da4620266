#pragma once
// The main window's toolbar: fourteen buttons along the top, two of them switches of the side panels and two
// the recording buttons, whose caption and picture follow the recording they started.
// Before windows.h: the camera headers need the socket API.
#include <winsock2.h>

#include "app/camera/output_types.h"

class CameraOutputs;
class D2DUIButton;
class D2DUIDialog;

class MainToolbar {
public:
    explicit MainToolbar(D2DUIDialog& window) : window_(window) {}
    MainToolbar(const MainToolbar&) = delete;
    MainToolbar& operator=(const MainToolbar&) = delete;

    // The buttons, in the window's toolbar panel.
    void Build();
    bool Built() const { return buttons_[0] != nullptr; }
    // Gives every button cell this width; the grid's next recalculation places them.
    void FitCells(int width);
    // The recorders the two recording buttons start and stop; none until the window has made them.
    void SetOutputs(CameraOutputs* outputs) { outputs_ = outputs; }

    // With a source open (on) or not; a played file (file) allows only what a file has.
    void EnableForSource(bool on, bool file);
    // A panel switch's check state.
    bool Checked(int id) const;

    // A press of a recording button (already flipped by the press) starts or stops its recording.
    void ToggleRecording(int id);
    // The REC or AVI button's text, colour and state: recording or idle.
    void ShowRecordButton(int id, bool recording);
    void ShowRecordingIdle();
    // A recording ended by itself or could not start.
    void OnRecordingEnded(OutputType type);

private:
    D2DUIButton* Find(int id) const;

    D2DUIDialog& window_;
    CameraOutputs* outputs_ = nullptr;
    D2DUIButton* buttons_[14] = {};
};
