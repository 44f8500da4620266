// ROIs, isotherms and the palette to the engine and, for a live camera, into the camera's settings; unit
// conversions; the settings store's view of the camera.
#include "app/camera/thermal_camera.h"
#include "app/foundation/data_loader.h"
#include "app/foundation/environment.h"
#include "app/foundation/settings_writers.h"

// Without a settings object of its own the camera edits through the shared DataLoader.
void ThermalCamera::WriteCameraSettings(const std::function<void(Json::Value& camera)>& write) {
    (m_settings ? *m_settings : DataLoader::GetInstance()).EditCamera(write);
}

// Hands ROI n to the engine and stores it only if the engine accepted it. With no engine the
// result stays ISP_OBJECT_NOT_FOUND, so nothing is stored.
void ThermalCamera::ApplyROI(int n, int save) {
    if (n < 0 || n >= kROISlotCount) return;
    PXCORE_RESULT result = ISP_OBJECT_NOT_FOUND;
    {
        // The guard's block ends before the settings are written, so that edit does not run under
        // this guard.
        ScopedLock guard(m_configLock);
        if (QVAPI_OBJECT engine = m_engine.load()) result = m_sdk->SetROI(engine, &m_image.rois[n].record.config, n);
        // Marked even when there is no engine or its call failed, since only storing depends on
        // the result.
        MarkConfigurationChanged();
    }
    // The whole image (ROI 0) is never stored, and nothing is stored during playback.
    if (result != SUCCESS || n == 0 || !save || m_fileMode) return;
    const CameraROISlot& roi = m_image.rois[n];
    WriteCameraSettings([&](Json::Value& camera) { settings_writers::WriteROI(camera, n, roi, roi.record.flag); });
}

// Same course as ApplyROI, except that index 0 is an ordinary isotherm and is stored like the
// others.
void ThermalCamera::ApplyIsotherm(int n, int save) {
    if (n < 0 || n >= kIsothermCount) return;
    PXCORE_RESULT result = ISP_OBJECT_NOT_FOUND;
    {
        ScopedLock guard(m_configLock);
        if (QVAPI_OBJECT engine = m_engine.load())
            result = m_sdk->SetIsotherm_v2(engine, &m_image.isotherms[n].config, n);
        MarkConfigurationChanged();
    }
    if (result != SUCCESS || !save || m_fileMode) return;
    const IsothermRecord& iso = m_image.isotherms[n];
    WriteCameraSettings([&](Json::Value& camera) { settings_writers::WriteIsotherm(camera, n, iso); });
}

void ThermalCamera::ApplyPalette(int palette, int reversed, int save) {
    if (palette < 0 || palette >= kPaletteCount) return;
    PXCORE_RESULT result = ISP_OBJECT_NOT_FOUND;
    {
        ScopedLock guard(m_configLock);
        // The begin and end calls bracket just the two fields; the engine gets the palette after
        // the bracket closes, still under the lock. The fields keep the new values even if the
        // engine refuses them.
        BeginConfigWrite();
        m_image.palette.palette = palette;
        m_image.palette.reverse = reversed ? 1 : 0;
        EndConfigWrite();
        if (QVAPI_OBJECT engine = m_engine.load()) result = m_sdk->SetPalette(engine, &m_image.palette);
        MarkConfigurationChanged();
    }
    if (result != SUCCESS || !save || m_fileMode) return;
    // Only the palette index goes into this entry; the reversed flag is not part of it.
    WriteCameraSettings([&](Json::Value& camera) { settings_writers::WriteGeneralValue(camera, GeneralKey::Palette, palette); });
}

// Format 0 passes the value through and format 1 converts to or from Fahrenheit; any other format
// yields 0.
float ThermalCamera::ConvertTemperature(float value, int toDisplay) const {
    switch (m_environment->TEMP_FORMAT.load()) {
        case 0: return value;
        case 1: return toDisplay ? ConvertCelsToFah(value) : ConvertFahToCels(value);
        default: return 0.0f;
    }
}

// A difference takes the scale without the 32 degree offset: 10 degrees Celsius apart is 18
// degrees Fahrenheit apart, not 50.
float ThermalCamera::ConvertTemperatureDelta(float value, int toDisplay) const {
    switch (m_environment->TEMP_FORMAT.load()) {
        case 0: return value;
        case 1: return toDisplay ? value * 1.8f : value / 1.8f;
        default: return 0.0f;
    }
}

int ThermalCamera::GetGeneral(GeneralKey key) const {
    const ImageSettings& im = m_image;
    switch (key) {
        case GeneralKey::Invert: return im.palette.reverse;
        case GeneralKey::Flip: return im.flip;
        case GeneralKey::Mirror: return im.mirror;
        case GeneralKey::Indicator: return im.indicator;
        case GeneralKey::AlarmFunction: return im.alarmFunction;
        case GeneralKey::Palette: return im.palette.palette;
        // The filter is kept in m_cameraData, unlike the other keys, which read m_image.
        case GeneralKey::Filter3x3: return m_cameraData.frameFilter;
        case GeneralKey::BoxBlur: return im.boxBlur;
        case GeneralKey::Sharpening: return im.sharpening;
    }
    return 0;
}

// Changes the values in memory only: it calls neither the engine nor the settings writer, so a
// caller that needs those must see to them itself.
void ThermalCamera::SetGeneral(GeneralKey key, int value) {
    ScopedLock guard(m_configLock);
    BeginConfigWrite();
    ImageSettings& im = m_image;
    switch (key) {
        case GeneralKey::Invert: im.palette.reverse = value ? 1 : 0; break;
        case GeneralKey::Flip: im.flip = value; break;
        case GeneralKey::Mirror: im.mirror = value; break;
        case GeneralKey::Indicator: im.indicator = value; break;
        case GeneralKey::AlarmFunction: im.alarmFunction = value; break;
        case GeneralKey::Palette:
            // An index outside the palettes leaves the current one in place; apart from Invert,
            // which becomes 0 or 1, the other keys take the value as given.
            if (value >= 0 && value < kPaletteCount) im.palette.palette = value;
            break;
        case GeneralKey::Filter3x3: m_cameraData.frameFilter = value; break;
        case GeneralKey::BoxBlur: im.boxBlur = value; break;
        case GeneralKey::Sharpening: im.sharpening = value; break;
    }
    EndConfigWrite();
}

// A bad index yields entry 0, so the reference is valid, but a write through it then changes the
// first isotherm.
IsothermRecord& ThermalCamera::GetIsotherm(int index) {
    return m_image.isotherms[index >= 0 && index < kIsothermCount ? index : 0];
}

// Here the fallback is ROI 0, the whole image.
ROISlot& ThermalCamera::GetROISlot(int index) { return m_image.rois[index >= 0 && index < kROISlotCount ? index : 0]; }

// The same fallback to slot 0; callers that must tell a bad index apart have to check it first.
AlarmSlot& ThermalCamera::GetAlarmSlot(int index) { return m_alarms[index >= 0 && index < kAlarmCount ? index : 0]; }
