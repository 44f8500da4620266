#pragma once
// OutputPNG: one picture per Write, composed off screen and saved as a PNG file.
#include "app/camera/outputs/frame_composer.h"
#include "app/camera/outputs/output_base.h"

class OutputPNG : public OutputBase {
public:
    // video: 1 when the writer is the base of OutputAVI.
    OutputPNG(ThermalCamera* camera, int video);
    ~OutputPNG() override;

    // Stores the values, binds the history list and builds the renderer; 0 when it cannot be built (an
    // IMG_SIZE outside 0..3 counts as 0, so only a missing factory or a failed target does that).
    int Open(int periodic, const CString& basePath, const CString& requestName) override;
    // Composes and saves; 1 and no file while nothing is published yet; 0 when the file cannot be written.
    int Write() override;
    void Finish(HWND owner) override;

    CString MakeFileName(const SYSTEMTIME& time) const;
    bool PrepareRenderer() { return m_composer.Prepare(); }
    FrameComposer& Composer() { return m_composer; }

protected:
    FrameComposer m_composer;
    int m_video;
};
