#pragma once
// What the ROI-set files need of the drawing tools, and no more: whether a ROI is held, its deletion, and the
// end of a ROI drawing in progress. The drawing tools never reach the files.

class IRoiDrawing {
public:
    virtual ~IRoiDrawing() = default;
    // A running ROI output or a switched-on alarm condition holds the ROI.
    virtual bool ROIInUse(int index) = 0;
    // True when the deletion was started; false when the ROI is in use and was kept.
    virtual bool DeleteROI(int slot) = 0;
    // A ROI being drawn is given up; an isotherm band being drawn is left alone.
    virtual void EndROIDrawing() = 0;
};
