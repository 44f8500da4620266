#pragma once
// ROIMan: the main window's ROI manager. It owns one drawable object per camera ROI slot (entry 0: the ROI
// being drawn or copied), hands out names and standard colours, routes the image view's mouse input to the
// objects, shows the ROI menu and runs its commands. It never changes the ROI set of the camera on its own:
// every change goes to the main window as WM_ROI_COMMAND, whose handler calls back into the Begin/End/Commit
// operations below, so that the camera slot, the statistics and the settings change in one place.
//
// The main window's part, in short: Init after the image view exists; the camera's links (SetLinks) name the
// manager as the ROI selection; SetOutputs with the camera's outputs; after
// the per-camera settings are read, AddROI (slot, 0, 0) for each enabled slot 1..19; Reset on disconnect.
// WM_ROI_COMMAND: 0 BeginDrawing, 1 BeginCopy, 2 EndDrawing, 3 CommitDrawn, 5 the delete checks and then
// code 6 with FinishDelete, 4 and 8 ApplyROI (index, 0 or 1); the tool buttons, statistics rows and the
// keyboard hook around them stay the main window's.
//
// Everything runs on the UI thread. The objects work on the manager's copies of the slots' records, taken
// through the camera's door; a change goes back to the camera in one edit (_roi_obejct_interface_::ApplyROI).
// The commands name a camera slot by ThermalCamera::ROIToken.
#include "app/camera/camera_links.h"
#include "app/records/camera_records.h"
#include "app/d2dui/d2dui_control.h"
#include "app/foundation/counted_ptr.h"
#include "app/foundation/lock.h"
#include "app/view/roi/roi_man_rules.h"
#include "app/view/roi/roi_model.h"
#include "app/view/roi/roi_object.h"

#include <atomic>
#include <functional>
#include <memory>

class ThermalCamera;
class IOutputRequests;
class D2DUIPopupMenu;
class CWnd;

// wParam of WM_ROI_COMMAND (WM_USER + 2), posted to the main window.
enum ROICommandCode : int {
    kROICmdStartDrawing = 0,  // lParam ROIKind
    kROICmdCopy = 1,          // lParam the selected ROI's slot (ThermalCamera::ROIToken)
    kROICmdEndDrawing = 2,    // lParam 0
    kROICmdDrawn = 3,         // lParam the working record
    kROICmdAdded = 4,         // lParam index
    kROICmdDelete = 5,        // lParam the ROI's slot (ThermalCamera::ROIToken)
    kROICmdFinishDelete = 6,  // lParam the ROI's slot (ThermalCamera::ROIToken)
    kROICmdFileRequest = 7,   // lParam the menu command
    kROICmdAddedStored = 8,   // lParam index
};

// A record back to its start values: kind rectangle, no index, indicator on, the ROI isotherm's defaults and
// no alarm mark. The change event stays.
void ResetROIRecord(ROIRecord& record);

class ROIMan : public ID2DUIEventHandler, public IROISelection {
public:
    ROIMan();
    ~ROIMan() override;
    ROIMan(const ROIMan&) = delete;
    ROIMan& operator=(const ROIMan&) = delete;

    // Once, at the main window's start. The menu is made only with a main window object.
    void Init(ThermalCamera* camera, IROIView* view, HWND mainWindow, CWnd* menuParent = nullptr);
    // Where the ROI CSV commands start and stop their jobs (CameraOutputs); without it they do nothing.
    void SetOutputs(IOutputRequests* outputs) { outputs_ = outputs; }
    // The properties dialog (ROIPropertiesDlg), opened modally with the selected ROI's slot index; set by the
    // main window, which owns the dialogs.
    std::function<void(int slot)> showPropertiesHandler;

    void Reset();
    // The camera slot's ROI gets its object (at the index its record names); a new identity gives the slot a
    // fresh name and the standard colour.
    void AddROI(int slot, int newIdentity, int store);
    void CommitCreatedROI();
    CString TakeName(int kind);
    void RemoveROI(const ROIValues* record);
    int CountActiveROIs() const;
    void RelayoutAll();

    // ---- The main window's side of WM_ROI_COMMAND, one call per code.
    // Code 0: a new drawing of the kind in the first free slot 1..19; false (nothing started) when none is free
    // or the kind is unknown. A drawing already in progress is discarded first.
    bool BeginDrawing(int kind);
    // Code 1: a copy of the record follows the cursor; false when no slot is free.
    bool BeginCopy(const ROIValues& source);
    // Code 2: the drawing or copy is discarded and its name returned.
    void EndDrawing() { RemoveROI(nullptr); }
    // Code 3: the drawn record goes into its camera slot, the object moves there and the ROI is applied and
    // stored; the slot index, or -1 when the record names no user slot (the drawing is then discarded).
    int CommitDrawn(ROIRecord& record);
    // Code 6: the ROI leaves the camera, the settings and the manager; its change event is signalled.
    void FinishDelete(const ROIValues& record);

    // ---- Input from the image view (client points).
    void OnMouseMove(UINT flags, POINT point);
    void OnLButtonDown(POINT point);
    int OnRButtonDown(POINT point);
    void DeleteSelected();
    void ShowProperties();
    void onBtnClk(int id) override;
    int CanInsertVertex(ROIRecord& record, POINT point);
    int CanDeleteVertex(ROIRecord& record, POINT point);

    // ---- Drawing from the image view's paint: the enabled slots' objects, then the drawing in progress.
    void DrawROIs(ID2D1RenderTarget* target, ID2D1SolidColorBrush* brush);
    // The composed paint draws the same in two halves: the figures without their labels and extremes' markers onto
    // the layer it keeps, and those two gathered with their places (nothing drawn), with the bytes of everything
    // the figures show at this paint, so that the layer is drawn again only when they change. The gathered values
    // are frame's, the frame whose picture the paint composes.
    void DrawROIFigures(ID2D1RenderTarget* target, ID2D1SolidColorBrush* brush);
    // Gathers as said above; returns whether DrawROIFigures would draw anything: a ROI that shows, or one being drawn
    // or placed.
    bool GatherROILabels(std::vector<PlacedSprite>& labels, std::vector<ROIExtremeMarks>& extremes, LayerKey& figureKey,
                         const FrameSlot* frame);

    // ---- State.
    int IsDrawing() const { return drawing_; }
    int IsPlacing() const { return placing_; }
    // The polygon's twentieth vertex ends its drawing at once.
    void ClearDrawingFlag() { drawing_ = 0; }
    int GetHoveredROI() const { return hovered_.load(); }
    int GetSelectedROI() const override { return selected_.load(); }
    ROIRecord& WorkingRecord() { return working_; }
    // The manager's copy of a camera slot's record, taken now, as the objects are handed it; null without a
    // camera or for an index outside 0..19.
    ROIRecord* SlotRecord(int index);
    _roi_obejct_interface_* Object(int index) const;
    IDWriteTextFormat* LabelFormat() const { return labelFormat_; }
    const ROINamePools& Names() const { return names_; }
    // The menu last built by a right press (kept for the tests and for a menu without a window).
    const std::vector<ROIMenuItem>& LastMenu() const { return lastMenu_; }
    D2DUIPopupMenu* Menu() const { return menu_; }

private:
    bool SlotEnabled(int index) const;
    void Post(int code, LPARAM lParam) const;
    void SetObject(int index, _roi_obejct_interface_* object);
    // The first camera slot 1..19 not enabled, or -1.
    int FreeSlot() const;
    // The selected ROI that a menu command may act on, or -1.
    int SelectedSlot() const;
    bool PrepareWorking(int kind);
    ROILinks Links() { return {camera_, view_, mainWindow_, this}; }

    ThermalCamera* camera_ = nullptr;
    IROIView* view_ = nullptr;
    HWND mainWindow_ = nullptr;
    IOutputRequests* outputs_ = nullptr;
    // Its window deletes it when the manager closes it.
    D2DUIPopupMenu* menu_ = nullptr;
    // The menu's window as made: the menu deletes itself with its owner window.
    HWND menuWindow_ = nullptr;
    CString labelFontName_{L"Arial"};
    float labelFontSize_ = 14.0f;
    int labelFontBold_ = 1;
    IDWriteTextFormat* labelFormat_ = nullptr;
    int drawing_ = 0;
    int placing_ = 0;
    ROIRecord working_;
    ROIRecord records_[kROISlotCount];
    ROINamePools names_;
    CLR colors_[kROISlotCount];
    CountedPtr<_roi_obejct_interface_> objects_[kROISlotCount];
    std::atomic<int> hovered_{-1};
    std::atomic<int> selected_{-1};
    int insertSegment_ = -1;
    IPoint insertPoint_;
    std::vector<ROIMenuItem> lastMenu_;
};
