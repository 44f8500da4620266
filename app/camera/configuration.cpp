// The configuration door: the image settings, isotherms and alarms as the windows read and edit them. Every
// edit takes the configuration lock for its own few writes, so that a frame never sees half of it and the
// automatic levels of a frame in the engine cannot overwrite it; every read for painting takes a consistent
// copy without waiting for a frame in the engine.
#include "app/camera/thermal_camera.h"

#include <algorithm>

namespace {

int ValidIsotherm(int i) { return i >= 0 && i < kIsothermCount ? i : -1; }
int ValidAlarm(int n) { return n >= 0 && n < kAlarmCount ? n : -1; }

}  // namespace

// The writers all hold the configuration lock, so they are one at a time; the number is odd while one writes.
void ThermalCamera::BeginConfigWrite() { m_configSequence.fetch_add(1, std::memory_order_acq_rel); }

void ThermalCamera::EndConfigWrite() {
    m_configSequence.fetch_add(1, std::memory_order_release);
    MarkConfigurationChanged();
}

void ThermalCamera::LockConfiguration() {
    m_configLock.Lock();
    BeginConfigWrite();
}

void ThermalCamera::UnlockConfiguration() {
    EndConfigWrite();
    m_configLock.Unlock();
}

template <class Edit>
void ThermalCamera::EditConfiguration(Edit&& edit) {
    ScopedLock guard(m_configLock);
    BeginConfigWrite();
    edit(m_image);
    EndConfigWrite();
}

template <class Read>
void ThermalCamera::ReadConfiguration(Read&& read) const {
    for (int attempt = 0; attempt < 4; ++attempt) {
        const uint32_t before = m_configSequence.load(std::memory_order_acquire);
        if ((before & 1u) == 0) {
            read();
            std::atomic_thread_fence(std::memory_order_acquire);
            if (m_configSequence.load(std::memory_order_relaxed) == before) return;
        }
        Sleep(0);
    }
    // A writer keeps moving it (a settings load): wait for it under the lock.
    ScopedLock guard(m_configLock);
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
        im.levelMode = 0;
        im.agc.low = low;
        im.agc.high = high;
    });
}

void ThermalCamera::SetLevelMode(int mode) {
    EditConfiguration([&](ImageSettings& im) { im.levelMode = mode; });
}

void ThermalCamera::SetMappingMode(int mode) {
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
    ScopedLock guard(m_configLock);
    BeginConfigWrite();
    edit(m_alarms[n]);
    EndConfigWrite();
}

IsothermRecord& ThermalCamera::IsothermRecordAt(int i) { return m_image.isotherms[std::clamp(i, 0, kIsothermCount - 1)]; }

int ThermalCamera::SensorModelCode() const { return int(m_cameraData.dataBlock[5]); }

int ThermalCamera::FrameFilter() const { return int(m_cameraData.frameFilter); }

const GradientStop* ThermalCamera::PaletteStops(int palette, int reversed) const {
    if (!m_image.gradients || palette < 0 || palette >= kPaletteCount) return nullptr;
    return &m_image.gradients[size_t((palette * 2 + (reversed ? 1 : 0)) * 256)];
}

const uint8_t* ThermalCamera::PaletteColours(int palette, int reversed) const {
    if (!m_image.palettes || palette < 0 || palette >= kPaletteCount) return nullptr;
    return reversed ? m_image.palettes[size_t(palette)].reversed : m_image.palettes[size_t(palette)].normal;
}

IUnknown*& ThermalCamera::ColorbarBrush(int index) {
    return m_image.brushes[std::clamp(index, 0, kPaletteCount * 2 - 1)];
}
