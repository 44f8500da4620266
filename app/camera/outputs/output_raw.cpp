// The raw recorder. Its own thread alone creates, splits and closes
// files; frames are copied out of the receive buffers under their sequence before they are written, and only
// once their frame number shows a new frame (the thread wakes when the camera hands a frame over); an invalid
// RAW_REC_FILE_SIZE counts as 600 MiB, and a fresh file that is already "full" fails the recording instead of
// splitting for ever; a name taken in the same second gets "_1", "_2"; a path without an ANSI form fails the
// creation instead of being truncated; files are closed with a record of their own, never the camera's. A
// first file that cannot be created ends the recording with a failure row and no start row; a split whose new
// file cannot be created ends it with the finish row of the files already written.
#include <winsock2.h>

#include "app/camera/outputs/output_raw.h"

#include "app/camera/alarms.h"
#include "app/camera/camera_log.h"
#include "app/camera/camera_texts.h"
#include "app/camera/published_frame.h"
#include "app/camera/outputs/output_base.h"
#include "app/camera/outputs/output_naming.h"
#include "app/camera/thermal_camera.h"
#include "app/foundation/environment.h"
#include "qvlink/data_block.h"

#include <cstring>
#include <ctime>

const RawFileSdk& RealRawFileSdk() {
    static const RawFileSdk sdk{&QVAPI_CreateQTF, &QVAPI_Write_v2, &QVAPI_CloseQTF};
    return sdk;
}

namespace {

uint8_t BitByte(int32_t bit) { return bit >= 0 && bit <= 7 ? uint8_t(1u << bit) : 0; }

void CopyName(char (&field)[20], const CString& name) {
    const std::string ansi = AnsiField(name, sizeof(field));
    std::memset(field, 0, sizeof(field));
    std::memcpy(field, ansi.data(), ansi.size());
}

}  // namespace

void BuildFrameRow(IRF_WRITE_TEMPORARY_T& row, int64_t time, int mask, const AlarmSlot* alarms,
                   const CString* roiNames) {
    std::memset(&row, 0, sizeof(row));
    row.marker = IRF_FRAME_MARKER;
    row.value = 30;
    row.time = time;
    row.requesterMask = uint8_t(mask);
    for (int k = 1; k <= kAlarmCount; ++k) {
        if (!(mask & (1 << k))) continue;
        const AlarmSlot& alarm = alarms[k - 1];
        const int i = k - 1;
        for (int c = 0; c < 2; ++c) {
            const AlarmCondition& cond = alarm.conditions[c];
            if (!cond.enabled) continue;
            row.conditionBits |= uint8_t(1u << (2 * i + c));
            const CString name =
                cond.roiIndex >= 0 && cond.roiIndex < kROISlotCount ? roiNames[cond.roiIndex] : CString();
            const float second = cond.type >= 4 ? float(cond.trendCount) : cond.temp2;
            if (c == 0) {
                CopyName(row.roiName1[i], name);
                row.target1[i] = BitByte(cond.target);
                row.type1[i] = BitByte(cond.type);
                row.temp1a[i] = cond.temp1;
                row.temp1b[i] = second;
            } else {
                CopyName(row.roiName2[i], name);
                row.target2[i] = BitByte(cond.target);
                row.type2[i] = BitByte(cond.type);
                row.temp2a[i] = cond.temp1;
                row.temp2b[i] = second;
            }
        }
        row.conditionOperator[i] = uint8_t(alarm.combineOperator);
    }
}

OutputRAW::OutputRAW(ThermalCamera& camera, const RawFileSdk* sdk, CameraAlarms* alarms)
    : RecorderBase(camera, L"RAW", L"=>"),
      m_sdk(sdk ? *sdk : RealRawFileSdk()),
      m_alarms(alarms),
      m_frame(std::make_unique<uint16_t[]>(kRawCapacity)) {}

OutputRAW::~OutputRAW() { StopForGood(); }

bool OutputRAW::OpenFile() {
    ThermalCamera& cam = m_camera;
    const uint32_t w = cam.Width(), h = cam.Height();
    IRF_IR_FILE_HEADER_T fileHeader{};
    fileHeader.version = qvlink::block::DataLevel(cam.DataBlock());
    fileHeader.width = uint16_t(w);
    fileHeader.height = uint16_t(h);
    const EngineThermalCorrection c = cam.ROICopy(0).correction;
    fileHeader.emissivity = c.emissivity;
    fileHeader.atmosphere = c.atmosphereTemp;
    fileHeader.transmission = c.transmission;
    fileHeader.zeroOffsetX10 = int32_t(c.zeroOffset * 10.0f);
    const SYSTEMTIME t = LocalNameTime();
    IRF_IR_DATA_HEADER_T dataHeader{};
    dataHeader.rangeIndex = uint8_t(cam.ImageCopy().rangeIndex);
    dataHeader.year = t.wYear;
    dataHeader.month = t.wMonth;
    dataHeader.day = t.wDay;
    dataHeader.hour = t.wHour;
    dataHeader.minute = t.wMinute;
    dataHeader.second = t.wSecond;
    std::memcpy(dataHeader.dataBlock, cam.DataBlock(), IRF_DATA_BLOCK_SIZE);

    CString path;
    path.Format(L"%s\\%s_RAW_%s.qtf", KindFolder(m_basePath, t, L"RAW").GetString(), SourceNamePart(cam).GetString(),
                NameClock(t).GetString());
    path = FirstFreePath(path);
    MakeFolder(FolderOf(path));
    std::string ansi;
    IRF_STATUS status = IRF_FILE_OPEN_ERROR;
    FILE* file = nullptr;
    if (AnsiPath(path, ansi)) status = m_sdk.CreateQTF(&file, ansi.c_str(), &fileHeader, &dataHeader);
    if (status != IRF_NO_ERROR) {
        DebugTrace(L">> [ E ] RAW record initialize fail. Err: %d, Msg: %s", int(status), ::SdkStatusText(status));
        CameraLog(L">> [E] < OutputRAW > %s could not be created (%d).", path.GetString(), int(status));
        return false;
    }
    m_file = file;
    m_unreported = true;
    m_version = fileHeader.version;
    const int limit = EnvironmentMan::GetInstance().RAW_REC_FILE_SIZE;
    // Any other value would make the library refuse every frame.
    m_sizeLimit = IRF_IR_FILE_SIZE_T(limit >= 0 && limit <= 4 ? limit : 0);
    m_filePath = path;
    m_folder = FolderOf(path);
    return true;
}

void OutputRAW::CloseFile(bool report) {
    if (m_file) {
        // A record of its own: the camera's would have its camera-data slot released by the library.
        IRF_IR_CAM_DATA_T scratch{};
        m_sdk.CloseQTF(&m_file, &scratch);
        m_file = nullptr;
    }
    if (!report || !m_unreported) return;
    m_unreported = false;
    if (m_history) m_history->AddReport(20136, kFinishRowColor, m_filePath);
}

bool OutputRAW::StartRecording() {
    // A frame that carries the last recording's number is this recording's first (a paused file, a stalled
    // stream, a counter that started again).
    m_lastFrameNumber = -1;
    m_unreported = false;
    if (!OpenFile()) {
        Fail(kRawCreateFailed);
        return false;
    }
    if (m_history) m_history->AddReport(20135, kStartRowColor, CString());
    return true;
}

void OutputRAW::EndRecording() { CloseFile(true); }

HANDLE OutputRAW::FrameEvent() { return m_camera.Frame().RawHandedOverEvent(); }

void OutputRAW::FillRow(int64_t time) {
    AlarmSlot alarms[kAlarmCount];
    CString names[kROISlotCount];
    const int mask = CurrentMask();
    for (int n = 0; n < kAlarmCount; ++n) {
        if (!(mask & (1 << (n + 1)))) continue;
        if (m_alarms) {
            ScopedLock guard(m_alarms->ConfigLock(n));
            alarms[n] = m_camera.AlarmCopy(n);
        } else {
            alarms[n] = m_camera.AlarmCopy(n);
        }
        for (const AlarmCondition& cond : alarms[n].conditions) {
            if (!cond.enabled || cond.roiIndex < 0 || cond.roiIndex >= kROISlotCount) continue;
            names[cond.roiIndex] = m_camera.ROICopy(cond.roiIndex).record.name;
        }
    }
    BuildFrameRow(m_row, time, mask, alarms, names);
}

bool OutputRAW::WriteFrame() {
    const uint32_t w = m_camera.Width(), h = m_camera.Height();
    const size_t words = size_t(w) * h + w;
    uint32_t number = 0;
    // No frame received yet, or none since the last: nothing to write, and no failure. The number is read
    // before the frame is copied, so that a pass without a new frame costs no copy. A frame that could not be
    // read steadily (none yet, or the receive thread inside its buffer) waits for the next hand-over.
    if (words > kRawCapacity) return true;
    if (!m_camera.Frame().LatestRawNumber(number) || int64_t(number) == m_lastFrameNumber) return true;
    if (!m_camera.Frame().CopyLatestRaw(m_frame.get(), words, number)) return true;
    m_lastFrameNumber = number;
    bool split = false;
    for (;;) {
        FillRow(int64_t(_time64(nullptr)));
        const IRF_STATUS status = m_sdk.Write_v2(m_file, m_frame.get(), uint32_t(size_t(w) * h), &m_frameCounter,
                                                 m_version, &m_row, m_sizeLimit);
        if (status == IRF_NO_ERROR) return true;
        if (status == IRF_FILE_FULL && !split) {
            // The file passed its limit: the same frame starts the next file, with no history row.
            split = true;
            CloseFile(false);
            if (!OpenFile()) {
                Fail(kRawWriteFailed);
                return false;
            }
            continue;
        }
        DebugTrace(L">> [ E ] OutputRAW write fail. Err: %d, Msg: %s", int(status), ::SdkStatusText(status));
        CameraLog(L">> [E] < OutputRAW > %s write fail (%d).", m_filePath.GetString(), int(status));
        Fail(kRawWriteFailed);
        return false;
    }
}
