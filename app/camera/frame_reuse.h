#pragma once
// Whether a pass of the stream thread has anything new to show. The thread passes on a new frame, on a change
// of the configuration and, while the picture stands, at a slow look for settings written directly by windows;
// a pass whose raw frame and configuration are those of the last computed pass would only produce the same
// pixels and statistics again, at the cost of a whole engine run, so it shows nothing and does nothing.
#include "app/camera/frame_records.h"

#include <cstdint>

// Everything a computed slot depends on, as the pass saw it before computing.
struct FrameInputs {
    const uint16_t* raw = nullptr;
    // The raw buffer's write sequence: a new frame in the same buffer moves it.
    uint32_t rawSequence = 0;
    // The camera's configuration change count (ROIs, isotherms and palette in the engine, and every setting the
    // camera's own methods write).
    uint32_t generation = 0;
    const void* engine = nullptr;
    // PipelineSettingsDigest of the settings the pipeline reads.
    uint64_t settings = 0;
    bool operator==(const FrameInputs&) const = default;
};

// A digest of every setting the pipeline reads from the image settings and ROI slots, so that a window writing
// one directly (without going through a camera method) is noticed too. The fields the pipeline itself writes
// for each frame (the automatic levels, the histograms' ranges) are left out: they follow from the others.
// selectedROI is the ROI manager's selection, which the levels follow in level mode 1.
uint64_t PipelineSettingsDigest(ImageSettings& settings, int selectedROI);

// The automatic levels take the picture on show every kLevelStepMs of time, whatever the frame rate, so that
// their ten-entry average spans 50 ms and their smoothing takes the same time at 30 frames a second as at 9.
constexpr uint64_t kLevelStepMs = 5;
// Enough steps to fill the average and settle the smoothing far below a grey level.
constexpr int kMostLevelSteps = 30;
// How many steps the picture taken now makes when the levels took one last at takenAt, which moves on by the
// time they stand for: a frame stands for the time since the last step (the steps of a frame that came within
// one step are left to the next pass); a tracker with nothing yet takes it once.
int LevelSteps(uint64_t& takenAt, uint64_t now, bool trackerEmpty);

// A standing picture (a paused recording, a slow frame rate, a camera that stopped) is drawn again with the
// levels the looks at it brought up to date once it has stood this long and they moved visibly.
constexpr uint64_t kLevelSettleMs = 40;

// Whether levels moved by more than a quarter of a grey level of the span they were drawn with.
bool LevelsMovedVisibly(float drawnLow, float drawnHigh, float low, float high);

// The stream thread's record of its last computed pass.
class FrameReuse {
public:
    // The next pass computes whatever it finds.
    void Forget() { *this = FrameReuse(); }
    // After a computed pass at now: its inputs and the levels its picture was drawn with.
    void Computed(const FrameInputs& inputs, float low, float high, uint64_t now);
    bool Unchanged(const FrameInputs& inputs) const { return valid_ && inputs == last_; }
    // Whether the pass brings a raw frame the last computed one did not have (not only a changed configuration).
    bool NewFrame(const FrameInputs& inputs) const {
        return !valid_ || inputs.raw != last_.raw || inputs.rawSequence != last_.rawSequence;
    }
    // A pass at now on unchanged inputs after the levels were brought up to date: whether to draw the frame again.
    bool RedrawForLevels(float low, float high, uint64_t now) const;

private:
    FrameInputs last_;
    bool valid_ = false;
    uint64_t computedAt_ = 0;
    float drawnLow_ = 0.0f, drawnHigh_ = 0.0f;
};
