// The configuration door: the image settings, isotherms and alarms as the windows read and edit them. Every
// edit takes the configuration lock for its own few writes, so that a frame never sees half of it and the
// automatic levels of a frame in the engine cannot overwrite it; every read for painting takes a consistent
// copy without waiting for a frame in the engine.
#include "app/camera/thermal_camera.h"

#include "qvlink/data_block.h"

#include <algorithm>
#include <atomic>

namespace {

// These three return the index itself or -1. Edits drop a -1, while the copying readers clamp it
// to slot 0, so a bad index reads the first isotherm or ROI but never changes it.
int ValidIsotherm(int i) { return i >= 0 && i < kIsothermCount ? i : -1; }
int ValidAlarm(int n) { return n >= 0 && n < kAlarmCount ? n : -1; }
int ValidROI(int n) { return n >= 0 && n < kROISlotCount ? n : -1; }

}  // namespace

// The writers all hold the configuration lock, so they are one at a time; the number is odd while one writes.
void ThermalCamera::BeginConfigWrite() { m_configSequence.fetch_add(1, std::memory_order_acq_rel); }

// Makes the number even again, with release order so that a reader who sees the new number also
// sees the finished writes.
void ThermalCamera::EndConfigWrite() {
    m_configSequence.fetch_add(1, std::memory_order_release);
    MarkConfigurationChanged();
}

// Opens an edit that spans several calls; each must be paired with UnlockConfiguration. The
// configuration lock comes first and the ROI copy lock second, as in EditROI: the opposite order
// elsewhere could deadlock.
void ThermalCamera::LockConfiguration() {
    m_configLock.Lock();
    // The store writes ROI names too.
    m_roiCopyLock.Lock();
    BeginConfigWrite();
}

void ThermalCamera::UnlockConfiguration() {
    // The write ends before the locks are released; otherwise another writer could begin while the
    // number is still odd and turn it even in the middle of its edit.
    EndConfigWrite();
    m_roiCopyLock.Unlock();
    m_configLock.Unlock();
}

// The edit runs with the lock held and must not call another editing method: a nested begin would
// make the number even while the outer edit is still writing.
template <class Edit>
void ThermalCamera::EditConfiguration(Edit&& edit) {
    ScopedLock guard(m_configLock);
    BeginConfigWrite();
    edit(m_image);
    EndConfigWrite();
}

// Copies without the lock and checks the sequence number afterwards. With 8 before and 8 after,
// the copy stands; 9 or 10 after means a writer came in between, and the copy is made again. The
// read may therefore run several times over half-written data: it must only assign plain values,
// not strings or anything that follows pointers.
template <class Read>
void ThermalCamera::ReadConfiguration(Read&& read) const {
    for (int attempt = 0; attempt < 4; ++attempt) {
        const uint32_t before = m_configSequence.load(std::memory_order_acquire);
        if ((before & 1u) == 0) {
            read();
            // Keeps the reads of the copy ahead of the second look at the number; without it a
            // torn copy could pass the check.
            std::atomic_thread_fence(std::memory_order_acquire);
            if (m_configSequence.load(std::memory_order_relaxed) == before) return;
        }
        // Gives up the time slice so that the writer can finish.
        Sleep(0);
    }
    // A writer keeps moving it (a settings load): wait for it under the lock.
    ScopedLock guard(m_configLock);
    // No writer can be active under the lock, so a single pass is enough.
    read();
}

ImageSnapshot ThermalCamera::ImageCopy() const {
    ImageSnapshot copy;
    ReadConfiguration([&] {
        const ImageSettings& im = m_image;
        copy.palette = im.palette;
        copy.range = im.range;
        copy.agc = im.agc;
        copy.levelMode = im.levelMode;
        copy.rangeIndex = im.rangeIndex;
        copy.boxBlur = im.boxBlur;
        copy.sharpening = im.sharpening;
        copy.imageMin = im.histogram1Config.min;
        copy.imageMax = im.histogram1Config.max;
        std::copy(std::begin(im.isotherms), std::end(im.isotherms), std::begin(copy.isotherms));
    });
    return copy;
}

void ThermalCamera::SetLevelSpan(float low, float high) {
    EditConfiguration([&](ImageSettings& im) {
        // Mode and both levels change in one edit, so no reader gets the new levels with the old
        // mode.
        im.levelMode = 0;
        im.agc.low = low;
        im.agc.high = high;
    });
}

void ThermalCamera::SetLevelMode(int mode) {
    EditConfiguration([&](ImageSettings& im) { im.levelMode = mode; });
}

void ThermalCamera::SetMappingMode(int mode) {
    // Negative modes become 0 before the cast; -1 would otherwise turn into 4294967295.
    EditConfiguration([&](ImageSettings& im) { im.agc.mode = uint32_t(std::max(mode, 0)); });
}

void ThermalCamera::SetMappingPlateau(int plateau) {
    EditConfiguration([&](ImageSettings& im) { im.agc.plateau = plateau; });
}

void ThermalCamera::SetMappingDetailGain(float gain) {
    EditConfiguration([&](ImageSettings& im) { im.agc.detailGain = gain; });
}

void ThermalCamera::EditIsotherm(int i, const std::function<void(IsothermRecord&)>& edit) {
    if (ValidIsotherm(i) < 0) return;
    EditConfiguration([&](ImageSettings& im) { edit(im.isotherms[i]); });
}

AlarmSlot ThermalCamera::AlarmCopy(int n) const {
    if (ValidAlarm(n) < 0) return AlarmSlot(0);
    // The sound path is a string: copied under the lock, never beside a writer.
    ScopedLock guard(m_configLock);
    return m_alarms[n];
}

// The effect is filled in even for a disabled alarm, but stays untouched when the number is out of
// range.
bool ThermalCamera::AlarmShown(int n, AlarmEffect& effect) const {
    if (ValidAlarm(n) < 0) return false;
    bool enabled = false;
    ReadConfiguration([&] {
        enabled = m_alarms[n].enabled != 0;
        effect = m_alarms[n].effect;
    });
    return enabled;
}

bool ThermalCamera::AlarmConfigured(int n) const {
    if (ValidAlarm(n) < 0) return false;
    bool configured = false;
    ReadConfiguration([&] { configured = m_alarms[n].configured != 0; });
    return configured;
}

void ThermalCamera::EditAlarm(int n, const std::function<void(AlarmSlot&)>& edit) {
    if (ValidAlarm(n) < 0) return;
    // The alarms live outside m_image, which is all that EditConfiguration hands out, so the same
    // lock and sequence steps are repeated here.
    ScopedLock guard(m_configLock);
    BeginConfigWrite();
    edit(m_alarms[n]);
    EndConfigWrite();
}

IsothermRecord ThermalCamera::IsothermCopy(int i) const {
    IsothermRecord copy;
    // Only binds the reference; the values are read inside ReadConfiguration, where a torn copy is
    // noticed.
    const IsothermRecord& iso = m_image.isotherms[std::max(ValidIsotherm(i), 0)];
    ReadConfiguration([&] { copy = iso; });
    return copy;
}

ROISlotCopy ThermalCamera::ROICopy(int n) const {
    // The slot holds a name string, which must not be read beside a writer, so this takes the ROI
    // copy lock instead of retrying. EditROI holds that lock too, which makes the copy consistent
    // without the configuration lock.
    ScopedLock guard(m_roiCopyLock);
    return CopyOfROISlot(m_image.rois[std::max(ValidROI(n), 0)]);
}

void ThermalCamera::CopyROIRecord(int n, ROIValues& into) const {
    const ROIRecord& record = m_image.rois[std::max(ValidROI(n), 0)].record;
    ScopedLock guard(m_roiCopyLock);
    into = record;
    // The alarms mark the ROIs from the stream thread without the lock.
    into.alarmMask = std::atomic_ref<const uint32_t>(record.alarmMask).load(std::memory_order_relaxed);
}

bool ThermalCamera::ROIEnabled(int n) const {
    const CameraROISlot& slot = m_image.rois[std::max(ValidROI(n), 0)];
    ScopedLock guard(m_roiCopyLock);
    return slot.Enabled();
}

void ThermalCamera::SetROIConsumer(int n, uint8_t bit, bool on) {
    if (ValidROI(n) < 0) return;
    m_image.rois[n].SetConsumer(bit, on);
}

void ThermalCamera::EditROI(int n, const std::function<void(CameraROISlot&)>& edit) {
    if (ValidROI(n) < 0) return;
    ScopedLock guard(m_configLock);
    ScopedLock names(m_roiCopyLock);
    BeginConfigWrite();
    edit(m_image.rois[n]);
    EndConfigWrite();
}

// The record keeps ownership of the event: callers may wait on the handle but must not close it.
HANDLE ThermalCamera::ROIChangeEvent(int n) const {
    return ValidROI(n) < 0 ? nullptr : m_image.rois[n].record.event.get();
}

// The token is the record's address, which fits a window message parameter and differs for each
// ROI; 0 stands for no ROI.
LPARAM ThermalCamera::ROIToken(int n) const {
    return ValidROI(n) < 0 ? 0 : reinterpret_cast<LPARAM>(&m_image.rois[n].record);
}

// Compares addresses and never follows the token, so a stale or foreign value simply gives -1.
int ThermalCamera::ROIOfToken(LPARAM token) const {
    for (int n = 0; n < kROISlotCount; ++n)
        if (token == ROIToken(n)) return n;
    return -1;
}

LPARAM ThermalCamera::IsothermToken(int i) const {
    return ValidIsotherm(i) < 0 ? 0 : reinterpret_cast<LPARAM>(&m_image.isotherms[i]);
}

int ThermalCamera::IsothermOfToken(LPARAM token) const {
    for (int i = 0; i < kIsothermCount; ++i)
        if (token == IsothermToken(i)) return i;
    return -1;
}

EngineHistogramConfig ThermalCamera::ImageHistogramConfig() const {
    EngineHistogramConfig copy{};
    ReadConfiguration([&] { copy = m_image.histogram2Config; });
    return copy;
}

void ThermalCamera::SetImageHistogramConfig(const EngineHistogramConfig& config) {
    EditConfiguration([&](ImageSettings& im) { im.histogram2Config = config; });
}

EngineProfileConfig ThermalCamera::ImageProfileConfig() const {
    EngineProfileConfig copy{};
    ReadConfiguration([&] { copy = m_image.profileConfig; });
    return copy;
}

void ThermalCamera::SetImageProfileConfig(const EngineProfileConfig& config) {
    EditConfiguration([&](ImageSettings& im) { im.profileConfig = config; });
}

int ThermalCamera::SensorModelCode() const { return int(qvlink::block::Model(m_cameraData.dataBlock)); }

int ThermalCamera::FrameFilter() const { return int(m_cameraData.frameFilter); }

const GradientStop* ThermalCamera::PaletteStops(int palette, int reversed) const {
    if (!m_image.gradients || palette < 0 || palette >= kPaletteCount) return nullptr;
    // Each palette has two tables of 256 stops, forward and then reversed. Palette 3 reversed
    // starts at (3 * 2 + 1) * 256 = 1792. The pointer leads into the camera's own table, so the
    // caller must not free it.
    return &m_image.gradients[size_t((palette * 2 + (reversed ? 1 : 0)) * 256)];
}

// Here both directions sit in one entry per palette, so the palette number alone is the index.
// Null means that no palettes are loaded or the number is out of range.
const uint8_t* ThermalCamera::PaletteColours(int palette, int reversed) const {
    if (!m_image.palettes || palette < 0 || palette >= kPaletteCount) return nullptr;
    return reversed ? m_image.palettes[size_t(palette)].reversed : m_image.palettes[size_t(palette)].normal;
}
