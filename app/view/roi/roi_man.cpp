// Winsock before windows.h: the camera header needs it.
#include <winsock2.h>

#include "app/view/roi/roi_man.h"

#include "app/camera/output_types.h"
#include "app/camera/thermal_camera.h"
#include "app/d2dui/d2d_manager.h"
#include "app/d2dui/d2dui_popup_menu.h"
#include "app/foundation/logger.h"
#include "app/foundation/my_helper.h"

#include <cstring>

void ResetROIRecord(ROIRecord& record) {
    record.Reset();
    ResetIsothermBand(record.config.iso);
    record.alarmMask = 0;
}

ROIMan::ROIMan() { ResetROIRecord(working_); }

ROIMan::~ROIMan() {
    for (auto& o : objects_) o.Release();
    ClosePopupIfAlive(menu_, menuWindow_);
    menu_ = nullptr;
}

// May run again: camera, view and colours are replaced, but an existing menu is kept.
void ROIMan::Init(ThermalCamera* camera, IROIView* view, HWND mainWindow, CWnd* menuParent) {
    camera_ = camera;
    view_ = view;
    mainWindow_ = mainWindow;
    ResetROIRecord(working_);
    for (int i = 0; i < kROISlotCount; ++i) colors_[i] = ROIStandardColor(i);
    labelFormat_ = D2DManager::GetInstance().GetTextFormat(labelFontName_, labelFontSize_, labelFontBold_, 1, 4);
    if (menuParent && !menu_) {
        menu_ = new D2DUIPopupMenu(this, CLR(34, 32, 47), menuParent);
        menu_->itemFontFace = D2DManager::GetInstance().GetFontSlotFamily(3);
        menu_->itemFontSize = 15.0f;
        // A failed creation leaves menu_ null, and OnRButtonDown then builds its item list without
        // showing it.
        if (!menu_->Create(191, menuParent)) {
            delete menu_;
            menu_ = nullptr;
        } else {
            menuWindow_ = menu_->GetSafeHwnd();
            menu_->ShowWindow(SW_HIDE);
        }
    }
}

// Copies the camera's record into records_[index] and returns a pointer to that copy. The next
// call for the same slot overwrites it, and changes made to it reach the camera only when they are
// written back, as AddROI does with EditROI.
ROIRecord* ROIMan::SlotRecord(int index) {
    if (!camera_ || index < 0 || index >= kROISlotCount) return nullptr;
    camera_->CopyROIRecord(index, records_[index]);
    return &records_[index];
}

bool ROIMan::SlotEnabled(int index) const { return camera_ && camera_->ROIEnabled(index); }

// PostMessageW returns before the command is handled, so callers must not count on its effect yet.
void ROIMan::Post(int code, LPARAM lParam) const {
    if (mainWindow_) PostMessageW(mainWindow_, WM_ROI_COMMAND, static_cast<WPARAM>(code), lParam);
}

_roi_obejct_interface_* ROIMan::Object(int index) const {
    if (index < 0 || index >= kROISlotCount) return nullptr;
    return objects_[index].get();
}

// The index is not checked here: callers pass 0, the place of the shape being drawn, or a slot
// already tested with IsUserROIIndex.
void ROIMan::SetObject(int index, _roi_obejct_interface_* object) {
    objects_[index] = CountedPtr<_roi_obejct_interface_>(object);
}

// Forgets names, objects, selection and any drawing in progress, but leaves the camera's own slots
// as they are. Hover and selection must go too, since the objects they point to are gone.
void ROIMan::Reset() {
    names_.FreeAll();
    for (auto& o : objects_) o.Release();
    drawing_ = 0;
    placing_ = 0;
    ResetROIRecord(working_);
    hovered_ = -1;
    selected_ = -1;
}

CString ROIMan::TakeName(int kind) { return names_.Take(kind); }

// Builds the object for a ROI that already exists in a camera slot. With newIdentity the ROI gets
// a fresh name and the slot's colour; otherwise it keeps both and its name is marked as used.
void ROIMan::AddROI(int slot, int newIdentity, int store) {
    ROIRecord* copy = IsUserROIIndex(slot) ? SlotRecord(slot) : nullptr;
    // Indexes from files and settings are checked here: only user slots hold objects.
    if (!copy || !IsUserROIIndex(copy->index)) return;
    ROIRecord& record = *copy;
    _roi_obejct_interface_* object = CreateROIObject(record.config.type, Links());
    SetObject(record.index, object);
    if (newIdentity) {
        record.name = TakeName(record.config.type);
        record.color = colors_[record.index].ToInt();
        // record is a copy, so the new name and colour have to be written to the camera's slot as
        // well.
        camera_->EditROI(slot, [&](CameraROISlot& s) {
            s.record.name = record.name;
            s.record.color = record.color;
        });
    } else {
        names_.MarkUsed(record.config.type, record.name);
    }
    if (object) object->UpdateLayout(record);
    Post(store ? kROICmdAddedStored : kROICmdAdded, record.index);
}

// Hands the drawn object from place 0 to its final slot, so it carries on with the state it had.
// The reset comes last because working_.index names the slot.
void ROIMan::CommitCreatedROI() {
    if (IsUserROIIndex(working_.index)) objects_[working_.index] = objects_[0];
    objects_[0].Release();
    drawing_ = 0;
    placing_ = 0;
    ResetROIRecord(working_);
}

// With null, drops the drawing in progress and gives its name back. With a record, frees that
// ROI's name and object and clears hover or selection if they pointed to it.
void ROIMan::RemoveROI(const ROIValues* record) {
    if (record) {
        names_.GiveBack(record->config.type, record->name);
        if (record->index >= 0 && record->index < kROISlotCount) objects_[record->index].Release();
        if (hovered_ == record->index) hovered_ = -1;
        if (selected_ == record->index) selected_ = -1;
        // A drawing in progress is left alone: the record was a camera ROI, not the working one.
        if (record != &working_) return;
    } else {
        names_.GiveBack(working_.config.type, working_.name);
        objects_[0].Release();
    }
    drawing_ = 0;
    placing_ = 0;
    ResetROIRecord(working_);
}

int ROIMan::CountActiveROIs() const {
    int n = 0;
    for (int i = kFirstUserROI; i <= kLastUserROI; ++i)
        if (SlotEnabled(i)) ++n;
    return n;
}

// For use after the zoom or the client size changed: objects keep screen positions, such as a
// line's handle squares, which no longer fit then.
void ROIMan::RelayoutAll() {
    for (int i = kFirstUserROI; i <= kLastUserROI; ++i) {
        ROIRecord* r = objects_[i] ? SlotRecord(i) : nullptr;
        if (r && r->config.enabled) objects_[i]->UpdateLayout(*r);
    }
    if ((drawing_ || placing_) && objects_[0] && working_.config.enabled) objects_[0]->UpdateLayout(working_);
}

// The lowest user slot the camera has disabled, or -1 when all are taken or there is no camera.
int ROIMan::FreeSlot() const {
    if (!camera_) return -1;
    for (int i = kFirstUserROI; i <= kLastUserROI; ++i)
        if (!SlotEnabled(i)) return i;
    return -1;
}

// Sets up the working record and its object for a new shape. Kind and slot are checked first, so a
// refusal leaves a drawing in progress untouched. The slot is noted but not reserved: the camera
// learns of it in CommitDrawn.
bool ROIMan::PrepareWorking(int kind) {
    if (!IsROIKind(kind)) return false;
    const int index = FreeSlot();
    if (index < 0) return false;
    // A second tool while drawing: the first drawing's name goes back before its object is replaced.
    if (drawing_ || placing_) RemoveROI(nullptr);
    ResetROIRecord(working_);
    working_.config.type = kind;
    working_.name = TakeName(kind);
    working_.index = index;
    working_.color = colors_[index].ToInt();
    SetObject(0, CreateROIObject(kind, Links()));
    return true;
}

// Pointer moves have no effect until working_.config.enabled is set, which a line does at its
// first press.
bool ROIMan::BeginDrawing(int kind) {
    if (!PrepareWorking(kind)) return false;
    drawing_ = 1;
    placing_ = 0;
    return true;
}

// Starts placing a duplicate that follows the pointer. It takes over type, geometry, rect and
// flag, while name and colour are new; the source's other settings are not carried over.
bool ROIMan::BeginCopy(const ROIValues& source) {
    // Copy the source's geometry first: the source may be the working record's neighbour in memory only.
    EngineROIConfig geometry = source.config;
    ROIRect rect = source.rect;
    int indicator = source.flag;
    if (!PrepareWorking(source.config.type)) return false;
    EngineROIConfig& c = working_.config;
    // A copy has its full shape from the start, so it is enabled before any press.
    c.enabled = 1;
    c.x = geometry.x;
    c.y = geometry.y;
    c.width = geometry.width;
    c.height = geometry.height;
    c.pointCount = geometry.pointCount;
    std::memcpy(c.points, geometry.points, sizeof(c.points));
    working_.flag = indicator;
    working_.rect = rect;
    placing_ = 1;
    drawing_ = 0;
    if (objects_[0]) objects_[0]->UpdateLayout(working_);
    return true;
}

// Writes the finished drawing into its camera slot and returns the slot, or drops the drawing and
// returns -1 if the record is not the working one, its index is no user slot or there is no
// camera.
int ROIMan::CommitDrawn(ROIRecord& record) {
    const int index = record.index;
    if (!camera_ || !IsUserROIIndex(index) || &record != &working_) {
        RemoveROI(nullptr);
        return -1;
    }
    camera_->EditROI(index, [&](CameraROISlot& slot) {
        slot.record.config = record.config;
        slot.record.name = record.name;
        slot.record.color = record.color;
        slot.record.index = index;
        slot.record.rect = record.rect;
        // The copy's marker switch goes with it.
        slot.record.flag = record.flag;
    });
    // Has to follow EditROI: it resets working_, which record refers to. From here on the local
    // index is used.
    CommitCreatedROI();
    camera_->ApplyROI(index, 1);
    return index;
}

// Deletes in steps: the slot is disabled, name and object are freed, the disabled state is
// applied, and then the slot is reset. RemoveROI needs the record's type and name, so it runs
// before the reset.
void ROIMan::FinishDelete(const ROIValues& record) {
    const int index = record.index;
    const bool slot = camera_ && IsUserROIIndex(index);
    if (slot) camera_->EditROI(index, [](CameraROISlot& s) { s.record.config.enabled = 0; });
    RemoveROI(&record);
    if (!slot) return;
    camera_->ApplyROI(index, 1);
    camera_->EditROI(index, [&](CameraROISlot& s) {
        s.Reset(index);
        s.record.index = index;
        s.record.alarmMask = 0;
    });
    // Signalled after the reset, so a thread woken by it finds the slot already cleared.
    SetEvent(camera_->ROIChangeEvent(index));
}

// Sends the move to the first case that fits: a shape being drawn, a copy being placed, a drag
// with the left button held, or else the hover search.
void ROIMan::OnMouseMove(UINT flags, POINT point) {
    if (drawing_ && working_.config.enabled) {
        if (objects_[0]) objects_[0]->OnCreateMove(working_, point, 0);
        return;
    }
    if (placing_) {
        if (objects_[0]) objects_[0]->OnCreateMove(working_, point, 1);
        return;
    }
    // hovered_ is not updated while the button is down, so a drag that passes over another ROI
    // does not switch to it.
    if (flags & MK_LBUTTON) {
        int s = selected_;
        if (ROIRecord* record = IsUserROIIndex(s) && objects_[s] ? SlotRecord(s) : nullptr)
            objects_[s]->OnDragMove(*record, flags, point);
        return;
    }
    // A slot is marked only if it has an object and its records_ entry was refreshed just now; the
    // two hit test lambdas use both without checking.
    bool enabled[kROISlotCount] = {};
    for (int i = kFirstUserROI; i <= kLastUserROI; ++i) {
        ROIRecord* r = objects_[i] ? SlotRecord(i) : nullptr;
        enabled[i] = r && r->config.enabled;
    }
    hovered_ = FindHoveredROI(
        enabled, selected_, [&](int i) { return objects_[i]->HitTestHandle(records_[i], point) != 0; },
        [&](int i) { return objects_[i]->HitTestBody(records_[i], point) != 0; });
}

// Relies on hovered_ from the last OnMouseMove instead of testing the point again. A press on
// empty image clears the selection.
void ROIMan::OnLButtonDown(POINT point) {
    if (drawing_ || placing_) {
        if (objects_[0]) objects_[0]->OnCreateBegin(working_, point);
        return;
    }
    int h = hovered_;
    if (!IsUserROIIndex(h) || !objects_[h]) {
        selected_ = -1;
        return;
    }
    // Later drag moves go to selected_, so it is set before the object handles the press.
    selected_ = h;
    if (ROIRecord* record = SlotRecord(h)) objects_[h]->OnPress(*record, point, h);
}

// Selects the ROI under the cursor and opens its menu; returns 0 when there is nothing to open it
// for. While drawing, the click goes to the unfinished shape instead.
int ROIMan::OnRButtonDown(POINT point) {
    if (drawing_) return objects_[0] ? objects_[0]->OnCreateRButtonDown(working_, point) : 0;
    int h = hovered_;
    if (placing_ || !IsUserROIIndex(h) || !objects_[h]) return 0;
    selected_ = h;
    ROIRecord* record = SlotRecord(h);
    if (!record) return 0;
    ROIMenuState state;
    state.polygon = record->config.type == kROIPolygon;
    if (state.polygon) {
        int v = objects_[h]->HoveredVertex();
        // The vertex is stored now, because the hover may have changed by the time a menu item is
        // chosen.
        if (v != -1) objects_[h]->SetVertexToDelete(v);
        // Also stores the edge and point that onBtnClk uses for the insert command.
        state.canInsert = CanInsertVertex(*record, point);
        state.canDelete = CanDeleteVertex(*record, point);
    }
    state.activeROIs = CountActiveROIs();
    if (outputs_) {
        state.roiCsvRunning = outputs_->IsOutputRunning(OutputType::ROI_CSV, h, -1) ? 1 : 0;
        state.statCsvRunning = outputs_->IsOutputRunning(OutputType::STAT_CSV, h, -1) ? 1 : 0;
    }
    // Kept in lastMenu_ even when there is no menu window to show it in.
    lastMenu_ = BuildROIMenu(state);
    if (menu_ && view_ && view_->ViewWindow()) {
        POINT screen = point;
        ClientToScreen(view_->ViewWindow(), &screen);
        menu_->RemoveAllItems();
        for (const ROIMenuItem& item : lastMenu_) {
            if (item.command == 0)
                menu_->AddSeparator();
            else
                menu_->AddItem(item.command, MyHelper::GetInstance().GetResString(item.textId), item.enabled);
        }
        menu_->ShowAt(screen);
    }
    return 1;
}

// Tells whether a vertex can go on the edge near the point, and on success remembers edge and
// point for the insert command. A polygon already at kMaxROIPoints is refused.
int ROIMan::CanInsertVertex(ROIRecord& record, POINT point) {
    if (record.config.pointCount >= kMaxROIPoints) return 0;
    IPoint q{point.x, point.y};
    // Without a view the point is taken as image pixels already.
    if (view_) q = ToPixel(view_->ScreenToImage({float(point.x), float(point.y)}, nullptr, true));
    InsertSpot spot = FindInsertSpot(record.config.points, record.config.pointCount, q);
    if (spot.found) {
        insertSegment_ = spot.segment;
        insertPoint_ = spot.point;
    }
    return spot.found;
}

int ROIMan::CanDeleteVertex(ROIRecord& record, POINT) {
    // A polygon needs three vertices, so one can be deleted from four but not from three.
    if (record.config.pointCount <= 3) return 0;
    int s = selected_;
    _roi_obejct_interface_* o = IsUserROIIndex(s) ? objects_[s].get() : nullptr;
    return o && o->HoveredVertex() != -1 ? 1 : 0;
}

// Asks the main window for the deletion and clears hover and selection at once, without waiting
// for it. SlotEnabled is false without a camera, so camera_ can be used here.
void ROIMan::DeleteSelected() {
    int s = selected_;
    if (IsUserROIIndex(s) && SlotEnabled(s)) Post(kROICmdDelete, camera_->ROIToken(s));
    hovered_ = -1;
    selected_ = -1;
}

void ROIMan::ShowProperties() {
    if (const int s = SelectedSlot(); s >= 0 && showPropertiesHandler) showPropertiesHandler(s);
}

// The selected slot if it is a user slot, still enabled and has an object; otherwise -1. Menu
// commands depend on these checks before they use the object.
int ROIMan::SelectedSlot() const {
    int s = selected_;
    return IsUserROIIndex(s) && SlotEnabled(s) && objects_[s] ? s : -1;
}

// Runs a menu choice on the ROI selected at that moment. Focus returns to the view first, even for
// an id outside the ROI range, which is just logged.
void ROIMan::onBtnClk(int id) {
    if (view_ && view_->ViewWindow()) SetFocus(view_->ViewWindow());
    if (id < kROIMenuInsertVertex || id > kROIMenuStatCsvStop) {
        Logger::GetInstance().WriteFormat(L"[ onBtnClk ]  ButtonClk ID[%d]", id);
        return;
    }
    // The selection may have gone while the menu was open (a delete, a disconnect): then nothing happens.
    const int s = SelectedSlot();
    ROIRecord* record = s >= 0 ? SlotRecord(s) : nullptr;
    if (!record) return;
    _roi_obejct_interface_* object = objects_[s].get();
    switch (id) {
        case kROIMenuInsertVertex:
            if (insertSegment_ >= 0) object->InsertVertex(insertSegment_, {insertPoint_.x, insertPoint_.y}, *record);
            break;
        case kROIMenuDeleteVertex: object->DeleteVertex(*record); break;
        case kROIMenuCopy:
            // Checked again here, as ROIs may have been added since the menu was built.
            if (CountActiveROIs() < kMaxUserROIs) Post(kROICmdCopy, camera_->ROIToken(s));
            break;
        case kROIMenuDelete:
            Post(kROICmdDelete, camera_->ROIToken(s));
            hovered_ = -1;
            selected_ = -1;
            break;
        case kROIMenuProperties: ShowProperties(); break;
        case kROIMenuCsvSnapshot:
            if (outputs_) outputs_->StartOutput(OutputType::ROI_CSV, 0, s, -1, CString());
            break;
        case kROIMenuCsvStart:
            if (outputs_) outputs_->StartOutput(OutputType::ROI_CSV, 1, s, -1, CString());
            break;
        case kROIMenuCsvStop:
            if (outputs_) outputs_->StopOutput(OutputType::ROI_CSV, s, -1);
            break;
        case kROIMenuStatCsvStart:
            if (outputs_) outputs_->StartOutput(OutputType::STAT_CSV, 1, s, -1, CString());
            break;
        case kROIMenuStatCsvStop:
            if (outputs_) outputs_->StopOutput(OutputType::STAT_CSV, s, -1);
            break;
        default: break;
    }
}

// Draws the shapes without their labels, which GatherROILabels collects separately. Each object is
// put back to kDraw afterwards, because DrawROIs expects labels to be drawn.
void ROIMan::DrawROIFigures(ID2D1RenderTarget* target, ID2D1SolidColorBrush* brush) {
    for (int i = kFirstUserROI; i <= kLastUserROI; ++i) {
        ROIRecord* r = objects_[i] ? SlotRecord(i) : nullptr;
        if (!r || !r->config.enabled) continue;
        objects_[i]->SetLabelMode(_roi_obejct_interface_::LabelMode::kLeaveOut);
        objects_[i]->Draw(*r, target, brush, labelFormat_);
        objects_[i]->SetLabelMode(_roi_obejct_interface_::LabelMode::kDraw);
    }
    // A ROI being drawn follows the pointer: it is drawn whole, its label with it.
    if ((drawing_ || placing_) && objects_[0]) objects_[0]->DrawCreating(working_, target, brush, labelFormat_);
}

// Collects labels and extreme marks of the enabled ROIs and builds a key of what the figures look
// like, so a caller can compare keys to see whether they changed. Returns whether there is any
// figure to draw.
bool ROIMan::GatherROILabels(std::vector<PlacedSprite>& labels, std::vector<ROIExtremeMarks>& extremes,
                             LayerKey& figureKey, const FrameSlot* frame) {
    bool figures = (drawing_ || placing_) && objects_[0];
    for (int i = kFirstUserROI; i <= kLastUserROI; ++i) {
        ROIRecord* r = objects_[i] ? SlotRecord(i) : nullptr;
        if (!r || !r->config.enabled) continue;
        figures = true;
        objects_[i]->SetLabelMode(_roi_obejct_interface_::LabelMode::kGather, &labels, &extremes, frame);
        // Target and brush are null, so the gather mode has to be set before this call.
        objects_[i]->Draw(*r, nullptr, nullptr, labelFormat_);
        objects_[i]->SetLabelMode(_roi_obejct_interface_::LabelMode::kDraw);
        // The slot number keeps two ROIs of equal shape in different slots from giving the same
        // key.
        figureKey.Add(i);
        objects_[i]->AppendFigureKey(*r, figureKey);
    }
    figureKey.Add(drawing_).Add(placing_).Add(selected_.load()).Add(hovered_.load());
    // An unfinished shape is in no camera slot, so its geometry is added from the working record.
    if (drawing_ || placing_) figureKey.Add(working_.config);
    return figures;
}

// Draws everything in one pass, finished ROIs with their labels first and the shape in progress on
// top.
void ROIMan::DrawROIs(ID2D1RenderTarget* target, ID2D1SolidColorBrush* brush) {
    for (int i = kFirstUserROI; i <= kLastUserROI; ++i) {
        ROIRecord* r = objects_[i] ? SlotRecord(i) : nullptr;
        if (r && r->config.enabled) objects_[i]->Draw(*r, target, brush, labelFormat_);
    }
    if ((drawing_ || placing_) && objects_[0]) objects_[0]->DrawCreating(working_, target, brush, labelFormat_);
}
