#pragma once
// The camera's internals for tests, benchmarks and galleries: the frame hand-off a test fills by hand and the
// configuration it sets up without the door. Never included by the product.
#include "app/camera/thermal_camera.h"
#include "testkit/camera_access.h"

#include <atomic>

class ThermalCameraTestAccess {
public:
    static FrameSlot& Slot(ThermalCamera& c, int k) { return *c.m_slots[k]; }
    static uint16_t* RawBuffer(ThermalCamera& c, int i) { return c.m_raw[i].get(); }
    static std::atomic<FrameSlot*>& Published(ThermalCamera& c) { return c.m_published; }
    // What the stream thread does after publishing a slot: the threads that wait for a new frame wake.
    static void RingFrameBell(ThermalCamera& c) { c.m_frameBell.Ring(); }
    static RawFrameLatch& LatestRaw(ThermalCamera& c) { return c.m_latestRaw; }
    static std::atomic<uint32_t>& RawSequence(ThermalCamera& c, int i) { return c.m_rawSequence[i]; }

    static void SetSize(ThermalCamera& c, uint32_t width, uint32_t height) {
        c.m_width = width;
        c.m_height = height;
    }
    static std::atomic<int>& FileMode(ThermalCamera& c) { return c.m_fileMode; }
    static std::atomic<int>& SourceOpen(ThermalCamera& c) { return c.m_sourceOpen; }
    static std::atomic<int>& Streaming(ThermalCamera& c) { return c.m_streaming; }
    static std::atomic<int>& SecurityMode(ThermalCamera& c) { return c.m_securityMode; }
    static std::atomic<int>& ContextsReady(ThermalCamera& c) { return c.m_contextsReady; }

    static ImageSettings& Image(ThermalCamera& c) { return c.m_image; }
    static CameraROISlot& ROI(ThermalCamera& c, int n) { return c.m_image.rois[n]; }
    static CSection& ConfigLock(ThermalCamera& c) { return c.m_configLock; }
    static AlarmSlot* Alarms(ThermalCamera& c) { return c.m_alarms; }
    static IRF_IR_CAM_DATA_T& CameraData(ThermalCamera& c) { return c.m_cameraData; }
};
